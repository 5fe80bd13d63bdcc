// Whole photos drawn through Photo::Draw on Mesa's surfaceless GLES2: every
// pixel away from tile seams must show the colour of the tile its view ray
// hits, the ray and the equirectangular lookup computed here.
#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "render/photo/core/testing/fake_tile_cache.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/pano/photo.h"
#include "render/photo/pano/testing_services.h"

namespace vzd_photo {
namespace pano {
namespace {

// Used for the framebuffer, the viewport and the camera size alike, so one camera pixel is one
// framebuffer pixel.
constexpr int kFrame = 256;

// Neighbouring tiles and levels differ by at least 30 in some channel, far above the tolerance of
// 2 used below. Tile (7, 3) of level 3 gives 230, 200, 255, the largest values that occur; level 4
// would overflow the blue byte.
SolidTileService::Colour TileColour(int x, int y, int level) {
  return {static_cast<uint8_t>(20 + 30 * x), static_cast<uint8_t>(20 + 60 * y),
          static_cast<uint8_t>(15 + 80 * level), 255};
}

class PhotoDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Create(kFrame, kFrame)) << gl_.error();
    context_ = std::make_unique<carmo_shared_glsl::GlContext>();
    shader_ = std::make_unique<vzd_photo_glsl::MeshShader>(context_.get());
    glViewport(0, 0, kFrame, kFrame);
  }
  // The shader was built on the context, so it goes first. Both go before gl_, a member destroyed
  // only after TearDown.
  void TearDown() override {
    shader_.reset();
    context_.reset();
  }

  orv_testing::EglTestContext gl_;
  std::unique_ptr<carmo_shared_glsl::GlContext> context_;
  std::unique_ptr<vzd_photo_glsl::MeshShader> shader_;
};

// Sets no full size or offset, so the projection covers the whole sphere. The heading of 30 makes
// the photo's frame differ from the world's, so a mix-up of the two would show in the colours.
api::Photo FourKPhoto() {
  api::Photo photo;
  photo.mutable_id()->set_id("pano");
  photo.mutable_image_size()->set_width(4096);
  photo.mutable_image_size()->set_height(2048);
  photo.mutable_location()->set_lng_degrees(3);
  photo.mutable_location()->set_lat_degrees(40);
  photo.mutable_rotation()->set_heading_degrees(30);
  return photo;
}

// The level-`level` tile holding (u, v).
TileCoord TileAt(const TilePyramid& p, double u, double v, int level) {
  // The tile size is a fraction of the image. With 8 by 4 tiles on level 3, (0.3, 0.6) divides to
  // 2.4 and 2.4, which is tile (2, 2).
  const math::Vector2 ts = p.TileSize(level);
  return {static_cast<int>(std::floor(u / ts.x)), static_cast<int>(std::floor(v / ts.y)), level};
}

