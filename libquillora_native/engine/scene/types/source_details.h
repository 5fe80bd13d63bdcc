// Who caused a change of the scene: the engine for its own bookkeeping
// (never reported outside the engine), the engine on the user's behalf, or the
// host, with a tag of the host's choosing.
#ifndef ENGINE_SCENE_TYPES_SOURCE_DETAILS_H_
#define ENGINE_SCENE_TYPES_SOURCE_DETAILS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "proto/elements.sx.h"

namespace quillora {

struct SourceDetails {
  enum class Origin : uint32_t { EngineInternal = 0, Engine = 1, Host = 2 };

  static SourceDetails FromEngine() { return SourceDetails(); }
  static SourceDetails FromHost(uint32_t host_data) { return {Origin::Host, host_data}; }
  static SourceDetails FromEngineInternal() { return {Origin::EngineInternal, 0}; }

  // "origin: <name>, hostData: <host data>".
  std::string ToString() const;

  friend bool operator==(const SourceDetails& a, const SourceDetails& b) {
    return a.origin == b.origin && a.host_data == b.host_data;
  }
  friend bool operator!=(const SourceDetails& a, const SourceDetails& b) { return !(a == b); }

  Origin origin = Origin::Engine;
  uint32_t host_data = 0;  // 0 for the engine's origins
};

namespace util {

// Message values 1 and 2 give Engine and Host and true; anything else is
// logged and read as Host, false. A message never carries EngineInternal.
bool ReadFromProto(proto::SourceDetails_Origin message, SourceDetails::Origin* out);
// Origin (an absent field reads as 0) and host data; the origin's result.
bool ReadFromProto(const proto::SourceDetails& message, SourceDetails* out);

// Engine and Host are written as 1 and 2. Any other origin cannot be written:
// it is logged, fails an engine check and leaves UNKNOWN_ORIGIN.
void WriteToProto(proto::SourceDetails_Origin* out, SourceDetails::Origin origin);
// Both fields, marked present.
void WriteToProto(proto::SourceDetails* out, const SourceDetails& source);

}  // namespace util
}  // namespace quillora

namespace std {
// origin + host data, as unsigned integers.
template <>
struct hash<quillora::SourceDetails> {
  size_t operator()(const quillora::SourceDetails& s) const {
    return static_cast<size_t>(static_cast<uint32_t>(s.origin) + s.host_data);
  }
};
}  // namespace std

#endif  // ENGINE_SCENE_TYPES_SOURCE_DETAILS_H_
