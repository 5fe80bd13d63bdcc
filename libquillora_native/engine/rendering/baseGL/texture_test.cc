/*
 * Checks Texture against a real GL context: uploads are read back byte for byte, and sampling
 * parameters are queried from GL itself. The remaining tests cover nine-patch parsing through
 * Load, the mapping and wrap tables, and the fatal exit for a format with no GL pair.
 * ReportCapture collects log lines and failed-expectation reports; taking them empties the
 * capture, so each check sees only what came since the last one.
 */
#include "engine/rendering/baseGL/texture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using testing::VectorClientBitmap;

class TextureTest : public orv_testing::GlTest {};

TEST_F(TextureTest, LoadAndReadBackRestoringTheFramebufferBinding) {
  Texture texture;
  EXPECT_FALSE(texture.IsValid());
  TexturePixels pixels;
  // Without a valid texture ReadPixels returns before any GL call.
  EXPECT_FALSE(texture.ReadPixels(&pixels));
  // 3 wide: rows of 12 bytes, and odd widths must not be padded.
  const auto bitmap = VectorClientBitmap::Rgba(3, 2, {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu,
                                                      0x11223344u, 0x55667788u, 0x99aabbccu});
  texture.Load(bitmap, TextureParams());
  ASSERT_TRUE(texture.IsValid());
  EXPECT_EQ(texture.size(), glm::ivec2(3, 2));

  // A framebuffer other than 0 is bound so that merely resetting the binding to 0 would fail the
  // check below.
  GLuint other = 0;
  glGenFramebuffers(1, &other);
  glBindFramebuffer(GL_FRAMEBUFFER, other);
  ASSERT_TRUE(texture.ReadPixels(&pixels));
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, GLint(other));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &other);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ASSERT_EQ(pixels.pixels.size(), 6u);
  EXPECT_EQ(pixels.width, 3);
  EXPECT_EQ(pixels.height, 2);
  // Compared as bytes because the pixels hold r, g, b, a in memory order, whatever the host's
  // integer byte order; 6 texels make 24 bytes.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.pixels.data());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 24),
            std::vector<uint8_t>(bitmap.ImageByteData(), bitmap.ImageByteData() + 24));

  // Kept aside because Release overwrites the member with kBadGLHandle.
  const GLuint handle = texture.handle();
  texture.Release();
  EXPECT_FALSE(texture.IsValid());
  EXPECT_EQ(texture.size(), glm::ivec2(0, 0));
  EXPECT_FALSE(glIsTexture(handle));
}

TEST_F(TextureTest, NinePatchGuidesAreParsedWhenAsked) {
  std::vector<uint32_t> px(36, 0xffffff00u);
  // Marks pixels 2 and 3 on each edge of the 6 x 6 image: i is the top row, i * 6 the left column,
  // i * 6 + 5 the right column and 30 + i the bottom row.
  for (int i : {2, 3}) px[i] = px[i * 6] = px[i * 6 + 5] = px[30 + i] = 0x000000ffu;
  const auto bitmap = VectorClientBitmap::Rgba(6, 6, px);
  Texture plain;
  plain.Load(bitmap, TextureParams());
  NinePatchInfo info;
  EXPECT_FALSE(plain.GetNinePatchInfo(&info));
  Texture nine;
  nine.Load(bitmap, TextureParams(1));
  ASSERT_TRUE(nine.GetNinePatchInfo(&info));
  // The run starts at pixel 2, whose centre is at 2.5 of 6.
  EXPECT_FLOAT_EQ(info.top_breaks[1], 2.5f / 6);
  // Swapping exchanges the GL texture, not the guides.
  nine.Swap(&plain);
  EXPECT_TRUE(nine.GetNinePatchInfo(&info));
  // The parameters travel with the handle: nine now has the linear default and plain the nearest
  // mapping of kind 1.
  EXPECT_EQ(nine.params().min_mapping, 1u);
  EXPECT_EQ(plain.params().min_mapping, 0u);
}

