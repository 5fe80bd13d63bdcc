/*
 * Runs strokes from pen-up to the scene with a real SceneGraph, TaskRunner and rendering fixture,
 * and mock listeners as the host. Accept plays the line tool and returns the id of the new
 * placeholder; RunFrames then drives frames until the runner has no more work. The tests compare
 * the scene's order, its drawables, the listener calls and the exact log lines before and after
 * those frames. Some push a SceneElementAdder directly, to reach cases that the sink itself does
 * not produce.
 */
#include "engine/processing/line_tool_data_sink.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/processing/scene_element_adder.h"
#include "engine/public/mock_engine_listener.h"
#include "engine/public/mock_listeners.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::NiceMock;
using ::testing::Property;
using ::testing::SaveArg;
using testing::ReportCapture;

// Five points from x = 8 to 48 at height y, with radius 4.
FatLine StraightLine(float y) {
  FatLine line(20, TipType::Round, 4, 4);
  line.set_vertex_callback([](const vertex&, float, InputTimeS, float, vertex* v,
                              std::vector<vertex>*) { v->color = glm::vec4(0, 1, 0, 1); });
  for (int i = 0; i < 5; ++i) line.Extrude(vertex(glm::vec2(8.0f + 10 * i, y)), 0.01 * i, false, false);
  line.BuildEndCap();
  return line;
}

// Hands out a prepared element.
class ReadyConverter : public IElementConverter {
 public:
  // Lets a test choose the element, or null, that an adder receives, without any tessellation.
  explicit ReadyConverter(std::function<std::unique_ptr<ProcessedLine>(ElementId)> make)
      : make_(std::move(make)) {}
  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override { return make_(id); }

 private:
  std::function<std::unique_ptr<ProcessedLine>(ElementId)> make_;
};

class LineToolDataSinkTest : public testing::RenderTest {
 protected:
  // The sink and the tests share one graph and one runner, so a test can push its own tasks in
  // line with the sink's.
  void SetUp() override {
    RenderTest::SetUp();
    graph_ = std::make_shared<SceneGraph>(listener_, std::make_shared<testing::ExactIndexFactory>());
    frame_state_ = MakeFrameState();
    runner_ = std::make_shared<TaskRunner>(frame_state_);
    sink_ = std::make_unique<LineToolDataSink>(graph_, resources_, frame_state_, runner_);
  }
  // The sink shares ownership of the runner and the graph, so it goes first; otherwise resetting
  // those pointers would not release them. All of this comes before the base class tears down
  // rendering.
  void TearDown() override {
    sink_.reset();
    runner_.reset();
    graph_.reset();
    RenderTest::TearDown();
  }

  // Pen-up with `lines` through `sink`; the id the stroke got, read from
  // its placeholder.
  ElementId Accept(std::vector<FatLine> lines = {StraightLine(20)},
                   LineToolDataSink* sink = nullptr, SceneGraph* graph = nullptr) {
    auto points = std::make_unique<InputPoints>();
    points->AddRawPoint({8, 20}, 1.0);
    points->AddRawPoint({48, 20}, 1.2);
    Mesh live;
    // The bounds of the default line: x from 8 - 4 to 48 + 4 and y from 20 - 4 to 20 + 4.
    live.GenRect(rect::FromPoints(4, 16, 52, 24), glm::vec4(0, 1, 0, 1));
    (sink != nullptr ? sink : sink_.get())
        ->Accept(lines, &points, live, ColoredVertShader, true, false, false);
    EXPECT_EQ(points, nullptr) << "the sink takes the input points";
    const auto& drawables = (graph != nullptr ? graph : graph_.get())->Drawables();
    if (drawables.empty()) return kInvalidElementId;
    // The newest drawable is the last one. The cast gives null for any other kind, and the caller
    // then sees the invalid id.
    const auto* placeholder = dynamic_cast<const MeshSceneDrawable*>(drawables.back().get());
    return placeholder != nullptr ? placeholder->id() : kInvalidElementId;
  }

