#include "util/coding/varint.h"

#include <signal.h>

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/coding/coder.h"

namespace {

TEST(VarintTest, EncodeLengths) {
  const struct {
    uint64_t value;
    std::string bytes;
  } kCases[] = {
      {0, std::string("\x00", 1)},
      {1, "\x01"},
      {127, "\x7f"},
      {128, "\x80\x01"},
      {300, "\xac\x02"},
      {0xffffffffULL, "\xff\xff\xff\xff\x0f"},
      {1ULL << 63, "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01"},
      {~0ULL, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"},
  };
  for (const auto& c : kCases) {
    std::string out;
    PutVarint64(&out, c.value);
    EXPECT_EQ(c.bytes, out) << c.value;
    char buf[kMaxVarint64Bytes];
    EXPECT_EQ(c.bytes.size(), static_cast<size_t>(EncodeVarint64ToArray(buf, c.value) - buf));
    if (c.value <= 0xffffffffULL) {
      std::string out32 = "p";
      PutVarint32(&out32, static_cast<uint32_t>(c.value));
      EXPECT_EQ("p" + c.bytes, out32);
    }
  }
}

TEST(VarintTest, ParseWithLimit) {
  const struct {
    std::string bytes;
    bool ok;
    uint64_t value;
    size_t used;
  } kCases[] = {
      {"", false, 0, 0},
      {"\x05", true, 5, 1},
      {"\x80", false, 0, 0},  // runs into the limit
      {"\xac\x02", true, 300, 2},
      {"\xac\x02zzzzzzzzzz", true, 300, 2},
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", true, 1ULL << 63, 10},
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x02", false, 0, 0},  // tenth byte above 1
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x02zz", false, 0, 0},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\x81", false, 0, 0},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff", false, 0, 0},
  };
  for (const auto& c : kCases) {
    // An exact-size heap copy so that ASan flags any read past the limit.
    std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    const char* begin = bytes.data();
    uint64_t value = 12345;
    const char* end = ParseVarint64WithLimit(begin, begin + bytes.size(), &value);
    if (!c.ok) {
      EXPECT_EQ(nullptr, end) << testing::PrintToString(c.bytes);
      continue;
    }
    ASSERT_NE(nullptr, end) << testing::PrintToString(c.bytes);
    EXPECT_EQ(c.used, static_cast<size_t>(end - begin));
    EXPECT_EQ(c.value, value);
  }
  uint64_t v;
  EXPECT_EQ(nullptr, ParseVarint64("\x80\x80\x80\x80\x80\x80\x80\x80\x80\x02", &v));
}

TEST(VarintTest, RoundTrip) {
  for (int shift = 0; shift < 64; ++shift) {
    for (uint64_t delta : {0ULL, 1ULL}) {
      const uint64_t value = (1ULL << shift) - delta;
      std::string out;
      PutVarint64(&out, value);
      uint64_t back = 0;
      const char* end = ParseVarint64WithLimit(out.data(), out.data() + out.size(), &back);
      ASSERT_EQ(out.data() + out.size(), end);
      EXPECT_EQ(value, back);
    }
  }
}

TEST(VarintTest, Parse32WithLimit) {
  const struct {
    std::string bytes;
    bool ok;
    uint32_t value;
    size_t used;
  } kCases[] = {
      {"", false, 0, 0},
      {"\x7f", true, 127, 1},
      {"\xac\x02", true, 300, 2},
      {"\xff\xff\xff\xff\x0f", true, 0xffffffffu, 5},
      {"\xff\xff\xff\xff\x10", false, 0, 0},  // fifth byte above 15
      {"\xff\xff\xff\xff\x8f\x01", false, 0, 0},
      {"\xff\xff", false, 0, 0},
  };
  for (const auto& c : kCases) {
    std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    uint32_t value = 7;
    const char* end = Varint::Parse32WithLimit(bytes.data(), bytes.data() + bytes.size(), &value);
    if (!c.ok) {
      EXPECT_EQ(nullptr, end) << testing::PrintToString(c.bytes);
      continue;
    }
    ASSERT_NE(nullptr, end) << testing::PrintToString(c.bytes);
    EXPECT_EQ(c.used, static_cast<size_t>(end - bytes.data()));
    EXPECT_EQ(c.value, value);
  }
}

TEST(FirstSetBitTest, Cases) {
  const uint64_t none[2] = {0, 0};
  const uint64_t second[3] = {0, 8, 1};
  const uint64_t first[1] = {1ULL << 63};
  EXPECT_EQ(128u, FirstSetBit(none, 2));
  EXPECT_EQ(67u, FirstSetBit(second, 3));
  EXPECT_EQ(63u, FirstSetBit(first, 1));
  EXPECT_EQ(0u, FirstSetBit(none, 0));
}

TEST(ByteEncoderTest, GrowsAndEncodes) {
  ByteEncoder e;
  EXPECT_TRUE(e.ensure_allowed());
  EXPECT_EQ(0u, e.avail());
  e.put8(7);
  e.PutVarint32(300);
  e.PutBytes("xyz", 3);
  for (int i = 0; i < 1000; ++i) e.PutVarint64(~0ULL);
  EXPECT_EQ(1u + 2 + 3 + 10000, e.length());
  EXPECT_EQ(std::string("\x07\xac\x02xyz", 6), e.contents().substr(0, 6).ToString());
}

TEST(ByteEncoderDeathTest, FixedBufferCannotGrow) {
  char buf[4];
  ByteEncoder e(buf, sizeof(buf));
  e.PutBytes("abcd", 4);
  EXPECT_FALSE(e.ensure_allowed());
  EXPECT_EXIT(e.put8(1), testing::KilledBySignal(SIGABRT),
              testing::HasSubstr("native : coder:36 Check failed: ensure_allowed() \n"));
}

}  // namespace
