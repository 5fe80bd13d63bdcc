#include "render/photo/overlay/icon_renderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <string.h>

#include <cmath>

#include "gl/egl_test_context.h"
#include "render/photo/overlay/testing_photos.h"

namespace vzd_photo {
namespace overlay {
namespace {

constexpr int kFrame = 128;

// The image key as written out from its definition: 8-byte little-endian
// blocks, then the tail as one little-endian value.
uint64_t ReferenceKey(const std::string& s) {
  const uint64_t m = 0xc6a4a7935bd1e995ULL;
  uint64_t h = 0xc70f6907ULL ^ (s.size() * m);
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t k;
    memcpy(&k, s.data() + i, 8);  // the test machines are little-endian
    k *= m;
    k ^= k >> 47;
    k *= m;
    h ^= k;
    h *= m;
  }
  if (i < s.size()) {
    uint64_t t = 0;
    memcpy(&t, s.data() + i, s.size() - i);
    h ^= t;
    h *= m;
  }
  h ^= h >> 47;
  h *= m;
  h ^= h >> 47;
  return h;
}

// Answers every icon request at once with a solid RGBA image of the given size.
class SolidIconService : public api::IconService {
 public:
  void Request(api::Request<api::IconSource, api::Image>* r) override {
    sources.push_back(r->GetRequest());
    api::RequestContainer<api::IconSource, api::Image> container(r);
    auto image = std::make_unique<api::Image>();
    image->width = width;
    image->height = height;
    image->format = GL_RGBA;
    for (int i = 0; i < width * height; ++i) image->pixels.insert(image->pixels.end(), {255, 0, 0, 255});
    container.Complete(std::move(image));
  }
  void Cancel(const api::IconSource&) override {}
  std::vector<api::IconSource> sources;
  int width = 8, height = 6;
};

class IconPlatform : public api::PlatformContext {
 public:
  api::IconService* getIconService() override { return &icons; }
  SolidIconService icons;
};

TEST(IconKeyTest, MatchesTheReferenceForEveryTailLength) {
  for (const std::string s : {"", "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "marker/red.png",
                              "a fairly long icon source name of 40 b"}) {
    EXPECT_EQ(ImageKey(s), ReferenceKey(s)) << s;
  }
  EXPECT_NE(ImageKey("a"), ImageKey("b"));
}

TEST(IconRendererFactoryTest, NoIconServiceNoRenderer) {
  api::PlatformContext none;
  EXPECT_EQ(api::IconRenderer::createRenderer(&none), nullptr);
  EXPECT_EQ(api::IconRenderer::createRenderer(nullptr), nullptr);
  IconPlatform platform;
  std::unique_ptr<api::IconRenderer> r(api::IconRenderer::createRenderer(&platform));
  EXPECT_NE(r, nullptr);
}

class IconRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Create(kFrame, kFrame)) << gl_.error();
    glViewport(0, 0, kFrame, kFrame);
    renderer_.onSurfaceCreated();
  }
  void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Red pixels and their bounding box (GL rows, bottom first).
  int RedPixels(int* x0 = nullptr, int* y0 = nullptr, int* x1 = nullptr, int* y1 = nullptr) {
    const std::vector<uint8_t> p = gl_.ReadPixels();
    int n = 0, lx = kFrame, ly = kFrame, hx = -1, hy = -1;
    for (int y = 0; y < kFrame; ++y) {
      for (int x = 0; x < kFrame; ++x) {
        if (p[(y * kFrame + x) * 4] < 128) continue;
        ++n;
        lx = std::min(lx, x);
        ly = std::min(ly, y);
        hx = std::max(hx, x);
        hy = std::max(hy, y);
      }
    }
    if (x0 != nullptr) *x0 = lx, *y0 = ly, *x1 = hx, *y1 = hy;
    return n;
  }

  orv_testing::EglTestContext gl_;
  IconPlatform platform_;
  IconRendererImpl renderer_{&platform_.icons};
};

