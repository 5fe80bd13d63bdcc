// World rectangles from a stored document, a page-bounds command and a camera
// position command, drawable and not: each case runs 30 frames, an export,
// 30 frames, an export and 30 frames. Every export returns (an image, or the
// empty image of a refusal), nothing reaches the host as an error, a value
// the engine cannot draw is logged once where it enters and never again, and
// a stored document keeps its page properties as given. A page is taken for
// one pixel, and the camera moves to it only into a view the camera command
// takes; otherwise it keeps its view, which gestures then leave with no line.
// Then drawings far from the origin: their exports at every size against the
// same drawing at the origin, the camera command's last offsets, gestures
// from them, and exports beyond the drawable coordinate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera_controller/usable_view.h"
#include "engine/public/testing/engine_fixture.h"
#include "engine/scene/graph/scene_graph.h"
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
  bool drawable;  // as page bounds
  bool camera;    // as a camera position on the 100 x 100 screen, and so
                  // as the camera's move to the page
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// The shapes of the reported cases, and ones that draw as before.
const RangeCase kRangeCases[] = {
    {"Huge1e22x1", 0, 0, 1e22f, 1, false, false},
    {"Huge1e30x1", 0, 0, 1e30f, 1, false, false},
    {"Tall1x1e24", 0, 0, 1, 1e24f, false, false},
    {"Wide1e23At1e30", 1e30f, 0, 1e30f + 1e23f, 1, false, false},
    {"FarMinus1e37To1e37", -1e37f, 0, 1e37f, 1, false, false},
    {"InfiniteWidth", 0, 0, INFINITY, 1, false, false},
    {"NaNWidth", 0, 0, NAN, 1, false, false},
    {"Tiny", 0, 0, 1e-3f, 1e-3f, true, true},
    {"Offset", 5000, 5000, 5400, 5200, true, true},
    // A page of one unit at 2^24 - 1 still spans a float step; one at 2^24
    // does not. Shown on the screen, both lie beyond its float precision.
    {"UnitPageAtTheLastStep", 16777214, 0, 16777215, 1, true, false},
    {"UnitPageBeyondTheLastStep", 16777215, 0, 16777216, 1, false, false},
    // A page of 1000 units at 1e9 shows its right edge 1e8 pixels out.
    {"Page1000At1e9", 1e9f, 0, 1e9f + 1000, 1000, true, false},
    // The screen shows the rect widened to 100 x 100: its right edge then lies
    // beyond the float precision of the screen's pixels.
    {"CameraWidenedBeyond", 16777170, 0, 16777180, 100, true, false},
    {"CameraWidenedWithin", 16777120, 0, 16777130, 100, true, true},
};

// The lines of a case: the refusal where the value enters (for a page, the
// page or the camera's move to it), and nothing from the frames or the
// exports.
size_t CaseLines(bool drawable) { return drawable ? 0 : 1; }

constexpr uint32_t kDown = 8 | 1;
constexpr uint32_t kMove = 1;
constexpr uint32_t kUp = 16;

