/*
 * Checks the zlib, gzip, xz and CRC-32 calls by round trips and by streams that are wrong in one
 * chosen way. Small helpers build repeatable input, wrap it as gzip, flip a bit or put a length
 * prefix in front, and tables of cases pair such bytes with the expected result. The exact
 * decoders must fail when the stream ends before or after the claimed length. Tests of memory use
 * run under an AllocationProbe and are skipped where it is not available.
 */
#include "offline/common/compression/compression.h"

#include <string.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "alloc/allocation_probe.h"
#include "offline/common/compression/xz_stream_testing.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// The fixed seed gives the same text for the same `n` on each call, and a shorter sample is a
// prefix of a longer one. The few distinct words keep it very compressible; the last one is cut
// wherever `n` falls.
std::string Sample(size_t n) {
  std::mt19937 rng(5);
  std::string s;
  while (s.size() < n) s += (rng() % 3 == 0) ? "lane " : (rng() % 2 ? "way " : "12 ");
  s.resize(n);
  return s;
}

// A gzip-wrapped deflate stream, made with zlib directly.
std::string Gzip(const std::string& data) {
  z_stream s;
  memset(&s, 0, sizeof(s));
  // Window bits 31 are 15 + 16: a 32 KiB window inside a gzip wrapper, the second header form that
  // kInflateAutoHeader accepts.
  EXPECT_EQ(Z_OK, deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY));
  std::string out(deflateBound(&s, data.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&s, Z_FINISH));
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Changes the lowest bit of byte `i`, which must lie inside the string. Taking `s` by value leaves
// the caller's stream intact for the other cases.
std::string Flipped(std::string s, size_t i) {
  s[i] ^= 1;
  return s;
}

// The stream's header with its preset-dictionary bit set and the check
// bits mended, so that only the wanted dictionary stops it.
std::string WithDictionaryFlag(std::string s) {
  const uint8_t cmf = static_cast<uint8_t>(s[0]);
  uint8_t flg = static_cast<uint8_t>((s[1] | 0x20) & 0xE0);
  // The two header bytes, read as a big-endian number, must be a multiple of 31. For 0x78 0xDA the
  // flag byte becomes 0xE0 above; 0x78E0 is 30944, which leaves 6, so 25 is added and 0x78F9 =
  // 30969 = 31 * 999. The outer % 31 adds nothing when the remainder is already 0, and at most 30
  // is added, so the sum stays in the five cleared bits.
  flg = static_cast<uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31);
  s[1] = static_cast<char>(flg);
  return s;
}

// `length` need not match what `stream` holds, so a case can claim too much or too little.
std::string Prefixed(uint32_t length, const std::string& stream) {
  std::string s;
  PutVarint32(&s, length);
  return s + stream;
}

TEST(ZlibTest, LengthPrefixes) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  // Seven bits go in each byte, lowest first, with the top bit set while more follow: 300 = 2 *
  // 128 + 44 gives 44 | 0x80 = 0xAC, then 0x02. The zero prefix is built by count because a
  // literal "\0" would convert to an empty string.
  const Case cases[] = {{0, std::string(1, '\0')}, {127, "\x7f"}, {128, "\x80\x01"}, {300, "\xac\x02"}};
  for (const Case& c : cases) {
    const std::string input = Sample(c.length);
    std::string out;
    ASSERT_TRUE(ZlibCompressLengthPrefixed(input.data(), input.size(), &out));
    EXPECT_EQ(c.prefix, out.substr(0, c.prefix.size())) << c.length;
    EXPECT_EQ(0x78, static_cast<uint8_t>(out[c.prefix.size()]));  // the zlib header follows
    // Old content shows that decoding replaces the output rather than appending to it.
    std::string back = "junk";
    ASSERT_TRUE(InflateLengthPrefixed(out.data(), out.size(), &back)) << c.length;
    EXPECT_EQ(input, back);
  }
}

