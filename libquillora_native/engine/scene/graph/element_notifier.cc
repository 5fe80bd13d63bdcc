/*
 * Looks up the callback flags for the source of a change and, when kAny is set and there is a
 * listener, builds the protobuf message and calls the listener with it. Removals and mutations use
 * the flags held here at the time of the call, so SetCallbackFlags takes effect from the next one;
 * an addition goes by the flags the element carries.
 */
#include "engine/scene/graph/element_notifier.h"

#include <utility>

#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"
#include "engine/util/proto/serialize.h"

namespace quillora {

ElementNotifier::ElementNotifier(std::shared_ptr<IElementListener> listener)
    : listener_(std::move(listener)) {
  flags_.max_load_factor(1.0f);
  flags_[SourceDetails::FromEngine()] = CallbackFlags(true, false, true);
  flags_[SourceDetails::FromHost(0)] = CallbackFlags();
  flags_[SourceDetails::FromHost(1)] = CallbackFlags(true, false, true);
  flags_[SourceDetails::FromEngineInternal()] = CallbackFlags();
}

void ElementNotifier::SetCallbackFlags(const SourceDetails& source, const CallbackFlags& flags) {
  flags_[source] = flags;
}

CallbackFlags ElementNotifier::CallbackFlagsFor(const SourceDetails& source) const {
  const auto it = flags_.find(source);
  if (it == flags_.end()) {
    // Nothing is stored for the unknown source, so each later lookup logs again until
    // SetCallbackFlags names it.
    QN_LOG(kLogCategoryError, "No callback mappings for source %s", source.ToString().c_str());
    return CallbackFlags();
  }
  return it->second;
}

void ElementNotifier::ElementAdded(const SerializedElement& element) {
  if (!element.callback_flags[CallbackFlags::kAny] || listener_ == nullptr) return;
  proto::SourceDetails source;
  util::WriteToProto(&source, element.source);
  const proto::ElementBundle empty;
  // An element without a bundle is still reported, with an empty message in its place.
  listener_->ElementAdded(element.bundle != nullptr ? *element.bundle : empty, kInvalidUuid,
                          source);
}

void ElementNotifier::ElementsRemoved(const std::vector<std::string>& uuids,
                                      const SourceDetails& source) {
  // The flags are looked up first, so an unconfigured source is logged even when there is no
  // listener.
  if (!CallbackFlagsFor(source)[CallbackFlags::kAny] || listener_ == nullptr) return;
  proto::SourceDetails message;
  util::WriteToProto(&message, source);
  proto::ElementIdList ids;
  for (const std::string& uuid : uuids) ids.add_uuid(uuid);
  listener_->ElementsRemoved(ids, message);
}

void ElementNotifier::ElementsMutated(const std::vector<ElementMutationData>& mutations,
                                      const SourceDetails& source) {
  if (!CallbackFlagsFor(source)[CallbackFlags::kAny] || listener_ == nullptr) return;
  proto::ElementMutation mutation;
  for (const ElementMutationData& m : mutations) {
    // Skipped before either add, which keeps uuid i and transform i of the message about the same
    // element.
    if (m.type != ElementMutationType::Transform) continue;
    mutation.add_uuid(m.after.uuid);
    util::WriteToProto(mutation.add_transform(), m.after.transform);
  }
  if (mutation.uuid_size() == 0) return;
  proto::SourceDetails message;
  util::WriteToProto(&message, source);
  listener_->ElementsMutated(mutation, message);
}

}  // namespace quillora
