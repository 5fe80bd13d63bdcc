#include "engine/processing/line_tool_data_sink.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/processing/runner/testing/fake_frame_state.h"
#include "engine/processing/scene_element_adder.h"
#include "engine/processing/testing/fake_stroke_scene.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeFrameState;
using testing::FakeStrokeScene;
using testing::ReportCapture;

const char kBusy[] = "task runner pushing a task";

FatLine StraightLine(float y) {
  FatLine line(20, TipType::Round, 4, 4);
  line.set_vertex_callback([](const vertex&, float, InputTimeS, float, vertex* v,
                              std::vector<vertex>*) { v->color = glm::vec4(0, 1, 0, 1); });
  for (int i = 0; i < 5; ++i) line.Extrude(vertex(glm::vec2(8.0f + 10 * i, y)), 0.01 * i, false, false);
  line.BuildEndCap();
  return line;
}

class LineToolDataSinkTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scene_ = std::make_shared<FakeStrokeScene>();
    frame_state_ = std::make_shared<FakeFrameState>();
    runner_ = std::make_shared<TaskRunner>(frame_state_);
    sink_ = std::make_unique<LineToolDataSink>(scene_, resources_, frame_state_, runner_);
  }
  void TearDown() override {
    sink_.reset();
    runner_.reset();
    scene_.reset();
    RenderTest::TearDown();
  }

  // Pen-up with one line; the id the stroke got.
  ElementId Accept(std::vector<FatLine> lines = {StraightLine(20)}) {
    auto points = std::make_unique<InputPoints>();
    points->AddRawPoint({8, 20}, 1.0);
    points->AddRawPoint({48, 20}, 1.2);
    Mesh live;
    live.GenRect(rect::FromPoints(4, 16, 52, 24), glm::vec4(0, 1, 0, 1));
    sink_->Accept(lines, &points, live, ColoredVertShader, true, false, false);
    EXPECT_EQ(points, nullptr) << "the sink takes the input points";
    return scene_->ElementIdFromUUID("00000000-0000-0000-0000-" + std::to_string(++strokes_));
  }

  // Frames until the runner has nothing in flight; after each, `check`.
  void RunFrames(const std::function<void()>& check = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (frame_state_->Held(30, kBusy) > 0 && std::chrono::steady_clock::now() < deadline) {
      runner_->ServiceMainThreadTasks();
      if (check) check();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(frame_state_->Held(30, kBusy), 0);
  }

  std::shared_ptr<FakeStrokeScene> scene_;
  std::shared_ptr<FakeFrameState> frame_state_;
  std::shared_ptr<TaskRunner> runner_;
  std::unique_ptr<LineToolDataSink> sink_;
  int strokes_ = 0;
};

TEST_F(LineToolDataSinkTest, PenUpShowsAPlaceholderAndAddsOneStrokeOnTop) {
  ReportCapture capture;
  const ElementId id = Accept();
  ASSERT_NE(id, kInvalidElementId);
  ASSERT_EQ(scene_->drawables.size(), 1u);
  EXPECT_EQ(scene_->VisibilityOf(id), kVisibilityBehindPlaceholder);
  Clear();
  scene_->drawables[0]->Draw(camera_, 0);
  EXPECT_THAT(Pixel(30, 20), testing::ColorNear(glm::vec4(0, 1, 0, 1), 0.01f));

  RunFrames();
  ASSERT_EQ(scene_->added.size(), 1u);
  const FakeStrokeScene::Added& added = scene_->added[0];
  EXPECT_EQ(added.element->id, id);
  EXPECT_EQ(added.below, kInvalidElementId);
  ASSERT_NE(added.serialized, nullptr);
  EXPECT_EQ(added.serialized->uuid, "00000000-0000-0000-0000-1");
  EXPECT_EQ(added.serialized->source, SourceDetails::FromEngine());
  // The placeholder went when the element arrived; the element shows.
  EXPECT_TRUE(scene_->drawables.empty());
  EXPECT_EQ(scene_->VisibilityOf(id), kVisibilityAll);
  EXPECT_THAT(scene_->visibility_changes,
              ElementsAre(std::pair{id, kVisibilityBehindPlaceholder}, std::pair{id, kVisibilityAll}));
  // The bundle holds the stroke in its stored form, with the input points.
  ASSERT_NE(added.serialized->bundle, nullptr);
  Stroke stroke;
  ASSERT_TRUE(Stroke::ReadFromProtoBundle(*added.serialized->bundle, &stroke));
  const auto decoded = stroke.CreateProcessedElement(id);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->input_points.size(), 2u);
  EXPECT_THAT(capture.TakeTexts(), IsEmpty());
}

