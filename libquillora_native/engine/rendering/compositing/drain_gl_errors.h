// Clears the errors a GL context holds, as after a query or an allocation
// that an ES 2.0 context may refuse.
#ifndef ENGINE_RENDERING_COMPOSITING_DRAIN_GL_ERRORS_H_
#define ENGINE_RENDERING_COMPOSITING_DRAIN_GL_ERRORS_H_

#include <GLES2/gl2.h>

namespace quillora {

// A context holds at most one flag per error code (seven codes, with a lost
// context's), and each read clears one: reads beyond that bound would only
// repeat what a context that keeps answering says.
constexpr int kMaxGlErrorReads = 16;

inline void DrainGlErrors() {
  for (int i = 0; i < kMaxGlErrorReads && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_DRAIN_GL_ERRORS_H_
