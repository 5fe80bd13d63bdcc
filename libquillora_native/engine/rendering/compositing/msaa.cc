/*
 * Decides once per process whether off-screen drawing is multisampled, then makes the framebuffers
 * for it and resolves them. ProbeCurrentContext gathers the facts from the current GL context and
 * DecideMsaa judges them without calling GL, so that it can also run on made-up probes. The GL
 * functions looked up at run time sit in one table shared by the probe, the allocators and the
 * resolve. A context must be current when these are first used, because the table, the decision
 * and the colour format are each kept from then on.
 */
#include "engine/rendering/compositing/msaa.h"

#include <GLES3/gl31.h>

#include <algorithm>
#include <mutex>

#include "engine/rendering/compositing/drain_gl_errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/gl/gl_errors.h"
#include "engine/util/globals/msaa_blocklist.h"
#include "geo/render/kavri/portgfx/isextensionsupported.h"
#include "geo/render/kavri/portgfx/proc_lookup.h"
#include "geo/render/kavri/portgfx/visual.h"
#include "geo/render/kavri/portgfx/visual_egl.h"

namespace quillora {
namespace msaa {
namespace {

using StorageMultisampleFn = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using BlitFramebufferFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                   GLbitfield, GLenum);
using TexStorageMultisampleFn = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);

struct Functions {
  StorageMultisampleFn storage = nullptr;
  BlitFramebufferFn blit = nullptr;
  TexStorageMultisampleFn texture_storage = nullptr;  // ES 3.1
};

// Falls back to a Visual created for the current context when the thread has none. Null when that
// fails too, which the callers take as the function being absent.
void* LookUp(const char* name) {
  using kavri::portgfx::Visual;
  auto visual = Visual::CurrentForThread(false);
  if (!visual) visual = kavri::portgfx::VisualEgl::CreateForCurrentContext();
  if (!visual) return nullptr;
  return visual->GetProcAddress(name, kavri::portgfx::kProcAddressPure);
}

const Functions& GetFunctions() {
  // Filled once, even when several threads arrive together, and kept for the process: a pointer
  // that was null on the first call stays null.
  static const Functions functions = [] {
    Functions f;
    f.storage = reinterpret_cast<StorageMultisampleFn>(LookUp("glRenderbufferStorageMultisample"));
    f.blit = reinterpret_cast<BlitFramebufferFn>(LookUp("glBlitFramebuffer"));
    f.texture_storage =
        reinterpret_cast<TexStorageMultisampleFn>(LookUp("glTexStorage2DMultisample"));
    return f;
  }();
  return functions;
}

// glGetString may return null, for which the text is empty; `present` tells that case from a
// string that is really empty.
std::string GlString(GLenum name, bool* present) {
  const GLubyte* s = glGetString(name);
  if (present != nullptr) *present = s != nullptr;
  return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s));
}

}  // namespace

// The first requirement that fails ends the decision: the two functions, then the platform list,
// then the GPU list, then version and extensions. A capable version therefore never outweighs a
// listed platform or GPU.
bool DecideMsaa(const MsaaProbe& probe) {
  if (!probe.has_storage_function) {
    QN_LOG(kLogCategoryExport,
           "MSAA not supported because could not dynamically load "
           "glRenderbufferStorageMultisample function.");
    return false;
  }
  if (!probe.has_blit_function) {
    QN_LOG(kLogCategoryExport,
           "MSAA not supported because could not dynamically load glBlitFramebuffer function.");
    return false;
  }
  QN_LOG(kLogCategoryExport, "platform_id = %s", probe.platform_id.c_str());
  if (IsMsaaBlockedPlatform(probe.platform_id)) {
    QN_LOG(kLogCategoryExport, "MSAA blacklisted explicitly for this model");
    return false;
  }
  // Without a renderer string the GPU list is skipped and the decision goes on; a missing name
  // does not count as a match.
  if (probe.has_renderer) {
    QN_LOG(kLogCategoryExport, "gpuName = %s", probe.renderer.c_str());
    if (IsMsaaBlockedGpu(probe.renderer)) {
      QN_LOG(kLogCategoryExport, "MSAA blacklisted for this gpu");
      return false;
    }
  }
  QN_LOG(kLogCategoryExport, "MSAA not blacklisted for this gpu or platform");
  QN_LOG(kLogCategoryExport, "GL version %s [%d]", probe.version.c_str(), probe.major_version);
  // These flags matter only for major version 2, as a higher one passes whatever they say. Version
  // 2 needs one of them and the blit extension as well: framebuffer_multisample alone gets past
  // the outer test and is then turned down by the inner one.
  const bool extension = probe.multisampled_render_to_texture || probe.framebuffer_multisample;
  if (probe.major_version > 2 || extension) {
    // The resolve is a framebuffer blit, which ES 2.0 has only by extension.
    if (probe.major_version <= 2 && !probe.framebuffer_blit) {
      QN_LOG(kLogCategoryExport, "Not using MSAA since ES 2.0 here cannot blit framebuffers");
      return false;
    }
    QN_LOG(kLogCategoryExport, "MSAA extension supported");
    return true;
  }
  QN_LOG(kLogCategoryExport, "Not using MSAA since it is not supported");
  return false;
}

MsaaProbe ProbeCurrentContext(const std::string& platform_id) {
  using kavri::portgfx::IsExtensionSupported;
  MsaaProbe probe;
  probe.has_storage_function = GetFunctions().storage != nullptr;
  probe.has_blit_function = GetFunctions().blit != nullptr;
  probe.platform_id = platform_id;
  probe.renderer = GlString(GL_RENDERER, &probe.has_renderer);
  // Keeps this 2 when the context refuses the query, since a GL call that raises an error leaves
  // its output as it was.
  GLint major = 2;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  // ES 2.0 does not know the query and leaves GL_INVALID_ENUM pending, which
  // the next error check would report as the engine's own fault.
  DrainGlErrors();
  probe.major_version = major;
  probe.version = GlString(GL_VERSION, nullptr);
  probe.multisampled_render_to_texture = IsExtensionSupported("multisampled_render_to_texture");
  probe.framebuffer_multisample = IsExtensionSupported("framebuffer_multisample");
  probe.framebuffer_blit = IsExtensionSupported("framebuffer_blit");
  return probe;
}

