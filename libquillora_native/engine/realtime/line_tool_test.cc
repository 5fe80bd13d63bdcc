/*
 * Feeds a LineTool made-up pen samples and checks two results: the pixels it draws while a line is
 * in progress, and the finished lines it hands to a recording sink. Samples normally go through
 * the input dispatch by way of Send and Stroke. Where a test needs the value OnInput returns, it
 * calls the tool directly, and the dispatch then knows nothing of that sample. DrawTool renders on
 * a cleared surface, so a pixel read afterwards comes from the tool alone. Samples and frames
 * share one clock, time_, which Send moves forward.
 */
#include "engine/realtime/line_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/realtime/testing/recording_line_sink.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using input::InputData;

class LineToolTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    tool_ = std::make_unique<LineTool>(dispatch_, resources_, sink_, modeler_, factory_, page_);
  }
  // The tool was built on resources_ and other parts of the fixture, so it goes before the base
  // class takes its own down.
  void TearDown() override {
    tool_.reset();
    RenderTest::TearDown();
  }

  // World and screen position are the same point, which lets the tests reason in pixels
  // throughout. The clock advances before the dispatch, so no two samples sent here share a time.
  void Send(uint32_t id, uint32_t flags, glm::vec2 p, input::InputType type = 3) {
    InputData d;
    d.type = type;
    d.id = id;
    d.flags = flags;
    d.worldPos = d.screenPos = p;
    // 160 units of p make 2.54 cm, so the default 3 pixel step of Stroke is about 0.048 cm.
    d.cmPos = p * (2.54f / 160);
    d.pressure = 0.5f;
    time_ += 0.02;
    d.time = time_;
    dispatch_->Dispatch(camera_, d);
  }
  // A horizontal stroke from `from` to `to` in steps of `step` pixels.
  void Stroke(glm::vec2 from, glm::vec2 to, float step = 3, bool up = true, uint32_t id = 1) {
    // The moves stop short of `to`, which only the up reaches. From x = 8 to 56 in steps of 3 the
    // length is 48, s runs from 3 to 45, and that gives 15 moves, the last at x = 53. With equal
    // end points the loop does not run, so there is no division by a zero length.
    Send(id, input::TDown | input::InContact, from);
    const float length = glm::distance(from, to);
    for (float s = step; s < length; s += step) {
      Send(id, input::InContact, from + (to - from) * (s / length));
    }
    // Without the up the line stays in progress, for tests that look at the live state or end the
    // stroke in another way.
    if (up) Send(id, input::TUp, to);
  }
  void DrawTool() {
    Clear();
    tool_->Update(camera_, time_);
    tool_->Draw(camera_, time_);
  }

  std::shared_ptr<input::InputDispatch> dispatch_ = std::make_shared<input::InputDispatch>(nullptr);
  std::shared_ptr<RecordingLineSink> sink_ = std::make_shared<RecordingLineSink>();
  std::shared_ptr<input::PhysicsInputModeler> modeler_ =
      std::make_shared<input::PhysicsInputModeler>();
  std::shared_ptr<PageBounds> page_ = std::make_shared<PageBounds>(
      std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
  // Reads page_ in its initialiser, so it has to be declared after it.
  std::shared_ptr<LineModifierFactory> factory_ = std::make_shared<LineModifierFactory>(page_);
  std::unique_ptr<LineTool> tool_;
  double time_ = 1.0;
};

TEST_F(LineToolTest, AStrokeIsDrawnLiveAndHandedOverAtTheUp) {
  BrushParams brush;
  brush.size = 6;
  tool_->SetBrushParams(brush);
  tool_->SetColor(glm::vec4(0, 0, 1, 1));
  Stroke({8, 32}, {56, 32}, 3, false);
  EXPECT_TRUE(tool_->line_active());
  DrawTool();
  EXPECT_THAT(Pixel(20, 32), testing::ColorNear(glm::vec4(0, 0, 1, 1), 0.01f));
  // 18 pixels away from the path of a brush of size 6, so it must stay blank.
  EXPECT_THAT(Pixel(20, 50), testing::ColorNear(glm::vec4(0), 0.01f));
  Send(1, input::TUp, {56, 32});
  EXPECT_FALSE(tool_->line_active());
  ASSERT_EQ(sink_->accepted.size(), 1u);
  const RecordingLineSink::Line& line = sink_->accepted[0];
  EXPECT_EQ(line.shader, SingleColorShader);
  // The stroke sends 17 samples: the down, 15 moves and the up. The lower bound leaves open how
  // many of them are kept as raw points.
  EXPECT_GE(line.raw_points, 10u);
  EXPECT_GT(line.mesh.idx.size(), 0u);
  EXPECT_FALSE(line.lines.empty());
  // Nothing is left drawn once the line is handed over.
  DrawTool();
  EXPECT_THAT(Pixel(20, 32), testing::ColorNear(glm::vec4(0), 0.01f));
}