  std::shared_ptr<FrameState> MakeFrameState() {
    return std::make_shared<FrameState>(std::make_shared<testing::RecordingPlatform>(), engine_);
  }

  // Frames, each servicing the runner, until nothing asks for frames.
  void RunFrames(ITaskRunner* runner, FrameState* frame_state) {
    // The time limit keeps a runner that never finishes from hanging the test; the assertion after
    // the loop reports that case.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    double time = frame_state->GetFrameTime();
    // A target framerate of 0 means that nobody is asking for frames any more, so the queued work
    // is done.
    while (frame_state->GetTargetFramerate() > 0 && std::chrono::steady_clock::now() < deadline) {
      // Frame time advances by a fixed 1/60 second, independent of how long the loop really takes.
      frame_state->FrameStart(time += 1.0 / 60);
      runner->ServiceMainThreadTasks();
      frame_state->FrameEnd(camera_);
      // Gives the worker time to convert between frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(frame_state->GetTargetFramerate(), 0u);
  }
  void RunFrames() { RunFrames(runner_.get(), frame_state_.get()); }

  // Ids from bottom to top.
  std::vector<ElementId> Order() { return graph_->element_index().GetOrderedIds(); }

  std::shared_ptr<NiceMock<MockElementListener>> listener_ =
      std::make_shared<NiceMock<MockElementListener>>();
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<NiceMock<MockEngineListener>> engine_ =
      std::make_shared<NiceMock<MockEngineListener>>();
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<TaskRunner> runner_;
  std::unique_ptr<LineToolDataSink> sink_;
};

TEST_F(LineToolDataSinkTest, PenUpShowsAPlaceholderAndAddsOneStrokeOnTop) {
  const ElementId below = testing::AddQuad(graph_.get(), "under", rect::FromPoints(0, 0, 4, 4));
  proto::ElementBundle bundle;
  // Set after the quad is added, so only the stroke can meet it. The bundle is saved for decoding
  // further down.
  EXPECT_CALL(*listener_, ElementAdded(_, "", Property(&proto::SourceDetails::origin,
                                                       proto::SourceDetails::ENGINE)))
      .WillOnce(SaveArg<0>(&bundle));
  ReportCapture capture;
  const ElementId id = Accept();
  ASSERT_NE(id, kInvalidElementId);
  // The id is mapped already, but its element has not been added yet.
  EXPECT_FALSE(graph_->HasElement(id, false));
  ASSERT_EQ(graph_->Drawables().size(), 1u);
  EXPECT_EQ(graph_->VisibilityOf(id), kHiddenByPlaceholder);
  Clear();
  // Drawn by hand to show that the placeholder itself paints the line; (30, 20) lies inside the
  // live rectangle.
  graph_->Drawables()[0]->Draw(camera_, 0);
  EXPECT_THAT(Pixel(30, 20), testing::ColorNear(glm::vec4(0, 1, 0, 1), 0.01f));

  RunFrames();
  ASSERT_TRUE(graph_->HasElement(id, false));
  EXPECT_THAT(Order(), ElementsAre(below, id));
  // The placeholder went when the element arrived; the element shows.
  EXPECT_TRUE(graph_->Drawables().empty());
  EXPECT_EQ(graph_->VisibilityOf(id), kVisibleToAll);
  // The host hears of the stroke in its stored form, under a fresh uuid.
  const std::string uuid = graph_->UUIDFromElementId(id);
  // The text form of a uuid: 32 hex digits and 4 hyphens.
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_EQ(bundle.uuid(), uuid);
  Stroke stroke;
  // Decoding what the host received proves that the stored form is complete, including the two raw
  // points given in Accept.
  ASSERT_TRUE(Stroke::ReadFromProtoBundle(bundle, &stroke));
  const auto decoded = stroke.CreateProcessedElement(id);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->input_points.size(), 2u);
  EXPECT_THAT(capture.TakeTexts(), IsEmpty());
  ::testing::Mock::VerifyAndClearExpectations(listener_.get());

