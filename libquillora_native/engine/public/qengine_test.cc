/*
 * Runs a whole engine headless and checks it from outside: proto commands go in through
 * handleCommand, and the results are read from its services, from the calls a recording host
 * hears, from captured report texts and from pixels. The fixture's SetUp makes just the GL
 * context, so a fixture test calls MakeEngine before it touches engine_. Work queued to the worker
 * thread shows up some frames later, which is why scene and pixel checks follow
 * DrawUntilSequencePoint, while reports, camera state and exports are checked right after the
 * command. A ReportCapture has to exist before the command whose reports it is to hold.
 */
#include "engine/public/qengine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_handler.h"
#include "engine/public/snapshot_elements.sx.h"
#include "engine/public/testing/engine_fixture.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/root/root_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "public/document/passthrough_document.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;
using ::testing::HasSubstr;
using testing::ProtoRect;
using testing::ReportCapture;
using testing::StrokeBundle;

// Every input the dispatch passes, with the camera's density at that moment.
class InputRecorder : public input::InputHandler {
 public:
  InputRecorder() : input::InputHandler(100) {}
  // Takes the density from the camera that comes with the input, not from the Camera service. The
  // two can differ: in the input stream test below this one says 320 while the service stays at
  // 160.
  int32_t OnInput(input::InputData& data, const Camera& camera) override {
    inputs.push_back(data);
    ppis.push_back(camera.ppi());
    return 0;
  }
  std::vector<input::InputData> inputs;
  std::vector<float> ppis;
};

// The service is looked up by its type_index, so the type in the cast and the one in typeid have
// to stay the same. The caller keeps the returned pointer for as long as it reads the records.
std::shared_ptr<InputRecorder> RecordInput(QEngine& engine) {
  auto recorder = std::make_shared<InputRecorder>();
  recorder->RegisterForInput(
      std::static_pointer_cast<input::InputDispatch>(engine.root_controller().services().GetShared(
          std::type_index(typeid(input::InputDispatch)))));
  return recorder;
}

// Host changes of host data 0 (the document's) are reported too.
void ReportHostChanges(QEngine& engine) {
  // Has to be sent before the changes a test wants to see in the host's lists, as it is a command
  // like the others and takes effect when handled.
  proto::Command command;
  proto::SetCallbackFlags* flags = command.mutable_set_callback_flags();
  flags->mutable_source_details()->set_origin(proto::SourceDetails_Origin_HOST);
  flags->mutable_callback_flags()->set_attach_compressed_data(true);
  engine.handleCommand(command);
}

// Matches a whole line, not a part of one. It serves the checks where further lines may be
// reported beside the wanted one; where the full list and its order matter, the tests use
// ElementsAre instead.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line == text) return true;
  }
  return false;
}

// The viewport is first changed from the fixture's 100 to 1000, so the result also shows that the
// flip uses the current height. Host point (30, 0) becomes (30, 1000 - 0); with the old height y
// would be 100.
TEST_F(EngineTest, HostYGrowsDownwards) {
  MakeEngine();
  proto::Command command;
  *command.mutable_viewport() = testing::Viewport(1000, 1000, 160);
  engine_->handleCommand(command);
  auto recorder = RecordInput(*engine_);
  engine_->dispatchInput(2, 1, 8 | 1, 1.0, 30.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_EQ(recorder->inputs.size(), 1u);
  EXPECT_EQ(recorder->inputs[0].screenPos, glm::vec2(30.0f, 1000.0f));
  EXPECT_EQ(recorder->inputs[0].type, 2u);
}

// The result lies in [0, one turn): a full turn gives 0, not itself. One turn is taken off 7,
// leaving about 0.717, and one is added to -0.5, giving 5.7831855.
TEST(OrientationTest, BroughtIntoOneTurn) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {
      {7.0f, 7.0f - 6.2831855f},
      {-0.5f, 5.7831855f},
      {6.2831855f, 0.0f},
      {0.0f, 0.0f},
      {3.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizeOrientation(c.in), c.out);
  }
  // Far turns and values that are not finite stay in range without looping.
  for (const float far : {1e30f, -1e30f, 1e6f, -12345.6f}) {
    // Just the range is checked for these. Near 1e30 neighbouring floats lie far more than one
    // turn apart, so taking off a single turn would leave the value unchanged and a loop doing so
    // would not end.
    const float o = NormalizeOrientation(far);
    EXPECT_GE(o, 0.0f) << far;
    EXPECT_LT(o, 6.2831855f) << far;
  }
  // NaN makes every ordered comparison false, so a range test alone does not bring it into range;
  // it has to come out as a plain 0, as infinity does.
  EXPECT_EQ(NormalizeOrientation(NAN), 0.0f);
  EXPECT_EQ(NormalizeOrientation(INFINITY), 0.0f);
}

