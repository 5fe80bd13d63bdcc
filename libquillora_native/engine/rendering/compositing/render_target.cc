/*
 * Owns an off-screen framebuffer whose colour store is a multisampled texture, a multisampled
 * renderbuffer or a plain texture. GenBuffers picks the store and has to run before the target is
 * bound. Clearing records the camera along with the image, and the world window follows from that
 * camera. BlitTo hands image and camera to another target; since Blit samples the plain texture, a
 * multisampled target has to go through BlitTo before it can be drawn.
 */
#include "engine/rendering/compositing/render_target.h"

#include <utility>

#include "engine/rendering/compositing/drain_gl_errors.h"
#include "engine/rendering/compositing/msaa.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/gl/gl_errors.h"

namespace quillora {
namespace {

std::string SizeText(glm::ivec2 size) { return StringPrintf("(%d, %d)", size.x, size.y); }

}  // namespace

// blitter_ is given the member, as the parameter has been moved from by then. This relies on
// resources_ being declared before blitter_.
RenderTarget::RenderTarget(std::shared_ptr<GLResourceManager> resources, bool multisampled,
                           bool readable_samples)
    : resources_(std::move(resources)),
      blitter_(resources_),
      multisampled_(multisampled),
      readable_samples_(readable_samples) {}

RenderTarget::~RenderTarget() { DeleteBuffers(); }

std::string RenderTarget::Describe() const {
  return StringPrintf("rendertarget %x size:%s, msaa:%s", fbo_, SizeText(size_).c_str(),
                      multisampled_ ? "true" : "false");
}

void RenderTarget::GenBuffers(glm::ivec2 size) {
  // An unchanged size keeps the buffers and their image; any other size discards the image, and
  // nothing is copied over.
  if (buffer_size_ == size) return;
  QN_LOG(kLogCategoryRendering, "%s regenerating fbo (new size %s)", Describe().c_str(),
         SizeText(size).c_str());
  DeleteBuffers();
  if (multisampled_ && readable_samples_) {
    if (msaa::GenMSAATexture(&fbo_, &sample_tex_, size, &samples_)) {
      buffer_size_ = size_ = size;
      return;
    }
    // A failed GenMSAATexture may leave names behind, which the next attempt would overwrite and
    // leak.
    DeleteBuffers();  // a renderbuffer instead
  }
  if (multisampled_) {
    QN_LOG(kLogCategoryRendering, "Generating MSAA buffers.");
    if (msaa::GenMSAABuffers(&fbo_, &rbo_, size)) {
      QN_GL_EXPECT_NO_ERROR();
      buffer_size_ = size_ = size;
      return;
    }
    QN_LOG(kLogCategoryError, "Failed to generate MSAA buffers");
    // Lasting: later resizes go straight to the plain texture, and BlitTo draws this target
    // instead of resolving it.
    multisampled_ = false;
    DeleteBuffers();
    // Flags left by the failed attempt would otherwise trip the error check after the plain
    // texture is made.
    DrainGlErrors();
  }
  QN_LOG(kLogCategoryRendering, "Generating non-msaa buffers.");
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // ES 2.0 can sample a texture whose sides are not powers of two only with a filter that uses no
  // mipmaps and with clamped edges, and `size` may be any such size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  TextureParams nearest;
  nearest.min_mapping = nearest.mag_mapping = 0;
  Texture adopted(size, texture, nearest);
  tex_.Swap(&adopted);
  QN_GL_EXPECT_NO_ERROR();
  QN_GL_EXPECT(msaa::CheckFramebufferStatus());
  buffer_size_ = size_ = size;
}

// Zeroed names let this run again without deleting twice, and the zeroed buffer_size_ makes the
// next GenBuffers rebuild even for the former size.
void RenderTarget::DeleteBuffers() {
  if (rbo_ != 0) glDeleteRenderbuffers(1, &rbo_);
  if (sample_tex_ != 0) glDeleteTextures(1, &sample_tex_);
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  rbo_ = fbo_ = sample_tex_ = 0;
  samples_ = 0;
  size_ = buffer_size_ = glm::ivec2(0, 0);
  tex_.Release();
}

void RenderTarget::Bind() {
  QN_LOG(kLogCategoryRendering, "binding %s", Describe().c_str());
  // Tested before multisampled_, because a target with a sample texture has that flag set too but
  // no renderbuffer.
  if (sample_tex_ != 0) {
    QN_EXPECT(fbo_ != 0);
  } else if (multisampled_) {
    QN_EXPECT(fbo_ != 0 && rbo_ != 0);
  } else {
    QN_EXPECT(fbo_ != 0 && tex_.IsValid());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  QN_LOG(kLogCategoryRendering, "%s setting glViewport to %s", Describe().c_str(),
         SizeText(buffer_size_).c_str());
  glViewport(0, 0, buffer_size_.x, buffer_size_.y);
  glEnable(GL_BLEND);
  // Takes colours as premultiplied by alpha: (0.5, 0, 0, 0.5) over opaque white gives (1, 0.5,
  // 0.5, 1).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void RenderTarget::Clear(const Camera& camera, glm::vec4 color) {
  QN_LOG(kLogCategoryRendering, "Clearing to (%.2f, %.2f, %.2f, %.2f).", color.r, color.g,
         color.b, color.a);
  Bind();
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
  // Kept with the image: WorldWindow and BlitTo go by this camera, whatever camera a later blit is
  // drawn with.
  camera_.CopyFrom(camera);
  has_camera_ = true;
}

void RenderTarget::ClearTransparent(const Camera& camera) { Clear(camera, glm::vec4(0.0f)); }

void RenderTarget::ClearWith(const Camera& camera, const std::function<void()>& clear) {
  // Comes before the callback so that what it draws lands in this target, with its viewport and
  // blending.
  Bind();
  clear();
  camera_.CopyFrom(camera);
  has_camera_ = true;
}

rect RenderTarget::WorldWindow() const {
  return has_camera_ ? camera_.VisibleWorldRect() : rect();
}

void RenderTarget::Blit(const Camera& camera, const BlitEffect& effect, const rect& dest,
                        const glm::mat4& transform, const std::vector<PixelBox>* scissors) {
  const rect window = WorldWindow();
  // Also turns away a multisampled target, whose tex_ stays released, and one that has no camera
  // and so an empty window.
  if (!(window.Area() > 0) || fbo_ == 0 || !tex_.IsValid()) {
    QN_LOG(kLogCategoryError, "Tried to Blit invalid rendertarget");
    return;
  }
  QN_LOG(kLogCategoryRendering, "%s blitting", Describe().c_str());
  blitter_.Draw(camera, tex_, effect, BlitQuad{dest, transform, window, false, scissors});
}

void RenderTarget::BlitAll(const Camera& camera, const BlitEffect& effect) {
  const rect window = WorldWindow();
  Blit(camera, effect, window, RectToRectTransform(window, window));
}

void RenderTarget::BlitTo(RenderTarget* other) {
  // A resolve writes every pixel of a target of the same size, so clearing
  // it first only costs a pass over it; it is cleared when the resolve fails.
  if (multisampled_ && other->buffer_size_ == buffer_size_) {
    other->Bind();
    if (!msaa::Resolve(other->fbo_, fbo_, buffer_size_)) other->ClearTransparent(camera_);
    // Resolve may have left the read binding on this target; this puts both on `other`, which
    // stays bound for the caller.
    glBindFramebuffer(GL_FRAMEBUFFER, other->fbo_);
    other->camera_.CopyFrom(camera_);
    other->has_camera_ = has_camera_;
    return;
  }
  other->ClearTransparent(camera_);
  // ClearTransparent has just set this to true, but a source without a camera must not give
  // `other` a window.
  other->has_camera_ = has_camera_;
  if (multisampled_) {
    msaa::Resolve(other->fbo_, fbo_, buffer_size_);
    glBindFramebuffer(GL_FRAMEBUFFER, other->fbo_);
  } else {
    other->Bind();
    BlitAll(camera_, BlitFilter{0});
  }
}

void RenderTarget::CaptureRawData(uint8_t* destination) {
  // GL refuses glReadPixels on a multisampled framebuffer, so such a target is first resolved into
  // a plain one with BlitTo.
  QN_EXPECT(!msaa());
  if (msaa()) return;
  Bind();
  // `destination` needs 4 * width * height bytes. Rows come bottom first, and 4-byte pixels need
  // no padding under GL's default pack alignment.
  glReadPixels(0, 0, buffer_size_.x, buffer_size_.y, GL_RGBA, GL_UNSIGNED_BYTE, destination);
  QN_GL_EXPECT_NO_ERROR();
}

bool RenderTarget::GetPixels(std::vector<uint8_t>* out) {
  // The cast comes before the product, which is then formed in size_t and not in int.
  const size_t num_pixels = static_cast<size_t>(buffer_size_.x) * buffer_size_.y;
  QN_EXPECT(num_pixels > 0);
  if (num_pixels == 0) return false;
  out->resize(4 * num_pixels);
  CaptureRawData(out->data());
  return true;
}

}  // namespace quillora
