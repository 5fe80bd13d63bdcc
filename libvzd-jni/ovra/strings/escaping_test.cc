#include "ovra/strings/escaping.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(Base64Test, Encode) {
  const struct {
    std::string bytes;
    const char* standard;
    const char* web_safe;
  } kCases[] = {
      {"", "", ""},
      {"a", "YQ==", "YQ"},
      {"ab", "YWI=", "YWI"},
      {"ABC", "QUJD", "QUJD"},
      {"abcd", "YWJjZA==", "YWJjZA"},
      {"\xfb\xff", "+/8=", "-_8"},
      {"\xff\xff\xff", "////", "____"},
      {std::string("\0\0\0\0", 4), "AAAAAA==", "AAAAAA"},
  };
  for (const auto& c : kCases) {
    std::string out = "junk";
    ovra::EncodeBase64(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), &out);
    EXPECT_EQ(c.standard, out);
    ovra::EncodeWebSafeBase64(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), &out);
    EXPECT_EQ(c.web_safe, out);
    std::string back;
    EXPECT_TRUE(ovra::DecodeWebSafeBase64(out.data(), static_cast<int64_t>(out.size()), &back));
    EXPECT_EQ(c.bytes, back);
  }
  std::string untouched = "keep";
  ovra::EncodeBase64("x", -1, &untouched);
  EXPECT_EQ("keep", untouched);
  EXPECT_EQ(4u, ovra::Base64EncodedLength(1, true));
  EXPECT_EQ(2u, ovra::Base64EncodedLength(1, false));
  EXPECT_EQ(3u, ovra::Base64EncodedLength(2, false));
  EXPECT_EQ(8u, ovra::Base64EncodedLength(6, false));
  char small[3];
  EXPECT_EQ(0u, ovra::Base64EncodeInto(reinterpret_cast<const unsigned char*>("a"), 1, small, 3,
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true));
}

TEST(Base64Test, DecodeWebSafe) {
  const struct {
    std::string text;
    bool ok;
    std::string bytes;
  } kCases[] = {
      {"YQ", true, "a"},
      {"YQ==", true, "a"},
      {"YQ..", true, "a"},
      {"YQ.=", true, "a"},
      {"Y Q = =", true, "a"},
      {"QU\nJD", true, "ABC"},
      {" QUJD ", true, "ABC"},
      {"QUJDYQ", true, "ABCa"},
      {"-_8", true, "\xfb\xff"},
      {"-_8=", true, "\xfb\xff"},
      {"", true, ""},
      {"Q", false, ""},            // a single leftover character
      {"QUJDY", false, ""},
      {"YQ=", false, ""},          // one pad after a two-character group
      {"YWI==", false, ""},        // two pads after a three-character group
      {"QUJD=", false, ""},        // a pad after a complete group
      {"YQ==YQ==", false, ""},     // data after pad characters
      {"+/8=", false, ""},         // the standard alphabet is not web-safe
      {"QU*D", false, ""},
      {std::string("YQ\0junk", 7), true, "a"},  // a zero byte ends the input
  };
  for (const auto& c : kCases) {
    std::string out = "junk";
    EXPECT_EQ(c.ok, ovra::DecodeWebSafeBase64(c.text.data(), static_cast<int64_t>(c.text.size()), &out))
        << testing::PrintToString(c.text);
    EXPECT_EQ(c.bytes, out) << testing::PrintToString(c.text);
  }
}

}  // namespace
