/*
 * Checks the renderer against a real EGL context, with fake platform services in place of Java's.
 * Creation tests collect callback statuses and step frames by hand, running kept scheduler tasks
 * between them, so each stage of a creation can be observed. Others read back pixels to check
 * blending and frames that must draw nothing, or inspect the caches and the unpop task. The
 * relative orientation tests need no GL context, because they only compute angles.
 */
#include "render/photo/core/renderer_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/photo/math/camera.h"
#include "render/photo/overlay/testing_photos.h"
#include "render/photo/pano/testing_services.h"
#include "gl/egl_test_context.h"

namespace vzd_photo {
namespace core {
namespace {

using overlay::Metres;
using overlay::PhotoAt;

// The scheduler keeps its tasks until a test calls RunAll, which makes the moment of completion
// explicit. Tiles are one opaque dark grey unless a test sets the service to fail.
class TestPlatform : public api::PlatformContext {
 public:
  api::SchedulingService* getSchedulingService() override { return &scheduler; }
  api::TileService* getTileService() override { return &tiles; }
  pano::KeepingScheduler scheduler;
  pano::SolidTileService tiles{[](int, int, int) { return pano::SolidTileService::Colour{9, 9, 9, 255}; }};
};

struct Report {
  int status;
  std::string id;
};

class RecordingCallback : public api::Callback {
 public:
  void onComplete(int status, const api::PhotoHandle& handle) override {
    reports.push_back({status, handle.id().id()});
    // Runs after the report is stored, so a hook may call back into the renderer and still find
    // this report recorded.
    if (then) then();
  }
  std::vector<Report> reports;
  std::function<void()> then;
};

// A photo at the origin, twice as wide as high. The same id gives an equal photo id, so tests call
// this again just to name a photo made earlier.
api::Photo Small(const std::string& id, int width = 1024) {
  api::Photo photo = PhotoAt(Metres(id, 0, 0));
  photo.mutable_image_size()->set_width(width);
  photo.mutable_image_size()->set_height(width / 2);
  return photo;
}

// The GL context must exist before the renderer sets up its surface and must outlive it; TearDown
// destroys the renderer while gl_ is still alive.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Create(64, 64)) << gl_.error();
    // No swipe and a capacity of 2, which limits both the pending and the created photos. The
    // counts in the tests below rest on it.
    renderer_ = std::make_unique<RendererImpl>(&platform_, false, 2);
    renderer_->onSurfaceCreated();
  }
  void TearDown() override { renderer_.reset(); }

  // The camera stands at the origin, where the photos from Small are, with heading 0 and tilt 90,
  // which is level.
  void Frame() { renderer_->render(overlay::CameraAt(Metres("o", 0, 0), 0, 90, fov_, 64), options_); }
  // Frames until mesh tasks have run and photos are ready.
  void Settle() {
    // The first frame advances the creations, RunAll runs the work they scheduled, and the second
    // frame finds the photos ready and reports them.
    Frame();
    platform_.scheduler.RunAll();
    Frame();
  }

