#include "engine/rendering/drawable/mesh_scene_drawable.h"

#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/processing/runner/testing/fake_frame_state.h"
#include "engine/processing/testing/fake_stroke_scene.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::FakeFrameState;
using testing::FakeStrokeScene;
using testing::ReportCapture;

class MeshSceneDrawableTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scene_ = std::make_shared<FakeStrokeScene>();
    frame_state_ = std::make_shared<FakeFrameState>();
    ASSERT_TRUE(scene_->GetNextPolyId(uuid_, &id_));
  }

  // A quad over world x, y in [8, 24] x [8, 40], vertex coloured.
  static Mesh RedQuad() {
    Mesh mesh;
    mesh.GenRect(rect::FromPoints(8, 8, 24, 40), glm::vec4(1, 0, 0, 1));
    return mesh;
  }

  std::shared_ptr<MeshSceneDrawable> Make(const Mesh& mesh) {
    return MeshSceneDrawable::Create(id_, mesh, scene_, resources_, frame_state_);
  }

  void DrawScene() {
    Clear();
    for (const auto& d : scene_->drawables) d->Draw(camera_, frame_state_->frame_time);
  }

  // What the adder would add for the id.
  void AddElement() {
    auto line = std::make_unique<ProcessedLine>(id_);
    line->AddLOD(RedQuad(), ColoredVertShader, 1.0f);
    scene_->AddStroke(std::move(line), nullptr, kInvalidElementId);
  }

  std::shared_ptr<FakeStrokeScene> scene_;
  std::shared_ptr<FakeFrameState> frame_state_;
  std::string uuid_ = "0123-4567";
  ElementId id_;
};

TEST_F(MeshSceneDrawableTest, DrawsItsMeshUntilTheElementArrivesThenShowsTheElement) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  ASSERT_EQ(scene_->drawables.size(), 1u);
  EXPECT_EQ(scene_->VisibilityOf(id_), kVisibilityBehindPlaceholder);
  EXPECT_EQ(frame_state_->acquired(), 0) << "a plain placeholder holds no framerate lock";

  DrawScene();
  EXPECT_THAT(Pixel(16, 20), ColorNear(glm::vec4(1, 0, 0, 1), 0.01f));
  EXPECT_THAT(Pixel(4, 20), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));
  EXPECT_THAT(Pixel(30, 44), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));

  // An update before the element exists keeps the placeholder.
  scene_->Update(camera_);
  EXPECT_EQ(scene_->drawables.size(), 1u);

  AddElement();
  EXPECT_TRUE(scene_->drawables.empty()) << "gone in the same call that adds the element";
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(scene_->VisibilityOf(id_), kVisibilityAll);
  DrawScene();
  EXPECT_THAT(Pixel(16, 20), ColorNear(glm::vec4(0, 0, 0, 0), 0.01f));
}

TEST_F(MeshSceneDrawableTest, AnimatedPlaceholderStaysAtSixtyFramesUntilItsAnimationEnds) {
  Mesh mesh = RedQuad();
  mesh.SetAnimated(2.0);
  mesh.verts[1].position_timings = glm::vec2(0.0f, 0.25f);
  mesh.verts[2].color_timings = glm::vec2(0.1f, 0.5f);
  mesh.verts[3].reserved_timings = glm::vec2(0.0f, 0.75f);
  std::weak_ptr<MeshSceneDrawable> weak = Make(mesh);
  EXPECT_DOUBLE_EQ(weak.lock()->removal_time(), 2.75);
  EXPECT_EQ(frame_state_->Held(60, "SceneDrawable animation"), 1);

  frame_state_->frame_time = 2.5;
  AddElement();
  EXPECT_EQ(scene_->drawables.size(), 1u) << "the animation has not ended";
  EXPECT_EQ(scene_->VisibilityOf(id_), kVisibilityBehindPlaceholder);
  scene_->Update(camera_);
  EXPECT_EQ(scene_->drawables.size(), 1u);

  frame_state_->frame_time = 2.75;
  scene_->Update(camera_);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(frame_state_->Held(60, "SceneDrawable animation"), 0);
  EXPECT_EQ(scene_->VisibilityOf(id_), kVisibilityAll);
}

TEST_F(MeshSceneDrawableTest, AnotherElementArrivingRemovesItOnlyOnceItsOwnIsThere) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  ElementId other;
  ASSERT_TRUE(scene_->GetNextPolyId("89ab", &other));
  auto line = std::make_unique<ProcessedLine>(other);
  line->AddLOD(RedQuad(), ColoredVertShader, 1.0f);
  scene_->AddStroke(std::move(line), nullptr, kInvalidElementId);
  EXPECT_FALSE(weak.expired());
}

TEST_F(MeshSceneDrawableTest, RemovalOfItsIdRemovesIt) {
  std::weak_ptr<MeshSceneDrawable> weak = Make(RedQuad());
  ElementId other;
  ASSERT_TRUE(scene_->GetNextPolyId("89ab", &other));
  scene_->Remove({other});
  EXPECT_FALSE(weak.expired());
  scene_->Remove({other, id_});
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(scene_->drawables.empty());
}

TEST_F(MeshSceneDrawableTest, OutlivingTheSceneWarnsOnRemove) {
  std::shared_ptr<MeshSceneDrawable> drawable = Make(RedQuad());
  scene_->drawables.clear();  // the test holds the only reference now
  scene_.reset();
  ReportCapture capture;
  drawable->Discard();
  EXPECT_THAT(capture.TakeTexts(), ::testing::ElementsAre("Remove after scenegraph cleaned up"));
  drawable.reset();
  EXPECT_TRUE(capture.TakeTexts().empty());
}

}  // namespace
}  // namespace quillora
