/*
 * Checks which page rectangle counts and which changes reach the listener. Most tests drive
 * PageBounds through a real notifier into a strict mock, so a notification that a test did not
 * announce fails it. The last test calls the notifier directly to compare the three origins of a
 * change.
 */
#include "engine/scene/page/page_bounds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/public/mock_listeners.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::AllOf;
using ::testing::Property;
using ::testing::StrictMock;

// Compares the rect message field by field and exactly, with the arguments in the order of
// rect::FromPoints.
MATCHER_P4(RectIs, left, bottom, right, top, "") {
  return arg.xlow() == left && arg.ylow() == bottom && arg.xhigh() == right && arg.yhigh() == top;
}
MATCHER_P(OriginIs, origin, "") { return arg.origin() == origin; }

class PageBoundsTest : public ::testing::Test {
 protected:
  // Declared before page_, whose initialiser hands it to the notifier.
  std::shared_ptr<StrictMock<MockPagePropertiesListener>> listener_ =
      std::make_shared<StrictMock<MockPagePropertiesListener>>();
  PageBounds page_{std::make_shared<PagePropertiesNotifier>(listener_)};
};

// The second call finds the stored bounds equal and returns before it notifies.
TEST_F(PageBoundsTest, TheSameBoundsTwiceNotifyOnce) {
  EXPECT_CALL(*listener_,
              PageBoundsChanged(RectIs(0, 0, 100, 50), OriginIs(proto::SourceDetails::ENGINE)))
      .Times(1);
  page_.SetBounds(rect::FromPoints(0, 0, 100, 50), SourceDetails::FromEngine());
  page_.SetBounds(rect::FromPoints(0, 0, 100, 50), SourceDetails::FromEngine());
  EXPECT_EQ(page_.bounds(), rect::FromPoints(0, 0, 100, 50));
}

// The rect is 100 wide and 0 high. SetBounds compares only with the stored bounds, so a flat rect
// still gets through, while HasPage looks at the area, which is 0.
TEST_F(PageBoundsTest, ZeroAreaBoundsAreStoredAndNotifiedButMakeNoPage) {
  EXPECT_CALL(*listener_, PageBoundsChanged(RectIs(0, 10, 100, 10), _));
  page_.SetBounds(rect::FromPoints(0, 10, 100, 10), SourceDetails::FromEngine());
  EXPECT_EQ(page_.bounds(), rect::FromPoints(0, 10, 100, 10));
  EXPECT_FALSE(page_.HasPage());
}

TEST_F(PageBoundsTest, TheCropRectCountsWhileTheCropToolIsOn) {
  // Expects exactly one call, the one from SetBounds: changing the crop rectangle notifies nobody.
  EXPECT_CALL(*listener_, PageBoundsChanged(_, _));
  page_.SetBounds(rect::FromPoints(0, 0, 100, 50), SourceDetails::FromEngine());
  page_.SetCropRect(rect::FromPoints(10, 10, 20, 20));
  EXPECT_EQ(page_.EffectivePageRect(), rect::FromPoints(10, 10, 20, 20));
  EXPECT_TRUE(page_.HasPage());
  page_.SetCropRect(rect());  // the crop tool is turned off
  EXPECT_EQ(page_.EffectivePageRect(), rect::FromPoints(0, 0, 100, 50));
}

// HasPage accepts either extent of the crop, here 0 x 20, but EffectivePageRect asks for a width.
// With no bounds set the result is a page whose effective rectangle is the zero rect, so a true
// HasPage does not promise a usable size.
TEST_F(PageBoundsTest, AZeroWidthCropWithAHeightMakesAPageButTheBoundsStayEffective) {
  EXPECT_FALSE(page_.HasPage());
  page_.SetCropRect(rect::FromPoints(10, 10, 10, 30));
  EXPECT_TRUE(page_.HasPage());
  EXPECT_EQ(page_.EffectivePageRect(), rect());
}

TEST(PagePropertiesNotifierTest, OnlyTheEnginesChangesAreReported) {
  auto listener = std::make_shared<StrictMock<MockPagePropertiesListener>>();
  PagePropertiesNotifier notifier(listener);
  EXPECT_CALL(*listener, PageBoundsChanged(RectIs(1, 2, 3, 4),
                                           AllOf(OriginIs(proto::SourceDetails::ENGINE),
                                                 Property(&proto::SourceDetails::host_data, 0u))))
      .Times(1);
  testing::ReportCapture capture;
  notifier.NotifyPageBounds(rect::FromPoints(1, 2, 3, 4), SourceDetails::FromEngine());
  notifier.NotifyPageBounds(rect::FromPoints(1, 2, 3, 4), SourceDetails::FromHost(7));
  notifier.NotifyPageBounds(rect::FromPoints(1, 2, 3, 4), SourceDetails::FromEngineInternal());
  // The internal origin has no message form; the notifier returns before converting it, so nothing
  // is reported.
  EXPECT_EQ(capture.TakeReports(), 0);
}

}  // namespace
}  // namespace quillora
