// Conversions between engine values and messages: Base64 text of serialized
// messages for the collaboration layer, and element transforms.
#ifndef ENGINE_UTIL_PROTO_SERIALIZE_H_
#define ENGINE_UTIL_PROTO_SERIALIZE_H_

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "proto/document.sx.h"
#include "proto/elements.sx.h"
#include "serix/message_lite.h"

namespace quillora {
namespace util {

// RFC 4648 Base64, standard alphabet, "=" padding.
std::string Base64Encode(const char* data, uint32_t length);

// Decodes up to the first "=" (whatever follows is ignored); padding is
// optional. Fails on any character outside the alphabet, leaving `out` as it
// was. Logs nothing.
bool Base64Decode(const std::string& text, std::string* out);

// The Base64 text of the message's serialized bytes.
std::string EncodeProto(const zentrik::serix::MessageLite& message);

// Base64-decodes and parses into `out`; logs and returns false on failure.
bool DecodeProto(const std::string& text, zentrik::serix::MessageLite* out);

// Translation · rotation · scale of the transform. A non-invertible result is
// rejected: logged, `out` the identity, false.
bool ReadFromProto(const proto::AffineTransform& transform, glm::mat4* out);

// The bundle's transform; false with the identity when it is missing or
// rejected.
bool ReadFromProto(const proto::ElementBundle& bundle, glm::mat4* out);

// Writes all five fields from the matrix's first two columns and its
// translation. A matrix that is not a valid element transform is logged and
// written anyway.
void WriteToProto(proto::AffineTransform* out, const glm::mat4& matrix);

}  // namespace util

// True when the snapshot holds at least one undo action.
bool HasPendingMutations(const proto::Snapshot& snapshot);

}  // namespace quillora

#endif  // ENGINE_UTIL_PROTO_SERIALIZE_H_