// 0xFF000080 reads as red FF, green 00, blue 00, alpha 80. Alpha is 128 / 255 = 0.502, and the
// full red is multiplied by it, so it is 0.502 as well. With alpha read from the high byte, the
// same number would give an alpha of 1.
TEST_F(EngineTest, OutOfBoundsColourIsPremultipliedWithAlphaInTheLowByte) {
  MakeEngine();
  proto::Command command;
  command.mutable_out_of_bounds_color()->set_rgba(0xFF000080u);
  engine_->handleCommand(command);
  const glm::vec4 c =
      engine_->root_controller().services().Get<RootRenderer>()->out_of_bounds_color();
  EXPECT_NEAR(c.r, 0.502f, 0.001f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_NEAR(c.a, 0.502f, 0.001f);
}

TEST_F(EngineTest, UnhandledCommand) {
  MakeEngine();
  ReportCapture capture;
  engine_->handleCommand(proto::Command());
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("unhandled command"));
  proto::Command animation_only;
  // Calling the mutable accessor is enough to make the field present, even though the message in
  // it stays empty, so the command counts as handled. Other reports may still come, hence the
  // check for this one line alone.
  animation_only.mutable_element_animation();
  engine_->handleCommand(animation_only);
  EXPECT_FALSE(HasLine(capture.TakeTexts(), "unhandled command"));
}

// Density and size are judged apart, and a bad one does not hold back the other: 0.5 is refused
// while 200 x 300 is taken, and 160 is taken while a width of 100001 is refused. The largest width
// allowed is 100000.
TEST_F(EngineTest, ViewportChecks) {
  MakeEngine();
  struct Case {
    float ppi;
    uint32_t width;
    uint32_t height;
    bool ppi_ok;
    bool size_ok;
  };
  const Case cases[] = {
      {10000.9f, 100000, 50, true, true}, {0.5f, 200, 300, false, true},
      {160, 100001, 50, true, false},     {160, 0, 50, true, false},
      {NAN, 300, 200, false, true},       {3e10f, 0xFFFFFFFFu, 20, false, false},
  };
  ReportCapture capture;
  Camera* camera = engine_->root_controller().services().Get<Camera>();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ppi << " " << c.width);
    // None of the cases sends 123, so a density other than 123 after the command means that the
    // command's value was taken.
    camera->set_ppi(123);
    // Read again in each round, because an accepted size stays for the next one: the two refused
    // sizes after 200 x 300 both leave 200 x 300 in place.
    const glm::ivec2 before = camera->ScreenDim();
    proto::Command command;
    *command.mutable_viewport() = testing::Viewport(c.width, c.height, c.ppi);
    engine_->handleCommand(command);
    const std::vector<std::string> lines = capture.TakeTexts();
    EXPECT_EQ(camera->ppi() != 123, c.ppi_ok);
    EXPECT_EQ(HasLine(lines, "Attempt to set an invalid ppi."), !c.ppi_ok);
    EXPECT_EQ(HasLine(lines, "Attempt to set an invalid viewport size."), !c.size_ok);
    if (c.size_ok) {
      EXPECT_EQ(camera->ScreenDim(), glm::ivec2(c.width, c.height));
    } else {
      EXPECT_EQ(camera->ScreenDim(), before);
    }
  }
  // A width of 0 fails without testing the height.
  proto::Command command;
  *command.mutable_viewport() = testing::Viewport(0, 0, 160);
  engine_->handleCommand(command);
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre("0 not in [1, 100000]", "Attempt to set an invalid viewport size."));
}