// Two fingers down at screen points `a` and `b`, moved by `da` and `db` in
// `steps` steps from time `*t`, then lifted; `after_step` runs after each
// step. The world follows the fingers.
void TwoFingers(QEngine& engine, double* t, glm::vec2 a, glm::vec2 b, glm::vec2 da, glm::vec2 db,
                int steps, const std::function<void()>& after_step) {
  const auto send = [&](uint32_t id, uint32_t flags, double time, glm::vec2 p) {
    engine.dispatchInput(2, id, flags, time, p.x, p.y, 0, 1, 0, 0);
  };
  send(1, kDown, *t, a);
  send(2, kDown, *t + 0.01, b);
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / steps;
    send(1, kMove, *t + 0.01 * (2 * i + 1), a + da * f);
    send(2, kMove, *t + 0.01 * (2 * i + 2), b + db * f);
    after_step();
  }
  send(2, kUp, *t + 0.01 * (2 * steps + 3), b + db);
  send(1, kUp, *t + 0.01 * (2 * steps + 4), a + da);
  *t += 1.0;
}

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
          StrokeBundle("a-" + std::to_string(i), rect::FromPoints(i, i, i + 20, i + 5),
                       glm::vec4(0, 0, 1, 1));
      engine_->handleCommand(command);
    }
    ASSERT_TRUE(DrawUntilSequencePoint(1));
    ASSERT_EQ(engine_->root_controller().services().Get<SceneGraph>()->element_index()
                  .GetOrderedIds().size(),
              static_cast<size_t>(n));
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
  EXPECT_EQ(lines.size(), CaseLines(GetParam().drawable && GetParam().camera)) << Lines(lines);
  EXPECT_TRUE(IsUsableView(EngineCamera())) << EngineCamera().VisibleWorldRect().ToString();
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
  Camera before;
  before.CopyFrom(EngineCamera());
  ReportCapture capture;
  proto::Command command;
  *command.mutable_page_bounds() = CaseRect();
  engine_->handleCommand(command);
  // The camera shows the page as the camera command would, or keeps its view.
  Camera expected;
  expected.CopyFrom(before);
  rect page;
  if (GetParam().drawable && GetParam().camera) {
    ASSERT_TRUE(util::ReadFromProto(CaseRect(), &page));
    expected.SetWorldWindow(page);
  }
  EXPECT_EQ(EngineCamera().world_to_screen(), expected.world_to_screen())
      << EngineCamera().VisibleWorldRect().ToString();
  FramesAndExports();
  const std::vector<std::string> lines = capture.TakeTexts();
  EXPECT_EQ(lines.size(), CaseLines(GetParam().drawable && GetParam().camera)) << Lines(lines);
  EXPECT_EQ(capture.TakeReports(), 0);
  if (GetParam().drawable) {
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
  if (!GetParam().drawable || GetParam().camera) return;
  // From the view kept for a far page, fingers spreading to twice their
  // distance zoom in at every step, and the lift snaps back nowhere, with no
  // line.
  double t = 1.0;
  TwoFingers(*engine_, &t, {30, 50}, {70, 50}, {-20, 0}, {20, 0}, 10, [&] {
    EXPECT_TRUE(IsUsableView(EngineCamera())) << EngineCamera().VisibleWorldRect().ToString();
  });
  const rect zoomed = EngineCamera().VisibleWorldRect();
  EXPECT_NEAR(zoomed.Width(), before.VisibleWorldRect().Width() / 2, 1) << zoomed.ToString();
  Frames(30);
  EXPECT_EQ(EngineCamera().VisibleWorldRect(), zoomed);
  EXPECT_EQ(capture.TakeTexts().size(), 0u);
  EXPECT_EQ(capture.TakeReports(), 0);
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
  EXPECT_EQ(lines.size(), CaseLines(GetParam().camera)) << Lines(lines);
  EXPECT_EQ(capture.TakeReports(), 0);
  const rect shown = EngineCamera().VisibleWorldRect();
  for (const float v : {shown.Left(), shown.Bottom(), shown.Right(), shown.Top()}) {
    EXPECT_TRUE(std::isfinite(v)) << shown.ToString();
  }
  if (GetParam().camera) {
    EXPECT_TRUE(IsUsableView(EngineCamera())) << shown.ToString();
  } else {
    EXPECT_EQ(shown, kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return std::string(info.param.name);
                         });

// The float step at the farthest coordinate of `r`.
float FloatStepAt(const rect& r) {
  float farthest = 0;
  for (const float v : {r.Left(), r.Bottom(), r.Right(), r.Top()}) {
    farthest = std::max(farthest, std::fabs(v));
  }
  return std::nextafter(farthest, INFINITY) - farthest;
}

// The same window within the float rounding of the camera's matrices.
bool Near(const rect& a, const rect& b) {
  const float step = FloatStepAt(b);
  return std::fabs(a.Left() - b.Left()) <= step && std::fabs(a.Right() - b.Right()) <= step &&
         std::fabs(a.Bottom() - b.Bottom()) <= step && std::fabs(a.Top() - b.Top()) <= step;
}

// Drawings far from the origin, as the host makes them: a camera command on a
// 320 x 240 screen shows (x, x)-(x + 320, x + 240) at one pixel per unit, and
// one stroke of 12 samples is drawn there, `content` units wide and half as
// high. Every image export of it, at every size, must count the stroke's
// pixels as the same drawing at the origin does, within the float steps at
// its coordinates.
class FarDrawingTest : public EngineTest {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  // The farthest offsets the camera command takes on this screen: the
  // window's right edge at Camera::kFloatPrecisionLimit, or its left edge at
  // -2^24, as the camera's pixels per unit, one float step below 1, bring
  // that within the limit.
  static constexpr float kLastOffset = Camera::kFloatPrecisionLimit - kWidth;
  static constexpr float kLastNegativeOffset = -16777216.0f;

 protected:
  void SetUp() override {
    width_ = kWidth;
    height_ = kHeight;
    EngineTest::SetUp();
  }

  // An engine without a page showing (x, x)-(x + 320, x + 240), or with a
  // page of those bounds, which the camera then keeps to; false when the
  // page or the camera position was refused.
  bool OpenAt(float x, bool page) {
    host_ = std::make_shared<testing::RecordingHost>();
    host_->kept_export_bytes = size_t{4} * 4096 * 4096;
    auto definitions = DefaultServiceDefinitions(RenderingStrategy::TripleBuffered);
    definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock_));
    engine_ = std::make_unique<QEngine>(
        host_, testing::Viewport(kWidth, kHeight, 160), 7,
        std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>()),
        std::move(definitions));
    const rect window = rect::FromPoints(x, x, x + kWidth, x + kHeight);
    proto::Command command;
    if (page) {
      *command.mutable_page_bounds() = ProtoRect(x, x, x + kWidth, x + kHeight);
      engine_->handleCommand(command);
      command.Clear();
    }
    *command.mutable_camera_position() = ProtoRect(x, x, x + kWidth, x + kHeight);
    engine_->handleCommand(command);
    if (page) {
      return engine_->root_controller().services().Get<PageBounds>()->bounds() == window;
    }
    return Near(EngineCamera().VisibleWorldRect(), window);
  }

  // One finger's stroke of 12 samples from screen (30, 40), `content` pixels
  // right and half of that up; false when it never becomes an element.
  bool DrawStroke(float content) {
    for (int i = 0; i < 3; ++i) Draw();
    for (int i = 0; i < 12; ++i) {
      const uint32_t flags = i == 0 ? kDown : i == 11 ? kUp : kMove;
      engine_->dispatchInput(2, 1, flags, 1.0 + i / 60.0, 30 + content * i / 11,
                             kHeight - 40 - content / 2 * i / 11, 0, 1, 0, 0);
    }
    return DrawUntilSequencePoint(5) && host_->added.size() == 1;
  }

  const testing::RecordingHost::Export& Export(uint32_t px) {
    proto::Command command;
    command.mutable_image_export()->set_max_dimension_px(px);
    command.mutable_image_export()->set_render_background(false);
    engine_->handleCommand(command);
    return host_->exports.back();
  }

  rect ContentBounds() {
    return engine_->root_controller().services().Get<SceneGraph>()->ContentBounds();
  }
  Camera& EngineCamera() { return *engine_->root_controller().services().Get<Camera>(); }
};