TEST(ZlibTest, CompressAndInflateToBuffer) {
  const std::string input = Sample(10000);
  const std::string z = ZlibCompress(input.data(), input.size());
  ASSERT_FALSE(z.empty());
  EXPECT_LT(z.size(), input.size() / 3);
  struct Case {
    size_t room;
    bool ok;
  };
  // Spare room is accepted here, unlike in ZlibInflateExactly: only the end of the stream counts.
  // With 9999 bytes the buffer fills before the end is reached, and that is a failure even though
  // the bytes written are right.
  const Case cases[] = {{10000, true}, {10001, true}, {9999, false}, {0, false}};
  for (const Case& c : cases) {
    std::string out(c.room, '\0');
    EXPECT_EQ(c.ok, ZlibInflateToBuffer(z.data(), z.size(), &out[0], out.size())) << c.room;
    if (c.ok) {
      EXPECT_EQ(input, out.substr(0, input.size()));
    }
  }
  std::string out(10000, '\0');
  const std::string gz = Gzip(input);
  EXPECT_TRUE(ZlibInflateToBuffer(gz.data(), gz.size(), &out[0], out.size()));
  std::string bad_trailer = z;
  bad_trailer.back() ^= 1;  // Adler-32
  EXPECT_FALSE(ZlibInflateToBuffer(bad_trailer.data(), bad_trailer.size(), &out[0], out.size()));
  std::string bad_crc = gz;
  // A gzip stream ends in four bytes of CRC-32 and four of length, so the fifth byte from the end
  // is the last one of the CRC.
  bad_crc[bad_crc.size() - 5] ^= 1;  // CRC-32
  EXPECT_FALSE(ZlibInflateToBuffer(bad_crc.data(), bad_crc.size(), &out[0], out.size()));
  // Only the last checksum byte is missing: all the data can be decoded, yet the stream has not
  // ended.
  EXPECT_FALSE(ZlibInflateToBuffer(z.data(), z.size() - 1, &out[0], out.size()));
  EXPECT_FALSE(ZlibInflateToBuffer("garbage!", 8, &out[0], out.size()));
  const std::string empty = ZlibCompress("", 0);
  // A null output is allowed with no room, as Inflate then points zlib at a byte of its own.
  EXPECT_TRUE(ZlibInflateToBuffer(empty.data(), empty.size(), nullptr, 0));
}

TEST(ZlibTest, InflateLengthPrefixedCases) {
  const std::string input = Sample(1000);
  const std::string z = ZlibCompress(input.data(), input.size());
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  };
  // The two malformed prefixes break different limits: one continues past five bytes, the other's
  // fifth byte would add 16 << 28, which is 2^32 and does not fit. Both strings are built with a
  // count, which the six-byte one needs to keep its zero byte.
  const Case cases[] = {
      {"zlib stream", Prefixed(1000, z), true},
      {"gzip stream", Prefixed(1000, Gzip(input)), true},
      {"stream ends before the prefixed length", Prefixed(1001, z), false},
      {"stream runs past the prefixed length", Prefixed(999, z), false},
      {"prefix cut off", "\x80", false},
      {"empty", "", false},
      {"prefix of six bytes", std::string("\x80\x80\x80\x80\x80\x00", 6) + z, false},
      {"prefix's fifth byte is 16", std::string("\x80\x80\x80\x80\x10", 5) + z, false},
      {"prefix beyond what the stream can hold", Prefixed(0xffffffffu, z), false},
      {"truncated stream", Prefixed(1000, z.substr(0, z.size() / 2)), false},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(c.ok, InflateLengthPrefixed(c.bytes.data(), c.bytes.size(), &out)) << c.name;
    if (c.ok) {
      EXPECT_EQ(input, out) << c.name;
    }
  }
  // The impossible length is refused before any allocation.
  std::string untouched = "keep";
  const std::string huge = Prefixed(0xffffffffu, z);
  EXPECT_FALSE(InflateLengthPrefixed(huge.data(), huge.size(), &untouched));
  // This refusal comes before ZlibInflateExactlyToString is called, so the old content survives.
  // Failures inside that call leave the output empty instead.
  EXPECT_EQ("keep", untouched);
}

