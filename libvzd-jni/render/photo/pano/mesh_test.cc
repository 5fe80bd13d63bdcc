#include "render/photo/pano/mesh.h"

#include <array>
#include <cmath>
#include <memory>
#include <thread>

#include "gtest/gtest.h"
#include "render/photo/pano/mesh_manager.h"
#include "render/photo/pano/testing_services.h"

namespace vzd_photo {
namespace pano {
namespace {

TEST(BuiltinMeshesTest, TheLevelTwoTilingAtDistanceHundred) {
  const auto& meshes = BuiltinLevel2Meshes();
  ASSERT_EQ(meshes.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(meshes[i]->vertex_count(), i < 4 ? 117u : 77u) << i;
    EXPECT_EQ(meshes[i]->index_count(), i < 4 ? 248u : 160u) << i;
    for (size_t k = 0; k < meshes[i]->index_count(); ++k) {
      ASSERT_LT(meshes[i]->index_data()[k], meshes[i]->vertex_count()) << i;
    }
    EXPECT_EQ(meshes[i]->TextureBounds().min.z, 100);
    EXPECT_EQ(meshes[i]->TextureBounds().max.z, 100);
    const math::Box& box = meshes[i]->BoundingBox();
    EXPECT_LE(std::fabs(box.max.x), 100 + 1e-9);
    EXPECT_LE(math::Length(meshes[i]->DirectionBox().max), 10 * std::sqrt(3.0) + 1e-9);
  }
  // Column starts u = 0, 4/13, 8/13, 12/13; row start v = 8/13.
  EXPECT_NEAR(meshes[1]->TextureBounds().min.x, 4.0 / 13, 1e-12);
  EXPECT_NEAR(meshes[3]->TextureBounds().max.x, 1, 1e-12);
  EXPECT_NEAR(meshes[5]->TextureBounds().min.y, 8.0 / 13, 1e-12);
  const float* v = meshes[0]->vertex_data();
  const float expected[5][2] = {{0, 0}, {0.3077f, 0}, {0, 0.0615f}, {0.1538f, 0.0615f}, {0.3077f, 0.0615f}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(v[3 * i], expected[i][0], 1e-4) << i;
    EXPECT_NEAR(v[3 * i + 1], expected[i][1], 1e-4) << i;
    EXPECT_EQ(v[3 * i + 2], 100) << i;
  }
  const uint16_t strip[] = {0, 2, 1, 3, 1, 4, 4, 2, 2, 5, 3, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(meshes[0]->index_data()[i], strip[i]) << i;
}

// Row counts that interpolate to a fraction just below an integer one way
// and to the integer the other: every row's strip must use the count of
// vertices the row was given.
TEST(BuildMeshTest, StripsIndexOnlyTheVerticesOfTheirRows) {
  struct Case {
    int rows, cols_top, cols_bottom;
  } cases[] = {{11, 2, 172}, {11, 6, 176}, {11, 172, 2}, {16, 16, 16}, {2, 2, 2}};
  for (const Case& c : cases) {
    const auto mesh = BuildMesh(c.rows, c.cols_top, c.cols_bottom, {0, 0, 0},
                                TilePyramid::Make(2048, 1024, 2048, 1024), SphericalProjection(),
                                [](double, double) { return 10.0; });
    std::vector<size_t> columns;
    size_t vertices = 0, indices = 0;
    for (int r = 0; r < c.rows; ++r) {
      const double t = static_cast<double>(r) / (c.rows - 1);
      columns.push_back(static_cast<size_t>(c.cols_top + (c.cols_bottom - c.cols_top) * t));
      vertices += columns.back();
      if (r > 0) indices += 2 * std::max(columns[r - 1], columns[r]) + (r > 1 ? 2 : 0);
    }
    ASSERT_EQ(mesh->vertex_count(), vertices) << c.cols_top << " " << c.cols_bottom;
    ASSERT_EQ(mesh->index_count(), indices) << c.cols_top << " " << c.cols_bottom;
    for (size_t k = 0; k < mesh->index_count(); ++k) {
      ASSERT_LT(mesh->index_data()[k], mesh->vertex_count()) << c.cols_top << " " << k;
    }
  }
}

TEST(GenerateLevelTest, LevelFiveOfTheLargePanorama) {
  const TilePyramid p = TilePyramid::Make(13312, 6656, 512, 512);
  const auto meshes = GenerateLevel(5, p, SphericalProjection(), 64, [](double, double) { return 7.0; });
  ASSERT_EQ(meshes.size(), 338u);
  for (const auto& mesh : meshes) {
    ASSERT_GE(mesh->vertex_count(), 4u);
    ASSERT_LT(mesh->vertex_count(), 65536u);
    for (size_t k = 0; k < mesh->index_count(); ++k) ASSERT_LT(mesh->index_data()[k], mesh->vertex_count());
  }
  // A row near the equator has more columns than one at the pole.
  EXPECT_GT(meshes[6 * 26]->vertex_count(), meshes[0]->vertex_count());
  // The first mesh covers the first level-5 row.
  EXPECT_NEAR(meshes[0]->TextureBounds().max.y, 1.0 / 13, 1e-12);
}

TEST(GenerateLevelTest, MalformedSizesStayWithinBudget) {
  // One-pixel tiles of a large image: far too many tiles for meshes.
  EXPECT_TRUE(GenerateLevel(12, TilePyramid::Make(4096, 4096, 1, 1), SphericalProjection(), 64,
                            [](double, double) { return 1.0; })
                  .empty());
  // A crop of a panorama of huge height: the stretch explodes, the columns do not.
  const auto meshes = GenerateLevel(2, TilePyramid::Make(2048, 1024, 512, 512),
                                    SphericalProjection(1, 1e-9, 0, 0), 64,
                                    [](double, double) { return 1.0; });
  ASSERT_EQ(meshes.size(), 8u);
  for (const auto& mesh : meshes) EXPECT_LT(mesh->vertex_count(), 65536u);
}

TEST(GenerateLevelTest, LevelsBeyondTheVertexBudgetHaveNoMeshes) {
  // Level 5 of a crop at the equator of a panorama of huge height: 512
  // tiles, each stretched to the mesh limit, would hold 33 million vertices.
  EXPECT_TRUE(GenerateLevel(5, TilePyramid::Make(16384, 8192, 512, 512),
                            SphericalProjection(1, 1e-9, 0, 0.5), 64,
                            [](double, double) { return 1.0; })
                  .empty());
  // Whole panoramas keep the meshes of every level, far below the budget.
  for (const TilePyramid& whole :
       {TilePyramid::Make(13312, 6656, 512, 512), TilePyramid::Make(65536, 32768, 512, 512)}) {
    for (int32_t level = 0; level <= whole.max_level; ++level) {
      const auto meshes = GenerateLevel(level, whole, SphericalProjection(), 64,
                                        [](double, double) { return 7.0; });
      const std::array<int32_t, 2> count = whole.TileCount(level);
      ASSERT_EQ(meshes.size(), static_cast<size_t>(count[0]) * count[1]) << level;
      size_t vertices = 0;
      for (const auto& mesh : meshes) vertices += mesh->vertex_count();
      EXPECT_LT(vertices, size_t{1} << 17) << whole.width << " " << level;
    }
  }
}

TEST(MeshManagerTest, LevelsZeroAndOneUseLevelTwoScheduledOnce) {
  auto metadata = std::make_shared<const Metadata>(MakePhoto(13312, 6656));
  auto manager = MeshManager::Make(metadata, 64, 6);
  KeepingScheduler scheduler;
  EXPECT_EQ(manager->GetMesh(0, &scheduler), nullptr);
  EXPECT_EQ(manager->GetMesh(1, &scheduler), nullptr);  // already scheduled
  ASSERT_EQ(scheduler.tasks.size(), 1u);
  EXPECT_EQ(static_cast<MeshManager::MeshCreationTask*>(scheduler.tasks[0].get())->level(), 2);
  EXPECT_EQ(manager->state(2), MeshManager::kScheduled);
  EXPECT_EQ(manager->GetMesh(9, &scheduler), nullptr);  // no such level
  scheduler.RunAll();
  const Patches* two = manager->GetMesh(2, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->size(), 8u);
  EXPECT_EQ(manager->GetMesh(0, nullptr), two);
  EXPECT_EQ(manager->GetMesh(1, nullptr), two);
  manager->CreateLevel(2);  // already there: unchanged
  EXPECT_EQ(manager->GetMesh(2, nullptr)->front().get(), two->front().get());
}

TEST(MeshManagerTest, PyramidBelowLevelTwoStillHasALevelTwoEntry) {
  auto metadata = std::make_shared<const Metadata>(MakePhoto(512, 256));
  ASSERT_EQ(metadata->pyramid().max_level, 0);
  auto manager = MeshManager::Make(metadata, 64, 1);
  EXPECT_EQ(manager->level_count(), 3);
  KeepingScheduler scheduler;
  manager->GetMesh(0, &scheduler);
  scheduler.RunAll();
  ASSERT_NE(manager->GetMesh(0, nullptr), nullptr);
  EXPECT_FALSE(manager->GetMesh(0, nullptr)->empty());
}

TEST(MeshManagerTest, CroppedPhotoWithoutDepthStartsWithTheBuiltinPatches) {
  api::Photo photo = MakePhoto(4096, 1024);
  photo.mutable_full_size()->set_width(8192);
  photo.mutable_full_size()->set_height(4096);
  auto manager = MeshManager::Make(std::make_shared<const Metadata>(photo), 64, 4);
  ASSERT_EQ(manager->state(2), MeshManager::kReady);
  ASSERT_EQ(manager->GetMesh(0, nullptr)->size(), 8u);
  EXPECT_EQ(static_cast<const MeshCpu*>(manager->GetMesh(0, nullptr)->at(0)->mesh())->vertex_count(), 117u);
  // A full panorama has none.
  EXPECT_EQ(MeshManager::Make(std::make_shared<const Metadata>(MakePhoto(4096, 2048)), 64, 4)->state(2),
            MeshManager::kAbsent);
}

TEST(MeshManagerTest, TaskOfAPhotoOrManagerThatIsGoneDoesNothing) {
  auto metadata = std::make_shared<const Metadata>(MakePhoto(13312, 6656));
  auto manager = MeshManager::Make(metadata, 64, 6);
  KeepingScheduler scheduler;
  manager->GetMesh(5, &scheduler);
  metadata.reset();  // the photo is gone
  scheduler.RunAll();
  EXPECT_EQ(manager->state(5), MeshManager::kScheduled);
  EXPECT_EQ(manager->GetMesh(5, &scheduler), nullptr);
  EXPECT_TRUE(scheduler.tasks.empty());  // never asked for again

  auto other = std::make_shared<const Metadata>(MakePhoto(2048, 1024));
  auto gone = MeshManager::Make(other, 64, 3);
  gone->GetMesh(2, &scheduler);
  gone.reset();
  scheduler.RunAll();  // finds no manager
  SUCCEED();
}

// The worker publishes levels while the GL thread polls them: clean under
// ThreadSanitizer, and a level is only read once it is complete.
TEST(MeshManagerTest, WorkerPublishesLevelsTheGlThreadPolls) {
  auto metadata = std::make_shared<const Metadata>(MakePhoto(13312, 6656));
  auto manager = MeshManager::Make(metadata, 64, 6);
  KeepingScheduler scheduler;
  for (int level = 2; level <= 5; ++level) manager->GetMesh(level, &scheduler);
  ASSERT_EQ(scheduler.tasks.size(), 4u);
  std::thread worker([&scheduler] { scheduler.RunAll(); });
  const size_t expected[] = {0, 0, 8, 0, 0, 338};  // levels 2 and 5 checked while polling
  int ready = 0;
  while (ready < 4) {
    ready = 0;
    for (int level = 2; level <= 5; ++level) {
      const Patches* patches = manager->GetMesh(level, nullptr);
      if (patches == nullptr) continue;
      ++ready;
      if (level == 2 || level == 5) {
        EXPECT_EQ(patches->size(), expected[level]);
      }
      for (const auto& patch : *patches) ASSERT_NE(patch->mesh(), nullptr);
    }
  }
  worker.join();
  EXPECT_EQ(manager->GetMesh(4, nullptr)->size(), 13u * 7u);
  manager->ReleaseBuffers();
}

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