  orv_testing::EglTestContext gl_;
  TestPlatform platform_;
  api::RenderOptions options_;
  float fov_ = 60;
  std::unique_ptr<RendererImpl> renderer_;
};

// Refusals arrive during createPhoto and successes only after frames, so the first four reports
// are all refusals and the accepted "a" and "b" follow them.
TEST_F(RendererTest, CreationStatuses) {
  RecordingCallback cb;
  api::Photo no_text = Small("");
  api::Photo type_zero = Small("z");
  type_zero.mutable_id()->set_type(api::PhotoId::TYPE_0);
  renderer_->createPhoto(no_text, &cb);
  renderer_->createPhoto(type_zero, &cb);
  renderer_->createPhoto(Small("a"), &cb);
  renderer_->createPhoto(Small("a"), &cb);  // already pending
  renderer_->createPhoto(Small("b"), &cb);
  renderer_->createPhoto(Small("c"), &cb);  // two pending already
  // Refused as well, since two are pending, but with a null callback nothing is recorded. That is
  // why seven calls leave four reports.
  renderer_->createPhoto(Small("d"), nullptr);
  ASSERT_EQ(cb.reports.size(), 4u);
  EXPECT_EQ(cb.reports[0].status, 3);
  EXPECT_EQ(cb.reports[1].status, 3);
  EXPECT_EQ(cb.reports[2].status, 1);
  EXPECT_EQ(cb.reports[3].status, 2);
  EXPECT_EQ(cb.reports[3].id, "c");
  Settle();
  ASSERT_EQ(cb.reports.size(), 6u);
  EXPECT_EQ(cb.reports[4].status, 0);
  // Pending photos are visited in id order, so "a" is reported before "b".
  EXPECT_EQ(cb.reports[4].id, "a");
  EXPECT_EQ(cb.reports[5].id, "b");
  EXPECT_EQ(renderer_->photo_store()->created_count(), 2u);
  // A created photo is taken from the cache and reported on the next frame.
  renderer_->createPhoto(Small("a"), &cb);
  // One frame is enough and no task has to run, because the stored photo is already ready.
  Frame();
  EXPECT_EQ(cb.reports.back().status, 0);
  EXPECT_EQ(cb.reports.size(), 7u);
}

// A pose out of range makes the photo invalid at once; at the last location
// taken it is created as any other.
TEST_F(RendererTest, PhotosPosedOutOfRangeAreInvalid) {
  RecordingCallback cb;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One bad coordinate per row: NaN, the infinities, and the first double beyond each of the
  // latitude, longitude and altitude limits.
  const double far[][3] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}, {std::nextafter(90.0, 91.0), 0, 0},
                           {0, std::nextafter(-180.0, -181.0), 0}, {0, 0, std::nextafter(math::kMaxAltitude, inf)}};
  for (const auto& p : far) {
    // The id can repeat because a refused photo never becomes pending; otherwise the second call
    // would report 1 instead of 3.
    api::Photo photo = Small("far");
    photo.mutable_location()->set_lat_degrees(p[0]);
    photo.mutable_location()->set_lng_degrees(p[1]);
    photo.mutable_location()->set_altitude_meters(p[2]);
    renderer_->createPhoto(photo, &cb);
  }
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    for (int field = 0; field < 3; ++field) {
      api::Photo photo = Small("turned");
      carmo_shared::geom::Rotation* r = photo.mutable_rotation();
      if (field == 0) r->set_heading_degrees(bad);
      if (field == 1) r->set_tilt_degrees(bad);
      if (field == 2) r->set_roll_degrees(bad);
      renderer_->createPhoto(photo, &cb);
    }
  }
  // Six bad locations, plus two bad values in each of three rotation fields, make 12.
  ASSERT_EQ(cb.reports.size(), 12u);
  for (const Report& r : cb.reports) EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(renderer_->photo_store()->pending.empty());
  api::Photo edge = Small("edge");
  edge.mutable_location()->set_lat_degrees(90);
  edge.mutable_location()->set_lng_degrees(-180);
  edge.mutable_location()->set_altitude_meters(math::kMaxAltitude);
  // The largest float is a huge heading but still finite, so it is accepted.
  edge.mutable_rotation()->set_heading_degrees(std::numeric_limits<float>::max());
  renderer_->createPhoto(edge, &cb);
  // Still 12 reports: an accepted photo says nothing until a frame is rendered.
  EXPECT_EQ(cb.reports.size(), 12u);
  EXPECT_EQ(renderer_->photo_store()->pending.size(), 1u);
}

TEST_F(RendererTest, FailedPreviewAbandonAndCallbacksThatCreate) {
  // With failing tiles the preview cannot load, so the next frame reports 3 and the photo never
  // enters the store.
  platform_.tiles.fail = true;
  RecordingCallback cb;
  renderer_->createPhoto(Small("f"), &cb);
  Frame();
  ASSERT_EQ(cb.reports.size(), 1u);
  EXPECT_EQ(cb.reports[0].status, 3);
  EXPECT_EQ(renderer_->photo_store()->created_count(), 0u);

  platform_.tiles.fail = false;
  renderer_->createPhoto(Small("x"), &cb);
  renderer_->createPhoto(Small("y"), &cb);
  // A callback creating a photo finds the map settled.
  RecordingCallback again;
  // The hook runs for both abandoned photos; the flag makes it create "w" once only.
  bool created = false;
  cb.then = [&] {
    if (created) return;
    created = true;
    renderer_->createPhoto(Small("w"), &again);
  };
  // "x" and "y" fill the queue of 2. "w" is accepted from within a callback only because the
  // pending map was emptied before the callbacks began; otherwise it would be refused with 2.
  renderer_->abandonPendingCallbacks();
  ASSERT_EQ(cb.reports.size(), 3u);
  EXPECT_EQ(cb.reports[1].status, 4);
  EXPECT_EQ(cb.reports[1].id, "x");
  EXPECT_EQ(cb.reports[2].status, 4);
  // The one entry left is "w", which the abandoning neither dropped nor reported.
  EXPECT_EQ(renderer_->photo_store()->pending.size(), 1u);
  Settle();
  ASSERT_EQ(again.reports.size(), 1u);
  EXPECT_EQ(again.reports[0].status, 0);
}