TEST(ZlibTest, InflateExactlyToStringCases) {
  const std::string input = Sample(1000);
  const std::string z = ZlibCompress(input.data(), input.size());
  const std::string empty = ZlibCompress("", 0);
  struct Case {
    const char* name;
    std::string stream;
    size_t length;
    bool ok;
  };
  // The lengths around 1000 test both sides of the exact end, and length 0 with a full stream goes
  // straight to the one-byte overrun check in DecodeGrowing. In the checksum and gzip length cases
  // the data itself is intact, so only the trailer can make the decoder fail.
  const Case cases[] = {
      {"exact", z, 1000, true},
      {"gzip, exact", Gzip(input), 1000, true},
      {"empty stream, no length", empty, 0, true},
      {"ends early", z, 1001, false},
      {"runs long by one byte", z, 999, false},
      {"runs long from nothing", z, 0, false},
      {"truncated", z.substr(0, z.size() - 1), 1000, false},
      {"not a stream", "garbage!", 8, false},
      {"beyond what the stream can hold", z, MaxInflatedSize(z.size()) + 1, false},
      {"Adler-32 high byte", Flipped(z, z.size() - 4), 1000, false},
      {"Adler-32 low byte", Flipped(z, z.size() - 1), 1000, false},
      {"empty stream's Adler-32", Flipped(empty, empty.size() - 1), 0, false},
      {"gzip CRC-32", Flipped(Gzip(input), Gzip(input).size() - 8), 1000, false},
      {"gzip length", Flipped(Gzip(input), Gzip(input).size() - 4), 1000, false},
      {"header check", Flipped(z, 1), 1000, false},
      {"preset dictionary asked", WithDictionaryFlag(z), 1000, false},
  };
  for (const Case& c : cases) {
    // Old content must be gone after a failure too, not only after a success.
    std::string out = "stale";
    EXPECT_EQ(c.ok, ZlibInflateExactlyToString(c.stream.data(), c.stream.size(), c.length, &out))
        << c.name;
    EXPECT_EQ(c.ok ? input.substr(0, c.length) : std::string(), out) << c.name;
  }
}

TEST(ZlibTest, InflateExactlyToStringGrowsAcrossManyDoublings) {
  // 8 MiB of zeros deflate to a few KiB: the output passes the first
  // buffer's size many times over.
  const std::string zeros(8 << 20, '\0');
  const std::string z = ZlibCompress(zeros.data(), zeros.size());
  ASSERT_LT(z.size(), 64u << 10);
  std::string out;
  // The buffer doubles from about 64 KiB to 512 KiB, a sixteenth of the length, then goes to 8 MiB
  // in one step. Each step moves the bytes decoded so far into a new string, so the comparison
  // below would show any lost on the way.
  ASSERT_TRUE(ZlibInflateExactlyToString(z.data(), z.size(), zeros.size(), &out));
  EXPECT_TRUE(out == zeros);
}

TEST(ZlibTest, AClaimedLengthCostsOnlyWhatTheStreamGives) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // 256 KiB of noise barely compresses; its length prefix claims nearly
  // the most such a stream could give (about 264 MB).
  std::mt19937 rng(11);
  std::string noise(256 << 10, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string z = ZlibCompress(noise.data(), noise.size());
  // Exactly the maximum passes the test for impossible lengths, which refuses only larger ones, so
  // the decoder really runs.
  const uint32_t claimed = static_cast<uint32_t>(MaxInflatedSize(z.size()));
  const std::string prefixed = Prefixed(claimed, z);
  std::string out;
  std::string direct;
  orv_testing::AllocationProbe probe;
  EXPECT_FALSE(InflateLengthPrefixed(prefixed.data(), prefixed.size(), &out));
  EXPECT_FALSE(ZlibInflateExactlyToString(z.data(), z.size(), claimed, &direct));
  // The first buffer is eight times the input, about 2 MiB, and already holds all 256 KiB the
  // stream gives. It ends there without growing, far short of the claim.
  EXPECT_LT(probe.peak_bytes(), 8 << 20) << "claimed " << claimed;
}

