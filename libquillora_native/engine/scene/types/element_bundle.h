// The engine-side form of one element as the host and the document exchange
// it: uuid, element message and transform message, held by value.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_BUNDLE_H_
#define ENGINE_SCENE_TYPES_ELEMENT_BUNDLE_H_

#include <string>

#include "proto/elements.sx.h"

namespace quillora {

// Whether a uuid read from a message may name an element. The document
// validation supplies the engine's rule (1 to 40 characters of [0-9a-fA-F-]).
using UuidCheck = bool (*)(const std::string& uuid);

class ElementBundle {
 public:
  // The invalid uuid, an empty element and the identity transform.
  ElementBundle();

  // Resets `out`, then takes the element and the transform (both required)
  // and the uuid when `is_valid_uuid` accepts it. On a refusal the reason is
  // logged and false returned; a refused uuid leaves the copied element and
  // transform with the invalid uuid. The uncompressed element is not read.
  static bool ReadFromProto(const proto::ElementBundle& message, UuidCheck is_valid_uuid,
                            ElementBundle* out);
  // Whether ReadFromProto would accept the message, with the same log,
  // without copying anything.
  static bool CheckProto(const proto::ElementBundle& message, UuidCheck is_valid_uuid);

  const std::string& uuid() const { return uuid_; }
  void set_uuid(const std::string& uuid) { uuid_ = uuid; }
  const proto::Element& element() const { return element_; }
  proto::Element* mutable_element() { return &element_; }
  const proto::AffineTransform& transform() const { return transform_; }
  proto::AffineTransform* mutable_transform() { return &transform_; }

 private:
  std::string uuid_;
  proto::Element element_;
  proto::AffineTransform transform_;
};

// Sets the message's uuid, element and transform to copies of the values,
// each marked present; sub-messages already there are overwritten whole.
void FillBundleProto(proto::ElementBundle* out, const std::string& uuid,
                     const proto::Element& element, const proto::AffineTransform& transform);

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_BUNDLE_H_
