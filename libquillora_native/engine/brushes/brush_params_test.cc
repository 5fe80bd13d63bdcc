/*
 * Tests the brush presets, size units and animation limits, mostly with tables of rows.
 * ReportCapture collects the log, and taking its texts or lines empties it, so each check sees
 * just what was logged since the last one. That lets a test require silence for good input and an
 * exact message for bad input.
 */
#include "engine/brushes/brush_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(BrushParamsTest, EveryBrushTypeChangesItsFieldsOfTheDefaults) {
  ReportCapture capture;
  // These defaults are pinned first, because the expected rows below start from the same defaults
  // and would follow any change to them.
  const BrushParams d;
  EXPECT_EQ(d.size, 12.0f);
  EXPECT_EQ(d.tip.speed_scale, 200.0f);
  EXPECT_TRUE(d.tip.model_enabled);
  struct Row {
    int32_t type;
    BrushParams expected;
  };
  std::vector<Row> rows(9);
  // Row i holds type i + 1, so rows[0] is type 1. rows[2] is left alone below because type 3 keeps
  // the defaults.
  for (int32_t i = 0; i < 9; ++i) rows[i].type = i + 1;
  rows[0].expected.dot_on_tap = true;
  rows[0].expected.tip.tip_aspect = 9;
  rows[0].expected.tip.size_mode = 2;
  rows[1].expected.reserved_scale = 0.5f;
  rows[1].expected.tip.tip_aspect = 0.5f;
  rows[1].expected.tip.size_scale = 0.5f;
  rows[1].expected.tip.speed_scale = 8;
  rows[1].expected.tip.size_mode = 2;
  rows[3].expected.modifier_type = 7;
  rows[3].expected.tip.size_mode = 3;
  rows[3].expected.tip.size_scale = 0.5f;
  rows[4].expected.modifier_type = 3;
  rows[5].expected.modifier_type = 5;
  rows[5].expected.tip.tip_aspect = 15;
  rows[5].expected.show_tip_indicator = true;
  rows[5].expected.tip.size_scale = 5;
  rows[6].expected.modifier_type = 4;
  rows[6].expected.tip.speed_offset = 100;
  rows[6].expected.tip.tip_aspect = 0.9f;
  rows[7].expected.modifier_type = 2;
  rows[7].expected.tip_type = 2;
  rows[8].expected.modifier_type = 6;
  rows[8].expected.dot_on_tap = true;
  rows[8].expected.tip.tip_aspect = 4;
  rows[8].expected.tip.size_mode = 2;
  // The comparison is field by field and covers each field that some preset sets. A preset that
  // sets a new field needs a line here, or its change goes unchecked. No preset touches `size`, so
  // it is compared with the default itself.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const BrushParams b = BrushParams::ForBrushType(row.type);
    const BrushParams& e = row.expected;
    EXPECT_EQ(b.dot_on_tap, e.dot_on_tap);
    EXPECT_EQ(b.reserved_scale, e.reserved_scale);
    EXPECT_EQ(b.tip.tip_aspect, e.tip.tip_aspect);
    EXPECT_EQ(b.tip.size_scale, e.tip.size_scale);
    EXPECT_EQ(b.tip.speed_scale, e.tip.speed_scale);
    EXPECT_EQ(b.tip.speed_offset, e.tip.speed_offset);
    EXPECT_EQ(b.tip.size_mode, e.tip.size_mode);
    EXPECT_EQ(b.modifier_type, e.modifier_type);
    EXPECT_EQ(b.show_tip_indicator, e.show_tip_indicator);
    EXPECT_EQ(b.tip_type, e.tip_type);
    EXPECT_EQ(b.size, 12.0f);
  }
  // Checked before the bad types, so that a message logged for a valid type can't be mistaken for
  // theirs.
  EXPECT_TRUE(capture.TakeTexts().empty());
  // The values next to the valid range on both sides, and a negative one.
  for (int32_t bad : {0, 10, -3}) {
    const BrushParams b = BrushParams::ForBrushType(bad);
    EXPECT_EQ(b.modifier_type, 1);
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
    EXPECT_EQ(lines[0].text, "Invalid brush type requested");
  }
}

