/*
 * Runs the texture manager on a real GL context, with a mock host and a frame source that the test
 * ends by hand. A lookup that misses goes into the manager's queue, EndFrame passes it to the
 * mock's RequestImage, and Add plays the host's answer. A listener on the manager's dispatch
 * records loads and evictions in order, so a test can compare a whole history at once. The later
 * tests drive the background image holder and the GL resource manager, which evict textures
 * through the same manager.
 */
#include "engine/rendering/gl_managers/texture_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/public/mock_listeners.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/gl_managers/background_image.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using ::testing::NiceMock;
using ::testing::Return;
using testing::ReportCapture;
using testing::VectorClientBitmap;

// Writes each event as a sign, the URI and the id, so "+a:1" is a load and "-a:1" an eviction. One
// vector comparison then checks order, URIs, ids and the absence of extra events.
class RecordingTextureListener : public TextureListener {
 public:
  void OnTextureLoaded(const TextureInfo& info) override { events.push_back("+" + Text(info)); }
  void OnTextureEvicted(const TextureInfo& info) override { events.push_back("-" + Text(info)); }
  static std::string Text(const TextureInfo& info) {
    return info.uri + ":" + std::to_string(info.id);
  }
  std::vector<std::string> events;
};

class TextureManagerTest : public orv_testing::GlTest {
 protected:
  // The base SetUp comes first because AddImage creates GL textures. The listener joins last, as
  // the dispatch it registers on belongs to the manager.
  void SetUp() override {
    GlTest::SetUp();
    platform_ = std::make_shared<NiceMock<MockPlatform>>();
    manager_ = std::make_unique<TextureManager>(platform_, &frames_);
    listener_.RegisterOnDispatch(manager_->listeners());
  }
  // Members are destroyed in reverse order, which would take listener_ before manager_. Resetting
  // here lets the manager go while the listener and frames_ still exist.
  void TearDown() override { manager_.reset(); }

  // Loads one opaque red pixel; the returned info carries the id the manager gave it.
  TextureInfo Add(const std::string& uri) {
    return manager_->AddImage(uri, VectorClientBitmap::Rgba(1, 1, {0xff0000ffu}), TextureParams());
  }

  testing::FakeFrameEndSource frames_;
  std::shared_ptr<NiceMock<MockPlatform>> platform_;
  std::unique_ptr<TextureManager> manager_;
  RecordingTextureListener listener_;
};

TEST_F(TextureManagerTest, IdsAreNeverReused) {
  EXPECT_EQ(Add("a").id, 1u);
  EXPECT_EQ(Add("b").id, 2u);
  // Built from the URI alone, so the eviction has to find the texture by name and write id 1 back
  // into the handle.
  TextureInfo a("a");
  EXPECT_TRUE(manager_->Evict(a));
  EXPECT_EQ(a.id, 1u);
  // Id 1 is free by now, yet the counter moves on to 3, so an old handle with id 1 cannot come to
  // mean "c".
  EXPECT_EQ(Add("c").id, 3u);
  EXPECT_FALSE(manager_->HasTexture(TextureInfo("a")));
  EXPECT_TRUE(manager_->HasTexture(TextureInfo("c")));
  EXPECT_EQ(listener_.events, (std::vector<std::string>{"+a:1", "+b:2", "-a:1", "+c:3"}));
}

TEST_F(TextureManagerTest, MissesAreRequestedOnceAtTheFrameEnd) {
  TextureInfo info("img://x");
  Texture* texture = nullptr;
  // Covers all three frame ends below, until the mock is verified.
  EXPECT_CALL(*platform_, RequestImage("img://x")).Times(1);
  // Two misses of one URI in the same frame, through different calls, must merge into one request.
  EXPECT_FALSE(manager_->GetTexture(info, &texture));
  EXPECT_FALSE(manager_->Bind(info, GL_TEXTURE0));
  EXPECT_EQ(info.id, kInvalidTextureId);
  frames_.EndFrame();
  // The request has been sent but not answered. This new miss must not queue the URI again, which
  // the next two frame ends would show.
  EXPECT_FALSE(manager_->GetTexture(info, &texture));
  frames_.EndFrame();
  frames_.EndFrame();
  ::testing::Mock::VerifyAndClearExpectations(platform_.get());
  // The answer resolves the handle and writes the id back.
  Add("img://x");
  // The handle still holds the invalid id from the misses, so it is found by URI and only then
  // gets id 1.
  EXPECT_TRUE(manager_->GetTexture(info, &texture));
  EXPECT_EQ(info.id, 1u);
  EXPECT_TRUE(texture->IsValid());
  EXPECT_TRUE(manager_->Bind(info, GL_TEXTURE0));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), texture->handle());
}

TEST_F(TextureManagerTest, ReplacingKeepsTheIdAndTellsTheListenersAgain) {
  Add("a");
  TextureInfo a("a");
  Texture* first = nullptr;
  ASSERT_TRUE(manager_->GetTexture(a, &first));
  // The GL name is copied before the second Add, so the check below needs nothing from the first
  // Texture object.
  const GLuint first_handle = first->handle();
  EXPECT_EQ(Add("a").id, 1u);
  // Shows that the old GL texture is deleted and also that its replacement did not take over the
  // same GL name.
  EXPECT_FALSE(glIsTexture(first_handle));
  EXPECT_EQ(listener_.events, (std::vector<std::string>{"+a:1", "+a:1"}));
}

