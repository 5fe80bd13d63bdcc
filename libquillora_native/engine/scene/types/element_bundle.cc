#include "engine/scene/types/element_bundle.h"

#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"

namespace quillora {

// A new transform message reads as the identity (its scales default to 1).
ElementBundle::ElementBundle() : uuid_(kInvalidUuid) {}

bool ElementBundle::ReadFromProto(const proto::ElementBundle& message, UuidCheck is_valid_uuid,
                                  ElementBundle* out) {
  *out = ElementBundle();
  if (!message.has_element() || !message.has_transform()) {
    QN_LOG(kLogCategoryError, "tried to read proto that was missing fields");
    return false;
  }
  out->element_ = message.element();
  out->transform_ = message.transform();
  if (!is_valid_uuid(message.uuid())) {
    QN_LOG(kLogCategoryError, "uuid cannot be read or is invalid.");
    return false;
  }
  out->uuid_ = message.uuid();
  return true;
}

void FillBundleProto(proto::ElementBundle* out, const std::string& uuid,
                     const proto::Element& element, const proto::AffineTransform& transform) {
  out->set_uuid(uuid);
  *out->mutable_element() = element;
  *out->mutable_transform() = transform;
}

}  // namespace quillora