// The stream's screen is 500 x 500 and the engine's 1000 x 1000, so positions are doubled and then
// y is flipped: (100, 400) becomes (200, 1000 - 800). The density is scaled alike, from 160 to
// 320.
TEST_F(EngineTest, InputStreamIsMappedToTheEngineScreen) {
  MakeEngine();
  proto::Command command;
  *command.mutable_viewport() = testing::Viewport(1000, 1000, 160);
  engine_->handleCommand(command);
  auto recorder = RecordInput(*engine_);
  command.Clear();
  proto::SInputStream* stream = command.mutable_input_stream();
  stream->set_screen_width(500);
  stream->set_screen_height(500);
  stream->set_ppi(160);
  // Bad inputs are dropped one by one without ending the stream. The second has a type outside the
  // enum and the fourth a negative time, yet the eraser between them still arrives, so two of the
  // four are recorded.
  const struct {
    proto::InputType type;
    double time;
    float x;
  } inputs[] = {{proto::TOUCH, 1, 100},
                {static_cast<proto::InputType>(7), 2, 150},
                {proto::PEN_ERASER, 3, 200},
                {proto::TOUCH, -1, 250}};
  for (const auto& in : inputs) {
    proto::SInput* input = stream->add_inputs();
    input->set_type(in.type);
    input->set_time_s(in.time);
    input->set_screen_pos_x(in.x);
    input->set_screen_pos_y(400);
  }
  ReportCapture capture;
  engine_->handleCommand(command);
  ASSERT_EQ(recorder->inputs.size(), 2u);
  EXPECT_EQ(recorder->inputs[0].screenPos, glm::vec2(200, 1000 - 800));
  EXPECT_EQ(recorder->inputs[1].screenPos, glm::vec2(400, 1000 - 800));
  EXPECT_EQ(recorder->inputs[1].type, 3u);  // the eraser as a pen
  EXPECT_THAT(recorder->ppis, ElementsAre(320.0f, 320.0f));
  // The doubled density belongs to the camera handed out with the inputs; the engine's own camera
  // keeps its 160.
  EXPECT_EQ(engine_->root_controller().services().Get<Camera>()->ppi(), 160.0f);
  const std::vector<std::string> lines = capture.TakeTexts();
  EXPECT_TRUE(HasLine(lines, "SInput must specify an input type"));
  EXPECT_TRUE(HasLine(lines, "Eraser not implemented; using Pen."));
  EXPECT_TRUE(HasLine(lines, "SInput must specify time >= 0"));

  // A bad density does not end the handling here: the missing inputs are reported after it.
  // ElementsAre fixes the order of the three lines.
  proto::Command empty;
  empty.mutable_input_stream()->set_screen_width(500);
  empty.mutable_input_stream()->set_screen_height(500);
  empty.mutable_input_stream()->set_ppi(0);
  engine_->handleCommand(empty);
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre("0 not in [1, 10000]", "Input stream has an invalid ppi.",
                          "Attempt to send no input!"));
}

// Both values are out of range, but the exact list holds nothing about the margin of -1. A handler
// that went on after the bad padding would add a line and fail the match.
TEST_F(EngineTest, CameraBoundsConfigStopsAtTheFirstBadValue) {
  MakeEngine();
  ReportCapture capture;
  proto::Command command;
  command.mutable_camera_bounds_config()->set_fraction_padding(1.5f);
  command.mutable_camera_bounds_config()->set_left_margin(-1);
  engine_->handleCommand(command);
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre("1.50 not in [0, 1.00]", "Fraction padding out of allowed range."));
}

