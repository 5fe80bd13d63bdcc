/*
 * Checks the encoder and the reader against bytes worked out by hand, against each other in round
 * trips and, for gamma codes, against a second decoder built from ReadUnary and ReadBits. A test
 * fills an encoder, turns it into bytes and reads those in place, so the bytes must outlive the
 * reader. The random tests use fixed seeds, so that a failure can be repeated. Failing readers
 * come from streams cut short, from Fail() and from asking for more than the buffer holds.
 */
#include "offline/search/index/bit_stream.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

std::string Bytes(const BitEncoder& e) {
  std::string out;
  e.AppendTo(&out);
  return out;
}

// The reader points into s: a call on a temporary, such as ReaderOf(Bytes(e)), would leave it
// reading freed memory.
BitReader ReaderOf(const std::string& s) { return BitReader(s.data(), s.data() + s.size()); }

TEST(BitStreamTest, GammaWorkedExamples) {
  // 5 is the bits 0, 0, 1, 1, 0, so 4 + 8 = 0x0C; 2 is 0, 1, 0 and 1 is a single one bit.
  for (const auto& c : {std::make_pair(5u, '\x0C'), std::make_pair(2u, '\x02'),
                        std::make_pair(1u, '\x01')}) {
    BitEncoder e;
    e.WriteGamma(c.first);
    EXPECT_EQ(Bytes(e), std::string(1, c.second)) << c.first;
    const std::string s = Bytes(e);
    BitReader r = ReaderOf(s);
    EXPECT_EQ(r.ReadGamma(), c.first);
    EXPECT_TRUE(r.ok());
  }
}

TEST(BitStreamTest, WordBoundariesOfTheEncoder) {
  BitEncoder e;
  // A width of 0 must add nothing, even when value has bits set.
  e.Write(123, 0);
  EXPECT_EQ(e.size_in_bits(), 0u);
  e.Write(0xDEADBEEF, 32);
  EXPECT_EQ(Bytes(e), std::string("\xEF\xBE\xAD\xDE", 4));
  EXPECT_EQ(Bytes(e).size(), 4u);
  e.Write(1, 1);
  EXPECT_EQ(e.size_in_bits(), 33u);
  EXPECT_EQ(Bytes(e), std::string("\xEF\xBE\xAD\xDE\x01", 5));

  // Append keeps the bit sequence across unaligned words.
  BitEncoder a;
  // Three bits in front split each appended word over two words of a; 3 + 33 makes the 36 bits
  // below.
  a.Write(5, 3);
  BitEncoder whole = a;
  a.Append(e);
  whole.Write(0xDEADBEEF, 32);
  whole.Write(1, 1);
  EXPECT_EQ(Bytes(a), Bytes(whole));
  EXPECT_EQ(a.size_in_bits(), 36u);
}

TEST(BitStreamTest, EndPositionAfterThirteenBits) {
  BitEncoder e;
  e.Write(0x1ABC, 13);
  alignas(4) char buffer[8] = {};
  const std::string s = Bytes(e);
  std::copy(s.begin(), s.end(), buffer);
  BitReader r(buffer, buffer + s.size());
  EXPECT_EQ(r.ReadBits(13), 0x1ABCu);
  // The reader fetched 32 bits and has 19 left, 2 whole bytes, so the position is 4 - 2 = 2: the
  // second byte counts as used although 3 of its bits were not read.
  EXPECT_EQ(r.EndPosition(), buffer + 2);
  EXPECT_TRUE(r.ok());
}

