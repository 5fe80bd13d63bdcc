/*
 * Maps the host's number by a switch rather than a cast, because the enum values are one lower: 1
 * becomes TripleBuffered, which is 0, and 2 becomes Direct, which is 1.
 */
#include "engine/rendering/strategy/rendering_strategy.h"

#include "engine/util/dbg/log.h"

namespace quillora {
namespace util {

bool ReadFromProto(int32_t message_value, RenderingStrategy* out) {
  switch (message_value) {
    case 1:
      *out = RenderingStrategy::TripleBuffered;
      return true;
    case 2:
      *out = RenderingStrategy::Direct;
      return true;
    // 0 lands here too, although it is the enum's own value for TripleBuffered.
    default:
      QN_LOG(kLogCategoryError, "Unrecognized renderer: %d, using TripleBufferedRenderer.",
             message_value);
      *out = RenderingStrategy::TripleBuffered;
      return true;
  }
}

}  // namespace util
}  // namespace quillora