TEST_F(RendererTest, PrimaryPhotoRule) {
  RecordingCallback cb;
  renderer_->createPhoto(Small("a"), &cb);
  renderer_->createPhoto(Small("b"), &cb);
  Settle();
  api::PhotoId a = Small("a").id(), b = Small("b").id();
  renderer_->setPhotos(api::PhotoHandle(a), api::PhotoHandle(b));
  // The second wins only if its alpha is greater than what it leaves of the first: 0.6 against 0.4
  // * 0.5 = 0.2 gives "b"; 0.2 against 0.8 gives "a"; 0.5 against 0.5 and 0 against 0 are ties,
  // which go to the first.
  struct Case {
    float first, second;
    std::string primary;
  } cases[] = {{0.5f, 0.6f, "b"}, {1.0f, 0.2f, "a"}, {1.0f, 0.5f, "a"}, {0.0f, 0.0f, "a"}};
  for (const Case& c : cases) {
    api::RenderOptions o;
    o.set_first_alpha(c.first);
    o.set_second_alpha(c.second);
    EXPECT_EQ(renderer_->PrimaryPhoto(o)->description().id().id(), c.primary) << c.first;
  }
  renderer_->setPhotos(api::PhotoHandle(a));  // one id empties the second
  EXPECT_EQ(renderer_->second_photo(), nullptr);
  api::RenderOptions o;
  // An alpha for an empty second slot counts as zero, so "a" stays primary.
  o.set_second_alpha(1);
  EXPECT_EQ(renderer_->PrimaryPhoto(o)->description().id().id(), "a");
  renderer_->setPhotos(api::PhotoHandle(), api::PhotoHandle(b));
  EXPECT_EQ(renderer_->PrimaryPhoto(o)->description().id().id(), "b");
  // With no first photo and an invisible second one, there is no primary photo at all.
  o.set_second_alpha(0);
  EXPECT_EQ(renderer_->PrimaryPhoto(o), nullptr);
  // clearCache keeps the shown photos only.
  renderer_->clearCache();
  // Only "b" is shown, in the second slot, so "a" is dropped from the store.
  EXPECT_EQ(renderer_->photo_store()->created_count(), 1u);
  renderer_->setPhotos(api::PhotoHandle());
  renderer_->clearCache();
  EXPECT_EQ(renderer_->photo_store()->created_count(), 0u);
}

TEST_F(RendererTest, FramesTrimTilesAndKeepOneUnpopTaskOutstanding) {
  // Puts 60 tiles straight into the cache. Insert does not evict, so all of them stay until a
  // frame trims down to 50.
  for (int i = 0; i < 60; ++i) {
    api::PhotoId id;
    id.set_id("t");
    id.set_type(api::PhotoId::TYPE_2);
    renderer_->tile_cache()->Insert({id, {i, 0, 3}}, std::make_unique<pano::Tile>(id, pano::TileCoord{i, 0, 3}));
  }
  RecordingCallback cb;
  // Wide enough to have tiles finer than its preview, which the narrow view below brings in.
  renderer_->createPhoto(Small("a", 8192), &cb);
  Settle();
  EXPECT_LE(renderer_->tile_cache()->size(), 50u);
  renderer_->setPhotos(api::PhotoHandle(Small("a").id()));
  // Narrow enough for tiles finer than the preview, which fade in: these
  // frames are still changing.
  fov_ = 5;
  const UnpopTask* task = nullptr;
  int scheduled = 0;
  for (int frame = 0; frame < 4; ++frame) {
    // A growing list of retained tasks shows that the frame scheduled something.
    const size_t before = platform_.scheduler.retained.size();
    Frame();
    if (platform_.scheduler.retained.size() > before) ++scheduled;
    if (task == nullptr) task = renderer_->unpop_task();
  }
  // Four changing frames share one task, because it has not run yet and so is not done.
  EXPECT_EQ(scheduled, 1);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->scheduled);
  platform_.scheduler.RunAll();
  // Running the task only marks it; the renderer keeps the same object until another changing
  // frame.
  EXPECT_TRUE(renderer_->unpop_task()->done);
  Frame();
  // The new task is allocated before the old one is freed, so their addresses cannot coincide.
  EXPECT_NE(renderer_->unpop_task(), task);
  EXPECT_EQ(platform_.scheduler.retained.size(), 1u);
  EXPECT_LE(renderer_->tile_cache()->size(), 50u);
}

