/*
 * Checks how a panorama's metadata becomes zoom level, camera height, crop projection, pose,
 * surface points and click targets, then follows a photo through preparation and destruction. The
 * metadata tests build their own photo messages and read them through fresh Metadata objects, so
 * they share no state. The fake tile service answers inside the request call, so no test has to
 * wait.
 */
#include "render/photo/pano/photo.h"

#include <cmath>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "render/photo/core/testing/fake_tile_cache.h"
#include "render/photo/pano/testing_services.h"

namespace vzd_photo {
namespace pano {
namespace {

carmo_shared::geom::Camera MakeCamera(float fov, int height) {
  carmo_shared::geom::Camera camera;
  camera.set_fov_degrees(fov);
  camera.mutable_size()->set_width(height);
  camera.mutable_size()->set_height(height);
  return camera;
}

// The pyramid's top level is 5 and each level down halves the resolution, so the first case fits 5
// − log2(2.054) ≈ 3.96, rounded down to 3. A field of view or height of 0 gives no usable ratio
// and must yield level 0.
TEST(ZoomLevelTest, MatchesTheScreen) {
  const TilePyramid p = TilePyramid::Make(13312, 6656, 512, 512);
  const SphericalProjection identity;
  struct Case {
    float fov;
    int height;
    double lod;
    int32_t level;
  } cases[] = {
      {60, 1080, 1, 3},       // ratio (6656/π)/(1080/1.0472) ≈ 2.054
      {60, 1080, 2.1875, 3},  // any lod up to 2.1875 counts as 1
      {60, 1080, 4.375, 2},   // doubles the ratio
      {0, 1080, 1, 0},        {60, 0, 1, 0},
      {1, 100000, 1, 5},      // clamped to the maximum level
      {170, 10, 1, 0},        // clamped to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomLevel(identity, p, MakeCamera(c.fov, c.height), c.lod), c.level)
        << c.fov << " " << c.height << " " << c.lod;
  }
}

// The map holds one byte per pixel, 4 × 4 = 16, each a plane index. The first plane is added empty
// just to give the ground index 1.
api::PlanarDepthMap GroundAt(float metres) {
  // Every pixel sees plane 1, the ground below; plane 0 is never named.
  api::PlanarDepthMap depth;
  depth.mutable_map()->mutable_size()->set_width(4);
  depth.mutable_map()->mutable_size()->set_height(4);
  depth.mutable_map()->set_data(std::string(16, '\x01'));
  depth.add_planes();
  auto* ground = depth.add_planes();
  ground->set_normal_z(1);
  ground->set_distance(metres);
  return depth;
}

TEST(MetadataTest, CameraHeightIsTheDistanceStraightDownAtMostFour) {
  EXPECT_EQ(Metadata(MakePhoto(2048, 1024)).camera_height(), 4.0);
  api::Photo photo = MakePhoto(2048, 1024);
  *photo.mutable_depth_map() = GroundAt(1.5);
  EXPECT_NEAR(Metadata(photo).camera_height(), 1.5, 1e-6);
  *photo.mutable_depth_map() = GroundAt(10);
  EXPECT_EQ(Metadata(photo).camera_height(), 4.0);
}

TEST(MetadataTest, ProjectionIsIdentityUnlessCropped) {
  api::Photo photo = MakePhoto(2048, 512);
  // The 4:1 shape alone does not make the image a crop.
  EXPECT_TRUE(Metadata(photo).projection().IsIdentity());
  photo.mutable_image_offset()->set_height(256);
  // With no full size set, the image's own size is the divisor: 256 / 512 = 0.5.
  EXPECT_EQ(Metadata(photo).projection().Parameters(), (std::array<double, 4>{1, 1, 0, 0.5}));
  photo.mutable_full_size()->set_width(4096);
  photo.mutable_full_size()->set_height(2048);
  // Now the full size divides: 2048 / 4096, 512 / 2048 and 256 / 2048.
  EXPECT_EQ(Metadata(photo).projection().Parameters(), (std::array<double, 4>{0.5, 0.25, 0, 0.125}));
}

TEST(MetadataTest, PoseStaysAtTheCentreWithoutLocation) {
  EXPECT_NEAR(math::Length(Metadata(MakePhoto(2048, 1024)).pose().origin), 0, 1e-6);
  api::Photo photo = MakePhoto(2048, 1024);
  // Latitude alone is enough to count as a location and move the origin out to the earth's
  // surface.
  photo.mutable_location()->set_lat_degrees(10);
  EXPECT_NEAR(math::Length(Metadata(photo).pose().origin), math::kEarthRadius, 1e-6);
}

TEST(MetadataTest, SurfacePointOfGroundSkyAndWall) {
  api::Photo photo = MakePhoto(2048, 1024);
  photo.mutable_location()->set_lng_degrees(5);
  photo.mutable_location()->set_lat_degrees(45);
  // Plane 1 is the ground, plane 2 a wall 30 m north; the lower half of the
  // map sees the ground, the upper half the wall, except its top row: sky.
  api::PlanarDepthMap depth;
  depth.mutable_map()->mutable_size()->set_width(1);
  depth.mutable_map()->mutable_size()->set_height(4);
  // The explicit length keeps the zero byte, at which a plain C string would end.
  depth.mutable_map()->set_data(std::string("\x00\x02\x01\x01", 4));
  depth.add_planes();
  auto* ground = depth.add_planes();
  ground->set_normal_z(1);
  ground->set_distance(2);
  auto* wall = depth.add_planes();
  wall->set_normal_y(-1);
  wall->set_distance(30);
  *photo.mutable_depth_map() = depth;
  const Metadata metadata(photo);
  // This ray falls in the bottom row and meets the ground; the expected answer is the all-zero
  // point, not a place near the photo's own 45° latitude.
  const math::GeoPoint down = metadata.SurfacePoint({0, 0.2, -1});
  EXPECT_EQ(down.lng, 0);
  EXPECT_EQ(down.lat, 0);
  EXPECT_EQ(down.alt, 0);
  // Where the map shows sky, the point lies 500 m along the ray. The ray leans slightly off
  // vertical, hence the looser altitude tolerance.
  const math::GeoPoint up = metadata.SurfacePoint({0, 0.01, 1});
  const math::GeoPoint centre = math::ToGeo(metadata.pose().origin);
  EXPECT_NEAR(math::ChordDistance(up, centre), 500, 1e-3);
  EXPECT_NEAR(up.alt, 500, 0.1);
  // The ray rises by atan(0.3) ≈ 16.7°, so v ≈ 0.41, which is row 1 of 4. A wall 30 m off is met
  // after 30 · √1.09 ≈ 31.3 m along the ray.
  const math::GeoPoint ahead = metadata.SurfacePoint({0, 1, 0.3});  // upper half: the wall
  EXPECT_NEAR(math::ChordDistance(ahead, centre), 30 / std::cos(std::atan(0.3)), 1e-3);
}

// Map values index the targets from 0, so 0 is an ordinary entry here, unlike in the depth map.
TEST(MetadataTest, ClickTargetLooksUpTheMap) {
  api::Photo photo = MakePhoto(2048, 1024);
  auto* click = photo.mutable_click_to_go_map();
  click->mutable_map()->mutable_size()->set_width(2);
  click->mutable_map()->mutable_size()->set_height(1);
  click->mutable_map()->set_data(std::string("\x01\x00", 2));
  click->add_targets()->set_id("left");
  click->add_targets()->set_id("right");
  const Metadata metadata(photo);
  EXPECT_EQ(metadata.ClickTarget({-1, 0.01, 0}).id(), "right");  // u ≈ 0.25: column 0 holds 1
  EXPECT_EQ(metadata.ClickTarget({1, 0.01, 0}).id(), "left");
}

// Needed only to construct the service: with `fail` set it returns before asking for a colour.
SolidTileService::Colour Grey(int, int, int) { return {128, 128, 128, 255}; }

TEST(PhotoTest, PrepareRequestsThePreviewAndSchedulesLevelTwo) {
  // The photo is declared last and so destroyed first, while the cache, service and scheduler it
  // was handed still exist.
  core::FakeTileCache cache;
  SolidTileService tiles(&Grey);
  tiles.fail = true;
  KeepingScheduler scheduler;
  core::Photo photo(MakePhoto(13312, 6656), &cache);
  EXPECT_FALSE(photo.IsReady());
  photo.Prepare(&tiles, &scheduler);
  EXPECT_EQ(tiles.requests, 1);
  ASSERT_EQ(scheduler.tasks.size(), 1u);
  ASSERT_NE(photo.mesh_manager(), nullptr);
  // Levels 0 to 5: 13312 / 512 = 26 tiles across take five halvings to fit in one.
  EXPECT_EQ(photo.mesh_manager()->level_count(), 6);
  EXPECT_TRUE(photo.IsFailed());  // the preview came back without an image
  photo.Prepare(&tiles, &scheduler);
  EXPECT_EQ(tiles.requests, 1);  // a failed preview is not asked for again
  EXPECT_EQ(scheduler.tasks.size(), 1u);
  scheduler.RunAll();
  EXPECT_FALSE(photo.IsReady());
}

TEST(PhotoTest, DestructionRemovesItsTilesFromTheCache) {
  core::FakeTileCache cache;
  api::PhotoId other;
  other.set_id("q");
  // Both photos get the same tile coordinate, so only the photo id can tell their entries apart.
  cache.Insert({other, {1, 0, 1}}, std::make_unique<Tile>(other, TileCoord{1, 0, 1}));
  {
    core::Photo photo(MakePhoto(2048, 1024), &cache);
    api::PhotoId mine;
    mine.set_id("p");
    cache.Insert({mine, {1, 0, 1}}, std::make_unique<Tile>(mine, TileCoord{1, 0, 1}));
    EXPECT_EQ(cache.entries.size(), 2u);
  }
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.entries.front().first.photo_id.id(), "q");
}

TEST(TileTest, RequestMessageAndTrimmedColumn) {
  api::PhotoId id;
  id.set_id("x");
  id.set_type(api::PhotoId::TYPE_1);
  const Tile full(id, {3, 2, 5});
  EXPECT_FALSE(full.trimmed_last_column());
  const api::Tile message = full.GetRequest();
  EXPECT_EQ(message.x(), 3u);
  EXPECT_EQ(message.y(), 2u);
  EXPECT_EQ(message.zoom(), 5u);
  EXPECT_EQ(message.photo_id().type(), api::PhotoId::TYPE_1);
  EXPECT_EQ(message.photo_id().id(), "x");
  EXPECT_TRUE(message.has_x() && message.has_y() && message.has_zoom());
  // An id with no type set does not read as TYPE_1, so its tiles are trimmed.
  api::PhotoId plain;
  EXPECT_TRUE(Tile(plain, {0, 0, 0}).trimmed_last_column());
  EXPECT_TRUE(Tile(plain, {0, 0, 0}).GetRequest().has_x());  // marked present even when 0
}

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
