// The scene graph's outlet to the engine's element listener (the host and the
// document): turns added, removed and changed elements into element messages,
// and per source of a change decides, by the host's callback flags, whether
// the listener hears of it. GL thread only; the listener is called inside the
// scene operation that made the change.
#ifndef ENGINE_SCENE_GRAPH_ELEMENT_NOTIFIER_H_
#define ENGINE_SCENE_GRAPH_ELEMENT_NOTIFIER_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/data/common/serialized_element.h"
#include "engine/scene/graph/element_metadata.h"
#include "engine/scene/types/callback_flags.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

class ElementNotifier {
 public:
  // Reported by default: the engine's own changes (Engine, 0) and host
  // changes tagged 1; not host changes tagged 0 nor internal ones.
  explicit ElementNotifier(std::shared_ptr<IElementListener> listener);

  void SetCallbackFlags(const SourceDetails& source, const CallbackFlags& flags);
  // A source never configured is logged and gets all flags false.
  CallbackFlags CallbackFlagsFor(const SourceDetails& source) const;

  // Uses the flags stored with the element when its adder was made.
  void ElementAdded(const SerializedElement& element);
  void ElementsRemoved(const std::vector<std::string>& uuids, const SourceDetails& source);
  // Only transform changes are reported; the others are the engine's own.
  void ElementsMutated(const std::vector<ElementMutationData>& mutations,
                       const SourceDetails& source);

 private:
  std::shared_ptr<IElementListener> listener_;
  std::unordered_map<SourceDetails, CallbackFlags> flags_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_ELEMENT_NOTIFIER_H_