TEST_F(LineToolTest, OnlyAPrimaryDownStartsALine) {
  Send(1, input::TDown | input::InContact, {10, 10});  // primary
  // Given straight to the tool, with only the flags set here and so without Primary. The answer is
  // Pass rather than Refuse, and the line of stream 1 goes on to its own up.
  InputData second;
  second.id = 2;
  second.flags = input::TDown | input::InContact;
  second.worldPos = second.screenPos = {30, 30};
  second.time = 5;
  const uint32_t active = 1;
  EXPECT_EQ(tool_->OnInput(second, camera_), input::Pass);
  EXPECT_TRUE(tool_->line_active());
  Send(1, input::TUp, {12, 10});
  EXPECT_EQ(sink_->accepted.size(), active);
}

TEST_F(LineToolTest, CancelOrRightButtonOnAnyStreamDropsTheLine) {
  struct Row {
    const char* name;
    uint32_t id;
    uint32_t flags;
  };
  const Row rows[] = {{"cancel", 1, input::TUp | input::Cancel},
                      {"right button", 1, input::InContact | input::Right},
                      {"cancel of another stream", 2, input::TUp | input::Cancel}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Stroke({8, 32}, {40, 32}, 3, false);
    InputData d;
    d.id = row.id;
    d.flags = row.flags;
    d.time = time_;
    EXPECT_EQ(tool_->OnInput(d, camera_), input::Refuse);
    EXPECT_FALSE(tool_->line_active());
    // The dispatch never saw the sample above, so for it stream 1 is still down. This up ends the
    // stream before the next row starts another, and shows that a late up hands over nothing.
    Send(1, input::TUp, {40, 32});
    DrawTool();
    EXPECT_THAT(Pixel(20, 32), testing::ColorNear(glm::vec4(0), 0.01f));
  }
  EXPECT_TRUE(sink_->accepted.empty());
}

TEST_F(LineToolTest, LeavingTheSurfaceWithoutAnUpDropsTheLine) {
  Stroke({8, 32}, {40, 32}, 3, false);
  // Neither InContact nor TUp is set: the pen is in the air and its up was never seen.
  InputData hover;
  hover.id = 1;
  hover.time = time_ + 1;
  EXPECT_EQ(tool_->OnInput(hover, camera_), input::Refuse);
  EXPECT_FALSE(tool_->line_active());
  EXPECT_TRUE(sink_->accepted.empty());
}

TEST_F(LineToolTest, LongStrokesAreCutIntoSegmentsWithoutSeams) {
  BrushParams brush;
  brush.modifier_type = 6;  // 10 points per segment, opaque colours
  brush.size = 8;
  tool_->SetBrushParams(brush);
  Stroke({4, 32}, {60, 32}, 2, false);
  // Down and 27 moves make 28 samples before the up. With 10 points to a segment, at least two
  // must have been closed while the pen is still down.
  EXPECT_GE(tool_->segments().size(), 2u);
  DrawTool();
  // Up to where the modelled pen trails the raw one.
  for (int x = 8; x <= 44; ++x) EXPECT_GT(Pixel(x, 32).a, 0.99f) << x;
  Send(1, input::TUp, {60, 32});
  ASSERT_EQ(sink_->accepted.size(), 1u);
  const std::vector<FatLine>& lines = sink_->accepted[0].lines;
  ASSERT_GE(lines.size(), 3u);
  // Starts at 1 because the first piece has nothing before it to continue.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].continues_line()) << i;
}

TEST_F(LineToolTest, AStrokePastTheIndexLimitEndsThereAndTheRestIsRefused) {
  testing::ReportCapture capture;
  // Screen and world window get the same size, so world units still equal pixels as Send assumes.
  // The circle spans 200 to 800 on both axes and stays inside.
  camera_.SetScreenDim({1000, 1000});
  camera_.SetWorldWindow(rect::FromCorners({0, 0}, {1000, 1000}));
  BrushParams brush;
  brush.size = 20;
  tool_->SetBrushParams(brush);
  Send(1, input::TDown | input::InContact, {500, 500});
  // Gives the angle and also bounds the loop: if the tool never hands a line over, the loop ends
  // at 20000 and the assertion after it fails instead of the test hanging.
  int samples = 1;
  // Circles of 300 px, 30 px per sample, until the tool hands the line over.
  while (sink_->accepted.empty() && samples < 20000) {
    const float a = samples * 0.1f;
    Send(1, input::InContact, glm::vec2(500) + 300.0f * glm::vec2(std::cos(a), std::sin(a)));
    ++samples;
  }
  ASSERT_EQ(sink_->accepted.size(), 1u);
  // The line ends once it has passed the limit, not before, so an accepted mesh can hold more than
  // kMaxIndices indices.
  EXPECT_GT(sink_->accepted[0].mesh.idx.size(), LineTool::kMaxIndices);
  EXPECT_FALSE(tool_->line_active());
  InputData more;
  more.id = 1;
  more.flags = input::InContact;
  more.time = time_ + 1;
  EXPECT_EQ(tool_->OnInput(more, camera_), input::Refuse);
  Send(1, input::TUp, {500, 500});
  EXPECT_EQ(sink_->accepted.size(), 1u);
  // Reaching the limit is an ordinary end of a line and must not raise a report.
  EXPECT_EQ(capture.TakeReports(), 0);
  // The next stroke starts afresh.
  Stroke({100, 100}, {200, 100}, 10);
  EXPECT_EQ(sink_->accepted.size(), 2u);
  EXPECT_LT(sink_->accepted[1].mesh.idx.size(), LineTool::kMaxIndices);
}

