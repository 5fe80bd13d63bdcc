/*
 * Draws an 8 x 8 test image through the textured shaders and compares the 64 x 64 result, pixel by
 * pixel, with the same formulas computed on the CPU. TexelBits is the one source of the image:
 * SetUp uploads it, and Texel reads it back for the expected colours. DrawWith renders the shared
 * quad with a given shader, then ExpectPixels walks the framebuffer. The filter numbering and the
 * error reports are tested as well.
 */
#include "engine/rendering/shaders/textured_shaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::VectorClientBitmap;

TEST(TextureFilterTest, FilterFilesAndStepping) {
  const struct {
    int filter;
    const char* file;
  } cases[] = {{0, "TextureShaders/Textured.frag"},
               {1, "TextureShaders/TexturedBlackWhite.frag"},
               {2, "TextureShaders/TexturedSepia.frag"},
               {3, "TextureShaders/TexturedNightvision.frag"},
               {4, "TextureShaders/TexturedBurn.frag"},
               {5, "TextureShaders/TexturedMimas.frag"},
               {6, "TextureShaders/TexturedSaturate.frag"},
               {7, "TextureShaders/Textured.frag"},
               {-1, "TextureShaders/Textured.frag"}};
  // 7 and -1 lie outside the filters and have to fall back to the plain file.
  for (const auto& c : cases) EXPECT_EQ(TextureFilterFragmentFile(c.filter), c.file);
  EXPECT_EQ(NextTextureFilter(6), 0);
  EXPECT_EQ(NextTextureFilter(0), 1);
  EXPECT_EQ(PreviousTextureFilter(0), 6);
  EXPECT_EQ(PreviousTextureFilter(6), 5);
}

constexpr int kTexels = 8;

// An 8 x 8 image of varied colours.
uint32_t TexelBits(int col, int row) {
  // Each channel stays within 0 to 255, so the shifts below cannot overlap. Column 1, row 0 gives
  // r 37, g 64, b 5, a 246; alpha falls no lower than 255 - 63 = 192.
  const uint32_t r = (col * 37 + row * 11) % 256, g = (row * 29 + 64) % 256,
                 b = (col * row * 7 + 5) % 256, a = 255 - col * 9;
  return r << 24 | g << 16 | b << 8 | a;
}

// Nearest sampling on the CPU. u and v must stay below 1, since 1 would give column or row 8, past
// the image; the last pixel centre, 63.5 / 64, gives 7.
glm::vec4 Texel(float u, float v) {
  const uint32_t bits = TexelBits(int(u * kTexels), int(v * kTexels));
  return glm::vec4(bits >> 24, (bits >> 16) & 255, (bits >> 8) & 255, bits & 255) / 255.0f;
}

// The edges may be given in falling order for a fade-out: with 0.8 and 0.2, x = 0.2 gives 1, x =
// 0.5 gives 0.5 and x = 0.8 gives 0.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The vectors are matrix columns, so c0 holds what the texel's red adds to each output channel.
// The texel's alpha is dropped and the result is opaque. Values may exceed 1; ExpectPixels clamps
// them.
glm::vec4 Matrix(const glm::vec3 c0, const glm::vec3 c1, const glm::vec3 c2, glm::vec4 t,
                 float fade) {
  const glm::vec3 c = glm::mat3(c0, c1, c2) * glm::vec3(t);
  return glm::vec4(fade * c, 1);
}

// What each filter makes of a texel at texture coordinate (u, v).
glm::vec4 Filtered(int filter, float u, float v) {
  const glm::vec4 t = Texel(u, v);
  const float d = glm::distance(glm::vec2(u, v), glm::vec2(0.5f));
  switch (filter) {
    case 1: {
      const float l = SmoothStep(0, 1, glm::dot(glm::vec3(t), glm::vec3(0.3f, 0.6f, 0.1f)));
      return {l, l, l, 1};
    }
    case 2:
      // White gives red 0.39 + 0.77 + 0.18 = 1.34 before the fade, which dims the image away from
      // its centre.
      return Matrix({.39f, .35f, .27f}, {.77f, .67f, .53f}, {.18f, .17f, .13f}, t,
                    SmoothStep(0.8f, 0.2f, d));
    case 3:
      // The rows and columns of the sepia numbers are swapped and reordered so that green
      // dominates: white gives 1.97 in green against 0.48 in blue. Corners, about 0.7 from the
      // centre, are black.
      return Matrix({.39f, .77f, .18f}, {.35f, .67f, .17f}, {.27f, .53f, .13f}, t,
                    SmoothStep(0.6f, 0.4f, d));
    case 4: {
      // The larger of the two axis distances makes the fade square rather than round. At an edge
      // it is 0.5, where the fade still leaves about 0.42 of the colour.
      const float box = std::max(std::abs(u - 0.5f), std::abs(v - 0.5f));
      const glm::vec3 c = glm::vec3(t) + glm::vec3(0.2f, 0.07f, 0.02f);
      return glm::vec4(glm::clamp(SmoothStep(0.7f, 0.25f, box) * c, 0.0f, 1.0f), 1);
    }
    case 5: {
      const float r = t.r, g = t.g, b = t.b;
      // One cubic curve per channel. The clamp matters at both ends: red 0 gives -0.054, and blue
      // 1 gives 1.001.
      return glm::clamp(glm::vec4(-0.6f * r * r * r + 0.565f * r * r + 1.07f * r - 0.054f,
                                  -0.132f * g * g * g - 0.325f * g * g + 1.516f * g - 0.071f,
                                  0.62f * b * b * b - 1.257f * b * b + 1.623f * b + 0.015f, 1),
                        0.0f, 1.0f);
    }
    case 6: {
      glm::vec4 out;
      for (int i = 0; i < 4; ++i) {
        // Dark values are pulled down further, below 0.25 for colours and below 1 for alpha. A
        // colour channel of 0 gives about 0.04 - 0.25, which the clamp below turns into 0.
        out[i] = SmoothStep(-0.15f, 1.05f, t[i]) - std::clamp((i < 3 ? 0.25f : 1.0f) - t[i], 0.0f, 1.0f);
      }
      return glm::clamp(out, 0.0f, 1.0f);
    }
    default:
      return t;
  }
}

class TexturedShadersTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::vector<uint32_t> px;
    for (int row = 0; row < kTexels; ++row) {
      for (int col = 0; col < kTexels; ++col) px.push_back(TexelBits(col, row));
    }
    TextureParams nearest;
    nearest.min_mapping = nearest.mag_mapping = 0;
    texture_.Load(VectorClientBitmap::Rgba(kTexels, kTexels, px), nearest);
    // The screen quad, texture coordinates 0..1 over the world 0..64.
    quad_.GenRect(rect::FromCorners({0, 0}, {64, 64}), glm::vec4(1, 0.5f, 0.25f, 1),
                  glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / 64, 1.0f / 64, 1)));
    // Equal start and end coordinates leave the motion blur nothing to smear. They are set before
    // GenVBO so that the buffer receives them.
    for (vertex& v : quad_.verts) v.motion_texture_coords = v.texture_coords;
    quad_.GenVBO(GL_STATIC_DRAW);
  }

  // The texture goes to unit 0 because Use sets the sampler to 0, and Use comes before Draw so
  // that the uniforms are in place.
  void DrawWith(const TexturedShaderBase& shader) {
    Clear();
    texture_.Bind(GL_TEXTURE0);
    shader.Use(camera_);
    shader.Draw(quad_);
    shader.Remove();
  }

  // Every pixel within `tolerance` of `expected` at its texture coordinate.
  void ExpectPixels(const std::function<glm::vec4(float, float)>& expected, float tolerance,
                    const std::string& what) {
    const std::vector<glm::vec4> pixels = Pixels();
    int failures = 0;
    // Both loops stop after five failures, so a broken shader does not flood the log with 4096
    // messages.
    for (int y = 0; y < 64 && failures < 5; ++y) {
      for (int x = 0; x < 64 && failures < 5; ++x) {
        // The fixed-point framebuffer stores the result clamped.
        const glm::vec4 want = glm::clamp(expected((x + 0.5f) / 64, (y + 0.5f) / 64), 0.0f, 1.0f);
        const glm::vec4 got = pixels[y * 64 + x];
        bool ok = true;
        for (int i = 0; i < 4; ++i) ok = ok && std::abs(got[i] - want[i]) <= tolerance;
        if (!ok) {
          ++failures;
          ADD_FAILURE() << what << " at " << x << ", " << y << ": got (" << got.r << ", " << got.g
                        << ", " << got.b << ", " << got.a << ") want (" << want.r << ", "
                        << want.g << ", " << want.b << ", " << want.a << ")";
        }
      }
    }
  }

  Texture texture_;
  Mesh quad_;
};

TEST_F(TexturedShadersTest, SixFiltersWithinTwoLevelsOfTheirFormulas) {
  // Filter 0, the plain texture, runs along with the six real filters.
  for (int filter = 0; filter <= 6; ++filter) {
    TexturedShader shader(TextureFilterFragmentFile(filter));
    shader.Load(resources_);
    DrawWith(shader);
    ExpectPixels([filter](float u, float v) { return Filtered(filter, u, v); }, 2.0f / 255,
                 TextureFilterFragmentFile(filter));
  }
}

TEST_F(TexturedShadersTest, TintMaskAndBlur) {
  TexturedColorTintShader tint;
  tint.Load(resources_);
  DrawWith(tint);
  // The tint multiplies the texel by the quad's vertex colour, which SetUp made (1, 0.5, 0.25, 1).
  ExpectPixels([](float u, float v) { return Texel(u, v) * glm::vec4(1, 0.5f, 0.25f, 1); },
               1.5f / 255, "tint");
  TexturedMaskToBgShader mask;
  mask.Load(resources_);
  DrawWith(mask);
  // The expected colour is the vertex colour alone, whatever the texel.
  ExpectPixels([](float, float) { return glm::vec4(1, 0.5f, 0.25f, 1); }, 1.0f / 255, "mask");
  // Equal start and end coordinates: the weights sum to one.
  TexturedMotionBlurShader blur;
  blur.Load(resources_);
  DrawWith(blur);
  ExpectPixels([](float u, float v) { return Texel(u, v); }, 2.0f / 255, "blur");
}

TEST_F(TexturedShadersTest, UseWithoutCameraIsReported) {
  testing::ReportCapture capture;
  TexturedShader shader;
  shader.Load(resources_);
  // The overload without a camera is the one under test; the fixture's other draws pass camera_.
  shader.Use();
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  // rfind with position 0 matches at the start only, so this is a prefix test.
  EXPECT_EQ(texts[0].rfind("expected false in", 0), 0u) << texts[0];
  // A uniform never loaded.
  EXPECT_EQ(shader.GetUniform("object"), -1);
  // One again, not two: taking the reports above also reset their count.
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_NE(capture.TakeTexts()[0].find("expected res != uniforms_.end()"), std::string::npos);
  EXPECT_TRUE(shader.HasUniform("sampler"));
}

}  // namespace
}  // namespace quillora
