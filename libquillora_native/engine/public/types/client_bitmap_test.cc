/*
 * Checks the bitmap description, the format names and sizes, and the expansion of single texels,
 * including the fatal exit and the refusals at the end of the buffer. Tables hold the cases, and a
 * failed expectation prints the format's name where the name itself is not under test.
 */
#include "engine/public/types/client_bitmap.h"

#include <gtest/gtest.h>

#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace {

TEST(ClientBitmapTest, ToStringOfTwoByThreeRgba) {
  const auto bitmap = testing::VectorClientBitmap::Rgba(2, 3, std::vector<uint32_t>(6, 0));
  EXPECT_EQ(bitmap.ToString(),
            StringPrintf("size:  (2, 3), format BITMAP_FORMAT_RGBA_8888, address %p",
                         static_cast<const void*>(bitmap.ImageByteData())));
}

TEST(ClientBitmapTest, FormatNamesAndTexelSizes) {
  const struct {
    ImageFormat format;
    const char* name;
    uint32_t bytes;
  } cases[] = {{BITMAP_FORMAT_RGBA_8888, "BITMAP_FORMAT_RGBA_8888", 4},
               {BITMAP_FORMAT_RGB_565, "BITMAP_FORMAT_RGB_565", 2},
               {BITMAP_FORMAT_RGBA_4444, "BITMAP_FORMAT_RGBA_4444", 2},
               {BITMAP_FORMAT_A_8, "BITMAP_FORMAT_A_8", 1},
               {BITMAP_FORMAT_RGB_888, "BITMAP_FORMAT_RGB_888", 3},
               {BITMAP_FORMAT_BGRA_8888, "BITMAP_FORMAT_BGRA_8888", 4}};
  for (const auto& c : cases) {
    EXPECT_STREQ(ImageFormatName(c.format), c.name);
    EXPECT_EQ(bytesPerTexelForFormat(c.format), c.bytes) << c.name;
  }
  EXPECT_STREQ(ImageFormatName(BITMAP_FORMAT_NONE), "BITMAP_FORMAT_NONE");
  // 3 lies between the numbers of two formats, so it takes the fallback name.
  EXPECT_STREQ(ImageFormatName(3), "(unknown image format!)");
}

TEST(ClientBitmapDeathTest, TexelSizeOfUnsupportedFormatExits) {
  const struct {
    uint32_t format;
    // These are regular expressions matched against the error output, hence the escaped
    // parentheses; the closing "in" requires the log line to go on after the message.
    const char* text;
  } cases[] = {{0, "unsupported format BITMAP_FORMAT_NONE in"},
               {5, "unsupported format \\(unknown image format!\\) in"}};
  for (const auto& c : cases) {
    // The statement runs in a child process, so neither the exit nor the replaced hook reaches the
    // other tests.
    EXPECT_EXIT(
        {
          SetExitHook([] {});
          bytesPerTexelForFormat(static_cast<ImageFormat>(c.format));
        },
        ::testing::ExitedWithCode(1), c.text);
  }
}

TEST(ClientBitmapTest, ExpandToRgba8888) {
  const struct {
    ImageFormat format;
    std::vector<uint8_t> texel;
    uint32_t rgba;
  } cases[] = {
      {BITMAP_FORMAT_RGB_565, {248, 0}, 0xff0000ffu},
      {BITMAP_FORMAT_RGB_565, {0x07, 0xe0}, 0x00ff00ffu},
      {BITMAP_FORMAT_RGB_565, {0x00, 0x1f}, 0x0000ffffu},
      {BITMAP_FORMAT_A_8, {128}, 0x00000080u},
      {BITMAP_FORMAT_RGBA_8888, {1, 2, 3, 4}, 0x01020304u},
      {BITMAP_FORMAT_BGRA_8888, {1, 2, 3, 4}, 0x03020104u},
      {BITMAP_FORMAT_RGB_888, {9, 8, 7}, 0x090807ffu},
      {BITMAP_FORMAT_RGBA_4444, {0xf0, 0x8f}, 0xff0088ffu},
  };
  for (const auto& c : cases) {
    uint32_t out = 0;
    // The end is exactly one texel on, so a texel that just fits must be accepted. In the 4444
    // case, 0x8f splits into blue 8, widened to 136 (0x88), and alpha 15, widened to 255.
    ASSERT_TRUE(ExpandToRGBA8888(c.format, c.texel.data(), c.texel.data() + c.texel.size(), &out));
    EXPECT_EQ(out, c.rgba) << ImageFormatName(c.format);
  }
}

TEST(ClientBitmapTest, ExpandRefusesATexelBeyondTheEnd) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  // Starts at 0 so that the all ones below can only come from the refused call.
  uint32_t out = 0;
  EXPECT_FALSE(ExpandToRGBA8888(BITMAP_FORMAT_RGBA_8888, bytes, bytes + 3, &out));
  EXPECT_EQ(out, 0xffffffffu);
  // The end lies one byte before the texel; as an unsigned distance, -1 would look like ample
  // room, so this needs its own test.
  EXPECT_FALSE(ExpandToRGBA8888(BITMAP_FORMAT_A_8, bytes + 2, bytes + 1, &out));
  EXPECT_TRUE(ExpandToRGBA8888(BITMAP_FORMAT_RGB_888, bytes + 1, bytes + 4, &out));
}

}  // namespace
}  // namespace quillora
