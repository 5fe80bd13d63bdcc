/*
 * Checks the compositor against the driver: random samples are composed over a random page and
 * compared byte for byte with a resolve followed by a blended textured draw. The Image helper owns
 * the targets and reads them back, while FullQuad supplies the geometry for the shaders that fill
 * or copy them. Draw and Clear do nothing without Usable(), so the tests of both call it first and
 * skip where it is false.
 */
#include "engine/rendering/export/sample_compositor.h"

#include <GLES3/gl31.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/rendering/compositing/msaa.h"
#include "engine/rendering/export/box_programs.h"
#include "engine/rendering/renderers/render_test_fixture.h"

namespace quillora {
namespace {

// Whether the context reads multisampled textures in shaders.
bool ContextIsEs31() {
  // The null test covers a thread without a current context. Version 3.1 scores 31 and passes, 3.0
  // scores 30 and fails; a string of another form fills fewer than two numbers and counts as no.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  return version != nullptr && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 &&
         major * 10 + minor >= 31;
}

// The resolved image drawn as a texture, its rows mirrored when asked.
constexpr char kMirroredCopy[] = R"glsl(#version 310 es
precision highp float;
uniform highp sampler2D image;
uniform int top_row;
out vec4 color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (top_row >= 0) p.y = top_row - p.y;
  color = texelFetch(image, p, 0);
}
)glsl";

// Covers the whole viewport with two triangles, so the viewport and scissor alone decide which
// pixels are touched. The corners lie in client memory: with a buffer still bound to
// GL_ARRAY_BUFFER the pointer would be taken as an offset into it, hence the bind to 0.
void FullQuad() {
  static const float kCorners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDisableVertexAttribArray(0);
}

// A colour target that owns its texture and framebuffer and deletes both at the end of its scope,
// so the context must still be current then.
struct Image {
  Image(glm::ivec2 size, bool multisampled) : size(size) {
    if (multisampled) {
      // Fills in the sample count, which Draw needs later; a plain image keeps 0.
      EXPECT_TRUE(msaa::GenMSAATexture(&fbo, &texture, size, &samples));
      return;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // complete without levels
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  ~Image() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
  }
  void Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
  }
  // The same seed gives the same pixels to two images of one size, which is how two equal pages
  // are made. Blending is off because the new texture's contents are undefined and would otherwise
  // mix into the result.
  void Randomize(GLuint random, int seed) const {
    Bind();
    glDisable(GL_BLEND);
    glUseProgram(random);
    glUniform1i(glGetUniformLocation(random, "seed"), seed);
    FullQuad();
  }
  // Rows are tightly packed: four bytes per pixel always meet GL's default row alignment of 4, so
  // a width of 7 gives 28 bytes without padding. Leaves this image's framebuffer bound.
  std::vector<uint8_t> Read() const {
    std::vector<uint8_t> pixels(size_t{4} * size.x * size.y);
    Bind();
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  glm::ivec2 size;
  GLuint fbo = 0, texture = 0;
  int samples = 0;
};

class SampleCompositorTest : public testing::RenderTest {};

TEST_F(SampleCompositorTest, UsableWhereShadersReadSamplesAndLeavesTheStateAsItWas) {
  const Image bound({8, 8}, false);
  for (const bool scissor : {false, true}) {
    // A new compositor per pass, since the decision is made once per object: the probe has to run
    // under both scissor states.
    SampleCompositor compositor;
    bound.Bind();
    // A viewport unlike the image's full 8 x 8, so that one left behind by the probe would show.
    glViewport(1, 2, 5, 6);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    EXPECT_EQ(compositor.Usable(), ContextIsEs31());
    GLint framebuffer = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), bound.fbo);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 5, 6}));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDisable(GL_SCISSOR_TEST);
  }
}

