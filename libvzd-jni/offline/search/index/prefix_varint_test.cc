#include "offline/search/index/prefix_varint.h"

#include <string>

#include "gtest/gtest.h"
#include "wire_bytes.h"

namespace {

using orv_schema_testing::HexBytes;

struct VarintCase {
  uint64_t value;
  const char* form32;  // null: not a 32-bit value
  const char* form64;
};

// Every length boundary of both forms, and the worked examples.
const VarintCase kCases[] = {
    {0, "00", "00"},
    {127, "7F", "7F"},
    {128, "80 02", "80 02"},
    {300, "AC 04", "AC 04"},
    {16383, "BF FF", "BF FF"},
    {16384, "C0 00 02", "C0 00 02"},
    {100000, "C0 35 0C", "C0 35 0C"},
    {2097151, "DF FF FF", "DF FF FF"},
    {2097152, "E0 00 00 02", "E0 00 00 02"},
    {268435455, "EF FF FF FF", "EF FF FF FF"},
    {268435456, "FF 00 00 00 10", "F0 00 00 00 02"},
    {4000000000u, "FF 00 28 6B EE", "F0 00 65 CD 1D"},
    {4294967295u, "FF FF FF FF FF", "F7 FF FF FF 1F"},
    {(uint64_t{1} << 35) - 1, nullptr, "F7 FF FF FF FF"},
    {uint64_t{1} << 35, nullptr, "F8 00 00 00 00 02"},
    {(uint64_t{1} << 42) - 1, nullptr, "FB FF FF FF FF FF"},
    {uint64_t{1} << 42, nullptr, "FC 00 00 00 00 00 02"},
    {(uint64_t{1} << 49) - 1, nullptr, "FD FF FF FF FF FF FF"},
    {uint64_t{1} << 49, nullptr, "FE 00 00 00 00 00 00 02"},
    {(uint64_t{1} << 56) - 1, nullptr, "FE FF FF FF FF FF FF FF"},
    {uint64_t{1} << 56, nullptr, "FF 00 00 00 00 00 00 00 01"},
    {~uint64_t{0}, nullptr, "FF FF FF FF FF FF FF FF FF"},
};

TEST(PrefixVarintTest, BothFormsAtEveryLengthBoundary) {
  for (const VarintCase& c : kCases) {
    SCOPED_TRACE(c.value);
    std::string out64;
    PrefixVarint::Append64(&out64, c.value);
    EXPECT_EQ(HexBytes(out64), c.form64);
    uint64_t back64 = 0;
    EXPECT_EQ(PrefixVarint::Parse64(out64.data(), &back64), out64.data() + out64.size());
    EXPECT_EQ(back64, c.value);
    if (c.form32 == nullptr) continue;
    std::string out32;
    PrefixVarint::Append32(&out32, static_cast<uint32_t>(c.value));
    EXPECT_EQ(HexBytes(out32), c.form32);
    uint32_t back32 = 0;
    EXPECT_EQ(PrefixVarint::Parse32(out32.data(), &back32), out32.data() + out32.size());
    EXPECT_EQ(back32, c.value);
    // A limit one byte short refuses the form; the exact limit accepts it.
    EXPECT_EQ(PrefixVarint::Parse32WithLimit(out32.data(), out32.data() + out32.size() - 1,
                                             &back32),
              nullptr);
    EXPECT_NE(PrefixVarint::Parse32WithLimit(out32.data(), out32.data() + out32.size(), &back32),
              nullptr);
    EXPECT_EQ(PrefixVarint::Parse64WithLimit(out64.data(), out64.data() + out64.size() - 1,
                                             &back64),
              nullptr);
  }
}

TEST(PrefixVarintTest, FiveByteFormIgnoresTheLowBitsOfItsFirstByte) {
  const char bytes[] = {'\xF3', 1, 2, 3, 4};
  uint32_t value = 0;
  EXPECT_EQ(PrefixVarint::Parse32(bytes, &value), bytes + 5);
  EXPECT_EQ(value, 67305985u);
}

TEST(PrefixVarintTest, EncodeWritesOnlyTheEncodedBytes) {
  for (uint32_t value : {5u, 300u, 100000u, 2097152u, 4000000000u}) {
    char buffer[PrefixVarint::kMax32 + 1];
    std::fill(buffer, buffer + sizeof(buffer), '\x5A');
    char* end = PrefixVarint::Encode32(buffer, value);
    for (char* p = end; p < buffer + sizeof(buffer); ++p) EXPECT_EQ(*p, '\x5A') << value;
  }
}

}  // namespace
