/*
 * Runs the factory with a scene graph, a GL resource manager and a task runner, and judges the
 * installed index mainly by hit queries. A typical case adds an element, probes it while work is
 * pending, then calls Finish and probes the same points again. The points lie where the exact
 * triangles or the traced outline are empty but the placeholder's square is not, so a single
 * answer tells which index is in place. The last case compares the graph's searches with a plain
 * walk of the z-order while indices, transforms and membership change.
 */
#include "engine/geometry/spatial/spatial_index_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/processing/runner/task_runner.h"
#include "engine/public/mock_engine_listener.h"
#include "engine/public/mock_listeners.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace spatial {
namespace {

using ::testing::NiceMock;
using quillora::testing::AddQuad;
using quillora::testing::FanMesh;
using quillora::testing::QuadMesh;
using quillora::testing::TexturedQuadMesh;
using quillora::testing::VectorClientBitmap;

// At 80 units a side, each pixel of the 8 x 8 corner image covers 10 x 10 units; the probe points
// of the texture tests follow from this.
const rect kSquare = rect::FromCorners({0, 0}, {80, 80});
const std::string kUri = "img://marked";

// Counts the index changes the scene reports.
struct IndexChanges : SceneGraphListener {
  void OnElementAdded(SceneGraph*, ElementId) override {}
  void OnElementsRemoved(SceneGraph*, const std::vector<ElementId>&) override {}
  void OnElementsMutated(SceneGraph*, const std::vector<ElementMutationData>& m) override {
    for (const auto& d : m) {
      // One report may carry several elements, so this counts changed elements and not calls.
      if (d.type == ElementMutationType::SpatialIndex) ++count;
    }
  }
  int count = 0;
};

// 8 x 8 pixels, opaque only in the 2 x 2 of the first two rows' first two
// columns: the top-left corner once shown.
VectorClientBitmap CornerImage() {
  std::vector<uint32_t> pixels(64, 0x00000000u);
  for (int y = 0; y < 2; ++y) {
    // Rows follow one another, so the entries set are 0, 1, 8 and 9.
    for (int x = 0; x < 2; ++x) pixels[x + 8 * y] = 0xFF0000FFu;
  }
  return VectorClientBitmap::Rgba(8, 8, pixels);
}

class SpatialIndexFactoryTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    flags_ = std::make_shared<settings::Flags>(std::make_shared<NiceMock<MockEngineListener>>());
    gl_ = std::make_shared<GLResourceManager>(std::make_shared<NiceMock<MockPlatform>>(),
                                              std::make_shared<quillora::testing::FakeFrameEndSource>());
    factory_ = std::make_shared<SpatialIndexFactory>(flags_, runner_, gl_);
    graph_ = std::make_shared<SceneGraph>(std::make_shared<NiceMock<MockElementListener>>(),
                                          factory_);
    // The graph needs the factory at construction, so the way back can only be set afterwards. The
    // factory keeps it as a weak reference, which lets the graph end while the factory lives on.
    factory_->SetSceneGraph(graph_);
    graph_->RegisterListener(&changes_);
  }
  void TearDown() override {
    graph_.reset();
    factory_.reset();
    gl_.reset();
  }

  // Tasks pushed and not yet completed (the runner drops each one after
  // completing it).
  uint32_t Pending() const { return Task::LiveCount() - live_at_start_; }

  // Completes every pushed task on this thread, as the frames would.
  void Finish() {
    // The worker runs at its own pace, so the loop polls. The 20 second limit turns a stuck task
    // into a failed assertion instead of a hang. That assertion leaves only this helper; the
    // calling test goes on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Pending() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      runner_->ServiceMainThreadTasks();
    }
    ASSERT_EQ(Pending(), 0u);
  }

  bool Hits(ElementId id, glm::vec2 at) {
    return graph_->ElementIntersects(id, PointQuery(at, 1.0f));
  }

  // Adding the image reaches the factory through its texture listener. These params are the ones
  // that ask for the alpha outline; default-made TextureParams do not.
  TextureInfo LoadMarked() { return gl_->texture_manager->AddImage(kUri, CornerImage(), TextureParams(2)); }

  ElementId AddTextured(const std::string& uuid) {
    return AddQuad(graph_.get(), uuid, kSquare, kInvalidElementId, SourceDetails::FromEngine(),
                   TexturedQuadMesh(kSquare, kUri));
  }

  // Taken while the fixture is being built, before the runner below it, so tasks already alive
  // elsewhere do not count as pending.
  const uint32_t live_at_start_ = Task::LiveCount();
  std::shared_ptr<TaskRunner> runner_ = std::make_shared<TaskRunner>(std::make_shared<FrameState>(
      std::make_shared<quillora::testing::RecordingPlatform>(),
      std::make_shared<::testing::NiceMock<MockEngineListener>>()));
  std::shared_ptr<settings::Flags> flags_;
  std::shared_ptr<GLResourceManager> gl_;
  std::shared_ptr<SpatialIndexFactory> factory_;
  std::shared_ptr<SceneGraph> graph_;
  IndexChanges changes_;
};