// Left and right are both 10, so the area is 0 x 40 = 0. The view that must survive the refusal is
// the one MakeEngine set.
TEST_F(EngineTest, CameraPositionOfZeroAreaIsRefused) {
  MakeEngine();
  Camera* camera = engine_->root_controller().services().Get<Camera>();
  const rect before = camera->VisibleWorldRect();
  ReportCapture capture;
  proto::Command command;
  *command.mutable_camera_position() = ProtoRect(10, 10, 10, 50);
  engine_->handleCommand(command);
  EXPECT_THAT(
      capture.TakeTexts(),
      ElementsAre("Could not set camera position, area of target position cannot be zero."));
  EXPECT_EQ(camera->VisibleWorldRect(), before);
}

// The screen size at each element the document announces.
class ScreenAtAdd : public IElementListener {
 public:
  // Keeps a bare pointer, so the camera has to outlive the listener.
  explicit ScreenAtAdd(const Camera* camera) : camera_(camera) {}
  void ElementAdded(const proto::ElementBundle&, const std::string&,
                    const proto::SourceDetails&) override {
    // The size is stored at the moment of the call. Looking at the camera after handleCommand
    // could not tell which of the two fields ran first.
    sizes.push_back(camera_->ScreenDim());
  }
  void ElementsMutated(const proto::ElementMutation&, const proto::SourceDetails&) override {}
  void ElementsRemoved(const proto::ElementIdList&, const proto::SourceDetails&) override {}
  std::vector<glm::ivec2> sizes;

 private:
  const Camera* camera_;
};

TEST_F(EngineTest, CommandFieldsRunInTheirFixedOrder) {
  MakeEngine();
  // add_path (row 1) runs before viewport (row 3).
  Camera* camera = engine_->root_controller().services().Get<Camera>();
  ScreenAtAdd listener(camera);
  engine_->document()->AddElementListener(&listener);
  // The fields are set in the reverse of the order they run in. A proto message does not remember
  // the order in which its fields were set, so the engine's own order decides: the listener sees
  // 100 x 100 and the camera ends at 300 x 200.
  proto::Command command;
  *command.mutable_viewport() = testing::Viewport(300, 200, 160);
  command.mutable_add_path()->set_uuid("ad-1");
  engine_->handleCommand(command);
  EXPECT_THAT(listener.sizes, ElementsAre(glm::ivec2(kSize, kSize)));
  EXPECT_EQ(camera->ScreenDim(), glm::ivec2(300, 200));
  EXPECT_EQ(engine_->document()->GetElementCount(), 1);

  // clear_document (row 21) runs before undo (row 22), which brings the
  // cleared element back.
  command.Clear();
  // The count tells the order: clear then undo goes 1, 0, 1. Undo first would take back the add
  // and leave 0 for the clear to work on, ending at 0.
  command.mutable_undo();
  command.mutable_clear_document();
  engine_->handleCommand(command);
  EXPECT_EQ(engine_->document()->GetElementCount(), 1);
  // The listener is on the stack, while engine_ and its document outlive the test body, so it is
  // taken off before it is destroyed.
  engine_->document()->RemoveElementListener(&listener);
}