// Pixels at least half covered: the exports have no background, and the
// stroke is opaque.
int64_t StrokePixels(const testing::RecordingHost::Export& e) {
  int64_t n = 0;
  for (size_t i = 3; i < e.pixels.size(); i += 4) n += e.pixels[i] >= 128;
  return n;
}

// The offsets of the table, each also negated; the last one negated is the
// camera's last negative offset.
constexpr float kFarOffsets[] = {1e4f, 1e5f, 1e6f, 1e7f, FarDrawingTest::kLastOffset};

struct FarDrawing {
  bool page;
  float content;  // units, and screen pixels where it is drawn
  // Offsets also exported at 4096 pixels, whose read-back is slow: the
  // reported 200 x 100 at 1e6, and the farthest offsets.
  std::vector<float> largest_at;
};

TEST_F(FarDrawingTest, ExportsMatchTheSameDrawingAtTheOrigin) {
  const std::vector<FarDrawing> drawings = {
      {false, 1, {kLastOffset, kLastNegativeOffset}},
      {false, 50, {}},
      {false, 200, {1e6f}},
      {true, 1, {}},
      {true, 200, {kLastOffset, kLastNegativeOffset}},
  };
  const uint32_t kSizes[] = {1, 64, 1024, 4096};
  for (const FarDrawing& d : drawings) {
    SCOPED_TRACE(::testing::Message() << (d.page ? "page, " : "no page, ") << "content "
                                      << d.content);
    const auto exported = [&](float x, uint32_t px) {
      return px < 4096 ||
             (x == 0 ? !d.largest_at.empty()
                     : std::find(d.largest_at.begin(), d.largest_at.end(), x) !=
                           d.largest_at.end());
    };
    ASSERT_TRUE(OpenAt(0, d.page));
    ASSERT_TRUE(DrawStroke(d.content));
    const rect origin_bounds = ContentBounds();
    int64_t origin[4] = {};
    for (int i = 0; i < 4; ++i) {
      if (exported(0, kSizes[i])) origin[i] = StrokePixels(Export(kSizes[i]));
    }
    host_->exports.clear();
    for (const float magnitude : kFarOffsets) {
      const float negative = magnitude == kLastOffset ? kLastNegativeOffset : -magnitude;
      for (const float x : {magnitude, negative}) {
        SCOPED_TRACE(::testing::Message() << "offset " << std::fixed << x);
        ReportCapture capture;
        ASSERT_TRUE(OpenAt(x, d.page));
        ASSERT_TRUE(DrawStroke(d.content));
        // Each edge of the drawing may move a float step in its geometry and
        // one in its placement: four across its shorter side.
        const double share = 0.03 + 4 * FloatStepAt(ContentBounds()) /
                                        std::min(origin_bounds.Width(), origin_bounds.Height());
        for (int i = 0; i < 4; ++i) {
          if (!exported(x, kSizes[i])) continue;
          SCOPED_TRACE(::testing::Message() << kSizes[i] << " pixels");
          const testing::RecordingHost::Export& e = Export(kSizes[i]);
          ASSERT_GE(e.width, 1u);
          ASSERT_GE(e.height, 1u);
          EXPECT_EQ(e.bytes, size_t{4} * e.width * e.height);
          EXPECT_EQ(std::max(e.width, e.height), kSizes[i]);
          const int64_t n = StrokePixels(e);
          if (kSizes[i] >= 64) EXPECT_GT(n, 0);
          EXPECT_NEAR(static_cast<double>(n), static_cast<double>(origin[i]),
                      origin[i] * share + 4);
          host_->exports.clear();
        }
        EXPECT_EQ(capture.TakeTexts().size(), 0u);
        EXPECT_EQ(capture.TakeReports(), 0);
      }
    }
  }
}