// Random samples over a random page: inside the boxes each pixel is what
// the driver's resolve, drawn as an image over the page with blending,
// gives; outside them the page stays. Sizes of one pixel, odd sides and
// more than the probe's; rows mirrored or not.
TEST_F(SampleCompositorTest, ComposesAsTheResolvedImageDrawnOverThePage) {
  SampleCompositor compositor;
  if (!compositor.Usable()) GTEST_SKIP() << "no multisampled textures in this context";
  const GLuint random = LinkBoxProgram(kRandomColorsFragment);
  const GLuint copy = LinkBoxProgram(kMirroredCopy);
  ASSERT_NE(random, 0u);
  ASSERT_NE(copy, 0u);
  // The boxes of a case don't overlap, so no pixel is blended twice. The last case reaches the
  // right and top edges: 66 + 64 = 130 and 60 + 17 = 77.
  const struct {
    glm::ivec2 size;
    std::vector<PixelBox> boxes;
  } cases[] = {
      {{1, 1}, {{0, 0, 1, 1}}},
      {{7, 3}, {{0, 0, 7, 3}}},
      {{7, 3}, {{1, 0, 2, 3}, {4, 1, 3, 1}}},
      {{130, 77}, {{0, 0, 130, 77}}},
      {{130, 77}, {{3, 5, 40, 9}, {50, 0, 16, 16}, {66, 60, 64, 17}, {0, 76, 1, 1}}},
  };
  int seed = 1;
  for (const auto& c : cases) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.size.y) + ", " +
                   std::to_string(c.boxes.size()) + " boxes, flipped " + std::to_string(flip));
      const Image samples(c.size, true), resolved(c.size, false);
      const Image expected(c.size, false), composed(c.size, false);
      samples.Randomize(random, seed++);
      // Both pages take the same seed and the samples another: the first pass uses 1 for the
      // samples and 2 for the pages, the next 3 and 4.
      expected.Randomize(random, seed);
      composed.Randomize(random, seed++);
      ASSERT_TRUE(msaa::Resolve(resolved.fbo, samples.fbo, c.size));
      expected.Bind();
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glUseProgram(copy);
      glBindTexture(GL_TEXTURE_2D, resolved.texture);
      // At a height of 77 the flipped copy gets 76, so row 0 reads row 76; -1 turns the mirroring
      // off.
      glUniform1i(glGetUniformLocation(copy, "top_row"), flip ? c.size.y - 1 : -1);
      glEnable(GL_SCISSOR_TEST);
      for (const PixelBox& box : c.boxes) {
        // The copy shader fetches by window position, so a full quad cut by the scissor still puts
        // the right texel on each pixel of the box.
        glScissor(box.x, box.y, box.width, box.height);
        FullQuad();
      }
      glDisable(GL_SCISSOR_TEST);
      const std::vector<uint8_t> page = composed.Read();
      composed.Bind();
      compositor.Draw(samples.texture, samples.samples, c.size, c.boxes, flip);
      const std::vector<uint8_t> want = expected.Read(), got = composed.Read();
      // The whole images are compared, so a pixel changed outside the boxes counts as differing
      // too. The count against the earlier page rules out a match in which nothing was drawn.
      size_t differing = 0, changed = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        differing += want[i] != got[i];
        changed += page[i] != got[i];
      }
      EXPECT_EQ(differing, 0u);
      EXPECT_GT(changed, 0u);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every sample inside the boxes becomes transparent (composed over a page,
// those pixels leave it as it was); the samples outside keep their values.
TEST_F(SampleCompositorTest, ClearEmptiesEverySampleOfTheBoxesOnly) {
  SampleCompositor compositor;
  if (!compositor.Usable()) GTEST_SKIP() << "no multisampled textures in this context";
  const GLuint random = LinkBoxProgram(kRandomColorsFragment);
  ASSERT_NE(random, 0u);
  const glm::ivec2 size(61, 45);
  const std::vector<PixelBox> boxes{{0, 0, 3, 45}, {10, 7, 20, 1}, {30, 30, 31, 15}};
  const Image samples(size, true), before(size, false), page(size, false), after(size, false);
  samples.Randomize(random, 99);
  ASSERT_TRUE(msaa::Resolve(before.fbo, samples.fbo, size));
  samples.Bind();
  glEnable(GL_BLEND);  // as a bound target has it
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // With this blend function a transparent source leaves the target unchanged, so the samples are
  // emptied only if Clear writes them unblended; afterwards blending must be on again.
  compositor.Clear(size, boxes);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  ASSERT_TRUE(msaa::Resolve(after.fbo, samples.fbo, size));
  page.Randomize(random, 7);
  const std::vector<uint8_t> page_pixels = page.Read();
  page.Bind();
  // Drawn over the full size: where the samples are transparent the page's bytes must survive the
  // blend.
  compositor.Draw(samples.texture, samples.samples, size, {{0, 0, size.x, size.y}}, false);
  const std::vector<uint8_t> kept = before.Read(), left = after.Read(), over = page.Read();
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      bool inside = false;
      for (const PixelBox& b : boxes) {
        inside |= x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
      }
      // Byte offset of the pixel: x = 3, y = 2 at a width of 61 gives (122 + 3) * 4 = 500.
      const size_t i = (size_t{1} * y * size.x + x) * 4;
      if (inside) {
        ASSERT_EQ(std::memcmp(&over[i], &page_pixels[i], 4), 0) << x << ", " << y;
      } else {
        ASSERT_EQ(std::memcmp(&left[i], &kept[i], 4), 0) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace quillora
