// The four programs drawn on Mesa's surfaceless GLES2 and read back; every
// expected pixel comes from the program's formula computed here.
#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/texture.h"

namespace vzd_photo_glsl {
namespace {

constexpr int kSize = 64;

class PhotoShadersTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    context_ = std::make_unique<carmo_shared_glsl::GlContext>();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  std::array<int, 4> Pixel(int x, int y) {
    if (pixels_.empty()) pixels_ = gl_.ReadPixels();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  static void ExpectColour(const std::array<int, 4>& got, const std::array<double, 4>& want,
                           int tolerance, const char* where) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(got[k], want[k] * 255, tolerance) << where << " channel " << k;
    }
  }

  static std::unique_ptr<carmo_shared_glsl::Texture> Solid(int r, int g, int b, int a) {
    auto texture = std::make_unique<carmo_shared_glsl::Texture>(2, 2, GL_RGBA);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)});
    texture->Upload(pixels.data());
    return texture;
  }

  // Made once the GL context is current: it reads the extension list.
  std::unique_ptr<carmo_shared_glsl::GlContext> context_;
  std::vector<uint8_t> pixels_;
};

// A patch of the image around the heading direction at the horizon, scaled so
// it covers the frame.
void DrawMeshPatch(MeshShader* shader) {
  const float vertices[] = {0.45f, 0.55f, 1, 0.55f, 0.55f, 1, 0.45f, 0.45f, 1, 0.55f, 0.45f, 1};
  // Local (x, y, z) → clip (10x, 10z, 0, 1).
  const float g[16] = {10, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1};
  shader->Use();
  shader->g.SetMatrix4(g, 16);
  shader->e.Set4f(1, 1, 0, 0);
  shader->c.Set4f(1, 1, 0, 0);
  shader->d.Set4f(1, 1, 0, 0);
  shader->f.Pointer(3, GL_FLOAT, false, 0, vertices, true);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  shader->f.Enable(false);
}