TEST_F(LineToolDataSinkTest, AnIdRemovedBeforeItsPostExecuteIsNotAdded) {
  ReportCapture capture;
  const ElementId id = Accept();
  scene_->Remove({id});
  EXPECT_TRUE(scene_->drawables.empty()) << "the placeholder leaves with its id";
  RunFrames();
  EXPECT_TRUE(scene_->added.empty());
  EXPECT_THAT(capture.TakeTexts(), IsEmpty());
}

TEST_F(LineToolDataSinkTest, ADegenerateLineIsIgnoredAndItsPlaceholderDropped) {
  ReportCapture capture;
  const ElementId id = Accept({StraightLine(20), FatLine(20, TipType::Round, 4, 4)});
  RunFrames();
  EXPECT_TRUE(scene_->added.empty());
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("Degenerate mesh", "Encountered null line: ignoring"));
  EXPECT_TRUE(scene_->drawables.empty());
  EXPECT_EQ(scene_->VisibilityOf(id), kVisibilityAll);
}

// Hands out a prepared element.
class ReadyConverter : public IElementConverter {
 public:
  explicit ReadyConverter(std::function<std::unique_ptr<ProcessedLine>(ElementId)> make)
      : make_(std::move(make)) {}
  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override { return make_(id); }

 private:
  std::function<std::unique_ptr<ProcessedLine>(ElementId)> make_;
};

TEST_F(LineToolDataSinkTest, AStrokeWhoseBlobCannotBeSavedIsDropped) {
  auto converter = std::make_unique<ReadyConverter>([](ElementId id) {
    auto line = std::make_unique<ProcessedLine>(id);
    Mesh mesh;
    mesh.GenRect(rect::FromPoints(0, 0, 10, 10), glm::vec4(1));
    line->AddLOD(mesh, SingleColorShader, 1.0f);
    line->meshes[0]->idx[2] = 9;  // beyond the four vertices
    return line;
  });
  ReportCapture capture;
  runner_->PushTask(std::make_shared<SceneElementAdder>(std::move(converter), scene_,
                                                        SourceDetails::FromEngine(), "ab-12",
                                                        kInvalidElementId));
  RunFrames();
  EXPECT_TRUE(scene_->added.empty());
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("could not save mesh blob: CTM_INVALID_MESH",
                                               "Encountered null line: ignoring"));
}

TEST_F(LineToolDataSinkTest, AUuidThatHasAnIdAlreadyMakesAnAdderThatDoesNothing) {
  ElementId existing;
  ASSERT_TRUE(scene_->GetNextPolyId("ab-12", &existing));
  ReportCapture capture;
  auto adder = std::make_shared<SceneElementAdder>(
      std::make_unique<ReadyConverter>([](ElementId) { return nullptr; }), scene_,
      SourceDetails::FromEngine(), "ab-12", kInvalidElementId);
  EXPECT_TRUE(adder->cancelled());
  runner_->PushTask(adder);
  RunFrames();
  EXPECT_TRUE(scene_->added.empty());
  EXPECT_THAT(capture.TakeTexts(), Contains("attempting to remap uuid ab-12 to a new poly"));
}

TEST_F(LineToolDataSinkTest, ASequencePointIsReportedOnlyAfterTheStrokesBeforeIt) {
  for (int i = 0; i < 3; ++i) Accept({StraightLine(10.0f + 10 * i)});
  runner_->PushTask(std::make_shared<SequencePointTask>(77, frame_state_));
  size_t added_when_reported = 0;
  RunFrames([&] {
    if (!frame_state_->sequence_points.empty() && added_when_reported == 0) {
      added_when_reported = scene_->added.size();
    }
  });
  EXPECT_THAT(frame_state_->sequence_points, ElementsAre(77));
  EXPECT_EQ(added_when_reported, 3u);
  // A frame state that is gone hears nothing.
  auto gone = std::make_shared<FakeFrameState>();
  SequencePointTask task(5, gone);
  gone.reset();
  task.OnPostExecute();
}

}  // namespace
}  // namespace quillora