TEST_F(EngineTest, HostStrokeShowsAfterTheSequencePointAndUndoRemovesIt) {
  MakeEngine();
  ReportHostChanges(*engine_);
  proto::Command command;
  *command.mutable_add_element()->mutable_bundle() =
      StrokeBundle("a-1", rect::FromPoints(20, 20, 60, 60), glm::vec4(0, 0, 1, 1));
  engine_->handleCommand(command);
  // MakeEngine shows world (0, 0)-(100, 100) on 100 x 100 pixels, so world and pixel coordinates
  // agree: (40, 40) is inside the stroke's 20 to 60 and (80, 80) outside.
  ASSERT_TRUE(DrawUntilSequencePoint(1));
  EXPECT_THAT(Pixel(40, 40), ElementsAre(0, 0, 255, 255));
  EXPECT_THAT(Pixel(80, 80), ElementsAre(250, 250, 250, 255));  // page background
  EXPECT_THAT(host_->added, ElementsAre("a-1 below '' origin 2"));

  command.Clear();
  command.mutable_undo();
  engine_->handleCommand(command);
  // One frame is enough for the removal, so no second sequence point is awaited.
  Draw();
  EXPECT_THAT(Pixel(40, 40), ElementsAre(250, 250, 250, 255));
  EXPECT_THAT(host_->removed, ElementsAre("a-1"));
}

// The page covers the left half, x from 0 to 50, and the camera shows the full 100 x 100. The
// stroke runs from x = 30 to 90 across the page's edge, so it must show at 40 and be cut off at
// 80, although it covers both.
TEST_F(EngineTest, ClearColourOutsideThePageAndScissorToIt) {
  MakeEngine();
  proto::Command command;
  *command.mutable_page_bounds() = ProtoRect(0, 0, 50, 100);
  engine_->handleCommand(command);
  command.Clear();
  *command.mutable_camera_position() = ProtoRect(0, 0, kSize, kSize);
  engine_->handleCommand(command);
  command.Clear();
  *command.mutable_add_element()->mutable_bundle() =
      StrokeBundle("a-1", rect::FromPoints(30, 10, 90, 30), glm::vec4(1, 0, 0, 1));
  engine_->handleCommand(command);
  ASSERT_TRUE(DrawUntilSequencePoint(2));
  EXPECT_THAT(Pixel(80, 80), ElementsAre(204, 204, 204, 255));  // outside the page
  EXPECT_THAT(Pixel(40, 20), ElementsAre(255, 0, 0, 255));      // the stroke on the page
  EXPECT_THAT(Pixel(80, 20), ElementsAre(204, 204, 204, 255));  // the stroke clipped
  EXPECT_THAT(Pixel(20, 80), ElementsAre(250, 250, 250, 255));  // the page background
}

TEST_F(EngineTest, ExportIsBoundedAndReportedOnce) {
  MakeEngine();
  proto::Command command;
  command.mutable_image_export()->set_max_dimension_px(5000);
  engine_->handleCommand(command);
  ASSERT_EQ(host_->exports.size(), 1u);
  EXPECT_LE(host_->exports[0].width, 4096u);
  EXPECT_LE(host_->exports[0].height, 4096u);
  // The host records the byte count even when it drops the pixels. At 4 bytes a pixel, a 4096 x
  // 4096 image takes 64 MiB, far above the 1 MiB up to which pixels are kept.
  EXPECT_EQ(host_->exports[0].bytes,
            size_t{host_->exports[0].width} * host_->exports[0].height * 4);

  ReportCapture capture;
  command.mutable_image_export()->set_max_dimension_px(0);
  engine_->handleCommand(command);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_EQ(host_->exports.size(), 1u);  // nothing rendered or reported
}