// The camera command takes its last offsets, positive and negative, as views
// that gestures may use, and refuses the next ones once, with one line.
TEST_F(FarDrawingTest, TheCameraCommandTakesItsLastOffsetsAndRefusesTheNext) {
  for (const float last : {kLastOffset, kLastNegativeOffset}) {
    SCOPED_TRACE(::testing::Message() << "offset " << std::fixed << last);
    ReportCapture capture;
    ASSERT_TRUE(OpenAt(last, false));
    EXPECT_TRUE(IsUsableView(EngineCamera()));
    EXPECT_EQ(capture.TakeTexts().size(), 0u);
    const rect kept = EngineCamera().VisibleWorldRect();
    const float next = std::nextafter(last, last > 0 ? INFINITY : -INFINITY);
    proto::Command command;
    *command.mutable_camera_position() = ProtoRect(next, next, next + kWidth, next + kHeight);
    engine_->handleCommand(command);
    for (int i = 0; i < 5; ++i) Draw();
    EXPECT_EQ(EngineCamera().VisibleWorldRect(), kept);
    const std::vector<std::string> lines = capture.TakeTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("beyond the drawable world range"));
    EXPECT_EQ(capture.TakeReports(), 0);
  }
}

// A view the host sets a two-finger pan may leave, and the host may set the
// view the pan reached; pans out from the edge refuse each step that would
// go beyond the range, with one line.
TEST_F(FarDrawingTest, GesturesAndTheCameraCommandShareTheirViews) {
  ReportCapture capture;
  ASSERT_TRUE(OpenAt(kLastOffset, false));
  const rect set = EngineCamera().VisibleWorldRect();
  EXPECT_TRUE(IsUsableView(EngineCamera()));
  double t = 1.0;
  // So far out, the world positions of the fingers are whole units, and each
  // step also zooms by up to a percent.
  const auto pan = [&](float dx, int steps) {
    TwoFingers(*engine_, &t, {100, 120}, {200, 120}, {dx, 0}, {dx, 0}, steps, [&] {
      EXPECT_TRUE(IsUsableView(EngineCamera())) << EngineCamera().VisibleWorldRect().ToString();
    });
    for (int i = 0; i < 5; ++i) Draw();
  };
  // Fingers to the right: the view goes left, towards the origin.
  pan(40, 4);
  const rect left = EngineCamera().VisibleWorldRect();
  EXPECT_LT(left.Left(), set.Left() - 30);
  EXPECT_EQ(capture.TakeTexts().size(), 0u);
  // The host sets the view the pan reached, from another view.
  ASSERT_TRUE(OpenAt(0, false));
  proto::Command command;
  util::WriteToProto(command.mutable_camera_position(), left);
  engine_->handleCommand(command);
  EXPECT_TRUE(Near(EngineCamera().VisibleWorldRect(), left));
  EXPECT_EQ(capture.TakeTexts().size(), 0u);
  // From the view set at the edge, 100 pixels out in one-pixel steps: every
  // step leaves a usable view (checked in `pan`), the steps that would go
  // beyond are refused, and the view stays within the limit.
  ASSERT_TRUE(OpenAt(kLastOffset, false));
  pan(-100, 100);
  EXPECT_LE(ViewReach(EngineCamera()), Camera::kFloatPrecisionLimit);
  const size_t refused = capture.TakeTexts().size();
  EXPECT_GE(refused, 1u);
  EXPECT_LE(refused, 100u);
  EXPECT_EQ(capture.TakeReports(), 0);
}

