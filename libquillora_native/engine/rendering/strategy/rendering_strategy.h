// How the scene is drawn each frame, as the host chooses it at engine
// creation.
#ifndef ENGINE_RENDERING_STRATEGY_RENDERING_STRATEGY_H_
#define ENGINE_RENDERING_STRATEGY_RENDERING_STRATEGY_H_

#include <cstdint>

namespace quillora {

enum class RenderingStrategy : int32_t {
  TripleBuffered = 0,  // TripleBufferedRenderer
  Direct = 1,          // DirectRenderer
};

namespace util {

// The host's number: 1 triple-buffered, 2 direct. Any other number is logged
// and read as triple-buffered; the read still succeeds, so the engine is
// created with the default renderer.
bool ReadFromProto(int32_t message_value, RenderingStrategy* out);

}  // namespace util
}  // namespace quillora

#endif  // ENGINE_RENDERING_STRATEGY_RENDERING_STRATEGY_H_
