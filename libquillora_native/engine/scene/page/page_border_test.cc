/*
 * Checks the border mesh in an EGL test context, with a texture manager fed from a generated
 * nine-patch image and a page centred on the origin. Where nothing can be drawn, the tests expect
 * the border's one empty mesh. Otherwise they compare its quads with cells computed from the
 * loaded texture's own layout. Image requests are only queued during a call, so the tests about
 * loading end a fake frame to let them out.
 */
#include "engine/scene/page/page_border.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/public/mock_listeners.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using ::testing::NiceMock;
using testing::ReportCapture;
using testing::VectorClientBitmap;

constexpr char kBorderUri[] = "border://frame";
constexpr char kMissingNinePatchLog[] =
    "attempting to draw a 9 patch border, but the texture does not have 9 patch data!";

// An 8 x 8 nine-patch image: stretch guides over pixels 3-4 on the left and
// top edges, content guides over 2-5 on the right and bottom edges.
VectorClientBitmap NinePatchImage() {
  // The outermost ring of pixels holds only guides, which leaves 6 x 6 pixels of grey picture.
  constexpr int kSize = 8;
  std::vector<uint32_t> px(kSize * kSize, 0x808080ffu);
  for (int i = 0; i < kSize; ++i) {
    // The ring is cleared before the guides go in; the other order would wipe them out. For i = 3
    // the next loop then sets px[24], the left edge at row 3, and px[3] on the top edge.
    px[i] = px[i * kSize] = px[i * kSize + kSize - 1] = px[(kSize - 1) * kSize + i] = 0xffffff00u;
  }
  for (int i = 3; i < 5; ++i) px[i * kSize] = px[i] = 0x000000ffu;
  for (int i = 2; i < 6; ++i) px[i * kSize + kSize - 1] = px[(kSize - 1) * kSize + i] = 0x000000ffu;
  return VectorClientBitmap::Rgba(kSize, kSize, px);
}

// Reads the usage hint back from GL, so it tells how the vertex buffer was really created. -1
// stands for a mesh without buffers and cannot be mistaken for a GL usage value. Leaves
// GL_ARRAY_BUFFER unbound.
GLint UsageOf(const Mesh& mesh) {
  const IndexedVBO* buffers = MeshVBOProvider::GetVBO(mesh);
  if (buffers == nullptr) return -1;
  GLint usage = 0;
  glBindBuffer(GL_ARRAY_BUFFER, buffers->vertex_vbo().handle());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return usage;
}

// The quad of `mesh` that starts at vertex 4 * q, as the rect of its corners.
rect Quad(const Mesh& mesh, size_t q) {
  // Vertices 0 and 2 of a quad are its bottom-left and top-right corners, so these two fix the
  // rect. Quad 7 of a full border reads vertices 28 and 30 of 32.
  return rect::FromCorners(mesh.verts[4 * q].position, mesh.verts[4 * q + 2].position);
}

// Each test starts with a 400 x 200 page and a new, disabled border. The mocks are nice ones, so
// platform and listener calls that a test does not mention pass silently.
class PageBorderTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    // The GL context has to exist before the border is made, because its constructor uploads the
    // empty mesh.
    GlTest::SetUp();
    platform_ = std::make_shared<NiceMock<MockPlatform>>();
    textures_ = std::make_unique<TextureManager>(platform_, &frames_);
    page_.SetBounds(rect::FromPoints(-200, -100, 200, 100), SourceDetails::FromEngine());
    border_ = std::make_unique<PageBorder>();
  }
  void TearDown() override {
    border_.reset();
    textures_.reset();
  }

  void LoadBorderTexture(TextureParams params) {
    // The params decide the case under test: the default ones leave the texture without nine-patch
    // data, TextureParams(1) gives it some.
    textures_->AddImage(kBorderUri, NinePatchImage(), params);
  }
  // The layout the border is expected to follow at `texel` world units per
  // texture pixel.
  std::vector<rect> ExpectedCells(const rect& page, glm::vec2 texel) {
    // The texture must be loaded by now, since the layout comes from its nine-patch data. The nine
    // rects are indexed row * 3 + column.
    Texture* texture = nullptr;
    TextureInfo info(kBorderUri);
    EXPECT_TRUE(textures_->GetTexture(info, &texture));
    NinePatchInfo nine_patch;
    EXPECT_TRUE(texture->GetNinePatchInfo(&nine_patch));
    return NinePatchLayout(nine_patch).PatchRects(page, texel);
  }

  // Declared before textures_, which is given its address, so that it outlives the manager.
  testing::FakeFrameEndSource frames_;
  std::shared_ptr<NiceMock<MockPlatform>> platform_;
  std::unique_ptr<TextureManager> textures_;
  PageBounds page_{std::make_shared<PagePropertiesNotifier>(
      std::make_shared<NiceMock<MockPagePropertiesListener>>())};
  Camera camera_;  // one screen pixel per world unit
  std::unique_ptr<PageBorder> border_;
};