// The engine reads each export into the last one's buffer: the second of
// two exports of one size shows the page as it is then, in every pixel.
TEST_F(EngineTest, AnExportAgainShowsThePageAsItIsThen) {
  MakeEngine();
  proto::Command command;
  command.mutable_image_export()->set_max_dimension_px(32);
  // Without the background the page colour, which is what the cases vary, would not be part of the
  // image.
  command.mutable_image_export()->set_render_background(true);
  GLResourceManager& resources = *engine_->root_controller().services().Get<GLResourceManager>();
  // The half transparent green comes last, since red left over from the export before it could
  // show through. Its 0.5 must read back as 128 in both green and alpha: multiplied by alpha once
  // more it would be 64, divided by alpha 255.
  const struct {
    glm::vec4 page;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0, 255, 255}},
      {{1, 0, 0, 1}, {255, 0, 0, 255}},
      {{0, 0.5f, 0, 0.5f}, {0, 128, 0, 128}},
  };
  for (const auto& c : cases) {
    resources.background_state->SetColor(*resources.texture_manager, c.page);
    engine_->handleCommand(command);
    ASSERT_FALSE(host_->exports.empty());
    const std::vector<uint8_t>& pixels = host_->exports.back().pixels;
    ASSERT_EQ(pixels.size(), host_->exports.back().bytes);
    // With no pixels the loop below would check nothing and pass.
    ASSERT_FALSE(pixels.empty());
    for (size_t i = 0; i < pixels.size(); i += 4) {
      ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4), c.pixel) << i / 4;
    }
  }
  EXPECT_EQ(host_->exports.size(), 3u);
}

TEST_F(EngineTest, LinkingADocumentLoadsItsLiveElementsWithHostOrigin) {
  MakeEngine();
  ReportHostChanges(*engine_);
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (const char* uuid : {"a", "b", "c"}) {
    ASSERT_TRUE(document->Add(StrokeBundle(uuid, rect::FromPoints(1, 1, 5, 5), glm::vec4(1)), ""));
  }
  ASSERT_TRUE(document->Remove({"b"}));
  // The bytes are red 00, green FF, blue 00, alpha FF: the opaque green that the pixel check
  // further down expects.
  ASSERT_TRUE(document->SetBackgroundColor([] {
    proto::BackgroundColor color;
    color.set_rgba(0x00FF00FFu);
    return color;
  }()));
  // Taken with history and before linking, so the later comparison would also reveal an undo step
  // added by the load.
  const proto::Snapshot stored = document->GetSnapshot(false);
  // Drops the states told for the engine's first document, so that the list shows what linking
  // this one causes: undo is possible, redo is not.
  host_->undo_redo.clear();
  engine_->setDocument(document);
  ASSERT_TRUE(DrawUntilSequencePoint(3));
  SceneGraph* graph = engine_->root_controller().services().Get<SceneGraph>();
  // A default ElementId is what the lookup gives for a uuid that is not in the scene.
  EXPECT_NE(graph->ElementIdFromUUID("a"), ElementId());
  EXPECT_NE(graph->ElementIdFromUUID("c"), ElementId());
  EXPECT_THAT(host_->added, ElementsAre("a below '' origin 2", "c below '' origin 2"));
  // The document stored nothing again: the same snapshot, the same history.
  EXPECT_EQ(document->GetSnapshot(false).SerializeAsString(), stored.SerializeAsString());
  EXPECT_THAT(host_->undo_redo, ElementsAre(std::make_pair(true, false)));
  EXPECT_THAT(Pixel(50, 50), ElementsAre(0, 255, 0, 255));  // the document's background

  // The same document again is ignored; a passthrough one is linked but loads nothing.
  host_->undo_redo.clear();
  engine_->setDocument(document);
  EXPECT_TRUE(host_->undo_redo.empty());
  engine_->setDocument(std::make_shared<PassthroughDocument>());
  ASSERT_TRUE(DrawUntilSequencePoint(4));
  EXPECT_EQ(graph->ElementIdFromUUID("a"), ElementId());
  EXPECT_THAT(host_->undo_redo, ElementsAre(std::make_pair(false, false)));

  // The old document is unlinked both ways: its changes stay out of the
  // scene, and engine events no longer reach it.
  ASSERT_TRUE(document->Add(StrokeBundle("d", rect::FromPoints(1, 1, 5, 5), glm::vec4(1)), ""));
  engine_->root_controller().AddImageRect(rect::FromPoints(1, 1, 9, 9), "img", ElementAttributes(),
                                          0);
  // Waiting for a sequence point first gives a wrongly queued "d" the time to arrive; checked at
  // once, its absence would prove little.
  ASSERT_TRUE(DrawUntilSequencePoint(5));
  EXPECT_EQ(graph->ElementIdFromUUID("d"), ElementId());
  // The three are a, c and d; b was removed before linking. The image would make it 4 if it still
  // reached this document.
  EXPECT_EQ(document->GetElementCount(), 3);
}