TEST_F(PhotoShadersTest, MeshMixesTheTwoTilesByTheFadeWeightAndWritesTheAlpha) {
  const auto tile = Solid(255, 0, 0, 255);
  const auto fade_from = Solid(0, 0, 255, 128);
  struct Case {
    float j, k;
  } cases[] = {{0.5f, 0.75f}, {1.0f, 0.25f}, {0.0f, 1.0f}, {0.2f, 0.5f}};
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    pixels_.clear();
    MeshShader shader(context_.get());
    glActiveTexture(GL_TEXTURE0);
    fade_from->Bind();
    glActiveTexture(GL_TEXTURE1);
    tile->Bind();
    shader.Use();
    shader.i.Set1i(0);
    shader.h.Set1i(1);
    shader.j.Set1f(c.j);
    shader.k.Set1f(c.k);
    DrawMeshPatch(&shader);
    const double j = c.j;
    // colour = mix(i, h, j) when j < 1, else h; alpha replaced by k.
    const std::array<double, 4> want = {j < 1 ? (1 - j) * 0 + j * 1 : 1, 0,
                                        j < 1 ? (1 - j) * 1 + j * 0 : 0, c.k};
    for (int y : {2, 32, 61}) {
      for (int x : {2, 32, 61}) ExpectColour(Pixel(x, y), want, 2, "mesh");
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A band across the frame: coverage 0 at x = ±0.5 (pixels 16 and 48), 1 from
// ±0.25 (pixels 24 and 40) inwards, so coverage rises 1/8 per pixel.
void DrawFillBand(AntialiasFillShader* shader, int e, float f, const float colour[4]) {
  const float vertices[] = {-0.5f, -1, 0, -0.5f, 1, 0, -0.25f, -1, 1, -0.25f, 1, 1,
                            0.25f, -1, 1, 0.25f, 1, 1, 0.5f,  -1, 0, 0.5f,  1, 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  shader->Use();
  shader->a.SetMatrix4(identity, 16);
  shader->d.Set4f(colour[0], colour[1], colour[2], colour[3]);
  shader->e.Set1i(e);
  shader->f.Set1f(f);
  shader->b.Pointer(3, GL_FLOAT, false, 0, vertices, true);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 8);
  shader->b.Enable(false);
}

TEST_F(PhotoShadersTest, FillInteriorIsTheColourEdgeRampsWithTheDefine) {
  ASSERT_TRUE(context_->HasExtension("GL_OES_standard_derivatives"));
  const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  struct Case {
    bool define;
    int e;
    float f;
  } cases[] = {{true, 0, 4}, {true, 0, 2}, {false, 0, 4}, {true, 1, 4}};
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    pixels_.clear();
    AntialiasFillShader shader(context_.get(), {"_a", c.define ? 1 : 0});
    DrawFillBand(&shader, c.e, c.f, colour);
    for (int x = 16; x < 32; ++x) {
      const double coverage = std::min((x + 0.5 - 16) / 8.0, 1.0);
      double g = 1;
      if (c.define) {
        const double t = std::min(std::max(coverage / (c.f / 8.0), 0.0), 1.0);
        g = t * t * (3 - 2 * t);
      }
      std::array<double, 4> want = {0.2, 0.4, 0.6, g};
      if (c.e > 0 && g < 1) want = {0, 0, 0, 0};  // discarded: the clear colour
      ExpectColour(Pixel(x, 20), want, 2, "band");
      ExpectColour(Pixel(kSize - 1 - x, 20), want, 2, "mirrored band");
    }
    ExpectColour(Pixel(10, 20), {0, 0, 0, 0}, 0, "outside");
    // The interior is exactly the colour.
    const auto inside = Pixel(32, 20);
    EXPECT_EQ(inside, (std::array<int, 4>{51, 102, 153, 255}));
  }
}

TEST_F(PhotoShadersTest, TextMixesOutlineAndFillByCoverage) {
  // A two-channel image as large as the frame: red fill coverage p, green
  // outline coverage q.
  std::vector<uint8_t> image(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &image[(y * kSize + x) * 4];
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(255 - y * 4);
      p[2] = 0;
      p[3] = 255;
    }
  }
  carmo_shared_glsl::Texture texture(kSize, kSize, GL_RGBA);
  texture.Upload(image.data());
  const float fill[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  const float outline[4] = {0.0f, 0.2f, 1.0f, 0.8f};
  TextShader shader(context_.get());
  const float positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
  const float coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glActiveTexture(GL_TEXTURE0);
  texture.Bind();
  shader.Use();
  shader.c.SetMatrix4(identity, 16);
  shader.e.Set1i(0);
  shader.f.Set4f(fill[0], fill[1], fill[2], fill[3]);
  shader.g.Set4f(outline[0], outline[1], outline[2], outline[3]);
  shader.a.Pointer(3, GL_FLOAT, false, 0, positions, true);
  shader.b.Pointer(2, GL_FLOAT, false, 0, coords, true);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  for (int y = 0; y < kSize; y += 7) {
    for (int x = 0; x < kSize; x += 5) {
      const double p = image[(y * kSize + x) * 4] / 255.0;
      const double q = image[(y * kSize + x) * 4 + 1] / 255.0;
      std::array<double, 4> want;
      for (int k = 0; k < 4; ++k) want[k] = (1 - p) * (outline[k] * q) + p * (fill[k] * p);
      ExpectColour(Pixel(x, y), want, 2, "text");
    }
  }
}

TEST_F(PhotoShadersTest, IconCornerAtTheAnchorShowsTheLastTexel) {
  // Texels (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  carmo_shared_glsl::Texture texture(2, 2, GL_RGBA);
  texture.Upload(texels);
  vzd_photo::IconShader shader(context_.get());
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glActiveTexture(GL_TEXTURE0);
  texture.Bind();
  shader.Use();
  // Anchor at the frame centre (through a w of 2), half the frame in size.
  shader.b.Set4f(0, 0, 0, 2);
  shader.c.Set2f(0.5f, 0.5f);
  shader.d.Set2f(0, 0);
  shader.f.Set1i(0);
  shader.g.Set1f(0.5f);
  shader.a.Pointer(2, GL_FLOAT, false, 0, corners, true);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Corner a = (0, 0) sits at the anchor (window 32, 32); the icon grows left
  // (x offset -a.x) and up, 16 pixels each way.
  ExpectColour(Pixel(31, 32), {1, 1, 1, 0.5}, 1, "at the anchor");
  ExpectColour(Pixel(16, 47), {1, 0, 0, 0.5}, 1, "far corner");
  ExpectColour(Pixel(32, 32), {0, 0, 0, 0}, 0, "right of the anchor");
  ExpectColour(Pixel(31, 31), {0, 0, 0, 0}, 0, "below the anchor");
}

}  // namespace
}  // namespace vzd_photo_glsl
