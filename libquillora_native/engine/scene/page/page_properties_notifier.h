// Reports a changed page rectangle to the engine's page-properties listener
// (the public event fan-out) when the engine made the change on the user's
// behalf: not the host's own changes, nor the engine's internal ones.
#ifndef ENGINE_SCENE_PAGE_PAGE_PROPERTIES_NOTIFIER_H_
#define ENGINE_SCENE_PAGE_PAGE_PROPERTIES_NOTIFIER_H_

#include <memory>

#include "engine/public/listeners.h"
#include "engine/scene/types/rect.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

class PagePropertiesNotifier {
 public:
  explicit PagePropertiesNotifier(std::shared_ptr<IPagePropertiesListener> listener);
  virtual ~PagePropertiesNotifier();

  virtual void NotifyPageBounds(const rect& bounds, const SourceDetails& source);

 private:
  std::shared_ptr<IPagePropertiesListener> listener_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_PAGE_PAGE_PROPERTIES_NOTIFIER_H_