  // The next pen-up gets its own uuid and goes on top again.
  const ElementId next = Accept();
  // The earlier expectation was verified and cleared, so this second add is not counted against
  // it.
  RunFrames();
  EXPECT_THAT(Order(), ElementsAre(below, id, next));
  EXPECT_NE(graph_->UUIDFromElementId(next), uuid);
}

TEST_F(LineToolDataSinkTest, AnIdRemovedBeforeItsPostExecuteIsNotAdded) {
  EXPECT_CALL(*listener_, ElementAdded(_, _, _)).Times(0);
  ReportCapture capture;
  const ElementId id = Accept();
  const std::vector<ElementId> ids = {id};
  // Removal happens while the conversion is still queued or running, before any frame has let the
  // adder finish.
  graph_->RemoveElements(ids, SourceDetails::FromEngine());
  EXPECT_TRUE(graph_->Drawables().empty()) << "the placeholder leaves with its id";
  RunFrames();
  EXPECT_FALSE(graph_->HasElement(id, false));
  EXPECT_THAT(Order(), IsEmpty());
  // Only the scene's lines on removing an element not yet added; the adder
  // adds and logs nothing.
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre("poly store couldn't find element " + id.ToString() + " for removal",
                          "removing unmapped id: " + id.ToString() + "!",
                          "looking for id " + id.ToString() + ", but it was not found"));
}

TEST_F(LineToolDataSinkTest, ADegenerateLineIsIgnoredAndItsPlaceholderDropped) {
  EXPECT_CALL(*listener_, ElementAdded(_, _, _)).Times(0);
  ReportCapture capture;
  // The first line is good, but the second has no points, so the converter rejects both.
  const ElementId id = Accept({StraightLine(20), FatLine(20, TipType::Round, 4, 4)});
  RunFrames();
  EXPECT_THAT(Order(), IsEmpty());
  // The converter logs first, then the adder on receiving null; the exact list also rules out
  // further lines.
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("Degenerate mesh", "Encountered null line: ignoring"));
  EXPECT_TRUE(graph_->Drawables().empty());
  // The id is no longer hidden by a placeholder, although no element ever arrived for it.
  EXPECT_EQ(graph_->VisibilityOf(id), kVisibleToAll);
}

TEST_F(LineToolDataSinkTest, AStrokeWhoseBlobCannotBeSavedIsDropped) {
  // The index is changed after AddLOD has packed the mesh, so packing succeeds and the error
  // appears only when the blob is saved. Valid indices for the rectangle are 0 to 3.
  auto converter = std::make_unique<ReadyConverter>([](ElementId id) {
    auto line = std::make_unique<ProcessedLine>(id);
    Mesh mesh;
    mesh.GenRect(rect::FromPoints(0, 0, 10, 10), glm::vec4(1));
    line->AddLOD(mesh, SingleColorShader, 1.0f);
    line->meshes[0]->idx[2] = 9;  // beyond the four vertices
    return line;
  });
  ReportCapture capture;
  runner_->PushTask(std::make_shared<SceneElementAdder>(std::move(converter), graph_,
                                                        SourceDetails::FromEngine(), "ab-12",
                                                        kInvalidElementId));
  RunFrames();
  EXPECT_THAT(Order(), IsEmpty());
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("could not save mesh blob: CTM_INVALID_MESH",
                                               "Encountered null line: ignoring"));
}

TEST_F(LineToolDataSinkTest, AUuidThatHasAnIdAlreadyMakesAnAdderThatDoesNothing) {
  ElementId existing;
  // Claims the uuid first, so that the adder's own attempt to map it fails.
  ASSERT_TRUE(graph_->GetNextPolyId("ab-12", &existing));
  ReportCapture capture;
  auto adder = std::make_shared<SceneElementAdder>(
      std::make_unique<ReadyConverter>([](ElementId) { return nullptr; }), graph_,
      SourceDetails::FromEngine(), "ab-12", kInvalidElementId);
  // Cancelled already on construction, before the runner has seen it.
  EXPECT_TRUE(adder->cancelled());
  runner_->PushTask(adder);
  adder.reset();
  RunFrames();
  EXPECT_THAT(Order(), IsEmpty());
  // The converter would return null, so a missing "Encountered null line: ignoring" shows that its
  // result was never handled.
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("attempting to remap uuid ab-12 to a new poly"));
}

