/*
 * Runs the placeholder in a real scene graph and checks its pixels, its lifetime, the logged lines
 * and the visibility changes that a listener hears. SetUp reserves an id without adding an
 * element, which is the state a placeholder is made for. Tests then let the element arrive, remove
 * the id or destroy the scene. Most keep only a weak pointer, so the scene is the sole owner and
 * expiry shows that it let the placeholder go.
 */
#include "engine/rendering/drawable/mesh_scene_drawable.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/public/mock_engine_listener.h"
#include "engine/public/mock_listeners.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::NiceMock;
using testing::ColorNear;
using testing::ReportCapture;

// The renderers look for this visibility.
constexpr ElementVisibility kRendererQuery = 3;

const rect kQuad = rect::FromPoints(8, 8, 24, 40);

// The visibility changes the scene's listeners hear of.
struct MutationLog : SceneGraphListener {
  void OnElementAdded(SceneGraph*, ElementId) override {}
  void OnElementsRemoved(SceneGraph*, const std::vector<ElementId>&) override {}
  void OnElementsMutated(SceneGraph*, const std::vector<ElementMutationData>& m) override {
    for (const auto& d : m) {
      // Other kinds of mutation are skipped, so the tests can compare the whole list exactly.
      if (d.type == ElementMutationType::Visibility) {
        changes.push_back({d.after.id, d.before.visibility, d.after.visibility});
      }
    }
  }
  struct Change {
    ElementId id;
    ElementVisibility before;
    ElementVisibility after;
    // ElementsAre needs this to match a change as a whole.
    bool operator==(const Change& o) const {
      return id == o.id && before == o.before && after == o.after;
    }
  };
  std::vector<Change> changes;
};

class MeshSceneDrawableTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    graph_ = std::make_shared<SceneGraph>(std::make_shared<NiceMock<MockElementListener>>(),
                                          std::make_shared<testing::ExactIndexFactory>());
    // Registered before any placeholder is made, so no visibility change is missed.
    graph_->RegisterListener(&mutations_);
    frame_state_ = std::make_shared<FrameState>(fps_host_,
                                                std::make_shared<NiceMock<MockEngineListener>>());
    // Only the id is taken here; AddElement later adds the quad under the same id. A failure in
    // SetUp keeps the test body from running.
    ASSERT_TRUE(graph_->GetNextPolyId(uuid_, &id_));
  }
  void TearDown() override {
    // The graph goes first, and with it the drawables it still owns, so their meshes are released
    // before the base fixture is torn down.
    graph_.reset();
    RenderTest::TearDown();
  }

  // A quad over world x, y in [8, 24] x [8, 40], vertex coloured.
  static Mesh RedQuad() {
    Mesh mesh;
    mesh.GenRect(kQuad, glm::vec4(1, 0, 0, 1));
    return mesh;
  }

  std::shared_ptr<MeshSceneDrawable> Make(const Mesh& mesh) {
    return MeshSceneDrawable::Create(id_, mesh, graph_, resources_, frame_state_);
  }

  // Draws the drawables alone and never the elements, so after the placeholder has gone its area
  // reads as empty even though the element is in the scene.
  void DrawDrawables() {
    Clear();
    for (const auto& d : graph_->Drawables()) d->Draw(camera_, frame_state_->GetFrameTime());
  }

  // What the adder adds for the id.
  void AddElement() { testing::AddQuadAs(graph_.get(), uuid_, id_, kQuad); }

  ReportCapture capture_;
  MutationLog mutations_;
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<testing::RecordingPlatform> fps_host_ =
      std::make_shared<testing::RecordingPlatform>();
  std::shared_ptr<FrameState> frame_state_;
  std::string uuid_ = "0123-4567";
  ElementId id_;
};

// A mesh without animation has a removal time of 0, so only the missing element keeps the
// placeholder. Its arrival removes the placeholder through OnElementAdded, without waiting for an
// update.
TEST_F(MeshSceneDrawableTest, DrawsItsMeshUntilTheElementArrivesThenShowsTheElement) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  ASSERT_EQ(graph_->Drawables().size(), 1u);
  EXPECT_EQ(graph_->VisibilityOf(id_), kHiddenByPlaceholder);
  EXPECT_THAT(fps_host_->sent, IsEmpty()) << "a plain placeholder asks for no frames";
  EXPECT_THAT(mutations_.changes, IsEmpty()) << "nothing to report before the element exists";

  DrawDrawables();
  EXPECT_THAT(Pixel(16, 20), ColorNear(glm::vec4(1, 0, 0, 1), 0.01f));
  EXPECT_THAT(Pixel(4, 20), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));
  EXPECT_THAT(Pixel(30, 44), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));

  // An update before the element exists keeps the placeholder.
  graph_->Update(camera_);
  EXPECT_EQ(graph_->Drawables().size(), 1u);

  AddElement();
  EXPECT_TRUE(graph_->Drawables().empty()) << "gone in the same call that adds the element";
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(graph_->VisibilityOf(id_), kVisibleToAll);
  EXPECT_TRUE(graph_->MatchesVisibility(id_, kRendererQuery));
  // Just one change is heard: hiding came before the element existed and was not reported, so only
  // the step back to visible is.
  EXPECT_THAT(mutations_.changes,
              ElementsAre(MutationLog::Change{id_, kHiddenByPlaceholder, kVisibleToAll}));
  DrawDrawables();
  EXPECT_THAT(Pixel(16, 20), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));
  EXPECT_THAT(capture_.TakeTexts(), IsEmpty());
}

