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

// Whole groups are decoded at once: white space, a zero byte, a bad
// character or pad characters at any position of a long text, in any place of
// its group, give what they give in a short one.
TEST(Base64Test, DecodeWebSafeAtEveryPositionOfALongText) {
  std::string bytes;
  for (int n = 0; n < 48; ++n) bytes += static_cast<char>(n * 53 + 5);
  std::string text;
  ovra::EncodeWebSafeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  ASSERT_EQ(64u, text.size());
  const auto decode = [](const std::string& t, std::string* out) {
    return ovra::DecodeWebSafeBase64(t.data(), static_cast<int64_t>(t.size()), out);
  };
  for (size_t at = 0; at <= text.size(); ++at) {
    std::string out;
    for (const char* space : {" ", "\n", " \t "}) {
      EXPECT_TRUE(decode(text.substr(0, at) + space + text.substr(at), &out)) << at;
      EXPECT_EQ(bytes, out) << at;
    }
    // One character left before the zero byte carries no whole byte.
    const bool whole = at % 4 != 1;
    EXPECT_EQ(whole, decode(text.substr(0, at) + std::string(1, '\0') + "*junk", &out)) << at;
    const size_t kept = at / 4 * 3 + (at % 4 > 0 ? at % 4 - 1 : 0);
    EXPECT_EQ(whole ? bytes.substr(0, kept) : "", out) << at;
    if (at == text.size()) continue;
    std::string faulty = text;
    faulty[at] = '*';
    out = "junk";
    EXPECT_FALSE(decode(faulty, &out)) << at;
    EXPECT_EQ("", out);
    // A pad ends the data: what follows must be pad characters or spaces.
    EXPECT_FALSE(decode(text.substr(0, at) + "=" + text.substr(at), &out)) << at;
  }
}

}  // namespace
