/*
 * Copies an element's parts between the exchanged message and the engine's bundle. Reading and
 * checking share the same two tests, parts first and uuid second, so they agree on what is
 * accepted and log the same reason.
 */
#include "engine/scene/types/element_bundle.h"

#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"

namespace quillora {

// A new transform message reads as the identity (its scales default to 1).
ElementBundle::ElementBundle() : uuid_(kInvalidUuid) {}

namespace {

bool HasParts(const proto::ElementBundle& message) {
  if (message.has_element() && message.has_transform()) return true;
  QN_LOG(kLogCategoryError, "tried to read proto that was missing fields");
  return false;
}

// An absent uuid reads as the empty string, so refusing it is left to `is_valid_uuid`, which must
// not be null.
bool UuidAccepted(const proto::ElementBundle& message, UuidCheck is_valid_uuid) {
  if (is_valid_uuid(message.uuid())) return true;
  QN_LOG(kLogCategoryError, "uuid cannot be read or is invalid.");
  return false;
}

}  // namespace

bool ElementBundle::ReadFromProto(const proto::ElementBundle& message, UuidCheck is_valid_uuid,
                                  ElementBundle* out) {
  *out = ElementBundle();
  if (!HasParts(message)) return false;
  out->element_ = message.element();
  out->transform_ = message.transform();
  // Tested only after the copies, which is why a refused uuid still leaves the element and
  // transform in `out`.
  if (!UuidAccepted(message, is_valid_uuid)) return false;
  out->uuid_ = message.uuid();
  return true;
}

bool ElementBundle::CheckProto(const proto::ElementBundle& message, UuidCheck is_valid_uuid) {
  // The && stops at the first failure, so a refused message logs one line.
  return HasParts(message) && UuidAccepted(message, is_valid_uuid);
}

void FillBundleProto(proto::ElementBundle* out, const std::string& uuid,
                     const proto::Element& element, const proto::AffineTransform& transform) {
  out->set_uuid(uuid);
  *out->mutable_element() = element;
  *out->mutable_transform() = transform;
}

}  // namespace quillora