// Mixed fields written once and read at every offset mod 4, from a buffer
// that ends right at the stream's last byte.
TEST(BitStreamTest, ReadersAtEveryAlignmentReadTheSameFields) {
  std::mt19937 rng(7);
  BitEncoder e;
  struct Field {
    int kind;  // 0 bits, 1 gamma, 2 unary (as zeros + one bit)
    uint32_t value;
    int n;
  };
  std::vector<Field> fields;
  for (int k = 0; k < 400; ++k) {
    const int kind = static_cast<int>(rng() % 3);
    if (kind == 0) {
      const int n = static_cast<int>(rng() % 33);
      const uint32_t v = n == 32 ? rng() : rng() & ((1u << n) - 1);
      e.Write(v, n);
      fields.push_back({0, v, n});
    } else if (kind == 1) {
      // Gamma has no form for 0, hence the | 1; the random shift mixes short and long codes.
      const uint32_t v = (rng() >> (rng() % 32)) | 1;
      e.WriteGamma(v);
      fields.push_back({1, v, 0});
    } else {
      // Up to 79 zeros, so that a run can cover a whole fetched word; Write takes at most 32 at a
      // time.
      const uint32_t zeros = rng() % 80;
      for (uint32_t z = zeros; z > 0;) {
        const int n = z > 32 ? 32 : static_cast<int>(z);
        e.Write(0, n);
        z -= n;
      }
      e.Write(1, 1);
      fields.push_back({2, zeros, 0});
    }
  }
  const std::string s = Bytes(e);
  for (int offset = 0; offset < 4; ++offset) {
    SCOPED_TRACE(offset);
    std::vector<char> storage(s.size() + 8);
    char* base = storage.data();
    while (reinterpret_cast<uintptr_t>(base) % 4 != static_cast<uintptr_t>(offset)) ++base;
    std::copy(s.begin(), s.end(), base);
    BitReader r(base, base + s.size());
    for (const Field& f : fields) {
      if (f.kind == 0) {
        ASSERT_EQ(r.ReadBits(f.n), f.value);
      } else if (f.kind == 1) {
        ASSERT_EQ(r.ReadGamma(), f.value);
      } else {
        ASSERT_EQ(r.ReadUnary(), f.value);
        // ReadUnary stops before the one bit, so it is read separately; without this the next
        // field would start a bit early.
        ASSERT_EQ(r.ReadBits(1), 1u);
      }
    }
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.EndPosition(), base + s.size());
  }
}

TEST(BitStreamTest, GammaRoundTripsUpToTheLargestValue) {
  std::vector<uint32_t> values = {1, 2, 3, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};
  // Both sides of each change in code length: 2^k - 1 takes 2k - 1 bits and 2^k takes 2k + 1.
  for (uint32_t k = 1; k < 32; ++k) values.push_back((1u << k) - 1), values.push_back(1u << k);
  BitEncoder e;
  e.Write(1, 3);  // so that codes straddle words
  for (uint32_t v : values) e.WriteGamma(v);
  const std::string s = Bytes(e);
  BitReader r = ReaderOf(s);
  EXPECT_EQ(r.ReadBits(3), 1u);
  BitReader skipper = r;
  for (uint32_t v : values) {
    EXPECT_EQ(r.ReadGamma(), v);
    skipper.SkipGamma();
  }
  EXPECT_EQ(r.EndPosition(), s.data() + s.size());
  EXPECT_EQ(skipper.EndPosition(), r.EndPosition());
  EXPECT_TRUE(r.ok());
}

// Gamma codes as a unary count and its bits read one call after another:
// the value, and after it where the reader stands and whether it is sound.
struct GammaStep {
  uint32_t value;
  uint64_t bit_address;
  bool ok;
  bool operator==(const GammaStep& o) const { return value == o.value && bit_address == o.bit_address && ok == o.ok; }
};

GammaStep ReferenceGamma(BitReader* r) {
  // Leaves ReadGamma out, so that its inline path is compared with plain reads.
  const uint32_t k = r->ReadUnary();
  uint32_t value = 0;
  if (k >= 32 || !r->ok()) {
    r->Fail();
  } else {
    value = (uint32_t{1} << k) | (r->ReadBits(static_cast<int>(k) + 1) >> 1);
  }
  return {value, r->bit_address(), r->ok()};
}