// Removals and re-adds made through the document while the open's adders
// still wait: a removed element never arrives, a re-added uuid arrives as a
// new element after the others, and the host hears of each once, in order.
TEST_F(EngineTest, AnOpenHearsRemovalsAndReAddsMadeWhileItsAddersWait) {
  MakeEngine(RenderingStrategy::TripleBuffered);
  ReportHostChanges(*engine_);
  const glm::vec4 blue(0, 0, 1, 1), red(1, 0, 0, 1);
  // Columns 10 wide and 20 apart: element i covers x from 5 + 20i to 15 + 20i, so its middle is at
  // 10 + 20i. Element 3, "d", is sampled at 70.
  auto place = [](int i) { return rect::FromPoints(5 + 20 * i, 10, 15 + 20 * i, 20); };
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  const std::vector<std::string> uuids = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(document->Add(StrokeBundle(uuids[i], place(i), blue), ""));
  engine_->setDocument(document);
  // No frame yet: every adder waits.
  ASSERT_TRUE(document->Remove({"b", "d"}));
  // "d" returns to its old place in red, so blue at (70, 15) would mean that the removed stroke
  // was drawn. "b" returns elsewhere, so its old place must show the bare page.
  ASSERT_TRUE(document->Add(StrokeBundle("d", place(3), red), ""));
  ASSERT_TRUE(document->Add(StrokeBundle("b", rect::FromPoints(25, 40, 35, 50), red), ""));
  ASSERT_TRUE(DrawUntilSequencePoint(1));
  // "d" and "b" are listed once and after "e", so these are the re-adds; the first versions were
  // never announced. Their removals are still told to the host.
  EXPECT_THAT(host_->added, ElementsAre("a below '' origin 2", "c below '' origin 2",
                                        "e below '' origin 2", "d below '' origin 2",
                                        "b below '' origin 2"));
  EXPECT_THAT(host_->removed, ElementsAre("b", "d"));
  SceneGraph* graph = engine_->root_controller().services().Get<SceneGraph>();
  std::vector<std::string> order;
  // The scene's own order is checked as well, as the host's notices say nothing about where the
  // elements ended up in the graph.
  for (const ElementId id : graph->element_index().GetOrderedIds()) {
    order.push_back(graph->UUIDFromElementId(id));
  }
  EXPECT_THAT(order, ElementsAre("a", "c", "e", "d", "b"));
  for (int i = 0; i < 10; ++i) Draw();  // the renderer draws its buffers over frames
  EXPECT_THAT(Pixel(10, 15), ElementsAre(0, 0, 255, 255));
  EXPECT_THAT(Pixel(30, 15), ElementsAre(250, 250, 250, 255));  // b's old place
  EXPECT_THAT(Pixel(30, 45), ElementsAre(255, 0, 0, 255));
  EXPECT_THAT(Pixel(70, 15), ElementsAre(255, 0, 0, 255));
  EXPECT_THAT(Pixel(90, 15), ElementsAre(0, 0, 255, 255));
  EXPECT_EQ(document->GetElementCount(), 5);
}