TEST(CompressionTest, AGrowingOutputHoldsTheClaimedLengthAndOneStep) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // 32 MiB of zeros in a few KiB: the output passes its first buffer many
  // times over. It doubles up to 2 MiB, then takes the whole length; a
  // doubling to the end would hold 16 and 32 MiB at once.
  constexpr size_t kLength = 32 << 20;
  const std::string zeros(kLength, '\0');
  const std::string z = ZlibCompress(zeros.data(), zeros.size());
  const std::string xz = XzCompress(zeros.data(), zeros.size(), 0);
  ASSERT_LT(z.size(), 64u << 10);
  ASSERT_LT(xz.size(), 64u << 10);
  const std::string prefixed = Prefixed(kLength, z);
  // All three decoders share DecodeGrowing, so one limit fits them all.
  const struct {
    const char* name;
    std::function<bool(std::string*)> decode;
  } cases[] = {
      {"inflate", [&](std::string* out) {
         return ZlibInflateExactlyToString(z.data(), z.size(), kLength, out);
       }},
      {"length-prefixed", [&](std::string* out) {
         return InflateLengthPrefixed(prefixed.data(), prefixed.size(), out);
       }},
      {"xz", [&](std::string* out) {
         return XzDecodeExactlyToString(xz.data(), xz.size(), kLength, out);
       }},
  };
  for (const auto& c : cases) {
    // A new string for each decoder, so that no capacity from the case before hides an allocation.
    std::string out;
    {
      orv_testing::AllocationProbe probe;
      ASSERT_TRUE(c.decode(&out)) << c.name;
      // The output, a sixteenth of it and the decoder's own state.
      EXPECT_LT(probe.peak_bytes(), kLength + kLength / 16 + (1 << 20)) << c.name;
    }
    EXPECT_TRUE(out == zeros) << c.name;
  }
}

TEST(XzTest, RoundTripAndExactSize) {
  for (uint32_t preset : {0u, 6u}) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{5000}}) {
      const std::string input = Sample(n);
      const std::string xz = XzCompress(input.data(), input.size(), preset);
      ASSERT_FALSE(xz.empty());
      EXPECT_EQ(0xfd, static_cast<uint8_t>(xz[0]));  // xz magic
      // One byte more than the data, so that the n + 1 call below has real room and `&out[0]` is a
      // usable address for n = 0.
      std::string out(n + 1, '\0');
      ASSERT_TRUE(XzDecodeToBuffer(xz.data(), xz.size(), n, &out[0])) << preset << "/" << n;
      EXPECT_EQ(input, out.substr(0, n));
      // The stream decodes without error here; the result is false only because it gave `n` bytes
      // and not n + 1.
      EXPECT_FALSE(XzDecodeToBuffer(xz.data(), xz.size(), n + 1, &out[0]));
      // `n` is unsigned, so n - 1 would wrap round for the empty input.
      if (n > 0) {
        EXPECT_FALSE(XzDecodeToBuffer(xz.data(), xz.size(), n - 1, &out[0]));
      }
      EXPECT_FALSE(XzDecodeToBuffer(xz.data(), xz.size() - 1, n, &out[0]));
      std::string corrupt = xz;
      // An empty input makes a stream without any block, so there the flipped byte lies in the
      // index instead of in compressed data. It must be caught all the same.
      corrupt[corrupt.size() / 2] ^= 0x10;
      EXPECT_FALSE(XzDecodeToBuffer(corrupt.data(), corrupt.size(), n, &out[0]));
    }
  }
  std::string out(4, '\0');
  EXPECT_FALSE(XzDecodeToBuffer("not xz", 6, 4, &out[0]));
}

