#include "engine/scene/page/page_bounds.h"

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

PageBounds::PageBounds(std::shared_ptr<PagePropertiesNotifier> notifier)
    : notifier_(std::move(notifier)) {}

void PageBounds::SetBounds(const rect& bounds, const SourceDetails& source) {
  QN_LOG(kLogCategoryPageBounds, "SetBounds(%s, %s)", bounds.ToString().c_str(),
         source.ToString().c_str());
  if (bounds == bounds_) return;
  bounds_ = bounds;
  notifier_->NotifyPageBounds(bounds_, source);
}

// A crop rectangle counts as soon as it has any extent: while the crop tool
// drags it open, a zero-width rectangle with a height already makes a page.
bool PageBounds::HasPage() const {
  return bounds_.Area() != 0 || crop_rect_.Width() != 0 || crop_rect_.Height() != 0;
}

const rect& PageBounds::EffectivePageRect() const {
  return crop_rect_.Width() != 0 ? crop_rect_ : bounds_;
}

}  // namespace quillora