// A document whose snapshot bytes break at one element (or at once, -1): the
// engine must take the rest from its snapshot message.
class DamagedBytesDocument : public SingleUserDocument {
 public:
  explicit DamagedBytesDocument(int damaged)
      : SingleUserDocument(std::make_shared<InMemoryStorage>()), damaged_(damaged) {}
  // Spoils just the bytes. GetSnapshot is not overridden and stays whole, which gives the engine
  // something to fall back on.
  std::string GetSnapshotBytes(bool without_history) override {
    ++bytes_asked;
    const std::string bytes = SingleUserDocument::GetSnapshotBytes(without_history);
    // Without its last byte the final field of the message is cut short, so the message as a whole
    // does not parse.
    if (damaged_ < 0) return bytes.substr(0, bytes.size() - 1);
    // Read this way the elements are plain byte strings, so one can be replaced while the list
    // around it still parses and its neighbours stay intact.
    proto::SnapshotElements elements;
    EXPECT_TRUE(elements.ParseFromString(bytes));
    *elements.mutable_element(damaged_) = std::string("\x0a\x7f", 2);  // a field past its end
    return elements.SerializeAsString();
  }
  int bytes_asked = 0;

 private:
  int damaged_;
};

// The open parses each bundle from the document's bytes just before queuing
// it; bytes that do not parse (the whole, the first, a middle or the last
// element) leave the same scene, order and host notices as whole bytes.
TEST_F(EngineTest, AnOpenWhoseSnapshotBytesBreakTakesTheRestFromTheSnapshot) {
  const glm::vec4 blue(0, 0, 1, 1);
  auto place = [](int i) { return rect::FromPoints(5 + 20 * i, 10, 15 + 20 * i, 20); };
  const std::vector<std::string> uuids = {"a", "b", "c", "d", "e"};
  // The host is shared by all rounds and its reached points are not cleared. With a repeated id
  // DrawUntilSequencePoint would find the old entry and return before the new engine had finished,
  // so the id grows from 1 to 5.
  int32_t sequence = 0;
  // With five elements the indexes run from 0 to 4; 5 is past the end and stands for the round
  // with nothing damaged, which must meet the same expectations.
  for (const int damaged : {-1, 0, 2, 4, 5}) {
    SCOPED_TRACE(damaged);
    MakeEngine(RenderingStrategy::TripleBuffered);
    // Cleared after MakeEngine has replaced the engine, as the notices of the round before are
    // still in the shared host.
    host_->added.clear();
    ReportHostChanges(*engine_);
    std::shared_ptr<SingleUserDocument> document;
    // The counter is not part of the base class, so a second pointer of the derived type is kept.
    // `document` owns the object and keeps it alive.
    DamagedBytesDocument* damaged_document = nullptr;
    if (damaged < 5) {
      auto made = std::make_shared<DamagedBytesDocument>(damaged);
      damaged_document = made.get();
      document = made;
    } else {  // whole bytes
      document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
    }
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(document->Add(StrokeBundle(uuids[i], place(i), blue), ""));
    }
    engine_->setDocument(document);
    // Checked before a frame is drawn, so linking itself asks for the bytes. One request shows
    // that the engine does not ask again after a failed parse.
    if (damaged_document != nullptr) EXPECT_EQ(damaged_document->bytes_asked, 1);
    ASSERT_TRUE(DrawUntilSequencePoint(++sequence));
    EXPECT_THAT(host_->added, ElementsAre("a below '' origin 2", "b below '' origin 2",
                                          "c below '' origin 2", "d below '' origin 2",
                                          "e below '' origin 2"));
    SceneGraph* graph = engine_->root_controller().services().Get<SceneGraph>();
    std::vector<std::string> order;
    for (const ElementId id : graph->element_index().GetOrderedIds()) {
      order.push_back(graph->UUIDFromElementId(id));
    }
    EXPECT_THAT(order, ElementsAre("a", "b", "c", "d", "e"));
    for (int i = 0; i < 10; ++i) Draw();
    for (int i = 0; i < 5; ++i) {
      EXPECT_THAT(Pixel(10 + 20 * i, 15), ElementsAre(0, 0, 255, 255)) << i;
    }
    // The gap between "a", which ends at 15, and "b", which starts at 25, must show the page.
    EXPECT_THAT(Pixel(20, 15), ElementsAre(250, 250, 250, 255));
  }
}

}  // namespace
}  // namespace quillora
