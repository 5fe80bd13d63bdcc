// A 64 x 64 GL context with the engine's GL resources, a mesh renderer and a
// camera whose world window is the screen: one world unit per pixel, world
// (0, 0) at the bottom-left pixel corner.
#ifndef ENGINE_RENDERING_RENDERERS_RENDER_TEST_FIXTURE_H_
#define ENGINE_RENDERING_RENDERERS_RENDER_TEST_FIXTURE_H_

#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/public/mock_listeners.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace testing {

class RenderTest : public orv_testing::GlTest {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    GlTest::SetUp();
    platform_ = std::make_shared<::testing::NiceMock<MockPlatform>>();
    ON_CALL(*platform_, GetPlatformId()).WillByDefault(::testing::Return("test"));
    frames_ = std::make_shared<FakeFrameEndSource>();
    resources_ = std::make_shared<GLResourceManager>(platform_, frames_);
    renderer_ = std::make_unique<MeshRenderer>(resources_);
    camera_.SetScreenDim({kSize, kSize});
    camera_.SetWorldWindow(rect::FromCorners({0, 0}, {kSize, kSize}));
    glViewport(0, 0, kSize, kSize);
    Clear();
  }
  void TearDown() override {
    renderer_.reset();
    resources_.reset();
  }

  void Clear() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The pixel whose bottom-left corner is world (x, y), as RGBA floats.
  glm::vec4 Pixel(int x, int y) {
    const std::vector<uint8_t> bytes = gl_.ReadPixels();
    const uint8_t* p = &bytes[(y * kSize + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
  // Every pixel at once, bottom row first.
  std::vector<glm::vec4> Pixels() {
    const std::vector<uint8_t> bytes = gl_.ReadPixels();
    std::vector<glm::vec4> out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      out.emplace_back(glm::vec4(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]) / 255.0f);
    }
    return out;
  }

  std::shared_ptr<::testing::NiceMock<MockPlatform>> platform_;
  std::shared_ptr<FakeFrameEndSource> frames_;
  std::shared_ptr<GLResourceManager> resources_;
  std::unique_ptr<MeshRenderer> renderer_;
  Camera camera_;
};

// Each channel within `tolerance`.
MATCHER_P2(ColorNear, expected, tolerance, "") {
  for (int i = 0; i < 4; ++i) {
    if (!(std::abs(arg[i] - expected[i]) <= tolerance)) return false;
  }
  return true;
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_RENDERERS_RENDER_TEST_FIXTURE_H_