bool IsMSAASupported(const std::string& platform_id) {
  static const bool supported = DecideMsaa(ProbeCurrentContext(platform_id));
  return supported;
}

int SampleCount(int max_samples) { return std::min(max_samples, 4); }

GLenum ColorFormat() {
  static const GLenum format = [] {
    if (kavri::portgfx::IsExtensionSupported("rgb8_rgba8")) {
      QN_LOG(kLogCategoryExport, "GL_RGBA8 supported via GL_OES_rgb8_rgba8.");
      return static_cast<GLenum>(GL_RGBA8);
    }
    QN_LOG(kLogCategoryExport, "GL_RGBA8 not supported.");
    // ES 2.0 has this renderbuffer format without any extension; it holds 4 bits a channel where
    // GL_RGBA8 holds 8.
    return static_cast<GLenum>(GL_RGBA4);
  }();
  return format;
}

bool GenMSAABuffers(GLuint* fbo, GLuint* rbo, glm::ivec2 size) {
  // An error already pending here would be picked up by the glGetError below and blamed on this
  // allocation.
  QN_GL_EXPECT_NO_ERROR();
  const Functions& f = GetFunctions();
  // Nothing has been generated yet, so the caller's names are unchanged on this path.
  if (f.storage == nullptr) return false;
  GLint samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &samples);
  glGenFramebuffers(1, fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
  glGenRenderbuffers(1, rbo);
  glBindRenderbuffer(GL_RENDERBUFFER, *rbo);
  f.storage(GL_RENDERBUFFER, SampleCount(samples), ColorFormat(), size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *rbo);
  // One check after the whole sequence is enough to notice a failure in it, because GL holds an
  // error until it is read.
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    QN_LOG(kLogCategoryError, "Error trying to generate MSAA buffers (%d)", static_cast<int>(error));
    // The names generated above stay in `fbo` and `rbo`, and the framebuffer stays bound; deleting
    // them is left to the caller, as RenderTarget::GenBuffers does.
    return false;
  }
  return CheckFramebufferStatus();
}

bool GenMSAATexture(GLuint* fbo, GLuint* texture, glm::ivec2 size, int* samples) {
  QN_GL_EXPECT_NO_ERROR();
  const Functions& f = GetFunctions();
  // Zero, so that a context which refuses both queries fails the version test below.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  DrainGlErrors();  // ES 2.0 does not know the queries
  // Joins the version into one number: 3.1 gives 31 and passes, 3.0 gives 30 and does not. This
  // return comes before anything is generated or `samples` is written.
  if (f.texture_storage == nullptr || major * 10 + minor < 31) return false;
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  *samples = SampleCount(max_samples);
  glGenFramebuffers(1, fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, *texture);
  // GL_TRUE asks for fixed sample locations, the same in every texel of the texture.
  f.texture_storage(GL_TEXTURE_2D_MULTISAMPLE, *samples, ColorFormat(), size.x, size.y, GL_TRUE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, *texture,
                         0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
  if (glGetError() != GL_NO_ERROR) return false;
  // Asks GL directly and not through CheckFramebufferStatus, so a refusal logs no ERROR:
  // RenderTarget::GenBuffers still has the renderbuffer to try.
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

const char* FramebufferStatusMessage(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_UNSUPPORTED:
      return "Framebuffer object format is unsupported by the video hardware. "
             "(GL_FRAMEBUFFER_UNSUPPORTED)";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      return "Incomplete attachment. (GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT)";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "Incomplete missing attachment. (GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT)";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
      return "Incomplete dimensions. (GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS)";
    case 0x8CDA:  // GL_FRAMEBUFFER_INCOMPLETE_FORMATS of the ES 2.0 extensions
      return "Incomplete formats. (GL_FRAMEBUFFER_INCOMPLETE_FORMATS)";
    case 0x8CDB:  // GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER
      return "Incomplete draw buffer. (GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER)";
    case 0x8CDC:  // GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER
      return "Incomplete read buffer. (GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER)";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
      return "Incomplete multisample buffer. (GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE)";
    default:
      return "Some video driver error or programming error occurred. Framebuffer object status "
             "is invalid.";
  }
}

bool CheckFramebufferStatus() {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  QN_LOG(kLogCategoryError, "%s", FramebufferStatusMessage(status));
  return false;
}

bool Resolve(GLuint destination, GLuint source, glm::ivec2 size) {
  const Functions& f = GetFunctions();
  if (f.blit == nullptr) {
    QN_LOG(kLogCategoryError, "Error resolving MSAA buffers: no glBlitFramebuffer");
    return false;
  }
  // Leaves the read and draw bindings on different framebuffers. RenderTarget::BlitTo binds
  // GL_FRAMEBUFFER afterwards, which sets both again.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
  // Both rectangles are the same because ES 3 refuses a blit from a multisampled framebuffer that
  // moves or scales the image. `size` must therefore fit both framebuffers.
  f.blit(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    QN_LOG(kLogCategoryError, "Error resolving MSAA buffers (%d)", static_cast<int>(error));
    // The failure is reported by the return value; flags still pending would make a later error
    // check report it a second time, against other code.
    DrainGlErrors();
    return false;
  }
  return true;
}

}  // namespace msaa
}  // namespace quillora
