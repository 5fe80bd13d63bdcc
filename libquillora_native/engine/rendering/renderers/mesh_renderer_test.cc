/*
 * Draws small meshes into the 64 x 64 test surface and reads pixels back, one world unit to a
 * pixel. The cases cover the shader choice for plain, animated, textured and eraser meshes, and
 * what is drawn while a texture is still on its way. There a first draw misses the texture, the
 * frame end sends the request, AddImage answers it, and the same mesh is drawn again.
 */
#include "engine/rendering/renderers/mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::VectorClientBitmap;

class MeshRendererTest : public testing::RenderTest {};

// The buffer is made here because drawing does not make one: a mesh without it is reported and
// skipped.
Mesh Quad(const rect& r, glm::vec4 color) {
  Mesh m;
  m.GenRect(r, color);
  m.GenVBO(GL_STATIC_DRAW);
  return m;
}

const glm::vec4 kNothing(0, 0, 0, 0);

// For tests that compare texture colours with tolerance 0, which blending between neighbouring
// texels would spoil.
TextureParams Nearest() {
  TextureParams p;
  p.min_mapping = p.mag_mapping = 0;
  return p;
}

// The rect from 8 to 24 covers pixel columns 8 to 23, and rows 4 to 11. The checks take two
// opposite corners inside and the pixels just beyond the left, right and top edges.
TEST_F(MeshRendererTest, ColouredMeshLandsOnItsWorldRect) {
  renderer_->Draw(camera_, Quad(rect::FromCorners({8, 4}, {24, 12}), {1, 0, 0, 1}), 0);
  EXPECT_THAT(Pixel(8, 4), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(23, 11), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(7, 4), ColorNear(kNothing, 0.0f));
  EXPECT_THAT(Pixel(24, 11), ColorNear(kNothing, 0.0f));
  EXPECT_THAT(Pixel(8, 12), ColorNear(kNothing, 0.0f));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshRendererTest, AnimatedMeshFollowsTimeSinceItsStart) {
  Mesh m;
  m.GenRect(rect::FromCorners({32, 0}, {48, 16}), glm::vec4(0, 0, 1, 1));  // the end state
  // Puts the start state at x 0 to 16, against 32 to 48 at the end.
  const glm::vec2 from_offset(-32, 0);
  for (vertex& v : m.verts) {
    v.position_from = v.position + from_offset;
    v.color_from = {1, 0, 0, 1};
    v.position_timings = {0, 1};
    v.color_timings = {0, 1};
  }
  // The shader gets the frame time minus this start, so frame time 2.5 becomes 0.5 and the left
  // edge stands at 0 + 0.5 * 32 = 16.
  m.SetAnimated(2.0);
  m.GenVBO(GL_STATIC_DRAW);
  const struct {
    double frame_time;
    int left;
    glm::vec4 color;
  } cases[] = {{1.5, 0, {1, 0, 0, 1}},           // before the start: the start state
               {2.5, 16, {0.5f, 0, 0.5f, 1}},    // "time" 0.5: halfway
               {3.5, 32, {0, 0, 1, 1}}};         // after the end: the end state
  for (const auto& c : cases) {
    // The rect moves between cases, so leftovers of the previous one would break the checks for
    // empty pixels beside it.
    Clear();
    renderer_->Draw(camera_, m, c.frame_time);
    // Halfway, a channel is 0.5 * 255 = 127.5, which no byte can hold, so one step of tolerance is
    // needed.
    EXPECT_THAT(Pixel(c.left, 8), ColorNear(c.color, 1.0f / 255)) << c.frame_time;
    EXPECT_THAT(Pixel(c.left + 15, 8), ColorNear(c.color, 1.0f / 255)) << c.frame_time;
    if (c.left > 0) {
      EXPECT_THAT(Pixel(c.left - 1, 8), ColorNear(kNothing, 0.0f));
    }
    EXPECT_THAT(Pixel(c.left + 16, 8), ColorNear(kNothing, 0.0f)) << c.frame_time;
  }
}

// 0.98 * 255 is 249.9, so a stored 249 or 250 both lie within the tolerance of one step used
// below.
const glm::vec4 kDefaultBackground(0.98f, 0.98f, 0.98f, 1.0f);