// A plain TEST, since making a placeholder needs neither the fixture nor its GL context.
TEST(PlaceholderIndexTest, CoversThePackedSquareOfItsShaderType) {
  const struct {
    ShaderType type;
    float max;
  } cases[] = {{ColoredVertShader, 2047}, {SingleColorShader, 4095}, {TexturedVertShader, 4095},
               {EraseShader, 4095}};
  for (const auto& c : cases) {
    const auto index = MakePlaceholderIndex(c.type);
    EXPECT_EQ(index->Bounds(glm::mat4(1.0f)), rect::FromCorners({0, 0}, {c.max, c.max})) << c.type;
    // The identity matrix leaves the query in packed space, so this probes the far corner itself.
    EXPECT_TRUE(index->Intersects(rect::CreateAtPoint({c.max, c.max}, 1, 1), glm::mat4(1.0f)));
  }
}

TEST_F(SpatialIndexFactoryTest, TinyMeshesAreIndexedExactlyAtOnce) {
  // One triangle from the centre to the top corners: the bottom-left is empty.
  const ElementId id = AddQuad(graph_.get(), "aa", kSquare, kInvalidElementId,
                               SourceDetails::FromEngine(), FanMesh(kSquare, 1));
  // One triangle is 3 indices, within the limit of 6, so no task is pushed.
  EXPECT_EQ(Pending(), 0u);
  EXPECT_FALSE(Hits(id, {5, 5}));
  // At height 75 the triangle from (40, 40) to the top corners spans x from 5 to 75, so this point
  // is well inside.
  EXPECT_TRUE(Hits(id, {40, 75}));
}

TEST_F(SpatialIndexFactoryTest, LargerMeshesGetThePlaceholderUntilTheirTaskCompletes) {
  for (ShaderType type : {ColoredVertShader, SingleColorShader}) {
    const ElementId id = AddQuad(graph_.get(), "a" + std::to_string(int(type)), kSquare,
                                 kInvalidElementId, SourceDetails::FromEngine(),
                                 FanMesh(kSquare, 3, type));
    // Three triangles are 9 indices, above the limit of 6, so the exact index is left to a task.
    EXPECT_EQ(Pending(), 1u);
    EXPECT_TRUE(Hits(id, {5, 5}));  // the placeholder's square
    const int before = changes_.count;
    Finish();
    EXPECT_EQ(changes_.count, before + 1);
    EXPECT_FALSE(Hits(id, {5, 5}));
    EXPECT_TRUE(Hits(id, {40, 75}));
  }
}

