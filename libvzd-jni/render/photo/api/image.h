// Values handed across the Java boundary with requests: images delivered by
// Java, photo handles and icon handles.
#ifndef VZD_RENDER_PHOTO_API_IMAGE_H_
#define VZD_RENDER_PHOTO_API_IMAGE_H_

#include <stdint.h>

#include <vector>

#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace api {

struct Image {
  virtual ~Image() = default;
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  // A GL pixel format, used as internal format and format of an unsigned-byte
  // texture.
  int32_t format = 0;
  // Java's own value, kept unchanged.
  int32_t extra = 0;
};

// One photo identity; the null handle holds an empty PhotoId.
class PhotoHandle {
 public:
  PhotoHandle() = default;
  explicit PhotoHandle(const PhotoId& id) : id_(id) {}
  const PhotoId& id() const { return id_; }

 private:
  PhotoId id_;
};

// Names one icon of the icon renderer.
struct IconHandle {
  uint64_t value = 0;
};

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_IMAGE_H_