TEST_F(PageBorderTest, DisabledGivesTheEmptyMeshWithoutAskingForTextures) {
  // Any lookup would queue a request that the frame end sends.
  EXPECT_CALL(*platform_, RequestImage(::testing::_)).Times(0);
  const Mesh& mesh = border_->GenMesh(textures_.get(), camera_, page_);
  frames_.EndFrame();
  ASSERT_EQ(mesh.verts.size(), 4u);
  EXPECT_EQ(mesh.idx.size(), 6u);
  for (const vertex& v : mesh.verts) {
    EXPECT_EQ(v.position, glm::vec2(0.0f));
    EXPECT_EQ(v.texture_coords, glm::vec2(0.0f));
  }
  EXPECT_EQ(UsageOf(mesh), GL_STATIC_DRAW);
  EXPECT_EQ(UsageOf(mesh), 0x88E4);
}

// A disabled border never reaches the texture manager, so nullptr will do for the first call. That
// call only fetches the empty mesh's address, and the later comparison is by address: the same
// object must come back, not an equal one.
TEST_F(PageBorderTest, ATextureNotYetLoadedGivesTheEmptyMeshAndStartsItsLoad) {
  const Mesh& empty = border_->GenMesh(nullptr, camera_, page_);
  border_->Set(TextureInfo(kBorderUri, -1), 1.0f);
  EXPECT_CALL(*platform_, RequestImage(kBorderUri)).Times(1);
  EXPECT_EQ(&border_->GenMesh(textures_.get(), camera_, page_), &empty);
  frames_.EndFrame();
}

TEST_F(PageBorderTest, ATextureWithoutNinePatchDataIsReportedEveryFrame) {
  LoadBorderTexture(TextureParams());
  const Mesh& empty = border_->GenMesh(nullptr, camera_, page_);
  border_->Set(TextureInfo(kBorderUri), 1.0f);
  ReportCapture capture;
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_EQ(&border_->GenMesh(textures_.get(), camera_, page_), &empty);
    // Taking the lines empties the capture, so each pass counts its own frame. One line in the
    // second frame too shows that the report is not limited to the first.
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u) << frame;
    EXPECT_EQ(lines[0].text, kMissingNinePatchLog);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
  }
}

TEST_F(PageBorderTest, EightQuadsColumnByColumnAroundThePage) {
  LoadBorderTexture(TextureParams(1));
  border_->Set(TextureInfo(kBorderUri), 1.0f);
  const Mesh& mesh = border_->GenMesh(textures_.get(), camera_, page_);
  // Eight quads of 4 vertices and 6 indices each.
  ASSERT_EQ(mesh.verts.size(), 32u);
  EXPECT_EQ(mesh.idx.size(), 48u);
  ASSERT_NE(mesh.texture, nullptr);
  EXPECT_EQ(mesh.texture->uri, kBorderUri);
  // Not the empty mesh's 0x88E4: the border's buffer is created with a different usage hint.
  EXPECT_EQ(UsageOf(mesh), 0x88E8);

  const std::vector<rect> cells = ExpectedCells(page_.bounds(), glm::vec2(1.0f));
  // Columns outside, rows inside; the centre cell (row 1, column 1) skipped.
  const int order[8] = {0, 3, 6, 1, 7, 2, 5, 8};
  Texture* texture = nullptr;
  TextureInfo info(kBorderUri);
  ASSERT_TRUE(textures_->GetTexture(info, &texture));
  NinePatchInfo nine_patch;
  ASSERT_TRUE(texture->GetNinePatchInfo(&nine_patch));
  const NinePatchLayout layout(nine_patch);
  for (size_t q = 0; q < 8; ++q) {
    // Quad 4, for example, is cell 7: row 7 / 3 = 2, column 7 % 3 = 1, the middle cell of the last
    // row.
    const rect& cell = cells[order[q]];
    EXPECT_EQ(Quad(mesh, q), cell) << q;
    EXPECT_FALSE(Quad(mesh, q).Contains(page_.bounds().Center())) << q;
    // The world rect lands on the cell's texture rect upside down: its
    // bottom-left corner takes the texture rect's top-left one.
    const rect& uv = layout.GetUVRect(order[q] / 3, order[q] % 3);
    const vertex& left_bottom = mesh.verts[4 * q];
    const vertex& right_top = mesh.verts[4 * q + 2];
    EXPECT_NEAR(left_bottom.texture_coords.x, uv.Left(), 1e-5) << q;
    EXPECT_NEAR(left_bottom.texture_coords.y, uv.Top(), 1e-5) << q;
    EXPECT_NEAR(right_top.texture_coords.x, uv.Right(), 1e-5) << q;
    EXPECT_NEAR(right_top.texture_coords.y, uv.Bottom(), 1e-5) << q;
    EXPECT_EQ(left_bottom.color, glm::vec4(1.0f)) << q;
  }
}

