// A host image as the engine sees it: size, pixel format and the pixels,
// rows tightly packed (width times the bytes of one texel).
#ifndef ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_
#define ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_

#include <cstdint>

namespace quillora {

// The platform's bitmap format numbers.
enum ImageFormat : uint32_t {
  BITMAP_FORMAT_NONE = 0,
  BITMAP_FORMAT_RGBA_8888 = 1,
  BITMAP_FORMAT_RGB_565 = 4,
  BITMAP_FORMAT_RGBA_4444 = 7,
  BITMAP_FORMAT_A_8 = 8,
  BITMAP_FORMAT_RGB_888 = 9,
  BITMAP_FORMAT_BGRA_8888 = 10,
};

class ClientBitmap {
 public:
  ClientBitmap(const ClientBitmap&) = delete;
  ClientBitmap& operator=(const ClientBitmap&) = delete;
  virtual ~ClientBitmap();

  virtual const uint8_t* ImageByteData() const = 0;
  virtual uint8_t* MutableImageByteData() = 0;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // A format number; see ImageFormat.
  uint32_t format() const { return format_; }

 protected:
  ClientBitmap() = default;
  void SetDescription(uint32_t width, uint32_t height, uint32_t format) {
    width_ = width;
    height_ = height;
    format_ = format;
  }

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t format_ = BITMAP_FORMAT_NONE;
};

}  // namespace quillora

#endif  // ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_
