/*
 * Blends the average of a multisampled texture's samples into the bound framebuffer, box by box,
 * and can also make boxes transparent or fill them with one colour. Usable decides once whether
 * this works: Build links the fixed programs, then Probe compares Draw with a resolve and blended
 * copy. Until that succeeds, Draw, Clear, MakeSwatch and PaintSwatch do nothing. Drawing ends in
 * DrawBoxes, which targets whatever framebuffer and viewport are current, so the caller sets both
 * to fit the size it passes.
 */
#include "engine/rendering/export/sample_compositor.h"

#include <GLES3/gl31.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/rendering/compositing/drain_gl_errors.h"
#include "engine/rendering/compositing/msaa.h"
#include "engine/rendering/export/box_programs.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// The samples summed in their order, then weighted: the driver's own
// resolve computes the same, which the probe checks. The count is built
// in (SAMPLES): a loop to a uniform count runs a quarter slower.
constexpr char kComposeFragment[] = R"glsl(
precision highp float;
precision highp int;
uniform highp sampler2DMS image;
uniform float sample_weight;
uniform int top_row;  // the mirrored row is top_row - y; -1: not mirrored
out vec4 color;
void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  if (top_row >= 0) pixel.y = top_row - pixel.y;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(image, pixel, i);
  color = sum * sample_weight;
}
)glsl";

constexpr char kCopyFragment[] = R"glsl(#version 310 es
precision highp float;
uniform highp sampler2D image;
out vec4 color;
void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }
)glsl";

constexpr char kTransparentFragment[] = R"glsl(#version 310 es
precision mediump float;
out vec4 color;
void main() { color = vec4(0.0); }
)glsl";

constexpr char kSwatchFragment[] = R"glsl(#version 310 es
precision highp float;
uniform highp sampler2D swatch;
out vec4 color;
void main() { color = texelFetch(swatch, ivec2(0, 0), 0); }
)glsl";

constexpr int kProbeSide = 64;

// Maps pixel edges to clip space, -1 to 1, as two triangles. In a 64-pixel width, x 16 and width
// 32 give left 2 * 16 / 64 - 1 = -0.5 and right 2 * 48 / 64 - 1 = 0.5. The leading 2.0f keeps the
// division out of integers.
void AddBox(const PixelBox& box, glm::ivec2 size, std::vector<float>* corners) {
  const float left = 2.0f * box.x / size.x - 1, right = 2.0f * (box.x + box.width) / size.x - 1;
  const float bottom = 2.0f * box.y / size.y - 1, top = 2.0f * (box.y + box.height) / size.y - 1;
  corners->insert(corners->end(),
                  {left, bottom, right, bottom, right, top, left, bottom, right, top, left, top});
}

}  // namespace

// `side` pixels square.
struct SampleCompositor::PlainTarget {
  // Leaves its own framebuffer bound, so anything meant for another one must be drawn earlier or
  // bind again.
  explicit PlainTarget(int side) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level; the default minifying filter expects mipmaps and would leave
    // it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  ~PlainTarget() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
  }
  PlainTarget(const PlainTarget&) = delete;
  PlainTarget& operator=(const PlainTarget&) = delete;
  std::vector<uint8_t> Read(int side) const {
    std::vector<uint8_t> pixels(size_t{4} * side * side);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  GLuint texture = 0, fbo = 0;
};

SampleCompositor::SampleCompositor() = default;

// The GL context that made these names must be current here, also for the swatch, which is freed
// with the members.
SampleCompositor::~SampleCompositor() {
  for (const auto& [samples, program] : programs_) glDeleteProgram(program);
  if (clear_program_ != 0) glDeleteProgram(clear_program_);
  if (swatch_program_ != 0) glDeleteProgram(swatch_program_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
}

bool SampleCompositor::Usable() {
  if (decided_) return usable_;
  // Set before the work, so a failed attempt is final and not repeated on each call.
  decided_ = true;
  GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
  const bool blend = glIsEnabled(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  // Probe draws with the buffer Build creates, so it runs only after Build succeeds.
  usable_ = Build() && Probe();
  DrainGlErrors();  // what an ES 2.0 context refused
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (blend) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  QN_LOG(kLogCategoryExport, "Export composes samples in a shader: %s", usable_ ? "yes" : "no");
  return usable_;
}

bool SampleCompositor::Build() {
  clear_program_ = LinkBoxProgram(kTransparentFragment);
  swatch_program_ = LinkBoxProgram(kSwatchFragment);
  if (clear_program_ == 0 || swatch_program_ == 0) return false;
  glGenBuffers(1, &vbo_);
  return true;
}

// Byte equality is required: one differing channel in the 64 by 64 page makes the answer no.
bool SampleCompositor::Probe() {
  const GLuint random = LinkBoxProgram(kRandomColorsFragment);
  const GLuint copy = LinkBoxProgram(kCopyFragment);
  const glm::ivec2 size(kProbeSide, kProbeSide);
  const std::vector<PixelBox> all{{0, 0, kProbeSide, kProbeSide}};
  bool same = false;
  GLuint sample_fbo = 0, sample_texture = 0;
  int samples = 0;
  if (random != 0 && copy != 0 && msaa::GenMSAATexture(&sample_fbo, &sample_texture, size, &samples)) {
    glViewport(0, 0, kProbeSide, kProbeSide);
    const auto randomize = [&](GLint seed) {
      // glUniform1i acts on the current program, and DrawBoxes leaves none current, so it is
      // selected anew each time.
      glUseProgram(random);
      glUniform1i(glGetUniformLocation(random, "seed"), seed);
      glDisable(GL_BLEND);
      DrawBoxes(random, size, all);
    };
    // Has to precede the three targets, whose constructors change the framebuffer binding.
    randomize(0x1e3779b9);
    // The same random page under both ways.
    PlainTarget resolved(kProbeSide), blitted(kProbeSide), composed(kProbeSide);
    // One seed gives both pages the same backdrop, so blending over existing content is compared
    // too.
    for (const GLuint fbo : {blitted.fbo, composed.fbo}) {
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      randomize(0x05ebca6b);
    }
    if (msaa::Resolve(resolved.fbo, sample_fbo, size)) {
      glBindFramebuffer(GL_FRAMEBUFFER, blitted.fbo);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, resolved.texture);
      glUseProgram(copy);
      glUniform1i(glGetUniformLocation(copy, "image"), 0);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      DrawBoxes(copy, size, all);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, composed.fbo);
      // Draw returns early without it. Usable then overwrites it with the probe's result, so a
      // failure doesn't leave it true.
      usable_ = true;  // for Draw
      Draw(sample_texture, samples, size, all, false);
      same = glGetError() == GL_NO_ERROR && blitted.Read(kProbeSide) == composed.Read(kProbeSide);
    }
  }
  if (sample_fbo != 0) glDeleteFramebuffers(1, &sample_fbo);
  if (sample_texture != 0) glDeleteTextures(1, &sample_texture);
  if (random != 0) glDeleteProgram(random);
  if (copy != 0) glDeleteProgram(copy);
  return same;
}