TEST_F(PhotoDrawTest, EveryPixelShowsTheTileItsRayHits) {
  // The expected levels follow from ZoomLevel, whose ratio here is 8 * fov / 180 with max_level 3.
  // A field of 10 degrees gives 4.17, capped to 3; 20 gives 3.17, so 3; 30 gives 2.58, so 2; 90
  // gives exactly 3 - 2 = 1.
  struct Case {
    float heading, tilt, fov;
    int level;  // the finest level on screen
  } cases[] = {{0, 90, 10, 3}, {135, 60, 20, 3}, {250, 120, 50, 1}, {10, 20, 90, 1}, {300, 175, 30, 2}};
  for (const Case& c : cases) {
    // The clock and cache are declared before the photo so that they outlive it: the photo's
    // destructor still calls into the cache.
    FakeClock clock;
    core::FakeTileCache cache;
    SolidTileService tiles(&TileColour);
    KeepingScheduler scheduler;
    const api::Photo message = FourKPhoto();
    core::Photo photo(message, &cache, &clock);
    // One round cannot be enough: the first Prepare requests the preview and schedules the mesh,
    // and only a later one can turn the received image into a texture.
    for (int i = 0; i < 3 && !photo.IsReady(); ++i) {
      photo.Prepare(&tiles, &scheduler);
      scheduler.RunAll();
    }
    ASSERT_TRUE(photo.IsReady());

    carmo_shared::geom::Camera camera;
    *camera.mutable_location() = message.location();
    camera.mutable_rotation()->set_heading_degrees(c.heading);
    camera.mutable_rotation()->set_tilt_degrees(c.tilt);
    camera.mutable_size()->set_width(kFrame);
    camera.mutable_size()->set_height(kFrame);
    camera.set_fov_degrees(c.fov);
    const math::CameraView camera_view(camera);
    const math::Pose& pose = photo.metadata()->pose();
    const math::LocalView view(camera_view, pose);
    // Several rounds are needed because each step waits for the one before: RunAll builds the
    // scheduled mesh, the next Update requests its tiles, and a later one realises them and hands
    // them to the patches.
    for (int i = 0; i < 6; ++i) {
      photo.Update(view, view, &tiles, &scheduler, 1.0);
      scheduler.RunAll();
    }
    clock.now += 1000000000;  // every fade is over

    // Tiles are opaque, so a pixel left undrawn keeps alpha 0 and fails the check of the fourth
    // channel.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    shader_->Use();
    shader_->k.Set1f(1);
    EXPECT_FALSE(photo.Draw(view, shader_.get()));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> pixels = gl_.ReadPixels();

    const TilePyramid& pyramid = photo.metadata()->pyramid();
    const Projection& projection = photo.metadata()->projection();
    ASSERT_FALSE(photo.visible_patches().empty());
    // The level a pixel shows is that of the current tile of the patch
    // covering it: patches whose directions lie outside the view keep the
    // preview.
    auto level_at = [&](double u, double v) {
      for (const MeshPatch* patch : photo.visible_patches()) {
        const math::Box& b = patch->mesh()->TextureBounds();
        // The bounds are half open, so a point on an edge shared by two patches belongs to one of
        // them only.
        if (u >= b.min.x && u < b.max.x && v >= b.min.y && v < b.max.y && patch->current() != nullptr) {
          return patch->current()->coord().level;
        }
      }
      return -1;
    };
    int finest = 0;
    auto uv = [&](double x, double y) {
      // Row 0 is the bottom row in both NDC and the pixels read back, so y is not flipped. Pixel
      // position 128 maps to 0, the middle of the view.
      const math::Vector2 ndc{2 * x / kFrame - 1, 2 * y / kFrame - 1};
      return projection.ToImage(view.LocalRay(ndc).direction);
    };
    int checked = 0;
    for (int y = 0; y < kFrame; y += 3) {
      for (int x = 0; x < kFrame; x += 3) {
        const ImagePoint p = uv(x + 0.5, y + 0.5);
        const int level = level_at(p.u, p.v);
        ASSERT_GE(level, 0) << "pixel " << x << "," << y << " drawn by no visible patch";
        finest = std::max(finest, level);
        const TileCoord t = TileAt(pyramid, p.u, p.v, level);
        // Near a tile edge, filtering and mesh interpolation may give a neighbour's colour, so a
        // sample is skipped when a point 2 pixels away diagonally falls in another tile. Level 0
        // has a single tile, and there only the jump in u reveals the wrap.
        bool near_seam = false;
        for (double dx : {-2.0, 2.0}) {
          for (double dy : {-2.0, 2.0}) {
            const ImagePoint q = uv(x + 0.5 + dx, y + 0.5 + dy);
            const TileCoord n = TileAt(pyramid, q.u, q.v, level);
            // The u seam at 0/1 is a seam too.
            near_seam = near_seam || n.x != t.x || n.y != t.y || std::fabs(q.u - p.u) > 0.5;
          }
        }
        if (near_seam) continue;
        const SolidTileService::Colour want = TileColour(t.x, t.y, level);
        const uint8_t* got = &pixels[(static_cast<size_t>(y) * kFrame + x) * 4];
        for (int k = 0; k < 4; ++k) {
          ASSERT_NEAR(got[k], want[k], 2) << "heading " << c.heading << " tilt " << c.tilt << " fov "
                                          << c.fov << " pixel " << x << "," << y << " channel " << k
                                          << " tile " << t.x << "," << t.y << "," << level;
        }
        ++checked;
      }
    }
    // At least 3613 of the 86 * 86 = 7396 samples must really be compared, so that skipping seams
    // cannot hollow out the test.
    EXPECT_GT(checked, (kFrame / 3) * (kFrame / 3) / 2) << c.heading;
    // Some patches may still show the preview, so the level is checked through the finest one
    // seen.
    EXPECT_EQ(finest, c.level) << c.heading;
  }
}

