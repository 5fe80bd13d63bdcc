/*
 * Describes client bitmaps as text and widens single texels of six pixel formats to one 32-bit
 * RGBA value. The expansion first asks for the texel size, so an unsupported format ends the
 * process there, before a byte is read. That fatal message and the bitmap's description share one
 * name lookup, which answers for any number.
 */
#include "engine/public/types/client_bitmap.h"

#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {

ClientBitmap::~ClientBitmap() = default;

std::string ClientBitmap::ToString() const {
  // The inner string is a temporary that lives until the whole return expression ends, so its
  // c_str() stays valid for the outer call.
  return StringPrintf("size:  %s, format %s, address %p",
                      StringPrintf("(%d, %d)", static_cast<int>(width_), static_cast<int>(height_))
                          .c_str(),
                      ImageFormatName(format_), static_cast<const void*>(ImageByteData()));
}

// Takes a plain number, as a bitmap stores it, and returns string literals: never null, and not to
// be freed.
const char* ImageFormatName(uint32_t format) {
  switch (format) {
    case BITMAP_FORMAT_NONE:
      return "BITMAP_FORMAT_NONE";
    case BITMAP_FORMAT_RGBA_8888:
      return "BITMAP_FORMAT_RGBA_8888";
    case BITMAP_FORMAT_RGB_565:
      return "BITMAP_FORMAT_RGB_565";
    case BITMAP_FORMAT_RGBA_4444:
      return "BITMAP_FORMAT_RGBA_4444";
    case BITMAP_FORMAT_A_8:
      return "BITMAP_FORMAT_A_8";
    case BITMAP_FORMAT_RGB_888:
      return "BITMAP_FORMAT_RGB_888";
    case BITMAP_FORMAT_BGRA_8888:
      return "BITMAP_FORMAT_BGRA_8888";
    default:
      return "(unknown image format!)";
  }
}

uint32_t bytesPerTexelForFormat(const ImageFormat& format) {
  switch (format) {
    case BITMAP_FORMAT_RGBA_8888:
    case BITMAP_FORMAT_BGRA_8888:
      return 4;
    case BITMAP_FORMAT_RGB_565:
    case BITMAP_FORMAT_RGBA_4444:
      return 2;
    case BITMAP_FORMAT_A_8:
      return 1;
    case BITMAP_FORMAT_RGB_888:
      return 3;
    // BITMAP_FORMAT_NONE lands here too: it has a name but no texel size.
    default:
      QN_FATAL(StringPrintf("attempt to calculate bytes per texel on unsupported format %s",
                            ImageFormatName(format)));
  }
}

// All ones is also what an opaque white texel expands to, so only the return value tells a
// failure.
bool ExpandToRGBA8888(ImageFormat format, const uint8_t* texel, const uint8_t* end,
                      uint32_t* out) {
  *out = 0xffffffffu;
  const uint32_t n = bytesPerTexelForFormat(format);
  // Compared as distances, so no pointer is formed beyond `end`.
  if (end < texel || n > 4 || static_cast<size_t>(end - texel) < n) return false;
  const uint32_t b0 = texel[0];
  // Bytes the format lacks read as 0, so a short texel at the end of the buffer is not overrun.
  const uint32_t b1 = n > 1 ? texel[1] : 0;
  const uint32_t b2 = n > 2 ? texel[2] : 0;
  const uint32_t b3 = n > 3 ? texel[3] : 0;
  uint32_t r = 0, g = 0, b = 0, a = 255;
  switch (format) {
    case BITMAP_FORMAT_RGBA_8888:
      r = b0, g = b1, b = b2, a = b3;
      break;
    case BITMAP_FORMAT_RGB_565:
      // Adding half the divisor rounds to the nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132.
      // The first byte holds red and the upper three bits of green.
      r = ((b0 >> 3) * 255 + 15) / 31;
      g = ((((b0 & 7) << 3) | (b1 >> 5)) * 255 + 31) / 63;
      b = ((b1 & 31) * 255 + 15) / 31;
      break;
    case BITMAP_FORMAT_RGBA_4444:
      r = ((b0 >> 4) * 255 + 7) / 15;
      g = ((b0 & 15) * 255 + 7) / 15;
      b = ((b1 >> 4) * 255 + 7) / 15;
      a = ((b1 & 15) * 255 + 7) / 15;
      break;
    case BITMAP_FORMAT_A_8:
      // Colour stays 0, so 128 expands to 0x00000080.
      a = b0;
      break;
    case BITMAP_FORMAT_RGB_888:
      r = b0, g = b1, b = b2;
      break;
    case BITMAP_FORMAT_BGRA_8888:
      r = b2, g = b1, b = b0, a = b3;
      break;
    default:
      break;  // ended the process above
  }
  *out = r << 24 | g << 16 | b << 8 | a;
  return true;
}

}  // namespace quillora