// Elements waiting for their index share their shader type's placeholder;
// each still hits, and is bounded, where its own transform puts the square,
// also when the shared index answered another element's matrix just before.
TEST_F(SpatialIndexFactoryTest, WaitingElementsShareOnePlaceholderPerShaderType) {
  const rect far_square = rect::FromCorners({500, 0}, {580, 80});
  const ElementId a = AddQuad(graph_.get(), "aa", kSquare, kInvalidElementId,
                              SourceDetails::FromEngine(), FanMesh(kSquare, 3));
  const ElementId b = AddQuad(graph_.get(), "bb", far_square, kInvalidElementId,
                              SourceDetails::FromEngine(), FanMesh(far_square, 3));
  const ElementId c = AddQuad(graph_.get(), "cc", kSquare, kInvalidElementId,
                              SourceDetails::FromEngine(), FanMesh(kSquare, 3, ColoredVertShader));
  EXPECT_EQ(Pending(), 3u);
  EXPECT_EQ(graph_->SpatialIndexOf(a), graph_->SpatialIndexOf(b));
  EXPECT_NE(graph_->SpatialIndexOf(a), graph_->SpatialIndexOf(c));
  // In the second round a is asked again after b has used the shared index, which would expose an
  // answer remembered for the wrong matrix.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Hits(a, {5, 5}));
    EXPECT_FALSE(Hits(a, {505, 5}));
    EXPECT_TRUE(Hits(b, {505, 5}));
    EXPECT_FALSE(Hits(b, {5, 5}));
    // The limits lie between the squares, which end at 80 and start at 500, so bounds computed for
    // the other element would fall on the wrong side.
    EXPECT_LT(graph_->BoundsOf(std::vector<ElementId>{a}).Right(), 100.0f);
    EXPECT_GT(graph_->BoundsOf(std::vector<ElementId>{b}).Left(), 400.0f);
  }
  EXPECT_EQ(graph_->ElementsIntersecting(PointQuery({505, 5}, 1)), std::vector<ElementId>{b});
  Finish();
  EXPECT_NE(graph_->SpatialIndexOf(a), graph_->SpatialIndexOf(b));
  EXPECT_FALSE(Hits(a, {5, 5}));
  EXPECT_FALSE(Hits(b, {505, 5}));
}

TEST_F(SpatialIndexFactoryTest, SimpleIndicesOnlyMeansPlaceholdersAndNoTextureWork) {
  flags_->assignFlag(static_cast<proto::EngineFlag>(6), true);
  // Confirms that the number assigned above is the flag the factory reads; otherwise the checks
  // below would be testing the normal mode.
  ASSERT_TRUE(flags_->GetFlag(settings::Flag::SimpleSpatialIndex));
  const ElementId tiny = AddQuad(graph_.get(), "aa", kSquare, kInvalidElementId,
                                 SourceDetails::FromEngine(), FanMesh(kSquare, 1));
  // The exact index of this one triangle would miss (5, 5), so a hit shows that even tiny meshes
  // get the placeholder.
  EXPECT_TRUE(Hits(tiny, {5, 5}));
  const ElementId textured = AddTextured("bb");
  TextureInfo info = LoadMarked();
  gl_->texture_manager->Evict(info);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(changes_.count, 0);
  EXPECT_TRUE(Hits(textured, {75, 5}));
}

TEST_F(SpatialIndexFactoryTest, MarkedTexturesShareOneTracedOutlineIndex) {
  const ElementId early = AddTextured("aa");  // before the trace: the mesh index
  EXPECT_TRUE(Hits(early, {75, 5}));
  LoadMarked();
  EXPECT_EQ(Pending(), 1u);
  Finish();
  ASSERT_TRUE(factory_->HasCachedIndex(kUri));
  const ElementId late = AddTextured("bb");
  // The two got the same object by different ways: the early one when the trace was applied to the
  // scene, the late one from the cache in CreateIndex.
  EXPECT_EQ(graph_->SpatialIndexOf(early), graph_->SpatialIndexOf(late));
  // The opaque 2 x 2 pixels show at x 0 to 20 and y 60 to 80. Growing by one pixel extends this to
  // x 30 and y 50, which takes in (25, 55) but leaves (40, 40) out.
  for (ElementId id : {early, late}) {
    // The opaque corner is the first row read back, shown at the top.
    EXPECT_TRUE(Hits(id, {5, 75}));
    EXPECT_TRUE(Hits(id, {25, 55}));  // inside the pixel the mask grew by
    EXPECT_FALSE(Hits(id, {75, 5}));
    EXPECT_FALSE(Hits(id, {5, 5}));
    EXPECT_FALSE(Hits(id, {40, 40}));
  }
  // A texture without the outline request is not traced.
  gl_->texture_manager->AddImage("img://plain", CornerImage(), TextureParams());
  EXPECT_EQ(Pending(), 0u);
}