// Without a location a frame must leave the framebuffer untouched, yet still complete the pending
// creation.
TEST_F(RendererTest, ACameraWithoutLocationDrawsNothingButPumps) {
  RecordingCallback cb;
  renderer_->createPhoto(Small("a"), &cb);
  carmo_shared::geom::Camera camera = overlay::CameraAt(Metres("o", 0, 0), 0, 90, 60, 64);
  camera.clear_location();
  // A colour that neither the renderer's black nor the grey tiles would produce, so drawing or
  // clearing would show up in the pixels.
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer_->render(camera, options_);
  platform_.scheduler.RunAll();
  renderer_->render(camera, options_);
  ASSERT_EQ(cb.reports.size(), 1u);
  EXPECT_EQ(cb.reports[0].status, 0);
  renderer_->setPhotos(api::PhotoHandle(Small("a").id()));
  renderer_->render(camera, options_);
  const std::vector<uint8_t> pixels = gl_.ReadPixels();
  // 0.2 * 255 = 51 for red and 0.6 * 255 = 153 for blue: the cleared colour has survived.
  EXPECT_EQ(pixels[0], 51);
  EXPECT_EQ(pixels[2], 153);
}

// Every tile of photo "a" is red, of any other photo blue.
class PhotoColourTiles : public api::TileService {
 public:
  // Answers within the call, so no tile is ever left waiting. Every image is 2 by 2 whatever tile
  // is asked for, which is enough for a uniform colour.
  void Request(api::Request<api::Tile, api::Image>* request) override {
    api::RequestContainer<api::Tile, api::Image> container(request);
    const bool red = container.RawRequest().photo_id().id() == "a";
    auto image = std::make_unique<api::Image>();
    image->width = image->height = 2;
    image->format = GL_RGBA;
    for (int i = 0; i < 4; ++i) {
      image->pixels.insert(image->pixels.end(), {static_cast<uint8_t>(red ? 255 : 0), 0,
                                                 static_cast<uint8_t>(red ? 0 : 255), 255});
    }
    container.Complete(std::move(image));
  }
  void Cancel(const api::Tile&) override {}
};

// Replaces the grey tiles but keeps the inherited scheduler, so tasks still wait for RunAll.
class TwoColourPlatform : public TestPlatform {
 public:
  api::TileService* getTileService() override { return &colours; }
  PhotoColourTiles colours;
};

// Gives the two photos pure red and pure blue, so each colour channel of a pixel measures the
// share of one photo. The context is declared before the renderer and so outlives it.
TEST(RendererBlendTest, TheSecondPhotoIsBlendedOverTheFirstByTheirAlphas) {
  orv_testing::EglTestContext gl;
  ASSERT_TRUE(gl.Create(64, 64)) << gl.error();
  TwoColourPlatform platform;
  RendererImpl renderer(&platform, false, 2);
  renderer.onSurfaceCreated();
  RecordingCallback cb;
  renderer.createPhoto(Small("a"), &cb);
  renderer.createPhoto(Small("b"), &cb);
  const auto camera = overlay::CameraAt(Metres("o", 0, 0), 0, 90, 60, 64);
  api::RenderOptions options;
  renderer.render(camera, options);
  platform.scheduler.RunAll();
  renderer.render(camera, options);
  ASSERT_EQ(cb.reports.size(), 2u);
  renderer.setPhotos(api::PhotoHandle(Small("a").id()), api::PhotoHandle(Small("b").id()));
  struct Case {
    float first, second;
  } cases[] = {{0.6f, 0.5f}, {1.0f, 0.2f}, {0.3f, 0.0f}};
  for (const Case& c : cases) {
    options.set_first_alpha(c.first);
    options.set_second_alpha(c.second);
    options.set_second_cached_only(false);
    // A few frames with their tasks run let tiles arrive and finish fading before anything is
    // measured.
    for (int i = 0; i < 3; ++i) {
      renderer.render(camera, options);
      platform.scheduler.RunAll();
    }
    // Those frames have blended over one another, and render does not clear the colour buffer, so
    // the measured frame must start again from black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.render(camera, options);
    const std::vector<uint8_t> p = gl.ReadPixels();
    // Over black: first red at its alpha, then blue at the second's.
    const double red = c.first * (1 - c.second), blue = c.second;
    // Two opposite corners and two inner points, as row * 64 + column. The tolerance of two colour
    // steps allows for 8-bit rounding.
    for (const int at : {0, 21 * 64 + 40, 63 * 64 + 63, 32 * 64 + 5}) {
      EXPECT_NEAR(p[at * 4] / 255.0, red, 2 / 255.0) << c.first << " " << c.second;
      EXPECT_NEAR(p[at * 4 + 1] / 255.0, 0, 2 / 255.0);
      EXPECT_NEAR(p[at * 4 + 2] / 255.0, blue, 2 / 255.0);
    }
  }
}

