// World rectangles from a stored document, a page-bounds command and a camera
// position command, drawable and not: each case runs 30 frames, an export,
// 30 frames, an export and 30 frames. Every export returns (an image, or the
// empty image of a refusal), nothing reaches the host as an error, a value
// the engine cannot draw is logged once where it enters and never again, and
// a stored document keeps its page properties as given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/public/testing/engine_fixture.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace {

using testing::EngineTest;
using testing::ProtoRect;
using testing::ReportCapture;
using testing::StrokeBundle;

struct RangeCase {
  const char* name;
  float xlow, ylow, xhigh, yhigh;
  bool drawable;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// The shapes of the reported cases, and ones that draw as before.
const RangeCase kRangeCases[] = {
    {"Huge1e22x1", 0, 0, 1e22f, 1, false},
    {"Huge1e30x1", 0, 0, 1e30f, 1, false},
    {"Tall1x1e24", 0, 0, 1, 1e24f, false},
    {"Wide1e23At1e30", 1e30f, 0, 1e30f + 1e23f, 1, false},
    {"FarMinus1e37To1e37", -1e37f, 0, 1e37f, 1, false},
    {"InfiniteWidth", 0, 0, INFINITY, 1, false},
    {"NaNWidth", 0, 0, NAN, 1, false},
    {"Tiny", 0, 0, 1e-3f, 1e-3f, true},
    {"Offset", 5000, 5000, 5400, 5200, true},
};

// The lines of a whole case: the refusal where the value enters, and
// nothing from the frames or the exports.
size_t CaseLines(const RangeCase& c) { return c.drawable ? 0 : 1; }

class WorldRangeTest : public EngineTest, public ::testing::WithParamInterface<RangeCase> {
 protected:
  proto::Rect CaseRect() const {
    const RangeCase& c = GetParam();
    return ProtoRect(c.xlow, c.ylow, c.xhigh, c.yhigh);
  }

  // An engine on the default renderer linked to `document`, as the host
  // opens a stored drawing: nothing but the document sets its page.
  void OpenEngine(std::shared_ptr<Document> document) {
    auto definitions = DefaultServiceDefinitions(RenderingStrategy::TripleBuffered);
    definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock_));
    engine_ = std::make_unique<QEngine>(host_, testing::Viewport(width_, height_, 160), 7,
                                        std::move(document), std::move(definitions));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Draw();
  }

  // 30 frames, an export, 30 frames, an export, 30 frames; each export must
  // come back to the host as an image or the empty image of a refusal.
  void FramesAndExports() {
    proto::Command command;
    command.mutable_image_export()->set_max_dimension_px(256);
    const size_t before = host_->exports.size();
    Frames(30);
    engine_->handleCommand(command);
    Frames(30);
    engine_->handleCommand(command);
    Frames(30);
    ASSERT_EQ(host_->exports.size(), before + 2);
    for (size_t i = before; i < host_->exports.size(); ++i) {
      const testing::RecordingHost::Export& e = host_->exports[i];
      EXPECT_EQ(e.bytes, size_t{4} * e.width * e.height);
      EXPECT_EQ(e.width == 0, e.height == 0);
    }
  }

  void AddStrokes(int n) {
    for (int i = 0; i < n; ++i) {
      proto::Command command;
      *command.mutable_add_element()->mutable_bundle() =
          StrokeBundle("s-" + std::to_string(i), rect::FromPoints(i, i, i + 20, i + 5),
                       glm::vec4(0, 0, 1, 1));
      engine_->handleCommand(command);
    }
    ASSERT_TRUE(DrawUntilSequencePoint(1));
  }

  const PageBounds& Page() {
    return *engine_->root_controller().services().Get<PageBounds>();
  }
  Camera& EngineCamera() { return *engine_->root_controller().services().Get<Camera>(); }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
  }
};

TEST_P(WorldRangeTest, PageBoundsOfAStoredDocument) {
  proto::Snapshot snapshot;
  *snapshot.mutable_page_properties()->mutable_bounds() = CaseRect();
  std::shared_ptr<SingleUserDocument> document =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
  ASSERT_NE(document, nullptr);
  const std::string stored = document->GetPageProperties().SerializeAsString();
  ReportCapture capture;
  OpenEngine(document);
  FramesAndExports();
  const std::vector<std::string> lines = capture.TakeTexts();
  EXPECT_EQ(lines.size(), CaseLines(GetParam())) << Lines(lines);
  EXPECT_EQ(capture.TakeReports(), 0);
  rect page;
  ASSERT_TRUE(util::ReadFromProto(CaseRect(), &page) || !GetParam().drawable);
  if (GetParam().drawable) {
    EXPECT_EQ(Page().bounds(), page);
  } else {
    // Refused: the engine opens the drawing as one without a page.
    EXPECT_FALSE(Page().HasPage()) << Page().bounds().ToString();
  }
  EXPECT_EQ(document->GetPageProperties().SerializeAsString(), stored);
}

TEST_P(WorldRangeTest, PageBoundsCommandAfterStrokes) {
  MakeEngine(RenderingStrategy::TripleBuffered);
  AddStrokes(20);
  const rect kept = Page().bounds();
  const std::string stored = engine_->document()->GetPageProperties().SerializeAsString();
  ReportCapture capture;
  proto::Command command;
  *command.mutable_page_bounds() = CaseRect();
  engine_->handleCommand(command);
  FramesAndExports();
  const std::vector<std::string> lines = capture.TakeTexts();
  EXPECT_EQ(lines.size(), CaseLines(GetParam())) << Lines(lines);
  EXPECT_EQ(capture.TakeReports(), 0);
  if (GetParam().drawable) {
    rect page;
    ASSERT_TRUE(util::ReadFromProto(CaseRect(), &page));
    EXPECT_EQ(Page().bounds(), page);
  } else {
    // Refused: the page and the document stay as they were, and the exports
    // show that page.
    EXPECT_EQ(Page().bounds(), kept);
    EXPECT_EQ(engine_->document()->GetPageProperties().SerializeAsString(), stored);
    EXPECT_EQ(host_->exports.back().width, 256u);
    EXPECT_EQ(host_->exports.back().height, 256u);
  }
}

TEST_P(WorldRangeTest, CameraPositionCommand) {
  MakeEngine(RenderingStrategy::TripleBuffered);
  AddStrokes(5);
  const rect kept = EngineCamera().VisibleWorldRect();
  ReportCapture capture;
  proto::Command command;
  *command.mutable_camera_position() = CaseRect();
  engine_->handleCommand(command);
  FramesAndExports();
  const std::vector<std::string> lines = capture.TakeTexts();
  EXPECT_EQ(lines.size(), CaseLines(GetParam())) << Lines(lines);
  EXPECT_EQ(capture.TakeReports(), 0);
  const rect shown = EngineCamera().VisibleWorldRect();
  for (const float v : {shown.Left(), shown.Bottom(), shown.Right(), shown.Top()}) {
    EXPECT_TRUE(std::isfinite(v)) << shown.ToString();
  }
  if (!GetParam().drawable) {
    EXPECT_EQ(shown, kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillora
