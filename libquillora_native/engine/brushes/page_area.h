// What the brushes and the line tool read of the page: the page bounds and
// the crop rectangle of the crop tool (zero while it is off).
#ifndef ENGINE_BRUSHES_PAGE_AREA_H_
#define ENGINE_BRUSHES_PAGE_AREA_H_

#include "engine/scene/types/rect.h"

namespace quillora {

class IPageArea {
 public:
  virtual ~IPageArea() = default;
  virtual const rect& bounds() const = 0;
  virtual const rect& crop_rect() const = 0;
};

// The crop rectangle when its width is not 0, else the bounds.
inline const rect& EffectivePageRect(const IPageArea& page) {
  return page.crop_rect().Width() != 0 ? page.crop_rect() : page.bounds();
}

// An unbounded page has two rectangles of zero area.
inline bool IsPageBounded(const IPageArea& page) {
  return page.bounds().Area() != 0 || page.crop_rect().Area() != 0;
}

}  // namespace quillora

#endif  // ENGINE_BRUSHES_PAGE_AREA_H_
