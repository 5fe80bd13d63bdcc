#include "engine/scene/page/page_properties_notifier.h"

#include <utility>

#include "engine/scene/types/rect_functions.h"

namespace quillora {

PagePropertiesNotifier::PagePropertiesNotifier(std::shared_ptr<IPagePropertiesListener> listener)
    : listener_(std::move(listener)) {}

PagePropertiesNotifier::~PagePropertiesNotifier() = default;

void PagePropertiesNotifier::NotifyPageBounds(const rect& bounds, const SourceDetails& source) {
  // The host already knows what it set, and the engine's own bookkeeping
  // never leaves the engine (it has no message form either).
  if (source.origin != SourceDetails::Origin::Engine) return;
  proto::Rect bounds_message;
  util::WriteToProto(&bounds_message, bounds);
  proto::SourceDetails source_message;
  util::WriteToProto(&source_message, source);
  listener_->PageBoundsChanged(bounds_message, source_message);
}

}  // namespace quillora