// The placeholder needs both conditions, the element present and the animation over. Here the
// element arrives first, at 2.5, and has to stay hidden until the mesh has finished.
TEST_F(MeshSceneDrawableTest, AnimatedPlaceholderStaysAtSixtyFramesUntilItsAnimationEnds) {
  Mesh mesh = RedQuad();
  mesh.SetAnimated(2.0);
  mesh.verts[1].position_timings = glm::vec2(0.0f, 0.25f);
  mesh.verts[2].color_timings = glm::vec2(0.1f, 0.5f);
  mesh.verts[3].reserved_timings = glm::vec2(0.0f, 0.75f);
  std::weak_ptr<MeshSceneDrawable> weak = Make(mesh);
  // The start of 2.0 plus the largest end, 0.75 from the reserved timings, gives 2.75.
  EXPECT_DOUBLE_EQ(weak.lock()->removal_time(), 2.75);
  EXPECT_EQ(frame_state_->GetTargetFramerate(), 60u);

  frame_state_->FrameStart(2.5);
  AddElement();
  EXPECT_EQ(graph_->Drawables().size(), 1u) << "the animation has not ended";
  EXPECT_TRUE(graph_->HasElement(id_, false));
  EXPECT_FALSE(graph_->MatchesVisibility(id_, kRendererQuery)) << "the element entered hidden";
  graph_->Update(camera_);
  EXPECT_EQ(graph_->Drawables().size(), 1u);

  // The check waits only while the frame time is less than the removal time, so a frame at exactly
  // 2.75 already removes the placeholder.
  frame_state_->FrameStart(2.75);
  graph_->Update(camera_);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(frame_state_->GetTargetFramerate(), 0u);
  EXPECT_TRUE(graph_->MatchesVisibility(id_, kRendererQuery));
}

// Every addition triggers the check, whichever element it is for, and the time of 0 has already
// passed. Only the test for its own id keeps the placeholder here.
TEST_F(MeshSceneDrawableTest, AnotherElementArrivingRemovesItOnlyOnceItsOwnIsThere) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  testing::AddQuad(graph_.get(), "89ab", kQuad);
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(graph_->VisibilityOf(id_), kHiddenByPlaceholder);
}

// The placeholder searches the whole list of removed ids, so it ignores a list without its own and
// reacts when its id comes second, as in the case below.
TEST_F(MeshSceneDrawableTest, RemovalOfItsIdRemovesIt) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  const ElementId other = testing::AddQuad(graph_.get(), "89ab", kQuad);
  const std::vector<ElementId> just_other = {other};
  graph_->RemoveElements(just_other, SourceDetails::FromEngine());
  EXPECT_FALSE(weak.expired());
  EXPECT_THAT(capture_.TakeTexts(), IsEmpty());

  // Undone before its conversion ended: the id never reached the scene.
  const ElementId third = testing::AddQuad(graph_.get(), "cdef", kQuad);
  const std::vector<ElementId> both = {third, id_};
  // The scene passes on the id although it never held the element, and this is how the placeholder
  // learns that there is nothing left to wait for.
  graph_->RemoveElements(both, SourceDetails::FromEngine());
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(graph_->Drawables().empty());
  // The scene's own lines: the id is in no z-order, and its uuid is gone by
  // the time the placeholder would show it again.
  EXPECT_THAT(capture_.TakeTexts(),
              ElementsAre("poly store couldn't find element " + id_.ToString() + " for removal",
                          "removing unmapped id: " + id_.ToString() + "!",
                          "looking for id " + id_.ToString() + ", but it was not found"));
}

// The strong pointer keeps the drawable alive after the scene has dropped its share. Discard then
// finds no scene and logs one warning, while the destructor finds none either and stays silent.
TEST_F(MeshSceneDrawableTest, OutlivingTheSceneWarnsOnRemove) {
  std::shared_ptr<MeshSceneDrawable> drawable = Make(RedQuad());
  graph_.reset();  // the test holds the only reference now
  drawable->Discard();
  EXPECT_THAT(capture_.TakeTexts(), ElementsAre("Remove after scenegraph cleaned up"));
  drawable.reset();
  EXPECT_THAT(capture_.TakeTexts(), IsEmpty());
}

}  // namespace
}  // namespace quillora
