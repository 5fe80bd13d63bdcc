// Multisampled off-screen drawing: the once-per-process decision whether it
// is used, the multisampled framebuffers and their resolve into a plain one.
#ifndef ENGINE_RENDERING_COMPOSITING_MSAA_H_
#define ENGINE_RENDERING_COMPOSITING_MSAA_H_

#include <GLES2/gl2.h>

#include <string>

#include <glm/vec2.hpp>

namespace quillora {
namespace msaa {

// What the decision looks at, gathered from the current context.
struct MsaaProbe {
  bool has_storage_function = false;  // "glRenderbufferStorageMultisample" found
  bool has_blit_function = false;     // "glBlitFramebuffer" found
  std::string platform_id;
  bool has_renderer = false;
  std::string renderer;
  int major_version = 2;
  std::string version;
  bool multisampled_render_to_texture = false;
  bool framebuffer_multisample = false;
  // An ES 2.0 context resolves only through a framebuffer blit extension.
  bool framebuffer_blit = false;
};

// The decision steps over a probe; traces each step.
bool DecideMsaa(const MsaaProbe& probe);
// Fills a probe from the context current on this thread.
MsaaProbe ProbeCurrentContext(const std::string& platform_id);

// Decided on the first call, from that call's platform id; later calls return
// the kept answer.
bool IsMSAASupported(const std::string& platform_id);

// min(max_samples, 4).
int SampleCount(int max_samples);
// GL_RGBA8 when the context has "rgb8_rgba8", else GL_RGBA4; decided once.
GLenum ColorFormat();

// A framebuffer with a multisampled colour renderbuffer of `size`.
bool GenMSAABuffers(GLuint* fbo, GLuint* rbo, glm::ivec2 size);
// The same storage as a multisampled texture, whose samples a shader can
// read (ES 3.1), with the sample count used. False, leaving what it made for
// the caller to delete and no GL error pending, when the context cannot.
bool GenMSAATexture(GLuint* fbo, GLuint* texture, glm::ivec2 size, int* samples);
// True for a complete bound framebuffer; otherwise logs why and false.
bool CheckFramebufferStatus();
// The ERROR text for an incomplete framebuffer status.
const char* FramebufferStatusMessage(GLenum status);
// Blits `source` onto `destination`; false (with an ERROR) when GL refused.
bool Resolve(GLuint destination, GLuint source, glm::ivec2 size);

}  // namespace msaa
}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_MSAA_H_
