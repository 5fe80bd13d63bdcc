/*
 * Checks the stored form of a stroke by encoding points, looking at the integers in the message
 * and decoding them again. Hand-built messages cover the lists that decoding must refuse, together
 * with the logged reason and the number of points left behind. The last test covers transforming
 * and clearing, which treat raw and modelled points differently.
 */
#include "engine/scene/data/common/input_points.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::ReportCapture;

std::vector<int32_t> Xs(const proto::Stroke& s) { return {s.x().begin(), s.x().end()}; }
std::vector<uint32_t> Ts(const proto::Stroke& s) { return {s.t().begin(), s.t().end()}; }

TEST(InputPointsTest, OnePointEncodesStartTimeAndZeroOffsets) {
  InputPoints points;
  points.AddRawPoint({10.4f, -3.5f}, 12.3456);
  proto::Stroke stroke;
  points.Encode(&stroke);
  // 12.3456 s is 12345.6 ms and rounds to 12346, so the decoded time below is 12.346 and not the
  // original value.
  EXPECT_EQ(stroke.start_time_ms(), 12346);
  EXPECT_THAT(Xs(stroke), ElementsAre(10));
  EXPECT_EQ(stroke.y(0), -4);  // half away from zero
  EXPECT_THAT(Ts(stroke), ElementsAre(0u));
  InputPoints decoded;
  ASSERT_TRUE(InputPoints::Decode(stroke, &decoded));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded.position(0), glm::vec2(10, -4));
  EXPECT_DOUBLE_EQ(decoded.time(0), 12.346);
}

TEST(InputPointsTest, DeltasAreTakenFromTheRoundedValues) {
  InputPoints points;
  points.AddRawPoint({0.2f, 0}, 1.0);
  points.AddRawPoint({0.4f, 0}, 1.0104);  // rounds to the same x: a zero delta
  points.AddRawPoint({5.5f, 2}, 1.5);
  proto::Stroke stroke;
  points.Encode(&stroke);
  EXPECT_THAT(Xs(stroke), ElementsAre(0, 0, 6));
  EXPECT_THAT(Ts(stroke), ElementsAre(0u, 10u, 490u));
  InputPoints decoded;
  ASSERT_TRUE(InputPoints::Decode(stroke, &decoded));
  // The repeated position is dropped on the way in.
  ASSERT_EQ(decoded.size(), 2u);
  // Index 1 is the third encoded point. Its time still includes the dropped point's delta: 1000 +
  // 0 + 10 + 490 = 1500 ms.
  EXPECT_EQ(decoded.position(1), glm::vec2(6, 2));
  EXPECT_DOUBLE_EQ(decoded.time(1), 1.5);
}

TEST(InputPointsTest, EncodingSaturatesAndMapsNaNToZero) {
  InputPoints points;
  // NaN and 1e20 have no 32-bit value, so a plain cast would be undefined for both.
  points.AddRawPoint({std::nanf(""), 1e20f}, -5.0);  // a negative start time gives 0
  proto::Stroke stroke;
  points.Encode(&stroke);
  EXPECT_EQ(stroke.start_time_ms(), 0);
  EXPECT_EQ(stroke.x(0), 0);
  EXPECT_EQ(stroke.y(0), std::numeric_limits<int32_t>::max());
}

TEST(InputPointsTest, BackwardTimesCannotBeDecoded) {
  InputPoints points;
  points.AddRawPoint({0, 0}, 2.0);
  points.AddRawPoint({1, 0}, 1.0);
  proto::Stroke stroke;
  points.Encode(&stroke);
  // The second time lies 1000 ms before the first. The delta -1000 is stored as 2^32 - 1000 =
  // 4294966296, which decoding reads back as negative and refuses.
  EXPECT_GE(stroke.t(1), 1u << 31);
  ReportCapture capture;
  InputPoints decoded;
  EXPECT_FALSE(InputPoints::Decode(stroke, &decoded));
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre("Cannot decompress (x,y,t) data, found a time that was too large to be "
                          "a signed int."));
  EXPECT_TRUE(decoded.empty());
}

// Every x delta is 1, so the decoded positions are all different and none is dropped as a repeat.
// The first time delta is 1 as well, so even the first point has a non-zero offset.
proto::Stroke StrokeOf(int n) {
  proto::Stroke stroke;
  for (int i = 0; i < n; ++i) {
    stroke.add_x(1);
    stroke.add_y(0);
    stroke.add_t(1);
  }
  return stroke;
}

TEST(InputPointsTest, DecodeRefusals) {
  proto::Stroke uneven = StrokeOf(2);
  uneven.add_t(1);
  proto::Stroke x_overflow = StrokeOf(1);
  // The running x is 1 after the first point, so adding the largest 32-bit value goes one past the
  // range.
  x_overflow.add_x(std::numeric_limits<int32_t>::max());
  x_overflow.add_y(0);
  x_overflow.add_t(0);
  proto::Stroke start_overflow = StrokeOf(1);
  // Read as unsigned this is 2^64 - 1, and the first point's offset of 1 ms already overflows it.
  start_overflow.set_start_time_ms(-1);  // all bits set
  struct Case {
    const char* name;
    proto::Stroke stroke;
    std::string line;
    size_t points_left;
  };
  const Case cases[] = {
      {"uneven", uneven,
       "Could not decode midpoint data, num x points, num y points, and num times should be "
       "equal, but found x=2, y=2, and t=3.",
       0},
      {"100000 points", StrokeOf(100000), "Cannot decompress (x,y,t) data, found more than 100k points.",
       0},
      {"x overflow", x_overflow,
       "Cannot decompress (x,y,t) data, overflowed when removing delta encoding.", 0},
      {"start time overflow", start_overflow,
       "Cannot decompress (x,y,t) data, overflowed when adding start time to time at position 0.",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture capture;
    InputPoints decoded;
    EXPECT_FALSE(InputPoints::Decode(c.stroke, &decoded));
    const std::vector<std::string> texts = capture.TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.line);
    EXPECT_EQ(decoded.size(), c.points_left);
  }
  InputPoints decoded;
  // The limit itself is refused above, so 99999 is the longest list that decodes.
  EXPECT_TRUE(InputPoints::Decode(StrokeOf(99999), &decoded));
  EXPECT_EQ(decoded.size(), 99999u);
}

TEST(InputPointsTest, TransformMovesPointsAndScalesModelledSizes) {
  InputPoints points;
  points.AddRawPoint({1, 2}, 0);
  points.AddModeledPoint({3, 4}, 0, 10);
  // The scale applies before the translation: (1, 2) becomes (2, 8) and then (7, 8). The size
  // grows by the mean of 2 and 4, from 10 to 30.
  const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)),
                                 glm::vec3(2, 4, 1));
  points.Transform(m);
  EXPECT_EQ(points.position(0), glm::vec2(7, 8));
  EXPECT_EQ(points.modeled_positions()[0], glm::vec2(11, 16));
  EXPECT_FLOAT_EQ(points.modeled_sizes()[0], 30);
  points.Clear();
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(points.modeled_positions().size(), 1u);
}

}  // namespace
}  // namespace quillora