TEST_F(SpatialIndexFactoryTest, EvictionFallsBackToTheTexturedPlaceholder) {
  const ElementId id = AddTextured("aa");
  TextureInfo info = LoadMarked();
  Finish();
  ASSERT_FALSE(Hits(id, {75, 5}));
  gl_->texture_manager->Evict(info);
  EXPECT_FALSE(factory_->HasCachedIndex(kUri));
  // No Finish is needed first: the eviction installs the placeholder within the call.
  EXPECT_TRUE(Hits(id, {75, 5}));
  // Under the identity matrix the bounds stay in packed coordinates, hence 4095 and not 80.
  EXPECT_EQ(graph_->SpatialIndexOf(id)->Bounds(glm::mat4(1.0f)),
            rect::FromCorners({0, 0}, {4095, 4095}));
  // Loaded and traced again: the outline is back.
  LoadMarked();
  Finish();
  EXPECT_FALSE(Hits(id, {75, 5}));
  EXPECT_TRUE(Hits(id, {5, 75}));
}

TEST_F(SpatialIndexFactoryTest, ATraceEndingAfterAnEvictionIsDropped) {
  const ElementId id = AddTextured("aa");
  TextureInfo info = LoadMarked();
  // The worker may already have traced the image, but delivery waits for Finish. By then the
  // generation is 2 and the trace still carries 1.
  gl_->texture_manager->Evict(info);  // before the trace is completed
  Finish();
  EXPECT_FALSE(factory_->HasCachedIndex(kUri));
  EXPECT_TRUE(Hits(id, {75, 5}));  // still the placeholder

  // Two loads before the first trace completes: only the newer one applies.
  LoadMarked();
  LoadMarked();
  const uint64_t generation = factory_->TextureGeneration(kUri);
  // Load, eviction and two more loads each raised it once; the two pending traces carry 3 and 4.
  EXPECT_EQ(generation, 4u);
  const int before = changes_.count;
  Finish();
  // One element shows the texture and only trace 4 is accepted, so exactly one change is reported.
  EXPECT_EQ(changes_.count, before + 1);
  EXPECT_TRUE(factory_->HasCachedIndex(kUri));
  EXPECT_FALSE(Hits(id, {75, 5}));
}

TEST_F(SpatialIndexFactoryTest, PendingTasksAreDroppedAtTeardown) {
  AddQuad(graph_.get(), "aa", kSquare, kInvalidElementId, SourceDetails::FromEngine(),
          FanMesh(kSquare, 4));
  LoadMarked();
  // One task is for the mesh, whose 4 triangles make 12 indices, and one is for the trace.
  EXPECT_EQ(Pending(), 2u);
  std::weak_ptr<SceneGraph> graph = graph_;
  std::weak_ptr<SpatialIndexFactory> factory = factory_;
  graph_.reset();
  factory_.reset();
  // Both expire while tasks may still be queued, which shows that the tasks hold no owning
  // reference. Finish must then complete them without a scene to deliver to.
  EXPECT_TRUE(graph.expired());
  EXPECT_TRUE(factory.expired());
  Finish();
  EXPECT_EQ(changes_.count, 0);
}

// What walking the whole z-order finds: every hit, bottom first.
std::vector<ElementId> EveryHitByWalking(SceneGraph& graph, const SpatialQuery& query) {
  std::vector<ElementId> hits;
  for (const ElementId id : graph.element_index().GetOrderedIds()) {
    if (graph.ElementIntersects(id, query)) hits.push_back(id);
  }
  return hits;
}