TEST_F(MeshRendererTest, EraserShowsTheBackground) {
  Mesh m = Quad(rect::FromCorners({0, 0}, {32, 32}), {1, 0, 0, 1});
  m.SetErase();
  // A texture on an eraser does not make it a textured mesh.
  m.texture = std::make_unique<TextureInfo>("unused");
  renderer_->Draw(camera_, m, 0);
  EXPECT_THAT(Pixel(10, 10), ColorNear(kDefaultBackground, 1.0f / 255));
  // A background image that is still loading: nothing this frame.
  Clear();
  // The holder accepts an image whose texture is not loaded yet. From here HasImage chooses the
  // textured eraser, which draws nothing until its texture can be bound.
  resources_->background_state->SetImage(*resources_->texture_manager, TextureInfo("bg"),
                                         rect::FromCorners({0, 0}, {64, 64}));
  renderer_->Draw(camera_, m, 0);
  EXPECT_THAT(Pixel(10, 10), ColorNear(kNothing, 0.0f));
  // Setting this after the draw is early enough, since a miss is only queued and the host is asked
  // at the frame end.
  EXPECT_CALL(*platform_, RequestImage("bg"));
  frames_->EndFrame();
  // Loaded: the image under the stroke. Left half green, right half blue,
  // over the world 0..64, so the stroke at 0..32 shows green only.
  resources_->texture_manager->AddImage(
      "bg", VectorClientBitmap::Rgba(2, 1, {0x00ff00ffu, 0x0000ffffu}), Nearest());
  Clear();
  renderer_->Draw(camera_, m, 0);
  EXPECT_THAT(Pixel(10, 10), ColorNear(glm::vec4(0, 1, 0, 1), 0.0f));
  // The last pixel of the stroke has its centre at 31.5 / 64 = 0.492, just inside the green half.
  EXPECT_THAT(Pixel(31, 31), ColorNear(glm::vec4(0, 1, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(32, 10), ColorNear(kNothing, 0.0f));
}

TEST_F(MeshRendererTest, TexturedMeshWaitsForItsTexture) {
  Mesh m;
  m.GenRect(rect::FromCorners({0, 0}, {16, 16}), rect::FromCorners({0, 0}, {16, 16}), "tex");
  m.GenVBO(GL_STATIC_DRAW);
  renderer_->Draw(camera_, m, 0);
  EXPECT_THAT(Pixel(4, 4), ColorNear(kNothing, 0.0f));
  EXPECT_CALL(*platform_, RequestImage("tex"));
  frames_->EndFrame();
  // Top row red, bottom row blue: the rect's top edge has v = 0.
  resources_->texture_manager->AddImage(
      "tex", VectorClientBitmap::Rgba(1, 2, {0xff0000ffu, 0x0000ffffu}), Nearest());
  renderer_->Draw(camera_, m, 0);
  // The centre of row 12 is 12.5 / 16 up the rect, so v is about 0.22 and falls in the first image
  // row, red. Row 3 has v of about 0.78 and falls in the second, blue.
  EXPECT_THAT(Pixel(4, 12), ColorNear(glm::vec4(1, 0, 0, 1), 0.0f));
  EXPECT_THAT(Pixel(4, 3), ColorNear(glm::vec4(0, 0, 1, 1), 0.0f));
}

TEST_F(MeshRendererTest, MeshWithoutIndicesDrawsNothing) {
  testing::ReportCapture capture;
  Mesh m;
  m.verts.resize(3);
  m.GenVBO(GL_DYNAMIC_DRAW);
  // Throws away what GenVBO reported, so that the next count belongs to the draw alone.
  capture.TakeReports();  // the empty index list
  renderer_->Draw(camera_, m, 0);
  EXPECT_EQ(capture.TakeReports(), 0);
  EXPECT_THAT(Pixel(0, 0), ColorNear(kNothing, 0.0f));
  // A mesh with vertices but no VBO is reported and not drawn.
  Mesh no_vbo;
  no_vbo.GenRect(rect::FromCorners({0, 0}, {64, 64}));
  renderer_->Draw(camera_, no_vbo, 0);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_THAT(Pixel(0, 0), ColorNear(kNothing, 0.0f));
}

TEST_F(MeshRendererTest, RendererFromTheServiceRegistry) {
  Services services;
  // The key must be this exact type: the renderer looks it up by typeid and casts the result
  // without a check.
  services.Add(std::type_index(typeid(GLResourceManager)), resources_);
  const MeshRenderer from_services(services);
  from_services.Draw(camera_, Quad(rect::FromCorners({0, 0}, {4, 4}), {0, 1, 0, 1}), 0);
  EXPECT_THAT(Pixel(1, 1), ColorNear(glm::vec4(0, 1, 0, 1), 0.0f));
}

TEST_F(MeshRendererTest, RenderersShareThePrograms) {
  const size_t programs = resources_->shader_manager->program_count();
  EXPECT_EQ(programs, 9u);  // six mesh shaders and five packed ones; two pairs are shared
  MeshRenderer second(resources_);
  // A second renderer loads the same shader files, so each must be found among the programs
  // already there.
  EXPECT_EQ(resources_->shader_manager->program_count(), programs);
  const GLuint a = resources_->shader_manager->GetProgram("MeshShaders/VertColored.vert",
                                                          "MeshShaders/Passthrough.frag");
  EXPECT_EQ(resources_->shader_manager->GetProgram("MeshShaders/VertColored.vert",
                                                   "MeshShaders/Passthrough.frag"),
            a);
  EXPECT_TRUE(glIsProgram(a));
}

}  // namespace
}  // namespace quillora