TEST_F(TextureManagerTest, EvictingWhatIsNotHeldWarnsAndDropsTheRequest) {
  ReportCapture capture;
  TextureInfo info("never");
  Texture* texture = nullptr;
  // Queues a request, so that the eviction has something to forget although no texture is held.
  manager_->GetTexture(info, &texture);
  EXPECT_FALSE(manager_->Evict(info));
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kWarning);
  EXPECT_EQ(lines[0].text, "Attempt to evict texture handle that I don't possess.");
  // With no argument given, the expectation rules out a request for whatever URI.
  EXPECT_CALL(*platform_, RequestImage).Times(0);
  frames_.EndFrame();
  EXPECT_TRUE(listener_.events.empty());
}

TEST_F(TextureManagerTest, EvictByIdForgetsTheUriOfThatId) {
  Add("a");
  // A handle whose id names "a" but whose URI is another one.
  TextureInfo stale("b", 1);
  // The id decides over the URI: id 1 belongs to "a", so "a" is evicted although the handle says
  // "b". The URI entry for "a" must go with it, or the lookups below would still resolve.
  EXPECT_TRUE(manager_->Evict(stale));
  TextureInfo a("a");
  Texture* texture = nullptr;
  EXPECT_FALSE(manager_->GetTexture(a, &texture));
  EXPECT_FALSE(manager_->HasTexture(TextureInfo("a")));
}

TEST_F(TextureManagerTest, BackgroundImageHolder) {
  BackgroundImageHolder holder;
  EXPECT_EQ(holder.GetColor(), glm::vec4(0.98f, 0.98f, 0.98f, 1.0f));
  BackgroundImage* image = nullptr;
  EXPECT_FALSE(holder.GetImage(&image));
  const TextureInfo bg = Add("bg");
  const rect bounds = rect::FromCorners({0, 0}, {100, 50});
  // The holder takes the manager as an argument on each change, because giving up an image also
  // means evicting its texture.
  holder.SetImage(*manager_, bg, bounds);
  EXPECT_TRUE(holder.HasImageTexture(*manager_));
  // The same URI keeps the texture.
  holder.SetImage(*manager_, TextureInfo("bg"), rect::FromCorners({0, 0}, {10, 10}));
  EXPECT_TRUE(manager_->HasTexture(TextureInfo("bg")));
  ASSERT_TRUE(holder.GetImage(&image));
  // Only the bounds changed from 100 x 50 to 10 x 10; the texture stayed.
  EXPECT_EQ(image->bounds, rect::FromCorners({0, 0}, {10, 10}));
  EXPECT_EQ(image->GetFilter(), 0u);
  // Another URI evicts it.
  Add("other");
  holder.SetImage(*manager_, TextureInfo("other"), bounds);
  EXPECT_FALSE(manager_->HasTexture(TextureInfo("bg")));
  // A colour evicts the image's texture and keeps no image.
  holder.SetColor(*manager_, {1, 0, 0, 1});
  EXPECT_FALSE(manager_->HasTexture(TextureInfo("other")));
  EXPECT_FALSE(holder.HasImage());
  EXPECT_EQ(holder.GetColor(), glm::vec4(1, 0, 0, 1));
  // "-bg:1" comes after "+other:2", so setting "bg" a second time evicted nothing.
  EXPECT_EQ(listener_.events,
            (std::vector<std::string>{"+bg:1", "+other:2", "-bg:1", "-other:2"}));
}

// The bounds are 20 wide and 40 high, so u = (x - 10) / 20 and v = (60 - y) / 40. World (10, 60)
// gives (0, 0) and (30, 20) gives (1, 1): v grows downwards while world y grows upwards.
TEST_F(TextureManagerTest, WorldToUvFlipsY) {
  const BackgroundImage image(rect::FromCorners({10, 20}, {30, 60}), TextureInfo("t"));
  const glm::vec4 top_left = image.WorldToUV() * glm::vec4(10, 60, 0, 1);
  const glm::vec4 bottom_right = image.WorldToUV() * glm::vec4(30, 20, 0, 1);
  EXPECT_EQ(glm::vec2(top_left), glm::vec2(0, 0));
  EXPECT_EQ(glm::vec2(bottom_right), glm::vec2(1, 1));
  EXPECT_TRUE(IsUsableArea(image.bounds));
  // A rect of width 0 has no area, whatever its height.
  EXPECT_FALSE(IsUsableArea(rect::FromCorners({0, 0}, {0, 5})));
}

TEST_F(TextureManagerTest, ResourceManagerEvictsTheBackgroundWhenDestroyed) {
  EXPECT_CALL(*platform_, GetPlatformId()).WillOnce(Return("quillora-test"));
  auto frames = std::make_shared<testing::FakeFrameEndSource>();
  auto resources = std::make_unique<GLResourceManager>(platform_, frames);
  EXPECT_EQ(resources->platform_id, "quillora-test");
  // Declared after the resources, so it would be destroyed before them at the end of the scope.
  // The explicit reset further down lets it hear the last eviction.
  RecordingTextureListener listener;
  listener.RegisterOnDispatch(resources->texture_manager->listeners());
  const TextureInfo bg = resources->texture_manager->AddImage(
      "bg", VectorClientBitmap::Rgba(1, 1, {0}), TextureParams());
  resources->background_state->SetImage(*resources->texture_manager, bg,
                                         rect::FromCorners({0, 0}, {1, 1}));
  // The resource manager's texture manager follows the frames it was given.
  TextureInfo missing("m");
  Texture* texture = nullptr;
  resources->texture_manager->GetTexture(missing, &texture);
  // The fixture's own manager shares this platform but has missed nothing and follows other
  // frames, so the request can only come from the resource manager's.
  EXPECT_CALL(*platform_, RequestImage("m"));
  frames->EndFrame();
  resources.reset();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"+bg:1", "-bg:1"}));
}

}  // namespace
}  // namespace quillora
