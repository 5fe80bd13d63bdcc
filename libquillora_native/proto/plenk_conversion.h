// Conversions between element bundles and mutations and the collaboration
// layer's text forms, in which each element and transform travels as the
// Base64 text (RFC 4648, standard alphabet, "=" padding) of its serialized
// message.
//
// Each conversion logs one reason at ERROR and returns false at the first
// problem. BundleToPlenk, MutationToPlenk and PlenkToBundle then leave their
// output empty; AddPlenkTransform leaves the mutation as it was.
#ifndef PROTO_PLENK_CONVERSION_H_
#define PROTO_PLENK_CONVERSION_H_

#include <string>

#include "proto/elements.sx.h"
#include "proto/plenk.sx.h"

namespace quillora {

// Needs the bundle's uuid, element and transform, checked in that order
// ("missing uuid", "missing element", "missing transform"). The uncompressed
// outline has no place in the text form.
bool BundleToPlenk(const proto::ElementBundle& bundle, proto::PlenkElementBundle* out);

// Needs as many transforms as uuids ("mismatched sizes"); an empty mutation
// gives an empty text form.
bool MutationToPlenk(const proto::ElementMutation& mutation, proto::PlenkElementMutation* out);

// Sets the uuid (unchecked) and decodes element and transform ("bad encoded
// element", "bad encoded transform", each after the decoder's own reason).
bool PlenkToBundle(const std::string& uuid, const std::string& encoded_element,
                   const std::string& encoded_transform, proto::ElementBundle* out);

// Decodes the transform and appends it with the uuid, keeping the two lists
// of the mutation parallel ("bad encoded transform").
bool AddPlenkTransform(const std::string& uuid, const std::string& encoded_transform,
                       proto::ElementMutation* mutation);

}  // namespace quillora

#endif  // PROTO_PLENK_CONVERSION_H_