// A stroke enlarged and moved by a transform command: an image of it within
// the drawable coordinate counts its pixels as the same enlarged stroke at
// the origin does; one beyond it is refused once, with one line, as the empty
// image. (A stroke too small to keep an area where it goes, as one not
// enlarged at 1e30, exports the screen's view instead, as bounds of no area
// do.)
TEST_F(FarDrawingTest, AnExportBeyondTheDrawableCoordinateIsRefusedOnce) {
  struct Case {
    const char* name;
    float scale;
    float x;  // where the stroke's left edge goes
    bool drawable;
  };
  const Case cases[] = {
      {"enlarged at the origin", 1e4f, 0, true},
      {"its right edge short of the range", 1e4f, 3.3e11f, true},
      {"its left edge beyond the range", 1e4f, 3.36e11f, false},
      {"at 1e15", 1e7f, 1e15f, false},
  };
  int64_t origin = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenAt(0, false));
    ASSERT_TRUE(DrawStroke(200));
    SceneGraph& graph = *engine_->root_controller().services().Get<SceneGraph>();
    const glm::mat4 m = graph.ElementTransform(graph.element_index().GetOrderedIds()[0]);
    const float left = ContentBounds().Left() * c.scale;
    proto::Command command;
    const std::string& added = host_->added[0];
    command.mutable_element_mutation()->add_uuid(added.substr(0, added.find(' ')));
    proto::AffineTransform* t = command.mutable_element_mutation()->add_transform();
    t->set_scale_x(m[0][0] * c.scale);
    t->set_scale_y(m[1][1] * c.scale);
    t->set_tx(m[3][0] * c.scale - left + c.x);
    t->set_ty(m[3][1] * c.scale);
    ReportCapture capture;
    engine_->handleCommand(command);
    for (int i = 0; i < 5; ++i) Draw();
    const testing::RecordingHost::Export& e = Export(64);
    const std::vector<std::string> lines = capture.TakeTexts();
    EXPECT_EQ(capture.TakeReports(), 0);
    if (!c.drawable) {
      EXPECT_EQ(e.width, 0u);
      EXPECT_EQ(e.height, 0u);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], ::testing::HasSubstr("Cannot export"));
      continue;
    }
    EXPECT_EQ(lines.size(), 0u);
    ASSERT_EQ(e.width, 64u);
    const int64_t n = StrokePixels(e);
    if (c.x == 0) {
      origin = n;
      continue;
    }
    const rect bounds = ContentBounds();
    const double share =
        0.03 + 4 * FloatStepAt(bounds) / std::min(bounds.Width(), bounds.Height());
    EXPECT_NEAR(static_cast<double>(n), static_cast<double>(origin), origin * share + 4);
  }
}

}  // namespace
}  // namespace quillora