// An open as the scene sees it: every element starts on its shader type's
// placeholder, many of them copies of one quad (equal boxes), and gets its
// exact index in random order while others are removed and moved onto a
// cluster, away, or nowhere near anything. After every change each query
// finds exactly what a walk of the z-order finds, in its order, also for
// queries that hold more than a quarter of the scene.
TEST_F(SpatialIndexFactoryTest, PlaceholdersReplacedInAnyOrderQueryAsAWalkDoes) {
  // The cases go from a single pile of 60 equal boxes, through 3 piles of 40 with 40 singles, to
  // mostly singles: 2 x 10 + 80 = 100 elements.
  const struct {
    int clusters, copies, singles;
    uint32_t seed;
  } cases[] = {{1, 60, 0, 11}, {3, 40, 40, 12}, {2, 10, 80, 13}};
  for (const auto& c : cases) {
    graph_->RemoveAllElements(SourceDetails::FromEngine());
    std::mt19937 random(c.seed);
    const auto cluster = [](int k) {
      const float x = 100.0f * static_cast<float>(k);
      return rect::FromCorners({x, 0}, {x + 30, 30});
    };
    std::vector<ElementId> ids;
    for (int k = 0; k < c.clusters; ++k) {
      for (int i = 0; i < c.copies; ++i) {
        ids.push_back(AddQuad(graph_.get(), "c" + std::to_string(ids.size()), cluster(k)));
      }
    }
    for (int i = 0; i < c.singles; ++i) {
      // Singles fill rows of ten above the clusters, which end at y 30. For i = 13 the column is 3
      // and the row 1, giving x 105 and y 70.
      const float x = static_cast<float>(i % 10) * 35.0f;
      const float y = 50.0f + static_cast<float>(i / 10) * 20.0f;
      ids.push_back(AddQuad(graph_.get(), "s" + std::to_string(ids.size()),
                            rect::FromCorners({x, y}, {x + 12, y + 12})));
    }
    std::vector<std::shared_ptr<SpatialIndex>> exact;
    std::vector<std::shared_ptr<SpatialIndex>> placeholders;
    for (const ElementId id : ids) {
      // Saved before the placeholders go in, at the same position as the id, so that each element
      // later gets its own index back.
      exact.push_back(graph_->SpatialIndexOf(id));
      placeholders.push_back(MakePlaceholderIndex(QuadMesh(cluster(0))->shader_type));
    }
    graph_->SetSpatialIndices(ids, placeholders);

    const SpatialQuery queries[] = {
        RectQuery(rect::FromCorners({-10, -10}, {400, 400}), 0),  // all: the walk
        RectQuery(cluster(0).Inset({2, 2}), 0),
        PointQuery(cluster(1).Center(), 1),
        PointQuery({31, 15}, 0.5f),  // just right of the first cluster
        RectQuery(rect::FromCorners({0, 45}, {120, 90}), 0),
        SegmentQuery({-5, 40}, {250, 120}, 2),
        PointQuery({5000, 5000}, 1),
    };
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The seed fixes the generator's numbers, but how std::shuffle uses them is up to the library,
    // so a failing step is repeatable only with the same one.
    std::shuffle(order.begin(), order.end(), random);
    size_t hits = 0;
    for (size_t step = 0; step < order.size(); ++step) {
      const size_t i = order[step];
      graph_->SetSpatialIndices(ids[i], exact[i]);
      // This element, like ids[i], may have been removed at an earlier step. The move below checks
      // for that first, because it reads the current matrix.
      const ElementId other = ids[random() % ids.size()];
      // Steps 3, 10 and 17 remove; steps 1, 6 and 11 move. Where both conditions hold, as at step
      // 31, removal wins.
      if (step % 7 == 3) {
        graph_->RemoveElements(std::vector<ElementId>{other}, SourceDetails::FromEngine());
      } else if (step % 5 == 1 && graph_->transforms().Has(other)) {
        // A shift of 100 is the distance between clusters, so a copy from cluster 0 lands exactly
        // on cluster 1 (step 6). Step 1 sends its element far away and step 11 only nudges it.
        const glm::vec3 by = step % 3 == 0   ? glm::vec3(100, 0, 0)
                             : step % 3 == 1 ? glm::vec3(-1e5f, 3e5f, 0)
                                             : glm::vec3(0.5f, 0.25f, 0);
        // Multiplying on the left applies the shift after the element's own transform, so its size
        // does not scale the distance.
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), by) * graph_->transforms().Get(other);
        graph_->TransformElements(std::vector<ElementId>{other}, std::vector<glm::mat4>{m},
                                  SourceDetails::FromEngine());
      }
      for (size_t q = 0; q < std::size(queries); ++q) {
        const std::vector<ElementId> expected = EveryHitByWalking(*graph_, queries[q]);
        // Comparing whole vectors checks the order as well as the members.
        ASSERT_EQ(graph_->ElementsIntersecting(queries[q]), expected)
            << "seed " << c.seed << " step " << step << " query " << q;
        ElementId top;
        // The walk lists bottom first, so the top element is its last entry. With no hits the call
        // must return false, and top is not read.
        ASSERT_EQ(graph_->TopElementIntersecting(queries[q], &top), !expected.empty());
        if (!expected.empty()) {
          ASSERT_EQ(top, expected.back()) << "step " << step << " query " << q;
        }
        hits += expected.size();
      }
    }
    // Keeps the comparison from passing on empty results: the 60 elements of the first case must
    // give more than 240 hits in total.
    EXPECT_GT(hits, ids.size() * 4) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace spatial
}  // namespace quillora
