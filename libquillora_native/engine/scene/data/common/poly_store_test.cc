/*
 * Exercises the store with real uploads: which level a coverage request selects, what remains of a
 * mesh after it is added, and how removal and empty elements behave. Test meshes carry their list
 * position in their colour, so a chosen mesh can be traced back to the order in which it was
 * passed in.
 */
#include "engine/scene/data/common/poly_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/data/common/testing/processed_lines.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::LineOf;
using testing::QuadMesh;

const rect kSquare = rect::FromCorners({0, 0}, {10, 10});

// Each level is told apart by its red channel, which survives the upload.
std::unique_ptr<ProcessedLine> LevelsLine(ElementId id, const std::vector<float>& coverages) {
  std::vector<std::unique_ptr<OptimizedMesh>> meshes;
  for (size_t i = 0; i < coverages.size(); ++i) {
    meshes.push_back(QuadMesh(kSquare, glm::vec4(static_cast<float>(i) / 10.0f, 0, 0, 1)));
  }
  return LineOf(id, std::move(meshes), coverages);
}

// The position in the added list of the level Get chooses.
int ChosenLevel(const PolyStore& store, ElementId id, float coverage) {
  // Returns -1 when the store finds nothing. Adding 0.5 before the cast rounds to the nearest
  // integer, since a tenth such as 0.3 is not exact in a float and could otherwise truncate to the
  // level below.
  OptimizedMesh* mesh = nullptr;
  if (!store.Get(id, &mesh, coverage)) return -1;
  return static_cast<int>(mesh->color.r * 10.0f + 0.5f);
}

// Adding an element uploads its meshes, so these tests run on the GL fixture.
class PolyStoreTest : public orv_testing::GlTest {};

TEST_F(PolyStoreTest, ChoosesTheFirstLevelCoveringTheRequest) {
  PolyStore store;
  const ElementId id(5);
  // Passed in unsorted on purpose; the store orders them 0.1, 0.5, 1.0, which are levels 1, 0 and
  // 2. A request for 0.3 therefore gets level 0, and 2.0 falls back to level 2.
  store.Add(LevelsLine(id, {0.5f, 0.1f, 1.0f}));
  const struct {
    float coverage;
    int level;
  } cases[] = {{0.3f, 0}, {0.05f, 1}, {2.0f, 2}, {0.0f, 1}, {0.5f, 0}, {1.0f, 2}, {0.1f, 1}};
  for (const auto& c : cases) EXPECT_EQ(ChosenLevel(store, id, c.coverage), c.level) << c.coverage;
}

TEST_F(PolyStoreTest, EqualCoveragesKeepTheirArrivalOrder) {
  PolyStore store;
  const ElementId id(9);
  // Sorted, the levels are 1, 2, 0, 3. A lookup that finds a match takes the first of two equals,
  // while the fallback takes the last entry.
  store.Add(LevelsLine(id, {0.7f, 0.4f, 0.4f, 0.7f}));
  EXPECT_EQ(ChosenLevel(store, id, 0.4f), 1);
  EXPECT_EQ(ChosenLevel(store, id, 0.6f), 0);
  // Above every level: the last of the highest.
  EXPECT_EQ(ChosenLevel(store, id, 0.9f), 3);
}

TEST_F(PolyStoreTest, UploadsEachMeshAndDropsItsCpuCopy) {
  PolyStore store;
  store.Add(LevelsLine(ElementId(5), {1.0f}));
  OptimizedMesh* mesh = nullptr;
  ASSERT_TRUE(store.Get(ElementId(5), &mesh, 0.0f));
  EXPECT_NE(mesh->vbo, nullptr);
  EXPECT_TRUE(mesh->idx.empty());
  EXPECT_TRUE(mesh->verts.empty());
  EXPECT_EQ(mesh->shader_type, SingleColorShader);
}

TEST_F(PolyStoreTest, RemoveDropsOnlyThatElementAndWarnsOnUnknownIds) {
  testing::ReportCapture capture;
  PolyStore store;
  store.Add(LevelsLine(ElementId(5), {1.0f}));
  store.Add(LevelsLine(ElementId(9), {1.0f}));
  store.Remove(ElementId(5));
  // A non-null start value shows that Get itself writes null on failure. The pointer is never
  // dereferenced.
  OptimizedMesh* mesh = reinterpret_cast<OptimizedMesh*>(&store);
  EXPECT_FALSE(store.Get(ElementId(5), &mesh, 0.0f));
  EXPECT_EQ(mesh, nullptr);
  EXPECT_TRUE(store.Get(ElementId(9), &mesh, 0.0f));
  EXPECT_TRUE(capture.TakeTexts().empty());

  store.Remove(ElementId(5));
  EXPECT_EQ(capture.TakeTexts(),
            std::vector<std::string>{"poly store couldn't find element 1 for removal"});
  EXPECT_TRUE(store.Get(ElementId(9), &mesh, 0.0f));
}

TEST_F(PolyStoreTest, AnElementWithoutLevelsHasNothingToGet) {
  PolyStore store;
  store.Add(LineOf(ElementId(5), {}, {}));
  OptimizedMesh* mesh = nullptr;
  EXPECT_FALSE(store.Get(ElementId(5), &mesh, 0.5f));
  EXPECT_EQ(mesh, nullptr);
}

}  // namespace
}  // namespace quillora