// A corner's world width times the pixels per world unit is its width on screen, which may depend
// on the scale but not on the zoom. At 4 pixels per world unit the corner must shrink to a quarter
// in world units to come out the same.
TEST_F(PageBorderTest, TheBorderKeepsItsSizeOnScreen) {
  LoadBorderTexture(TextureParams(1));
  auto corner_pixels = [this](float scale) {
    // Set discards what the mesh was built from, so each measurement is of a newly built border.
    border_->Set(TextureInfo(kBorderUri), scale);
    const Mesh& mesh = border_->GenMesh(textures_.get(), camera_, page_);
    return Quad(mesh, 0).Width() * camera_.ScreenPixelsPerWorldUnit();
  };
  const float at_scale_1 = corner_pixels(1.0f);
  EXPECT_GT(at_scale_1, 0.0f);
  EXPECT_NEAR(corner_pixels(2.0f), 2 * at_scale_1, 1e-3);
  camera_.Scale(4.0f, glm::vec2(0.0f));
  EXPECT_NEAR(corner_pixels(2.0f), 2 * at_scale_1, 1e-3);
  camera_.Scale(0.125f, glm::vec2(0.0f));
  EXPECT_NEAR(corner_pixels(1.0f), at_scale_1, 1e-3);
}

TEST_F(PageBorderTest, FollowsTheCropRectOnlyWhenItHasAWidth) {
  LoadBorderTexture(TextureParams(1));
  border_->Set(TextureInfo(kBorderUri), 1.0f);
  const rect wide_crop = rect::FromPoints(-50, -20, 60, 40);
  struct Case {
    rect crop;
    rect followed;
  };
  const Case cases[] = {
      {rect::FromPoints(10, 10, 10, 50), page_.bounds()},  // zero width: the bounds
      {wide_crop, wide_crop},
  };
  for (const Case& c : cases) {
    // Set is not called again between the cases, so the second one also shows that a moved page
    // rectangle alone gets the mesh rebuilt.
    page_.SetCropRect(c.crop);
    const std::vector<rect> cells = ExpectedCells(c.followed, glm::vec2(1.0f));
    const Mesh& mesh = border_->GenMesh(textures_.get(), camera_, page_);
    ASSERT_EQ(mesh.verts.size(), 32u);
    // Quads 0 and 7 are diagonally opposite corner cells, so together they pin all four sides of
    // the rectangle being followed.
    EXPECT_EQ(Quad(mesh, 0), cells[0]) << c.crop.ToString();
    EXPECT_EQ(Quad(mesh, 7), cells[8]) << c.crop.ToString();
  }
}

// Set runs once, before the loop, so the second pass can only be right if GenMesh notices that the
// cells changed with the camera. At zoom 4 a texture pixel covers 0.25 world units and the corner
// cells are a quarter as wide.
TEST_F(PageBorderTest, AZoomAloneResizesTheBuiltBorder) {
  LoadBorderTexture(TextureParams(1));
  border_->Set(TextureInfo(kBorderUri), 1.0f);
  for (const float zoom : {1.0f, 4.0f}) {
    camera_.Scale(zoom, glm::vec2(0.0f));
    const glm::vec2 texel(1.0f / camera_.ScreenPixelsPerWorldUnit());
    const std::vector<rect> cells = ExpectedCells(page_.bounds(), texel);
    const Mesh& mesh = border_->GenMesh(textures_.get(), camera_, page_);
    ASSERT_EQ(mesh.verts.size(), 32u) << zoom;
    EXPECT_NEAR(Quad(mesh, 0).Width(), cells[0].Width(), 1e-4) << zoom;
    EXPECT_NEAR(Quad(mesh, 7).Left(), cells[8].Left(), 1e-4) << zoom;
  }
}

// The assignment frees the old meshes and takes over those of `fresh`. Reading the usage back from
// GL shows that the buffer came along; a mesh without buffers would give -1.
TEST_F(PageBorderTest, AMovedBorderKeepsItsBuffers) {
  PageBorder fresh;
  *border_ = std::move(fresh);
  const Mesh& mesh = border_->GenMesh(nullptr, camera_, page_);
  EXPECT_EQ(UsageOf(mesh), GL_STATIC_DRAW);
  EXPECT_FALSE(border_->enabled());
}

}  // namespace
}  // namespace quillora
