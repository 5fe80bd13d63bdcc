/*
 * Pins down how input samples behave as values: their flag bits, the link to a previous sample,
 * cancel copies, equality and the exact text forms. Most samples come from one helper that derives
 * all three positions from a single screen point, so the expected positions follow from that
 * point.
 */
#include "engine/input/input_data.h"

#include <gtest/gtest.h>

namespace quillora {
namespace input {
namespace {

// The world position is twice the screen point and cmPos a tenth of it: {1, 2} gives the world
// position {2, 4}. The last positions and time stay zero until SetLast runs.
InputData Sample(uint32_t flags, glm::vec2 screen, double time) {
  InputData d;
  d.type = 3;
  d.id = 7;
  d.flags = flags;
  d.screenPos = screen;
  d.worldPos = screen * 2.0f;
  d.cmPos = screen * 0.1f;
  d.time = time;
  return d;
}

TEST(InputDataTest, DefaultIsAllZero) {
  const InputData d;
  EXPECT_EQ(d.type, 0u);
  EXPECT_EQ(d.flags, 0u);
  EXPECT_EQ(d.worldPos, glm::vec2(0));
  EXPECT_EQ(d.time, 0);
  EXPECT_EQ(d.pressure, 0);
}

TEST(InputDataTest, FlagsAreSetClearedAndTested) {
  InputData d;
  d.Set(TDown, true);
  d.Set(InContact, true);
  EXPECT_TRUE(d.Get(TDown));
  EXPECT_EQ(d.flags, 9u);
  d.Set(TDown, false);
  EXPECT_FALSE(d.Get(TDown));
  EXPECT_TRUE(d.Get(InContact));
}

TEST(InputDataTest, SetLastTakesThePreviousSampleOrItsOwnValues) {
  InputData previous = Sample(InContact | Primary, {1, 2}, 1.0);
  InputData d = Sample(InContact, {5, 6}, 1.5);
  d.SetLast(&previous);
  EXPECT_EQ(d.lastScreenPos, glm::vec2(1, 2));
  EXPECT_EQ(d.lastWorldPos, glm::vec2(2, 4));
  // 0.1f has no exact binary form, so the expected value is the stored one and not a literal.
  EXPECT_EQ(d.lastCmPos, previous.cmPos);
  EXPECT_EQ(d.lastTime, 1.0);
  EXPECT_TRUE(d.Get(Primary));
  EXPECT_DOUBLE_EQ(d.TimeDelta(), 0.5);
  EXPECT_EQ(d.CmDelta(), d.cmPos - previous.cmPos);
  // The bit is copied, not merged: d holds Primary from the first call and must lose it once the
  // previous sample has none.
  previous.Set(Primary, false);
  d.SetLast(&previous);
  EXPECT_FALSE(d.Get(Primary));

  InputData first = Sample(Primary, {3, 4}, 2.0);
  first.SetLast(nullptr);
  EXPECT_EQ(first.lastScreenPos, glm::vec2(3, 4));
  EXPECT_EQ(first.lastTime, 2.0);
  EXPECT_TRUE(first.Get(Primary));
}

TEST(InputDataTest, MakeCancelEndsStreamsInContactOrUp) {
  const struct {
    uint32_t flags, cancelled;
  } kCases[] = {{InContact | Primary, TUp | Cancel},
                {TUp | Primary, TUp | Cancel},
                {WheelUp, WheelUp},
                {0, 0}};
  // The first two rows lose Primary as well as contact. A wheel sample and one without flags have
  // no stream to end, so they come back unchanged.
  for (const auto& c : kCases) {
    const InputData d = Sample(c.flags, {1, 1}, 1);
    const InputData cancel = d.MakeCancel();
    EXPECT_EQ(cancel.flags, c.cancelled) << c.flags;
    EXPECT_EQ(cancel.screenPos, d.screenPos);
  }
}

TEST(InputDataTest, EqualityComparesTypeIdFlagsScreenPositionAndTime) {
  const InputData a = Sample(InContact, {1, 2}, 3);
  InputData b = a;
  // Fields outside the comparison may differ widely and the samples still count as equal.
  b.worldPos = {100, 100};
  b.pressure = 0.7f;
  EXPECT_EQ(a, b);
  b.screenPos.x = 1.5f;
  EXPECT_NE(a, b);
  // Starting again from a leaves one changed field as the sole cause of the inequality.
  b = a;
  b.time = 3.5;
  EXPECT_NE(a, b);
  b = a;
  b.id = 8;
  EXPECT_NE(a, b);
}

TEST(InputDataTest, FlagBitsAndTheirNames) {
  const struct {
    Flag flag;
    uint32_t value;
    const char* name;
  } kTable[] = {{InContact, 1, "InContact"}, {Left, 2, "Left"},         {Right, 4, "Right"},
                {TDown, 8, "TDown"},         {TUp, 16, "TUp"},          {WheelUp, 32, "WheelUp"},
                {WheelDown, 64, "WheelDown"}, {Cancel, 128, "Cancel"},   {Primary, 512, "Primary"},
                {Eraser, 1024, ""}};
  // The empty name in the Eraser row means that the bit has a value but no text.
  for (const auto& row : kTable) {
    EXPECT_EQ(static_cast<uint32_t>(row.flag), row.value);
    EXPECT_EQ(FlagsToString(row.value), row.name) << row.value;
  }
}

TEST(InputDataTest, TextForms) {
  EXPECT_EQ(FlagsToString(0), "");
  EXPECT_EQ(FlagsToString(InContact | TDown | Primary | Eraser | 256), "InContact|TDown|Primary");
  // With all 32 bits set, just the nine named ones are printed, without a trace of the rest.
  EXPECT_EQ(FlagsToString(0xffffffffu),
            "InContact|Left|Right|TDown|TUp|WheelUp|WheelDown|Cancel|Primary");
  InputData d = Sample(InContact | TUp, {1.5f, 2.25f}, 12.5);
  d.pressure = 0.5f;
  // 12.5 lies halfway between 12 and 13 and rounds to the even one.
  EXPECT_EQ(d.ToString(),
            "id: 7, flags: InContact|TUp, screenPos: (1.50, 2.25), worldPos: (3.00, 4.50), "
            "pressure: 0.500000, time: (12)");
}

}  // namespace
}  // namespace input
}  // namespace quillora