// Draws a single patch without a Photo and steps a fake clock, in nanoseconds, through a fade from
// a blue tile to a red one.
TEST_F(PhotoDrawTest, PatchFadesForHundredFiftyMilliseconds) {
  FakeClock clock;
  api::PhotoId id;
  id.set_id("f");
  Tile from(id, {0, 0, 0}), to(id, {1, 0, 1});
  for (Tile* tile : {&from, &to}) {
    // Completing the container delivers the image to the tile as a tile service would; Realize
    // then makes the texture that drawing needs.
    api::RequestContainer<api::Tile, api::Image> container(tile);
    auto image = std::make_unique<api::Image>();
    image->width = 1;
    image->height = 1;
    image->format = GL_RGBA;
    image->pixels = tile == &from ? std::vector<uint8_t>{0, 0, 255, 255} : std::vector<uint8_t>{255, 0, 0, 255};
    container.Complete(std::move(image));
    tile->Realize();
  }
  // One mesh over the whole sphere; the textures are solid, so only the
  // weight decides the colour.
  const TilePyramid pyramid = TilePyramid::Make(2048, 1024, 512, 512);
  // This pyramid has one tile as large as the image, so the mesh of tile (0, 0, 0) covers the
  // whole sphere and fills the view in whichever direction the camera looks.
  auto mesh = BuildMesh(16, 16, 16, {0, 0, 0}, TilePyramid::Make(2048, 1024, 2048, 1024),
                        SphericalProjection(), [](double, double) { return 10.0; });
  MeshPatch patch(std::move(mesh), &clock);
  patch.SetTiles(&from, &from);
  carmo_shared::geom::Camera camera;
  camera.mutable_rotation()->set_tilt_degrees(90);
  camera.mutable_size()->set_width(kFrame);
  camera.mutable_size()->set_height(kFrame);
  camera.set_fov_degrees(60);
  const math::CameraView camera_view(camera);
  const math::Pose pose = math::Pose::Level({0, 0, 0});
  const math::LocalView view(camera_view, pose);
  // Sets the uniforms that Photo::Draw would set, then returns whether the patch still fades and
  // the centre pixel's colour.
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    shader_->Use();
    shader_->k.Set1f(1);
    shader_->g.SetMatrix4(view.local_to_clip_floats().data(), 16);
    shader_->e.Set4f(1, 1, 0, 0);
    const bool fading = patch.Draw(shader_.get(), pyramid);
    const std::vector<uint8_t> pixels = gl_.ReadPixels();
    const uint8_t* centre = &pixels[(static_cast<size_t>(kFrame / 2) * kFrame + kFrame / 2) * 4];
    return std::make_pair(fading, std::array<int, 3>{centre[0], centre[1], centre[2]});
  };
  auto same = draw();
  EXPECT_FALSE(same.first);  // current = fallback: weight 0, no fade
  EXPECT_EQ(same.second, (std::array<int, 3>{0, 0, 255}));

  // The fade starts at SetTiles, not at the first draw: 75 ms later the weight is 0.5, and red and
  // blue are both 255 / 2 = 127.5.
  patch.SetTiles(&to, &from);
  clock.now += 75000000;  // half way
  auto half = draw();
  EXPECT_TRUE(half.first);
  EXPECT_NEAR(half.second[0], 127.5, 2);
  EXPECT_NEAR(half.second[2], 127.5, 2);
  clock.now += 75000000;
  auto done = draw();
  EXPECT_FALSE(done.first);
  EXPECT_EQ(done.second, (std::array<int, 3>{255, 0, 0}));
  // The draw that finds the fade over at exactly 150 ms also makes the new tile the fallback, so
  // the patch no longer refers to the old one.
  EXPECT_EQ(patch.fallback(), &to);
  patch.SetTiles(&to, &to);  // the same current tile: no new fade
  EXPECT_FALSE(draw().first);
}

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