// Boxes are in target pixels; flip_y mirrors only the row read from the texture. Boxes should not
// overlap, since shared pixels would be blended twice.
void SampleCompositor::Draw(GLuint texture, int samples, glm::ivec2 size,
                            const std::vector<PixelBox>& boxes, bool flip_y) {
  if (!usable_ || boxes.empty() || samples <= 0) return;
  const GLuint program = ComposeProgram(samples);
  if (program == 0) return;
  glEnable(GL_BLEND);
  // Source-over for premultiplied colour: 0.25 at alpha 0.5 over 0.8 gives 0.25 + 0.8 * 0.5 =
  // 0.65.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glUniform1f(glGetUniformLocation(program, "sample_weight"), 1.0f / static_cast<float>(samples));
  // With a height of 64 top_row is 63, so row 0 reads row 63 and row 63 reads row 0.
  glUniform1i(glGetUniformLocation(program, "top_row"), flip_y ? size.y - 1 : -1);
  DrawBoxes(program, size, boxes);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

// Links one program per sample count and keeps it for later calls. A failed link returns 0 and
// isn't stored, so the next call tries again.
GLuint SampleCompositor::ComposeProgram(int samples) {
  for (const auto& [count, program] : programs_) {
    if (count == samples) return program;
  }
  // GLSL wants #version first, so the define goes between it and the shared body.
  const std::string text =
      "#version 310 es\n#define SAMPLES " + std::to_string(samples) + "\n" + kComposeFragment;
  const GLuint program = LinkBoxProgram(text.c_str());
  if (program != 0) programs_.emplace_back(samples, program);
  return program;
}

void SampleCompositor::Clear(glm::ivec2 size, const std::vector<PixelBox>& boxes) {
  if (!usable_ || boxes.empty()) return;
  // With source-over blending, a transparent source would leave the target unchanged; blending off
  // lets the zeros replace it.
  glDisable(GL_BLEND);
  DrawBoxes(clear_program_, size, boxes);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Runs the callback against a 1 by 1 target, capturing its colour as one texel. Framebuffer and
// viewport stay changed, so the caller binds its own again before PaintSwatch.
void SampleCompositor::MakeSwatch(const std::function<void()>& clear) {
  if (!usable_) return;
  if (swatch_ == nullptr) swatch_ = std::make_unique<PlainTarget>(1);
  glBindFramebuffer(GL_FRAMEBUFFER, swatch_->fbo);
  glViewport(0, 0, 1, 1);
  clear();
}

void SampleCompositor::PaintSwatch(glm::ivec2 size, const std::vector<PixelBox>& boxes) {
  if (!usable_ || boxes.empty() || swatch_ == nullptr) return;
  // The swatch replaces the pixels, alpha included, instead of mixing with them.
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, swatch_->texture);
  glUseProgram(swatch_program_);
  glUniform1i(glGetUniformLocation(swatch_program_, "swatch"), 0);
  DrawBoxes(swatch_program_, size, boxes);
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void SampleCompositor::DrawBoxes(GLuint program, glm::ivec2 size,
                                 const std::vector<PixelBox>& boxes) {
  // Keeps its capacity, so repeated draws seldom allocate.
  corners_.clear();
  for (const PixelBox& box : boxes) AddBox(box, size, &corners_);
  glUseProgram(program);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(float)),
               corners_.data(), GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  // The null pointer is an offset into the bound buffer, so vbo_ must be bound here.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Two floats make a vertex and six vertices a box: two boxes are 24 floats, 12 vertices.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners_.size() / 2));
  glDisableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

}  // namespace quillora
