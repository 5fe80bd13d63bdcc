/*
 * Checks that formatted text arrives whole on both sides of the stack buffer size and with zero
 * bytes inside, and that a failed conversion leaves the output as it was.
 */
#include "geo/render/kavri/base/stringprintf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(StringPrintfTest, FormatsAndAppends) {
  EXPECT_EQ(StringPrintf("%d-%s-%.2f", 7, "ab", 1.5), "7-ab-1.50");
  EXPECT_EQ(StringPrintf("%s", ""), "");
  std::string out = "keep:";
  StringAppendF(&out, "%x", 255);
  StringAppendF(&out, "%c", 'z');
  EXPECT_EQ(out, "keep:ffz");
}

TEST(StringPrintfTest, TextsAroundTheStackBufferSizeComeOutWhole) {
  // The closing ">" makes the formatted length n + 1: 1022 gives 1023, the longest text that fits
  // on the stack, and 1023 gives 1024, the first that needs the heap.
  for (size_t n : {1022u, 1023u, 1024u, 1025u, 4096u, 100000u}) {
    const std::string body(n, 'q');
    std::string out = "<";
    StringAppendF(&out, "%s>", body.c_str());
    ASSERT_EQ(out.size(), n + 2) << n;
    EXPECT_EQ(out, "<" + body + ">") << n;
  }
}

TEST(StringPrintfTest, EmbeddedZeroBytesAreKept) {
  const std::string out = StringPrintf("a%cb", '\0');
  // The explicit length is needed because construction from a bare literal stops at the zero byte.
  EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(StringPrintfTest, AnEncodingErrorAppendsNothing) {
  // In the C locale a wide character outside ASCII cannot be converted.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string returned here.
  const std::string saved = previous != nullptr ? previous : "C";
  std::setlocale(LC_ALL, "C");
  std::string out = "before";
  const wchar_t wide[] = {0x4e2d, 0};
  StringAppendF(&out, "%ls", wide);
  EXPECT_EQ(out, "before");
  // The 2000 characters before the bad one convert well, yet none is appended, since the call as a
  // whole reports an error.
  const std::string long_wide_prefix(2000, 'p');
  StringAppendF(&out, "%s%ls", long_wide_prefix.c_str(), wide);
  EXPECT_EQ(out, "before");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
