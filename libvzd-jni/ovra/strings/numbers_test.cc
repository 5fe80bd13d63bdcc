#include "ovra/strings/numbers.h"

#include <errno.h>

#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "ovra/strings/strcat.h"
#include "ovra/strings/stringpiece.h"
#include "ovra/strings/stringprintf.h"

namespace {

TEST(SafeParseIntTest, Cases32) {
  const struct {
    const char* text;
    int base;
    int32_t value;
    bool ok;
  } kCases[] = {
      {" +42 ", 10, 42, true},
      {"0x1F", 0, 31, true},
      {"0X1f", 0, 31, true},
      {"0x1F", 16, 31, true},
      {"1F", 16, 31, true},
      {"017", 0, 15, true},
      {"0", 0, 0, true},
      {"-0", 0, 0, true},
      {"19", 0, 19, true},
      {"2147483647", 10, 2147483647, true},
      {"2147483648", 10, 2147483647, false},
      {"-2147483648", 10, std::numeric_limits<int32_t>::min(), true},
      {"-2147483649", 10, std::numeric_limits<int32_t>::min(), false},
      {"99999999999999", 10, 2147483647, false},
      {"12a", 10, 12, false},
      {"-12a", 10, -12, false},
      {"z", 36, 35, true},
      {"101", 2, 5, true},
      {"102", 2, 2, false},
      {"1", 1, 0, false},
      {"1", 37, 0, false},
      {"", 10, 0, false},
      {"   ", 10, 0, false},
      {"-", 10, 0, false},
      {"+", 10, 0, false},
      {"0x", 0, 0, false},
      {"1 2", 10, 1, false},
      {"08", 0, 0, false},
      {"\t\n-7\r", 10, -7, true},
  };
  for (const auto& c : kCases) {
    int32_t v = -99;
    EXPECT_EQ(c.ok, SafeParseInt32(c.text, &v, c.base)) << '"' << c.text << '"';
    EXPECT_EQ(c.value, v) << '"' << c.text << '"';
  }
}

TEST(SafeParseIntTest, Cases64) {
  const struct {
    const char* text;
    int base;
    int64_t value;
    bool ok;
  } kCases[] = {
      {"9223372036854775807", 10, std::numeric_limits<int64_t>::max(), true},
      {"9223372036854775808", 10, std::numeric_limits<int64_t>::max(), false},
      {"-9223372036854775808", 10, std::numeric_limits<int64_t>::min(), true},
      {"-9223372036854775809", 10, std::numeric_limits<int64_t>::min(), false},
      {"0x7fffffffffffffff", 0, std::numeric_limits<int64_t>::max(), true},
      {"-0x8000000000000000", 0, std::numeric_limits<int64_t>::min(), true},
      {"4294967296", 10, 4294967296LL, true},
  };
  for (const auto& c : kCases) {
    int64_t v = -99;
    EXPECT_EQ(c.ok, SafeParseInt64(c.text, &v, c.base)) << c.text;
    EXPECT_EQ(c.value, v) << c.text;
  }
}

TEST(StrToInt32ClampedTest, ClampsAndSetsErrno) {
  const struct {
    const char* text;
    int32_t value;
    bool range_error;
  } kCases[] = {
      {"123", 123, false},
      {"-2147483648", std::numeric_limits<int32_t>::min(), false},
      {"2147483648", std::numeric_limits<int32_t>::max(), true},
      {"-2147483649", std::numeric_limits<int32_t>::min(), true},
      {"99999999999999999999999", std::numeric_limits<int32_t>::max(), true},
      {"-99999999999999999999999", std::numeric_limits<int32_t>::min(), true},
  };
  for (const auto& c : kCases) {
    errno = EINTR;
    char* end = nullptr;
    EXPECT_EQ(c.value, StrToInt32Clamped(c.text, &end, 10)) << c.text;
    EXPECT_EQ(c.range_error ? ERANGE : EINTR, errno) << c.text;
    EXPECT_EQ('\0', *end);
  }
}

TEST(FormatIntTest, Cases) {
  char buf[kFastInt64BufferSize];
  const struct {
    int64_t value;
    const char* text;
  } k64[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {-1, "-1"},
      {99, "99"},
      {100, "100"},
      {4294967295LL, "4294967295"},
      {4294967296LL, "4294967296"},
      {1000000000000000000LL, "1000000000000000000"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {-4294967296LL, "-4294967296"},
  };
  for (const auto& c : k64) {
    char* end = FormatInt64ToBuffer(c.value, buf);
    EXPECT_STREQ(c.text, buf);
    EXPECT_EQ('\0', *end);
    EXPECT_EQ(strlen(c.text), static_cast<size_t>(end - buf));
  }
  FormatUInt64ToBuffer(std::numeric_limits<uint64_t>::max(), buf);
  EXPECT_STREQ("18446744073709551615", buf);
  FormatUInt64ToBuffer(100000000000000000ULL + 5, buf);  // the nine low digits keep their zeros
  EXPECT_STREQ("100000000000000005", buf);
  FormatInt32ToBuffer(std::numeric_limits<int32_t>::min(), buf);
  EXPECT_STREQ("-2147483648", buf);
  FormatUInt32ToBuffer(4294967295u, buf);
  EXPECT_STREQ("4294967295", buf);
  EXPECT_EQ(buf + 1, FormatInt32ToBuffer(0, buf));
}

TEST(FormatDoubleTest, ShortestExactForm) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.33333333333333331"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : kCases) {
    char buf[kFormatDoubleBufferSize];
    EXPECT_EQ(buf, FormatDouble(buf, c.value));
    EXPECT_STREQ(c.text, buf);
  }
}

TEST(StringFormatTest, SmallAndLarge) {
  EXPECT_EQ("a-7-x", StringFormat("a-%d-%s", 7, "x"));
  const std::string big(5000, 'q');
  EXPECT_EQ(big, StringFormat("%s", big.c_str()));
  std::string out = "pre:";
  StringAppendFormat(&out, "%05d|%s", 42, big.c_str());
  EXPECT_EQ("pre:00042|" + big, out);
  std::string exact(1023, 'e');
  EXPECT_EQ(exact, StringFormat("%s", exact.c_str()));
  exact.push_back('e');
  EXPECT_EQ(exact, StringFormat("%s", exact.c_str()));
}

TEST(StrCatTest, Concatenation) {
  EXPECT_EQ("ab", StrConcat("a", "b"));
  EXPECT_EQ("abc", StrConcat("a", StringPiece(), "bc"));
  EXPECT_EQ("abcd", StrConcat("a", "b", "c", "d"));
  const StringPiece pieces[] = {"x", "", "yz"};
  EXPECT_EQ("xyz", StrConcatPieces(pieces, 3));
  std::string s = "0";
  StrAppendPieces(&s, "1");
  StrAppendPieces(&s, "2", "3");
  StrAppendPieces(&s, "4", "", "5");
  EXPECT_EQ("012345", s);
  EXPECT_EQ("", StringFromPointerAndLength(nullptr, 5));
  EXPECT_EQ("ab", StringFromPointerAndLength("abc", 2));
  CopyPieceToString("new", &s);
  EXPECT_EQ("new", s);
  EXPECT_EQ(std::string("\x12\x34\x56\x78", 4), BigEndian32String(0x12345678));
  EXPECT_EQ(std::string("\xff\xff\xff\xfe", 4), BigEndian32String(-2));
}

}  // namespace