TEST(BrushParamsTest, LineSizeUnits) {
  ReportCapture capture;
  struct Row {
    proto::SizeUnits units;
    float size;
    int32_t size_units;
  };
  // Screen 500 px wide, 144 ppi, page 1000 wide: a point is 2 x 2 world units.
  const Row rows[] = {{proto::WORLD_UNITS, 3, kWorldUnits},
                      {proto::POINTS, 12, kWorldUnits},
                      {proto::DP, 3, kDp}};
  // Each row sends size 3. Only points are converted on the way in, 3 * 2 * 2 = 12; dp keeps its
  // number and its unit until WorldSize is called.
  for (const Row& row : rows) {
    BrushParams b;
    proto::LineSize line_size;
    line_size.set_size(3);
    line_size.set_units(row.units);
    EXPECT_TRUE(ApplyLineSize(line_size, &b, 500, 144, 1000));
    EXPECT_EQ(b.size, row.size) << row.units;
    EXPECT_EQ(b.size_units, row.size_units) << row.units;
  }
  EXPECT_TRUE(capture.TakeTexts().empty());
  BrushParams b;
  // Not the default unit, so that a wrong write of world units would show.
  b.size_units = kScreenPixels;
  proto::LineSize unknown;
  unknown.set_size(3);
  unknown.set_units(proto::UNKNOWN_UNITS);
  // An unknown unit still returns true; the log line is the only sign that the size was not taken.
  EXPECT_TRUE(ApplyLineSize(unknown, &b, 500, 144, 1000));
  EXPECT_EQ(b.size, 12.0f);
  EXPECT_EQ(b.size_units, kScreenPixels);
  EXPECT_EQ(capture.TakeTexts(), std::vector<std::string>{"Missing size units"});
  proto::LineSize no_size;
  // The dp unit comes without a size and so must not replace the screen pixels set above.
  no_size.set_units(proto::DP);
  EXPECT_TRUE(ApplyLineSize(no_size, &b, 500, 144, 1000));
  EXPECT_EQ(b.size_units, kScreenPixels);
}

TEST(BrushParamsTest, WorldSizeByUnit) {
  Camera camera;  // one pixel per world unit at 160 ppi: one dp is one pixel
  // At this zoom a world unit covers two pixels, so 8 pixels or 8 dp are 4 world units, while a
  // size in world units ignores the camera.
  camera.Scale(2, {0, 0});
  BrushParams b;
  b.size = 8;
  EXPECT_EQ(b.WorldSize(camera), 8.0f);
  b.size_units = kScreenPixels;
  EXPECT_FLOAT_EQ(b.WorldSize(camera), 4.0f);
  b.size_units = kDp;
  EXPECT_FLOAT_EQ(b.WorldSize(camera), 4.0f);
}

TEST(BrushParamsTest, AnimationSecondsFrom0To60) {
  ReportCapture capture;
  struct Row {
    double seconds;
    bool ok;
  };
  // Both ends of the range are valid; the other two rows lie half a second outside it.
  const Row rows[] = {{0, true}, {60, true}, {60.5, false}, {-0.5, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    BrushParams colour;
    proto::LinearPathAnimation a;
    // The bytes are red, green, blue, alpha from the top: ff gives 1, 80 gives 128 / 255, 00 gives
    // 0 and 40 gives 64 / 255.
    a.set_rgba(0xff800040u);
    a.set_rgba_seconds(row.seconds);
    EXPECT_EQ(ReadLinearPathAnimation(a, &colour), row.ok);
    EXPECT_EQ(colour.animated, row.ok);
    if (row.ok) {
      EXPECT_EQ(colour.animation_color, glm::vec4(1, 128 / 255.0f, 0, 64 / 255.0f));
      EXPECT_EQ(colour.color_seconds, row.seconds);
    }
    // A second brush and message, as a refused colour in the same message would return before the
    // dilation was read.
    BrushParams dilation;
    proto::LinearPathAnimation d;
    d.set_dilation(1.5f);
    d.set_dilation_seconds(row.seconds);
    EXPECT_EQ(ReadLinearPathAnimation(d, &dilation), row.ok);
    // A refused dilation leaves the default scale of 1.
    EXPECT_EQ(dilation.dilation, row.ok ? 1.5f : 1.0f);
    // The log is read once after both calls, so a bad row has two messages, colour first.
    const std::vector<std::string> expected =
        row.ok ? std::vector<std::string>{}
               : std::vector<std::string>{"Invalid animation seconds.",
                                          "Invalid dilation seconds."};
    EXPECT_EQ(capture.TakeTexts(), expected);
  }
  // Half an animation is not one.
  BrushParams b;
  // A colour without seconds and seconds without a dilation: neither pair is complete, so the call
  // succeeds and the brush stays unanimated.
  proto::LinearPathAnimation half;
  half.set_rgba(1);
  half.set_dilation_seconds(2);
  EXPECT_TRUE(ReadLinearPathAnimation(half, &b));
  EXPECT_FALSE(b.animated);
}

}  // namespace
}  // namespace quillora
