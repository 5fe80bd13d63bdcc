/*
 * Pins down the numeric behaviour of the colour conversions: byte order, truncation, clamping, NaN
 * handling and hue wrapping. Packing and premultiplication are compared exactly, while most HSV
 * results get a small tolerance because thirds and sixths of a turn have no exact float form.
 */
#include "engine/colors/colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

const glm::vec4 kRed(1, 0, 0, 1);

TEST(ColorsTest, OpaqueRedInTheThreeOrders) {
  // Opaque red reads the same in ABGR and RGBA, since red and alpha are both 0xff and merely swap
  // places; the colour with four different bytes below tells them apart.
  EXPECT_EQ(PackABGR(kRed), 0xff0000ffu);
  EXPECT_EQ(PackARGB(kRed), 0xffff0000u);
  EXPECT_EQ(PackRGBA(kRed), 0xff0000ffu);
  EXPECT_EQ(UnpackABGR(0xff0000ffu), kRed);
  EXPECT_EQ(UnpackARGB(0xffff0000u), kRed);
  EXPECT_EQ(UnpackRGBA(0xff0000ffu), kRed);
  // The orders differ where the channels differ.
  const glm::vec4 c(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f);
  EXPECT_EQ(PackABGR(c), 0x44332211u);
  EXPECT_EQ(PackARGB(c), 0x44112233u);
  EXPECT_EQ(PackRGBA(c), 0x11223344u);
}

TEST(ColorsTest, ByteOfAUnitValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Truncation shows in three rows: 0.5 gives 127.5 and so 127, 1/256 gives 0.996 and so 0, and
  // 0.999 gives 254.745 and so 254.
  const struct {
    float x;
    int byte;
  } cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {1.0f / 256, 0}, {nan, 255},
               {2.0f, 255}, {-1.0f, 0}, {0.999f, 254}};
  for (const auto& c : cases) EXPECT_EQ(ColorByteFromUnit(0, 255, c.x), c.byte) << c.x;
  // 10 + 10 * 0.55 is 15.5, cut to 15.
  EXPECT_EQ(ColorByteFromUnit(10, 20, 0.55f), 15);
  EXPECT_EQ(PackRGBA({nan, 2.0f, -3.0f, 0.5f}), 0xffff007fu);
}

TEST(ColorsTest, UnpackThenPackIsTheIdentityForEveryByteInEveryPosition) {
  for (int shift = 0; shift < 32; shift += 8) {
    for (uint32_t b = 0; b < 256; ++b) {
      // The byte under test gets 0x5a as its neighbour; at shift 24 the modulo wraps that
      // neighbour round to the low byte.
      const uint32_t w = b << shift | (0x5au << ((shift + 8) % 32));
      EXPECT_EQ(PackABGR(UnpackABGR(w)), w);
      EXPECT_EQ(PackARGB(UnpackARGB(w)), w);
      EXPECT_EQ(PackRGBA(UnpackRGBA(w)), w);
    }
  }
}

TEST(ColorsTest, Premultiplication) {
  // These values are exact in binary, so strict equality holds.
  EXPECT_EQ(ToPremultiplied({1, 0.5f, 0.25f, 0.5f}), glm::vec4(0.5f, 0.25f, 0.125f, 0.5f));
  EXPECT_EQ(FromPremultiplied({0.5f, 0.25f, 0.125f, 0.5f}), glm::vec4(1, 0.5f, 0.25f, 0.5f));
  const glm::vec4 zero_alpha = FromPremultiplied({0.5f, 0, 0.1f, 0});
  EXPECT_FALSE(std::isfinite(zero_alpha.r));
  EXPECT_FALSE(std::isfinite(zero_alpha.g));  // 0 / 0
  EXPECT_EQ(zero_alpha.a, 0.0f);
}

TEST(ColorsTest, FlooredModTakesTheSignOfTheDivisor) {
  EXPECT_EQ(FlooredMod(-30, 360), 330.0f);
  EXPECT_EQ(FlooredMod(390, 360), 30.0f);
  // 30 / -360 floors to -1, and 30 - 360 is -330.
  EXPECT_EQ(FlooredMod(30, -360), -330.0f);
  EXPECT_FLOAT_EQ(FlooredMod(-0.25f, 1.0f), 0.75f);
}

TEST(HsvTest, HueIsAFractionOfATurnAndConvertsBack) {
  const struct {
    glm::vec4 rgba, hsva;
  } kCases[] = {
      {{1, 0, 0.5f, 1}, {11.0f / 12, 1, 1, 1}},  // floor-mod keeps the hue positive
      {{0.5f, 0.5f, 0.5f, 0.3f}, {0, 0, 0.5f, 0.3f}},
      {{0, 1, 0, 1}, {1.0f / 3, 1, 1, 1}},
      {{0, 0, 0.5f, 0.5f}, {2.0f / 3, 1, 0.5f, 0.5f}},
      {{1, 1, 0, 1}, {1.0f / 6, 1, 1, 1}},
      {{0, 0, 0, 1}, {0, 0, 0, 1}},
  };
  for (const auto& c : kCases) {
    const glm::vec4 hsva = RGBtoHSV(c.rgba);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(hsva[i], c.hsva[i], 1e-6) << i;
    const glm::vec4 back = HSVtoRGB(hsva);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], c.rgba[i], 1e-6) << i;
  }
}

TEST(HsvTest, NanChannelsCountAsZeroAndHueWraps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With both NaN channels read as 0 this is pure green, a third of a turn.
  const glm::vec4 hsva = RGBtoHSV({nan, 1, nan, 1});
  EXPECT_NEAR(hsva.x, 1.0f / 3, 1e-6);
  EXPECT_EQ(hsva.y, 1);
  const glm::vec4 wrapped = HSVtoRGB({1.25f, 1, 1, 1});
  const glm::vec4 direct = HSVtoRGB({0.25f, 1, 1, 1});
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(wrapped[i], direct[i], 1e-6);
}

}  // namespace
}  // namespace quillora
