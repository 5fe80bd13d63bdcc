// A request answered with an image that becomes a texture (pano tiles, road
// labels, icons). Java answers on its own threads and only moves the atomic
// state and hands over the image; everything GL happens in Realize and
// ReleaseTexture on the GL thread.
#ifndef VZD_RENDER_PHOTO_CORE_IMAGE_REQUEST_H_
#define VZD_RENDER_PHOTO_CORE_IMAGE_REQUEST_H_

#include <stdint.h>

#include <atomic>
#include <memory>

#include "render/photo/api/image.h"
#include "render/photo/api/request.h"
#include "render/photo/glsl/texture.h"

namespace vzd_photo {
namespace core {

enum RequestState : uint32_t {
  kIdle = 0,           // not handed to Java yet, or dropped after an unusable answer
  kAccepted = 1,       // Java wrapped it in a container
  kFailed = 2,         // Java answered without an image
  kImageReceived = 3,  // an image is held, no texture
  kTextureReady = 4,   // the image is uploaded
};

class ImageRequest {
 public:
  ImageRequest() = default;
  ImageRequest(const ImageRequest&) = delete;
  ImageRequest& operator=(const ImageRequest&) = delete;
  virtual ~ImageRequest() = default;

  // Cuts the link to Java's container, under the shared mutex.
  virtual void Detach() = 0;

  // In kImageReceived: uploads an image holding width × height pixels of its
  // format into a new texture (kTextureReady); any other image is dropped,
  // with the request detached and idle again, so it is asked for anew.
  void Realize();
  // In kTextureReady: drops the texture; the kept image is uploaded again by
  // the next Realize.
  void ReleaseTexture();

  RequestState state() const { return static_cast<RequestState>(state_.load()); }
  const carmo_shared_glsl::Texture* texture() const { return texture_.get(); }

 protected:
  // Java wrapped the request: idle → accepted.
  void Accept();
  // The first answer from idle or accepted is taken; later ones are dropped,
  // so no image is replaced under the GL thread.
  void Complete(std::unique_ptr<api::Image> image);

 private:
  std::atomic<uint32_t> state_{kIdle};
  std::unique_ptr<api::Image> image_;
  std::unique_ptr<carmo_shared_glsl::Texture> texture_;
};

// An image request for the request message `Msg`. A concrete class calls
// Detach() first in its destructor, so no container reaches it while it is
// torn down.
template <typename Msg>
class ImageRequestFor : public ImageRequest, public api::Request<Msg, api::Image> {
 public:
  explicit ImageRequestFor(const Msg& message) : message_(message) {}
  ~ImageRequestFor() override { Detach(); }

  void Detach() override { this->Unwrap(); }
  void OnComplete(std::unique_ptr<api::Image> image) override { Complete(std::move(image)); }
  Msg GetRequest() const override { return message_; }
  void OnAccepted() override { Accept(); }

  const Msg& message() const { return message_; }

 private:
  const Msg message_;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_CORE_IMAGE_REQUEST_H_