// Random streams of short and long codes, cut at every length and read from
// every bit offset, some readers marked damaged first: each code reads as the
// reference reads it, wherever it lies in the fetched words.
TEST(BitStreamTest, GammaReadsAsItsUnaryCountAndBits) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    BitEncoder e;
    for (int i = 0; i < 24; ++i) {
      // Even rounds use values of 1 to 6 bits, whose codes often lie wholly in the pending bits;
      // odd rounds go up to 32 bits and reach the slow path.
      const int bits = 1 + static_cast<int>(rng() % (round % 2 == 0 ? 6 : 32));
      e.WriteGamma(std::max<uint32_t>(1, static_cast<uint32_t>(rng() >> (32 - bits))));
      if (rng() % 5 == 0) e.Write(0, static_cast<int>(rng() % 20));  // long runs of zeros
    }
    const std::string full = Bytes(e);
    for (size_t length = 0; length <= full.size(); ++length) {
      const std::string s = full.substr(0, length);
      for (int skip = 0; skip < 40; skip += 3) {
        BitReader r = ReaderOf(s);
        r.Skip(static_cast<uint64_t>(skip));
        if ((length + skip) % 7 == 0) r.Fail();
        BitReader reference = r;
        // More reads than the 24 codes written, so that the readers are also compared after they
        // ran past the end.
        for (int i = 0; i < 30; ++i) {
          const uint32_t value = r.ReadGamma();
          const GammaStep got{value, r.bit_address(), r.ok()};
          ASSERT_EQ(got, ReferenceGamma(&reference)) << "round " << round << " length " << length << " skip " << skip
                                                    << " code " << i;
        }
      }
    }
  }
}

TEST(BitStreamTest, UnaryOneBitAtBitZeroOfAFetchedWordIsReadAgain) {
  BitEncoder e;
  e.Write(0, 32);
  e.Write(0, 32);
  // The one bit is bit 0 of its word. Read from an aligned start, ReadUnary has to step back and
  // let ReadBits fetch that word again, or its 32 bits would be lost.
  e.Write(0xF0F0F0F1, 32);
  const std::string s = Bytes(e);
  BitReader r = ReaderOf(s);
  EXPECT_EQ(r.ReadUnary(), 64u);
  EXPECT_EQ(r.ReadBits(32), 0xF0F0F0F1u);
  EXPECT_TRUE(r.ok());
}

TEST(BitStreamTest, SkipStepsOverWords) {
  BitEncoder e;
  for (uint32_t k = 0; k < 10; ++k) e.Write(k, 32);
  const std::string s = Bytes(e);
  BitReader r = ReaderOf(s);
  r.Skip(5);
  // These 99 bits finish word 0, pass words 1 and 2 and take 8 bits of word 3, whose other 24 bits
  // are 3 >> 8 = 0.
  r.Skip(27 + 64 + 8);
  EXPECT_EQ(r.ReadBits(24), 3u >> 8);
  r.Skip(32 * 5);
  EXPECT_EQ(r.ReadBits(32), 9u);
  EXPECT_TRUE(r.ok());
}

// Reads that reach past the buffer fail and touch nothing beyond it (the
// sanitizer build checks the second part, with heap copies of exact size).
TEST(BitStreamTest, ReadsPastTheEndFail) {
  struct Case {
    const char* name;
    std::string bytes;
    void (*read)(BitReader*);
  };
  const std::vector<Case> cases = {
      {"bits past the end", std::string("\xFF\xFF", 2), [](BitReader* r) { r->ReadBits(17); }},
      {"unary without a one", std::string(9, '\0'), [](BitReader* r) { r->ReadUnary(); }},
      {"gamma of 32 zeros", std::string("\0\0\0\0\x01\0\0\0\0", 9),
       [](BitReader* r) { EXPECT_EQ(r->ReadGamma(), 0u); }},
      {"skip past the end", std::string(5, '\x01'), [](BitReader* r) { r->Skip(41); }},
      {"huge skip", std::string(3, '\x01'), [](BitReader* r) { r->Skip(uint64_t{1} << 40); }},
      {"empty buffer", std::string(), [](BitReader* r) { r->ReadGamma(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<char[]> heap(new char[c.bytes.size() + 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), heap.get());
    BitReader r(heap.get(), heap.get() + c.bytes.size());
    EXPECT_TRUE(r.ok());
    c.read(&r);
    EXPECT_FALSE(r.ok());
    // Failure must last: these reads may move next_ and change available_, and neither may turn
    // ok() true again.
    r.ReadBits(32);
    r.ReadUnary();
    EXPECT_FALSE(r.ok());
  }
  // Reading exactly to the end is fine.
  const std::string two("\xFF\xFF", 2);
  BitReader r = ReaderOf(two);
  // From an aligned start the fetched word leaves 16 bits that no byte backs; next_ is 2 bytes
  // past end_, and 16 <= 16 keeps ok() true.
  EXPECT_EQ(r.ReadBits(16), 0xFFFFu);
  EXPECT_TRUE(r.ok());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
