// A host image as the engine sees it: size, pixel format and the pixels,
// rows tightly packed (width times the bytes of one texel).
#ifndef ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_
#define ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_

#include <cstdint>
#include <string>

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

  // "size:  (w, h), format <name>, address <pixels>".
  std::string ToString() const;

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

// The format's name, "(unknown image format!)" for a number outside the table.
const char* ImageFormatName(uint32_t format);

// 4, 2, 2, 1, 3, 4 for the formats from RGBA_8888 on; any other format is
// fatal: "attempt to calculate bytes per texel on unsupported format %s",
// then exit status 1.
uint32_t bytesPerTexelForFormat(const ImageFormat& format);

// Reads one texel of `format` at `texel` (the bytes up to `end` are
// readable) as r << 24 | g << 16 | b << 8 | a. False, with *out all ones,
// when the texel does not fit before `end`.
bool ExpandToRGBA8888(ImageFormat format, const uint8_t* texel, const uint8_t* end, uint32_t* out);

}  // namespace quillora

#endif  // ENGINE_PUBLIC_TYPES_CLIENT_BITMAP_H_