TEST_F(IconRendererTest, SharedImagesAndHandles) {
  const auto camera = CameraAt(Metres("o", 0, 0), 0, 90, 60, kFrame);
  const api::IconHandle a = renderer_.addIcon("pin", 0, 10 * kDegPerMetre, 0);
  const api::IconHandle b = renderer_.addIcon("pin", 0, 20 * kDegPerMetre, 0);
  renderer_.render(camera);
  const api::IconHandle c = renderer_.addIcon(static_cast<int64_t>(ImageKey("pin")), 0, 0, 0);
  renderer_.render(camera);
  ASSERT_EQ(platform_.icons.sources.size(), 1u);
  EXPECT_EQ(platform_.icons.sources[0].source(), "pin");
  EXPECT_EQ(static_cast<uint64_t>(platform_.icons.sources[0].source_id()), ImageKey("pin"));
  EXPECT_EQ(renderer_.image_count(), 1u);
  renderer_.deleteIcon(a);
  renderer_.render(camera);
  EXPECT_EQ(renderer_.image_count(), 1u);

  // updateIcon of scale alone keeps the anchor point and the image.
  api::IconOptions scale;
  scale.set_scale(2.5f);
  renderer_.updateIcon(b, scale);
  api::IconOptions now;
  ASSERT_TRUE(renderer_.Options(b, &now));
  EXPECT_EQ(now.scale(), 2.5f);
  EXPECT_EQ(now.longitude(), 20 * kDegPerMetre);
  EXPECT_EQ(now.source(), "pin");
  EXPECT_EQ(static_cast<uint64_t>(now.source_id()), ImageKey("pin"));
  // A new source sets its key; a given key then wins.
  api::IconOptions source;
  source.set_source("flag");
  renderer_.updateIcon(c, source);
  ASSERT_TRUE(renderer_.Options(c, &now));
  EXPECT_EQ(static_cast<uint64_t>(now.source_id()), ImageKey("flag"));
  source.set_source_id(7);
  renderer_.updateIcon(c, source);
  ASSERT_TRUE(renderer_.Options(c, &now));
  EXPECT_EQ(now.source_id(), 7);
  // Handles of deleted icons, or of none, are ignored.
  renderer_.updateIcon(a, scale);
  renderer_.deleteIcon(api::IconHandle{12345});
  EXPECT_FALSE(renderer_.Options(a, &now));

  // After clearIcons a known key draws again without a new request.
  renderer_.clearIcons();
  EXPECT_FALSE(renderer_.Options(b, &now));
  renderer_.addIcon("pin", 5 * kDegPerMetre, 0, 0);
  const size_t asked = platform_.icons.sources.size();
  Clear();
  renderer_.render(camera);
  EXPECT_EQ(platform_.icons.sources.size(), asked);
  EXPECT_GT(RedPixels(), 0);
  EXPECT_EQ(renderer_.pick(camera, 64, 64).value, 0u);
}

TEST_F(IconRendererTest, AnIconKeepsItsPixelSizeAtAnyDistance) {
  const auto camera = CameraAt(Metres("o", 0, 0), 0, 90, 60, kFrame);
  const math::CameraView view(camera);
  struct Case {
    double north, east;
    float scale;
  } cases[] = {{10, 1, 1}, {40, -8, 1}, {20, 2, 2}};
  for (const Case& c : cases) {
    renderer_.clearIcons();
    const api::IconHandle h = renderer_.addIcon("pin", c.north * kDegPerMetre, c.east * kDegPerMetre, 0);
    api::IconOptions o;
    o.set_scale(c.scale);
    renderer_.updateIcon(h, o);
    renderer_.render(camera);  // the image arrives
    Clear();
    renderer_.render(camera);
    // The anchor as the test projects it: pixel centre of the default (0.5, 0.5) anchor.
    const math::Vector3 w = math::ToWorld({c.east * kDegPerMetre, c.north * kDegPerMetre, 0});
    const double vx = w.x - view.eye().x, vy = w.y - view.eye().y, vz = w.z - view.eye().z;
    // Looking north on the equator: right is +y (east), up is +x, forward +z.
    const double f = 1 / std::tan(30 * 3.141592653589793 / 180);
    const double px = (vy / vz * f + 1) / 2 * kFrame, py = (vx / vz * f + 1) / 2 * kFrame;
    int x0, y0, x1, y1;
    const int n = RedPixels(&x0, &y0, &x1, &y1);
    const double width = 8 * c.scale, height = 6 * c.scale;
    EXPECT_NEAR(n, width * height, 2 * (width + height) + 4) << c.north;
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, px, 1.0) << c.north;
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, py, 1.0) << c.north;
  }
  // Without a texture (cleared cache) the image is uploaded again from the kept pixels.
  renderer_.clearCache();
  Clear();
  renderer_.render(camera);
  EXPECT_GT(RedPixels(), 0);
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
