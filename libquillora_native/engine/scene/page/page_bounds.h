// The page: the bounds the document or the host set, and the crop rectangle
// of the crop tool while it is on. Every reader derives the same two values
// from them: whether there is a page at all, and the rectangle that counts
// as the page.
#ifndef ENGINE_SCENE_PAGE_PAGE_BOUNDS_H_
#define ENGINE_SCENE_PAGE_PAGE_BOUNDS_H_

#include <memory>

#include "engine/scene/page/page_properties_notifier.h"
#include "engine/scene/types/rect.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

class PageBounds {
 public:
  explicit PageBounds(std::shared_ptr<PagePropertiesNotifier> notifier);

  // Stores and reports `bounds` when they differ from the stored ones.
  void SetBounds(const rect& bounds, const SourceDetails& source);
  // The crop tool's rectangle while it is on; the zero rect otherwise.
  void SetCropRect(const rect& crop) { crop_rect_ = crop; }

  const rect& bounds() const { return bounds_; }
  const rect& crop_rect() const { return crop_rect_; }
  // The bounds have a non-zero area or the crop rectangle any extent.
  bool HasPage() const;
  // The crop rectangle when its width is not 0, else the bounds.
  const rect& EffectivePageRect() const;

 private:
  std::shared_ptr<PagePropertiesNotifier> notifier_;
  rect bounds_;
  rect crop_rect_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_PAGE_PAGE_BOUNDS_H_
