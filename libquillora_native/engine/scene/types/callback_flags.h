// What the host wants attached to the element records it is told about, per
// source of a change: [0] is set when any of the others is; [1] the compressed
// element (mesh blobs), [2] the uncompressed outline, [3] the input points.
#ifndef ENGINE_SCENE_TYPES_CALLBACK_FLAGS_H_
#define ENGINE_SCENE_TYPES_CALLBACK_FLAGS_H_

#include <array>

#include "proto/elements.sx.h"

namespace quillora {

struct CallbackFlags {
  static constexpr size_t kAny = 0;
  static constexpr size_t kCompressedData = 1;
  static constexpr size_t kUncompressedOutline = 2;
  static constexpr size_t kInputPoints = 3;

  CallbackFlags() = default;
  CallbackFlags(bool compressed_data, bool uncompressed_outline, bool input_points)
      : flags{compressed_data || uncompressed_outline || input_points, compressed_data,
              uncompressed_outline, input_points} {}
  static CallbackFlags FromProto(const proto::CallbackFlags& message) {
    return CallbackFlags(message.attach_compressed_data(), message.attach_uncompressed_outline(),
                         message.attach_input_points());
  }

  bool operator[](size_t i) const { return flags[i]; }

  std::array<bool, 4> flags{false, false, false, false};
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_CALLBACK_FLAGS_H_