TEST_F(LineToolDataSinkTest, ASequencePointIsReportedOnlyAfterTheStrokesBeforeIt) {
  for (int i = 0; i < 3; ++i) Accept({StraightLine(10.0f + 10 * i)});
  // Queued behind three strokes, so it must wait for all of them to be added.
  runner_->PushTask(std::make_shared<SequencePointTask>(77, frame_state_));
  size_t added_when_reported = 0;
  // Records the order's size at the moment of the report; a check after RunFrames alone could not
  // tell whether the report came too early.
  EXPECT_CALL(*engine_, SequencePointReached(77)).WillOnce([&](int32_t) {
    added_when_reported = Order().size();
  });
  RunFrames();
  EXPECT_EQ(added_when_reported, 3u);
  // A frame state that is gone hears nothing.
  auto gone = MakeFrameState();
  SequencePointTask task(5, gone);
  gone.reset();
  // Called directly, without a runner. A report of 5 would fail the test, because the expectation
  // above accepts only 77.
  task.OnPostExecute();
}

TEST_F(LineToolDataSinkTest, TheRegistryMakesTheRunnerAndTheSinkFromTheirServices) {
  // The registry builds services from these lists, so a constructor argument and its listed type
  // have to match.
  EXPECT_EQ(TaskRunnerServiceDefinition().Dependencies(),
            std::vector<std::type_index>{typeid(FrameState)});
  EXPECT_EQ(TaskRunnerServiceDefinition().InterfaceType(), std::type_index(typeid(ITaskRunner)));
  EXPECT_EQ(LineToolDataSinkServiceDefinition().Dependencies(),
            (std::vector<std::type_index>{typeid(SceneGraph), typeid(GLResourceManager),
                                          typeid(FrameState), typeid(ITaskRunner)}));

  auto frame_state = MakeFrameState();
  ServiceDefinitionList definitions;
  // Existing objects are registered as they are, while the graph, the runner and the sink are made
  // by the registry from them.
  definitions.Add(std::make_unique<ExistingServiceDefinition<spatial::SpatialIndexFactoryInterface>>(
      std::make_shared<testing::ExactIndexFactory>()));
  definitions.Add(std::make_unique<ExistingServiceDefinition<IElementListener>>(listener_));
  definitions.Add(std::make_unique<SceneGraphServiceDefinition>());
  definitions.Add(std::make_unique<ExistingServiceDefinition<GLResourceManager>>(resources_));
  definitions.Add(std::make_unique<ExistingServiceDefinition<FrameState>>(frame_state));
  definitions.Add(std::make_unique<TaskRunnerServiceDefinition>());
  definitions.Add(std::make_unique<LineToolDataSinkServiceDefinition>());
  std::unique_ptr<Services> services = definitions.CreateServices();

  SceneGraph* graph = services->Get<SceneGraph>();
  // Goes through the registry's sink and graph; the fixture's own stay unused here.
  const ElementId id = Accept({StraightLine(20)}, services->Get<LineToolDataSink>(), graph);
  ASSERT_NE(id, kInvalidElementId);
  // Pushing a task is what requests frames, so this shows that the runner was given this
  // frame_state and not another.
  EXPECT_EQ(frame_state->GetTargetFramerate(), 30u) << "the registry's runner asks the registry's frames";
  RunFrames(services->Get<ITaskRunner>(), frame_state.get());
  EXPECT_TRUE(graph->HasElement(id, false));
  EXPECT_TRUE(graph->Drawables().empty());
  // Ends the services while the frame state, listener and resources they share are still alive.
  services.reset();
}

}  // namespace
}  // namespace quillora
