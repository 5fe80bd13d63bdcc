#include "util/hash/hash.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

struct Golden {
  size_t length;
  uint64_t hash64;
  uint64_t hash64_with_seed;
  uint32_t seeded_hash32;
};

// Values of the independent reference model in tools/hashref/hashref.py.
const Golden kGolden[] = {
#include "util/hash/hash_golden_values.inc"
};

constexpr uint64_t kSeed64 = 0x0123456789abcdefULL;
constexpr uint32_t kSeed32 = 0xdeadbeefU;

// The reference's input: the low bytes of a 32-bit xorshift stream.
std::string GoldenInput(size_t n) {
  std::string out;
  uint32_t x = 0x9e3779b9;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out.push_back(static_cast<char>(x & 0xff));
  }
  return out;
}

TEST(HashTest, GoldenValuesAtEveryLength) {
  const std::string input = GoldenInput(300);
  ASSERT_EQ(301u, sizeof(kGolden) / sizeof(kGolden[0]));
  for (const Golden& g : kGolden) {
    // A private copy of exactly `length` bytes so that ASan flags any read past it.
    std::vector<char> bytes(input.begin(), input.begin() + static_cast<long>(g.length));
    const char* p = bytes.empty() ? "" : bytes.data();
    EXPECT_EQ(g.hash64, Hash64(p, g.length)) << "length " << g.length;
    EXPECT_EQ(g.hash64_with_seed, Hash64WithSeed(p, g.length, kSeed64)) << "length " << g.length;
    EXPECT_EQ(g.seeded_hash32, SeededHash32(p, g.length, kSeed32)) << "length " << g.length;
  }
}

TEST(HashTest, FixedPoints) {
  EXPECT_EQ(0x9ae16a3b2f904014ULL, Hash64("", 0));
  EXPECT_EQ(0x9ae16a3b2f904014ULL, Fingerprint64(StringPiece()));
  EXPECT_EQ(77u, SeededHash32("", 0, 77));
  EXPECT_EQ(Hash64("abc", 3), Fingerprint64("abc", 3));
}

TEST(HashTest, MiddleLengthsAreTheBaseHash) {
  const std::string input = GoldenInput(300);
  for (size_t n : {97u, 128u, 200u, 256u}) {
    EXPECT_EQ(Hash64Base(input.data(), n) ^ 91, Hash64(input.data(), n)) << n;
  }
  EXPECT_EQ(Hash64WithSeeds(input.data(), 257, 81, 0) ^ 91, Hash64(input.data(), 257));
}

TEST(HashTest, SeededHash32MixesOncePerTwelveBytes) {
  // 12 bytes are one group and 13 are two: changing byte 12 only matters then.
  std::string a(13, 'x'), b(13, 'x');
  b[12] = 'y';
  EXPECT_EQ(SeededHash32(a.data(), 12, 5), SeededHash32(b.data(), 12, 5));
  EXPECT_NE(SeededHash32(a.data(), 13, 5), SeededHash32(b.data(), 13, 5));
}

}  // namespace

// The inlined 8-byte path must give the general hash's value for every key:
// a stream of words plus ones with a single byte or bit set or clear.
TEST(HashTest, Fingerprint64OfWordIsTheGeneralHashOfItsBytes) {
  std::vector<uint64_t> words = {0, ~0ULL, 1, 1ULL << 63, 0x0123456789abcdefULL};
  for (int bit = 0; bit < 64; ++bit) {
    words.push_back(1ULL << bit);
    words.push_back(~(1ULL << bit));
  }
  uint64_t x = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 100000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    words.push_back(x);
  }
  for (uint64_t w : words) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(w >> (8 * i));
    ASSERT_EQ(Fingerprint64OfWord(w), Fingerprint64(bytes, sizeof(bytes))) << std::hex << w;
  }
}
