/*
 * Moves an image request through its states, from Java's answer to a GL texture and back. Accept
 * and Complete are driven through the container; Realize and ReleaseTexture check the state first
 * and do nothing in the wrong one, so the GL thread may call them at any time.
 */
#include "render/photo/core/image_request.h"

namespace vzd_photo {
namespace core {

void ImageRequest::Accept() {
  uint32_t idle = kIdle;
  state_.compare_exchange_strong(idle, kAccepted);
}

void ImageRequest::Complete(std::unique_ptr<api::Image> image) {
  const uint32_t state = state_.load();
  if (state != kIdle && state != kAccepted) return;
  const bool received = image != nullptr;
  // The image is stored before the state, since Realize reads image_ as soon as it sees
  // kImageReceived.
  image_ = std::move(image);
  state_.store(received ? kImageReceived : kFailed);
}

void ImageRequest::Realize() {
  if (state_.load() != kImageReceived) return;
  bool usable = image_ != nullptr && image_->width > 0 && image_->height > 0;
  if (usable) {
    const size_t bytes_per_pixel = carmo_shared_glsl::BytesPerPixel(static_cast<uint32_t>(image_->format));
    // Widened to 64 bits before multiplying: 65536 × 65536 × 4 is 2^34 and would not fit in 32.
    // The sign checks above keep a negative size from turning into a huge one.
    const uint64_t needed = static_cast<uint64_t>(image_->width) *
                            static_cast<uint64_t>(image_->height) * bytes_per_pixel;
    usable = bytes_per_pixel != 0 && image_->pixels.size() >= needed;
  }
  if (usable) {
    texture_ = std::make_unique<carmo_shared_glsl::Texture>(
        static_cast<uint32_t>(image_->width), static_cast<uint32_t>(image_->height),
        static_cast<uint32_t>(image_->format));
    texture_->Upload(image_->pixels.data());
    state_.store(kTextureReady);
    return;
  }
  // Detached before going idle: an idle request accepts an answer, which could otherwise arrive
  // while image_ is being reset.
  Detach();
  state_.store(kIdle);
  texture_.reset();
  image_.reset();
}

void ImageRequest::ReleaseTexture() {
  if (state_.load() != kTextureReady) return;
  texture_.reset();
  state_.store(kImageReceived);
}

}  // namespace core
}  // namespace vzd_photo
