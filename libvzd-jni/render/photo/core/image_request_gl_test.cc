/*
 * Drives image requests through real containers on a GL context and checks the state after each
 * step. A counter in each image shows whether it was kept, dropped at once or dropped by Realize.
 * Covered are the full cycle with a second upload, late answers, images that cannot be uploaded,
 * and a request destroyed before its answer.
 */
#include "render/photo/core/image_request.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <memory>

#include "gl/egl_test_context.h"
#include "gtest/gtest.h"
#include "render/photo/api/request.h"

namespace vzd_photo {
namespace core {
namespace {

class TextRequest final : public ImageRequestFor<api::Text> {
 public:
  TextRequest() : ImageRequestFor<api::Text>(Message()) {}
  // Needed in the most derived class, so that the link is cut before any part of the request is
  // torn down.
  ~TextRequest() override { Detach(); }

 private:
  // Static, because it runs to build the base class argument, before the object itself exists.
  static api::Text Message() {
    api::Text text;
    text.set_text("label");
    return text;
  }
};

struct CountedImage : api::Image {
  // The byte count is given apart from the size, so a test can build an image with too few pixels.
  CountedImage(int w, int h, int f, size_t bytes, std::atomic<int>* destroyed) : destroyed(destroyed) {
    width = w;
    height = h;
    format = f;
    pixels.assign(bytes, 0x7f);
  }
  ~CountedImage() override { ++*destroyed; }
  std::atomic<int>* destroyed;
};

using Container = api::RequestContainer<api::Text, api::Image>;
using ImageRequestTest = orv_testing::GlTest;

TEST_F(ImageRequestTest, StatesThroughAcceptCompleteRealizeAndRelease) {
  // Declared before the request so that it outlives it: an image still held at the end increments
  // the counter when the request is destroyed.
  std::atomic<int> destroyed{0};
  TextRequest request;
  EXPECT_EQ(request.state(), kIdle);
  request.Realize();  // not received: nothing
  EXPECT_EQ(request.state(), kIdle);
  Container container(&request);
  EXPECT_EQ(request.state(), kAccepted);
  EXPECT_EQ(container.RawRequest().text(), "label");
  // 2 × 3 pixels of 4 bytes make exactly the 24 bytes that Realize asks for.
  container.Complete(std::make_unique<CountedImage>(2, 3, GL_RGBA, 24, &destroyed));
  EXPECT_EQ(request.state(), kImageReceived);
  request.ReleaseTexture();  // no texture yet: nothing
  EXPECT_EQ(request.state(), kImageReceived);
  request.Realize();
  ASSERT_EQ(request.state(), kTextureReady);
  ASSERT_NE(request.texture(), nullptr);
  EXPECT_EQ(request.texture()->width(), 2u);
  EXPECT_EQ(request.texture()->height(), 3u);
  request.ReleaseTexture();
  EXPECT_EQ(request.state(), kImageReceived);
  EXPECT_EQ(request.texture(), nullptr);
  request.Realize();  // the kept image again
  EXPECT_EQ(request.state(), kTextureReady);
  // Releasing the texture kept the image, which is what made the second upload possible without
  // asking Java again.
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageRequestTest, OnlyTheFirstCompletionIsTaken) {
  std::atomic<int> destroyed{0};
  TextRequest request;
  Container container(&request);
  container.Complete(nullptr);
  EXPECT_EQ(request.state(), kFailed);
  // kFailed is final for answers: Complete returns early and its parameter destroys the image.
  container.Complete(std::make_unique<CountedImage>(1, 1, GL_RGBA, 4, &destroyed));
  EXPECT_EQ(request.state(), kFailed);
  EXPECT_EQ(destroyed.load(), 1);  // dropped at once

  TextRequest received;
  Container second(&received);
  second.Complete(std::make_unique<CountedImage>(1, 1, GL_RGBA, 4, &destroyed));
  received.Realize();
  second.Complete(std::make_unique<CountedImage>(1, 1, GL_RGBA, 4, &destroyed));
  EXPECT_EQ(destroyed.load(), 2);  // the late one; the uploaded image stays
  EXPECT_EQ(received.state(), kTextureReady);
}

// A 4 × 4 RGBA image needs 64 bytes, so 63 is one short. The other cases have 64 bytes and fail on
// size or format alone. Each must end idle, with the image destroyed and the container cut off.
TEST_F(ImageRequestTest, UnusableImagesReturnTheRequestToIdleDetached) {
  struct Case {
    const char* what;
    int width, height, format;
    size_t bytes;
  } cases[] = {
      {"zero width", 0, 4, GL_RGBA, 64},
      {"zero height", 4, 0, GL_RGBA, 64},
      {"negative width", -4, 4, GL_RGBA, 64},
      {"fewer pixels than the size", 4, 4, GL_RGBA, 63},
      {"unknown format", 4, 4, 0x1234, 64},
  };
  for (const Case& c : cases) {
    std::atomic<int> destroyed{0};
    TextRequest request;
    Container container(&request);
    container.Complete(std::make_unique<CountedImage>(c.width, c.height, c.format, c.bytes, &destroyed));
    request.Realize();
    EXPECT_EQ(request.state(), kIdle) << c.what;
    EXPECT_EQ(destroyed.load(), 1) << c.what;
    EXPECT_FALSE(container.RawRequest().has_text()) << c.what;  // detached
  }
  // Exactly enough pixels, of a one-byte format, do upload.
  std::atomic<int> destroyed{0};
  TextRequest request;
  Container container(&request);
  // 3 × 5 pixels of 1 byte need 15, so the size check follows the format instead of assuming 4
  // bytes.
  container.Complete(std::make_unique<CountedImage>(3, 5, GL_LUMINANCE, 15, &destroyed));
  request.Realize();
  EXPECT_EQ(request.state(), kTextureReady);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The container stays usable after the request is gone: it destroys the late image itself and
// answers with an empty message.
TEST_F(ImageRequestTest, DestroyedRequestLeavesTheContainerNothing) {
  std::atomic<int> destroyed{0};
  auto request = std::make_unique<TextRequest>();
  Container container(request.get());
  request.reset();
  container.Complete(std::make_unique<CountedImage>(1, 1, GL_RGBA, 4, &destroyed));
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_FALSE(container.RawRequest().has_text());
}

}  // namespace
}  // namespace core
}  // namespace vzd_photo
