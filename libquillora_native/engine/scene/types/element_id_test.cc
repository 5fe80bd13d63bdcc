/*
 * Pins down how an element id packs its serial and kind into 32 bits, and how the source that
 * hands out ids ends. The serial sits above two kind bits, so equality, ordering and hashing see
 * both parts while printing shows the serial alone. The last test starts a source one short of its
 * limit, so exhaustion is reached in a single call.
 */
#include "engine/scene/types/element_id.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

TEST(ElementIdTest, FreshSourceGivesPolyIdsPrintedBySerial) {
  ElementIdSource source;
  const ElementId a = source.CreatePolyId();
  const ElementId b = source.CreatePolyId();
  const ElementId c = source.CreatePolyId();
  // Serial 1 shifted left by two, plus the poly kind 1, gives 5; serials 2 and 3 give 9 and 13.
  EXPECT_EQ(a.value(), 5u);
  EXPECT_EQ(b.value(), 9u);
  EXPECT_EQ(c.value(), 13u);
  EXPECT_EQ(a.ToString(), "1");
  EXPECT_EQ(b.ToString(), "2");
  EXPECT_EQ(c.ToString(), "3");
  EXPECT_EQ(kInvalidElementId.ToString(), "0");
  EXPECT_EQ(ElementId(7).ToString(), "1");  // kind bits are not printed
}

TEST(ElementIdTest, ComparesAndHashesByTheWholeValue) {
  EXPECT_EQ(ElementId(5), ElementId(5));
  EXPECT_NE(ElementId(5), ElementId(6));  // same serial, other kind
  EXPECT_LT(ElementId(5), ElementId(9));
  EXPECT_EQ(std::hash<ElementId>()(ElementId(0x12345679)), size_t{0x12345679});
  const std::unordered_set<ElementId> ids = {ElementId(5), ElementId(6), ElementId(5)};
  EXPECT_EQ(ids.size(), 2u);
}

TEST(ElementIdTest, SerialsStopAtThirtyBitsInsteadOfRepeating) {
  testing::ReportCapture capture;
  ElementIdSource source(ElementIdSource::kSerialLimit - 1);
  EXPECT_FALSE(source.Exhausted());
  const ElementId last = source.CreatePolyId();
  // Serial 2^30 - 1 times 4, plus 1, is 0xFFFFFFFD, so the highest serial still fits.
  EXPECT_EQ(last.value(), 0xFFFFFFFDu);
  EXPECT_EQ(last.ToString(), "1073741823");
  EXPECT_EQ(capture.TakeReports(), 0);
  EXPECT_TRUE(source.Exhausted());

  // Shifting serial 2^30 would wrap to a value handed out before.
  EXPECT_EQ(source.CreatePolyId(), kInvalidElementId);
  EXPECT_EQ(source.CreatePolyId(), kInvalidElementId);
  // Each refused call reports again; exhaustion is not a one-time notice.
  EXPECT_EQ(capture.TakeReports(), 2);
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].find("expected serial < kSerialLimit"), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace quillora