TEST_F(TextureTest, ParamsFromImageKind) {
  // Kind 3 matches no branch and keeps the defaults.
  const TextureParams nine(1), hit(2), plain(3);
  EXPECT_TRUE(nine.is_nine_patch);
  EXPECT_EQ(nine.min_mapping, 0u);
  EXPECT_EQ(nine.mag_mapping, 0u);
  EXPECT_TRUE(hit.hit_test_from_alpha);
  EXPECT_EQ(hit.min_mapping, 1u);
  EXPECT_FALSE(plain.is_nine_patch || plain.hit_test_from_alpha);
}

TEST_F(TextureTest, MappingAndWrapTables) {
  ReportCapture capture;
  // The last two rows use mappings outside 0 and 1, which fall back to linear but keep the mipmap
  // choice.
  const struct {
    uint32_t mapping;
    bool mipmap;
    GLint gl;
  } mappings[] = {{0, false, GL_NEAREST}, {0, true, GL_NEAREST_MIPMAP_NEAREST},
                  {1, false, GL_LINEAR},  {1, true, GL_LINEAR_MIPMAP_LINEAR},
                  {2, false, GL_LINEAR},  {9, true, GL_LINEAR_MIPMAP_LINEAR}};
  for (const auto& m : mappings) EXPECT_EQ(TextureMappingToGL(m.mapping, m.mipmap), m.gl);
  auto lines = capture.TakeLines();
  // One warning for each of the two unknown mappings, in call order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kWarning);
  EXPECT_EQ(lines[0].text, "Unrecognized texture mapping: 2");
  const GLint wraps[] = {GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_REPEAT, GL_CLAMP_TO_EDGE};
  // The value 3 is the unknown one and must fall back to clamping.
  for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(TextureWrapToGL(w), wraps[w]);
  lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Unrecognized texture wrap format: 3");
  // Unknown values only warn; they do not count as reports.
  EXPECT_EQ(capture.TakeReports(), 0);
}

TEST_F(TextureTest, ParametersReachGl) {
  TextureParams p;
  p.wrap_s = 2;
  p.wrap_t = 1;
  p.min_mapping = 0;
  p.use_mipmap = true;
  Texture texture;
  ReportCapture capture;
  texture.Load(VectorClientBitmap::Rgba(2, 2, {0, 0, 0, 0}), p);
  EXPECT_EQ(capture.TakeReports(), 0);
  GLint value = 0;
  // Works without a Bind because Load leaves the texture bound to the active unit.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_MIRRORED_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_NEAREST_MIPMAP_NEAREST);
  // Mipmapping a non-square texture is reported and still done.
  Texture wide;
  // Both sides are powers of two, so ES 2.0 can build the mipmaps; only the square check reports.
  wide.Load(VectorClientBitmap::Rgba(2, 1, {0, 0}), p);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_TRUE(wide.IsValid());
}

TEST_F(TextureTest, FormatWithoutGlPairExits) {
  // The statement runs in a child process, so the fatal exit does not end the test run.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        Texture texture;
        texture.Load(VectorClientBitmap(1, 1, BITMAP_FORMAT_BGRA_8888, {0, 0, 0, 0}),
                     TextureParams());
      },
      ::testing::ExitedWithCode(1),
      "unknown imageformat BITMAP_FORMAT_BGRA_8888 while attempting to convert to gl values in "
      ".* at texture.cc:[0-9]+");
  // Building the pair makes no GL calls, so it can be checked without a texture.
  const GlTextureFormat rgb565(BITMAP_FORMAT_RGB_565);
  EXPECT_EQ(rgb565.format, GLenum(GL_RGB));
  EXPECT_EQ(rgb565.type, GLenum(GL_UNSIGNED_SHORT_5_6_5));
  const GlTextureFormat a8(BITMAP_FORMAT_A_8);
  EXPECT_EQ(a8.format, GLenum(GL_ALPHA));
}

}  // namespace
}  // namespace quillora
