// A page whose two rectangles tests set directly.
#ifndef ENGINE_BRUSHES_TESTING_FAKE_PAGE_AREA_H_
#define ENGINE_BRUSHES_TESTING_FAKE_PAGE_AREA_H_

#include "engine/brushes/page_area.h"

namespace quillora {

class FakePageArea : public IPageArea {
 public:
  const rect& bounds() const override { return bounds_; }
  const rect& crop_rect() const override { return crop_rect_; }
  rect bounds_;
  rect crop_rect_;
};

}  // namespace quillora

#endif  // ENGINE_BRUSHES_TESTING_FAKE_PAGE_AREA_H_