// Covers the compass directions, the height cut-off and the choice of turn nearest the camera's
// heading.
TEST(RelativeOrientationTest, TurnsTowardsTheLocationAndIgnoresHeights) {
  api::PlatformContext platform;
  RendererImpl renderer(&platform, false, 1);
  // Due west is -90 for a camera at 0 but 270 for one at 300, the same direction a full turn on.
  // South seen from 170 is 180. A target 10 m up is level, while 3 m up at 10 m distance keeps its
  // slope, about 16.7 degrees above 90.
  struct Case {
    double east, north, up;
    float camera_heading;
    double heading, tilt;
  } cases[] = {
      {10, 0, 0, 0, 90, 90},     {10, 0, 10, 0, 90, 90},  // 10 m higher is level
      {0, 10, 3, 0, 0, 90 + std::asin(3 / std::sqrt(109.0)) * 180 / 3.141592653589793},
      {-10, 0, 0, 0, -90, 90},   {-10, 0, 0, 300, 270, 90},  // within ±180 of the camera
      {0, -10, 0, 170, 180, 90},
  };
  for (const Case& c : cases) {
    carmo_shared::geom::Camera camera = overlay::CameraAt(Metres("o", 0, 0), c.camera_heading, 90);
    carmo_shared::geom::Location target;
    // The camera is at latitude and longitude 0, where a metre spans about the same angle both
    // ways, so one factor serves for both.
    target.set_lng_degrees(c.east * overlay::kDegPerMetre);
    target.set_lat_degrees(c.north * overlay::kDegPerMetre);
    target.set_altitude_meters(c.up);
    const carmo_shared::geom::Camera r = renderer.computeRelativeOrientation(camera, target);
    // Only the rotation is filled in; callers must take the location from their own camera.
    EXPECT_FALSE(r.has_location());
    EXPECT_NEAR(r.rotation().heading_degrees(), c.heading, 1e-3) << c.east << " " << c.north;
    EXPECT_NEAR(r.rotation().tilt_degrees(), c.tilt, 1e-3);
  }
}

// At the ends of the range that Java's entry point takes, the angles stay
// finite: the poles, the antimeridian, the altitude limit, the float limit of
// the heading, and a target at the camera itself.
TEST(RelativeOrientationTest, FiniteAnglesAcrossTheWholeRange) {
  api::PlatformContext platform;
  RendererImpl renderer(&platform, false, 1);
  // The largest finite float, at which turning the heading by up to 180 degrees can reach past the
  // float range.
  const float big = std::numeric_limits<float>::max();
  std::vector<carmo_shared::geom::Location> places;
  for (const double lat : {90.0, -90.0, 0.0}) {
    for (const double lng : {180.0, -180.0, 0.0}) {
      // Minus the earth's radius puts the point at the centre, where positions with different
      // angles fall together and the direction between them degenerates.
      for (const double alt : {math::kMaxAltitude, -math::kMaxAltitude, -math::kEarthRadius, 0.0}) {
        carmo_shared::geom::Location l;
        l.set_lat_degrees(lat);
        l.set_lng_degrees(lng);
        l.set_altitude_meters(alt);
        places.push_back(l);
      }
    }
  }
  for (const carmo_shared::geom::Location& from : places) {
    for (const float heading : {big, -big, 0.0f}) {
      carmo_shared::geom::Camera camera;
      *camera.mutable_location() = from;
      camera.mutable_rotation()->set_heading_degrees(heading);
      // An extreme tilt is allowed in the input and has no effect, since the computation never
      // reads the camera's tilt.
      camera.mutable_rotation()->set_tilt_degrees(-big);
      // Confirms that the input lies within the accepted range, so the checks below cover only
      // cameras that the entry point would let through.
      ASSERT_TRUE(math::CameraInRange(camera, false));
      // Every place is paired with every place, 36 * 36 for each of the three headings, which
      // includes a target exactly at the camera.
      for (const carmo_shared::geom::Location& to : places) {
        const carmo_shared::geom::Camera r = renderer.computeRelativeOrientation(camera, to);
        ASSERT_TRUE(std::isfinite(r.rotation().heading_degrees()))
            << from.lat_degrees() << " " << from.lng_degrees() << " " << from.altitude_meters() << " " << heading
            << " " << to.lat_degrees() << " " << to.lng_degrees() << " " << to.altitude_meters();
        ASSERT_TRUE(std::isfinite(r.rotation().tilt_degrees()));
      }
    }
  }
}

}  // namespace
}  // namespace core
}  // namespace vzd_photo