TEST(XzTest, MemoryLimit) {
  const std::string input = Sample(5000);
  const std::string xz = XzCompress(input.data(), input.size(), 0);
  struct Case {
    uint32_t dictionary;
    bool ok;
  };
  // 64 MiB, preset 9's dictionary, fits the limit with the decoder's state;
  // the next declarable size, 96 MiB, does not.
  const Case cases[] = {{1u << 20, true}, {64u << 20, true}, {96u << 20, false}, {3u << 30, false}};
  for (const Case& c : cases) {
    // Only the declared size changes. The data is 5000 bytes long and never refers back further
    // than that, so it decodes under each larger dictionary the limit admits.
    const std::string declared = compression_testing::WithDictionarySize(xz, c.dictionary);
    // An empty string means the helper could not patch the stream. Without this check the refused
    // cases would pass for the wrong reason.
    ASSERT_FALSE(declared.empty()) << c.dictionary;
    std::string out(input.size(), '\0');
    EXPECT_EQ(c.ok, XzDecodeToBuffer(declared.data(), declared.size(), input.size(), &out[0]))
        << c.dictionary;
    if (c.ok) {
      EXPECT_EQ(input, out);
    }
  }
}

TEST(XzTest, DecodeExactlyToStringAgreesWithTheBufferDecoder) {
  const std::string input = Sample(5000);
  const std::string xz = XzCompress(input.data(), input.size(), 6);
  std::string corrupt = xz;
  corrupt[corrupt.size() / 2] ^= 0x10;
  const std::string empty = XzCompress("", 0, 0);
  struct Case {
    const char* name;
    std::string stream;
    size_t expected;
    bool ok;
  };
  const Case cases[] = {
      {"exact", xz, input.size(), true},
      {"empty", empty, 0, true},
      {"ends early", xz, input.size() + 1, false},
      {"runs long", xz, input.size() - 1, false},
      {"runs long from nothing", xz, 0, false},
      {"truncated", xz.substr(0, xz.size() - 1), input.size(), false},
      {"corrupt", corrupt, input.size(), false},
      {"not xz", "not xz", 4, false},
      {"dictionary over the limit", compression_testing::WithDictionarySize(xz, 96u << 20),
       input.size(), false},
  };
  // Each stream goes through the one-call decoder and the growing one, which must give the same
  // verdict; the growing one must also leave its output empty on failure.
  for (const Case& c : cases) {
    std::string buffer(c.expected + 1, '\0');
    EXPECT_EQ(c.ok, XzDecodeToBuffer(c.stream.data(), c.stream.size(), c.expected, &buffer[0]))
        << c.name;
    std::string out = "stale";
    EXPECT_EQ(c.ok, XzDecodeExactlyToString(c.stream.data(), c.stream.size(), c.expected, &out))
        << c.name;
    EXPECT_EQ(c.ok ? input.substr(0, c.expected) : std::string(), out) << c.name;
  }
}

TEST(XzTest, AClaimedSizeCostsOnlyWhatTheStreamGives) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // 4 KiB of data claiming 64 MiB, and 8 MiB of zeros in a small stream.
  const std::string input = Sample(4096);
  // Unlike the zlib path, the xz one has no test of the claim against the input's length, so only
  // the growing buffer keeps the cost down. The first buffer is 64 KiB and the stream ends after 4
  // KiB.
  const std::string xz = XzCompress(input.data(), input.size(), 0);
  const std::string zeros(8 << 20, '\0');
  const std::string zeros_xz = XzCompress(zeros.data(), zeros.size(), 0);
  std::string out;
  {
    orv_testing::AllocationProbe probe;
    EXPECT_FALSE(XzDecodeExactlyToString(xz.data(), xz.size(), 64 << 20, &out));
    EXPECT_LT(probe.peak_bytes(), 4 << 20);
  }
  ASSERT_TRUE(XzDecodeExactlyToString(zeros_xz.data(), zeros_xz.size(), zeros.size(), &out));
  EXPECT_TRUE(out == zeros);
}

TEST(Crc32Test, StandardValues) {
  // The digits 1 to 9 are the customary check input for CRC-32. Empty input skips the loop and
  // returns zlib's starting value, 0.
  EXPECT_EQ(0xCBF43926u, Crc32("123456789", 9));
  EXPECT_EQ(0u, Crc32("", 0));
  EXPECT_EQ(0xE8B7BE43u, Crc32("a", 1));
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