TEST_F(LineToolTest, AStrokeOffABoundedPageIsDiscarded) {
  struct Row {
    const char* name;
    rect bounds;
    rect crop;
    bool kept;
  };
  // The stroke runs from x = 8 to 40 at y = 20. The last row keeps it on the page but outside the
  // crop, which starts at 50, so the crop alone must be enough to discard it.
  const Row rows[] = {
      {"unbounded", rect(), rect(), true},
      {"on the page", rect::FromCorners({0, 0}, {64, 64}), rect(), true},
      {"off the page", rect::FromCorners({100, 100}, {200, 200}), rect(), false},
      {"off the crop", rect::FromCorners({0, 0}, {64, 64}), rect::FromCorners({50, 50}, {60, 60}),
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both are set in each row because page_ lives through the whole loop and would otherwise keep
    // the previous row's values.
    page_->SetBounds(row.bounds, SourceDetails::FromEngine());
    page_->SetCropRect(row.crop);
    sink_->accepted.clear();
    Stroke({8, 20}, {40, 20});
    EXPECT_EQ(sink_->accepted.size(), row.kept ? 1u : 0u);
    DrawTool();
    EXPECT_THAT(Pixel(20, 20), testing::ColorNear(glm::vec4(0), 0.01f));
  }
}

TEST_F(LineToolTest, DisablingMidStrokeDiscardsIt) {
  Stroke({8, 32}, {40, 32}, 3, false);
  tool_->Enable(false);
  EXPECT_FALSE(tool_->line_active());
  EXPECT_TRUE(tool_->RefusesInput());
  // Ends stream 1 in the dispatch as well, so that the stroke after Enable(true) begins with a new
  // down.
  Send(1, input::TUp, {40, 32});
  EXPECT_TRUE(sink_->accepted.empty());
  DrawTool();
  EXPECT_THAT(Pixel(20, 32), testing::ColorNear(glm::vec4(0), 0.01f));
  tool_->Enable(true);
  Stroke({8, 32}, {40, 32});
  EXPECT_EQ(sink_->accepted.size(), 1u);
}

TEST_F(LineToolTest, TheTipIndicatorFollowsThePenWhileTheBrushAsksForIt) {
  BrushParams brush;
  brush.size = 20;
  brush.show_tip_indicator = true;
  tool_->SetBrushParams(brush);
  tool_->SetColor(glm::vec4(0, 0, 1, 1));
  Send(1, input::TDown | input::InContact, {32, 32});
  Send(1, input::InContact, {33, 32});
  EXPECT_TRUE(tool_->tip_indicator().visible());
  DrawTool();
  // Grey fill over the line at the pen, the white ring at its edge.
  EXPECT_THAT(Pixel(33, 33), testing::ColorNear(glm::vec4(0.6f, 0.6f, 0.6f, 1), 0.02f));
  Send(1, input::TUp, {34, 32});
  EXPECT_FALSE(tool_->tip_indicator().visible());

  // The default brush does not ask for the indicator. The stroke is left without an up, since
  // after an up the indicator would be hidden in either case.
  tool_->SetBrushParams(BrushParams());
  Stroke({8, 32}, {20, 32}, 3, false);
  EXPECT_FALSE(tool_->tip_indicator().visible());
}

TEST_F(LineToolTest, ShaderHintOfTheBrush) {
  struct Row {
    int32_t modifier_type;
    bool animated;
    bool animation, erase;
  };
  // Type 1 appears twice to show that the animated flag alone turns animation on, while type 2
  // animates without it.
  const Row rows[] = {{1, false, false, false}, {2, false, true, false},
                      {5, false, false, true}, {1, true, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.modifier_type);
    BrushParams brush;
    brush.modifier_type = row.modifier_type;
    brush.animated = row.animated;
    tool_->SetBrushParams(brush);
    Stroke({8, 32}, {30, 32}, 3, false);
    // The samples of the four rows stay below time 2, so a start of 7.5 can only have come from
    // this Update.
    tool_->Update(camera_, 7.5);
    const Mesh& mesh = tool_->builder().GetMesh();
    EXPECT_EQ(mesh.shader_hint.animation_start.has_value(), row.animation);
    if (row.animation) {
      EXPECT_EQ(*mesh.shader_hint.animation_start, 7.5);
    }
    EXPECT_EQ(mesh.shader_hint.erase, row.erase);
    // The live mesh and the committed one are drawn separately, so both need the erase hint.
    EXPECT_EQ(tool_->committed_mesh().shader_hint.erase, row.erase);
    Send(1, input::TUp, {30, 32});
  }
}

}  // namespace
}  // namespace quillora
