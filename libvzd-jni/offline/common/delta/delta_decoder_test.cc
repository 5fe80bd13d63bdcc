/*
 * Checks the decoder against deltas assembled byte by byte, so that each test controls the header,
 * the data section and the opcodes. Window, Op and OpV build the delta, and Decode drains a
 * decoder and keeps both the separate chunks and their concatenation. The cases cover addressing
 * and its caches, chunking of long runs, checksum timing, malformed input, the buffer cap, and the
 * BackUp and Skip calls.
 */
#include "offline/common/delta/delta_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using zentrik::serix::io::ArrayInputStream;

// Seven bits per byte, lowest first, with the high bit set on all but the last: 5000 becomes 0x88
// 0x27.
void PutVarint(std::string* s, uint32_t v) {
  while (v >= 0x80) {
    // The cast keeps the low eight bits, so the higher bits of `v` need no mask.
    s->push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  s->push_back(static_cast<char>(v));
}

uint32_t Adler(const std::string& s) {
  return static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// One window; `instructions` are raw opcode bytes and operands.
std::string Window(uint32_t skip, uint32_t source_length, const std::string& output,
                   const std::string& data, int count, const std::string& instructions,
                   bool good_checksum = true) {
  std::string w;
  PutVarint(&w, skip);
  PutVarint(&w, source_length);
  // The sum covers the output the window should produce, not its data section. Adding 1 is enough
  // to make it wrong.
  uint32_t sum = Adler(output) + (good_checksum ? 0 : 1);
  // Lowest byte first, as ReadLittleEndian32 expects.
  for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(sum >> (8 * i)));
  PutVarint(&w, static_cast<uint32_t>(data.size()));
  PutVarint(&w, count);
  return w + data + instructions;
}

// For opcodes whose size and address need no varint. OpV appends its operands in the order the
// decoder reads them, size before address.
std::string Op(uint8_t opcode) { return std::string(1, static_cast<char>(opcode)); }
std::string OpV(uint8_t opcode, std::initializer_list<uint32_t> operands) {
  std::string s = Op(opcode);
  for (uint32_t v : operands) PutVarint(&s, v);
  return s;
}

// These are opcodes, not the decoder's Kind values. Both have table size 0, so a size varint must
// follow.
const uint8_t kRun = 0, kAddExplicit = 1;
// The first of the 16 COPY opcodes of a mode, the one with an explicit size: 19 for mode 0, 35 for
// mode 1.
uint8_t CopyExplicit(int mode) { return static_cast<uint8_t>(19 + mode * 16); }

std::string Base() {
  std::string b(3000, '\0');
  // The i / 700 term shifts the alphabet every 700 bytes, so a copy from the wrong part of the
  // base is likely to show. The highest value is 97 + 25 + 4 = 126, still ASCII.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>('a' + i % 26 + i / 700);
  return b;
}

struct Result {
  std::vector<std::string> chunks;
  std::string output;
  bool error;
};

// Reads until Next returns false, which happens both at the end and on an error, so callers must
// look at `error` to tell them apart.
Result Decode(const std::string& base, const std::string& delta, int64_t limit = INT64_MAX) {
  ArrayInputStream base_stream(base.data(), static_cast<int>(base.size()));
  ArrayInputStream delta_stream(delta.data(), static_cast<int>(delta.size()));
  DeltaDecoder decoder(limit, &base_stream, &delta_stream);
  Result r;
  const void* data;
  int size;
  while (decoder.Next(&data, &size)) {
    r.chunks.emplace_back(static_cast<const char*>(data), size);
    r.output += r.chunks.back();
  }
  r.error = decoder.error();
  // Holds after failures too, since a chunk that is refused is not counted.
  EXPECT_EQ(static_cast<int64_t>(r.output.size()), decoder.ByteCount());
  return r;
}

const std::string kVersion = "\x01";

TEST(DeltaDecoderTest, VersionOnlyAndBadVersion) {
  Result r = Decode("", kVersion);
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.output.empty());
  EXPECT_TRUE(Decode("", "\x02").error);
  // An empty delta has no version to read, which is an error, unlike a delta that ends right after
  // its version.
  EXPECT_TRUE(Decode("", "").error);
}

TEST(DeltaDecoderTest, AddCopyRunAcrossWindows) {
  const std::string base = Base();
  // Window 1: skip 10, source = base[10, 110): ADD "xyz", COPY 5 @ 20, RUN 3 of 'q'.
  const std::string out1 = "xyz" + base.substr(30, 5) + "qqq";
  // The COPY address 20 is relative to the source segment, which starts at base[10], hence
  // base[30] in the expected output.
  const std::string w1 = Window(10, 100, out1, "xyzq", 3,
                                OpV(kAddExplicit, {3}) + OpV(CopyExplicit(0), {5, 20}) + OpV(kRun, {3}));
  // Window 2: skips 5 more base bytes, source = base[115, 215); ADD 1 + COPY 4
  // mode 0 (opcode 163 + (1-1)*3 + 0), then COPY mode 1 with operand 0.
  const std::string out2 = "!" + base.substr(115 + 7, 4) + base.substr(115 + 5, 6);
  // Three instructions, but a count of 2, because opcode 163 holds a pair. When the last COPY
  // runs, 5 bytes of this window are out, so a zero offset in mode 1 means address 5.
  const std::string w2 = Window(5, 100, out2, "!", 2, OpV(163, {7}) + OpV(CopyExplicit(1), {6, 0}));
  Result r = Decode(base, kVersion + w1 + w2);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(out1 + out2, r.output);
  // An empty window in between is passed at once.
  r = Decode(base, kVersion + w1 + Window(0, 0, "", "", 0, "") + Window(5, 100, out2, "!", 2, OpV(163, {7}) + OpV(CopyExplicit(1), {6, 0})));
  EXPECT_FALSE(r.error);
  EXPECT_EQ(out1 + out2, r.output);
}

TEST(DeltaDecoderTest, LongRunArrivesInChunks) {
  // The data section holds a single byte, which all five chunks repeat.
  Result r = Decode("", kVersion + Window(0, 0, std::string(5000, 'r'), "r", 1, OpV(kRun, {5000})));
  EXPECT_FALSE(r.error);
  ASSERT_EQ(5u, r.chunks.size());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(1024, 'r'), r.chunks[i]);
  EXPECT_EQ(std::string(904, 'r'), r.chunks[4]);
}

TEST(DeltaDecoderTest, SameCacheAndResetPerWindow) {
  const std::string base = Base();
  // COPY 4 @ 1000 (mode 0), then COPY 4 mode 6 with byte 232 = 1000 mod 768.
  const uint8_t copy4_mode0 = 19 + 1, copy4_mode6 = 19 + 6 * 16 + 1;
  const std::string out = base.substr(1000, 4) + base.substr(1000, 4);
  const std::string w = Window(0, 2000, out, "", 2, OpV(copy4_mode0, {1000}) + Op(copy4_mode6) + "\xe8");
  Result r = Decode(base, kVersion + w);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(out, r.output);
  // In a new window the cache is empty: byte 232 addresses 0.
  const std::string w2 = Window(0, 500, base.substr(2000, 4), "", 1, Op(copy4_mode6) + "\xe8");
  r = Decode(base, kVersion + Window(0, 2000, base.substr(1000, 4), "", 1, OpV(copy4_mode0, {1000})) + w2);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(base.substr(1000, 4) + base.substr(2000, 4), r.output);
}

TEST(DeltaDecoderTest, WrongChecksumFailsAfterBytes) {
  // The bytes are handed out first. The mismatch appears when the decoder looks for the next
  // window.
  Result r = Decode("", kVersion + Window(0, 0, "hello", "hello", 1, OpV(kAddExplicit, {5}), false));
  EXPECT_EQ("hello", r.output);
  EXPECT_TRUE(r.error);
}

TEST(DeltaDecoderTest, MalformedDeltas) {
  const std::string base = Base();
  // Its header takes 8 bytes: skip, source length, four checksum bytes, data length and count.
  // Cutting at 4 therefore splits the checksum, and cutting at 8 leaves the data section empty.
  const std::string good = Window(0, 100, "ab", "ab", 1, OpV(kAddExplicit, {2}));
  struct Case {
    const char* name;
    std::string delta;
    int64_t limit;
  } cases[] = {
      {"cut in header", kVersion + good.substr(0, 4), INT64_MAX},
      {"cut in data", kVersion + good.substr(0, 8), INT64_MAX},
      {"missing opcode", kVersion + Window(0, 100, "ab", "ab", 2, OpV(kAddExplicit, {2})), INT64_MAX},
      {"copy beyond source", kVersion + Window(0, 100, "", "", 1, OpV(CopyExplicit(0), {5, 96})), INT64_MAX},
      {"mode 1 ahead of here", kVersion + Window(0, 100, "", "", 1, OpV(CopyExplicit(1), {1, 2})), INT64_MAX},
      {"add beyond data", kVersion + Window(0, 0, "", "ab", 1, OpV(kAddExplicit, {3})), INT64_MAX},
      {"run without data", kVersion + Window(0, 0, "", "", 1, OpV(kRun, {3})), INT64_MAX},
      {"base too short", kVersion + Window(2990, 100, "", "", 0, ""), INT64_MAX},
      {"source above limit", kVersion + good, 100},
      {"output above limit", kVersion + Window(0, 0, "", "r", 1, OpV(kRun, {5000})), 4000},
  };
  // The base has 3000 bytes, so a skip of 2990 leaves 10 of the 100 needed. The limit of 4000 lets
  // three 1024-byte chunks through and refuses the fourth, which would reach 4096.
  for (const Case& c : cases) {
    EXPECT_TRUE(Decode(base, c.delta, c.limit).error) << c.name;
  }
  // Ending exactly after a window is clean.
  Result r = Decode(base, kVersion + good);
  EXPECT_FALSE(r.error);
  EXPECT_EQ("ab", r.output);
}

// The window buffers' cap: a source segment and a data section of exactly
// kMaxWindowBuffer bytes decode, one byte more is refused.
TEST(DeltaDecoderTest, WindowBufferCap) {
  const uint32_t cap = DeltaDecoder::kMaxWindowBuffer;
  // One byte more than the cap, so the oversized source is refused for its length and not because
  // the base ran out.
  std::string base(cap + 1, '\0');
  for (size_t i = 0; i < base.size(); i += 4093) base[i] = static_cast<char>(i >> 12);
  // Reversed so that the ADD bytes differ from the copied ones, and a mix-up of the two buffers
  // changes the checksum.
  std::string data = base.substr(1);
  std::reverse(data.begin(), data.end());
  struct Case {
    const char* name;
    uint32_t source_length;
    uint32_t data_length;
    bool ok;
  } cases[] = {
      {"both at the cap", cap, cap, true},
      {"source segment above the cap", cap + 1, 1, false},
      {"data section above the cap", 1, cap + 1, false},
  };
  for (const Case& c : cases) {
    // COPY the whole source segment, then ADD the whole data section.
    const std::string section = c.data_length <= data.size() ? data.substr(0, c.data_length)
                                                             : data + std::string(1, 'd');
    // The checksum is carried from the source bytes into the data section, which gives the sum of
    // the whole output without building it.
    uint32_t sum = static_cast<uint32_t>(
        adler32(1, reinterpret_cast<const Bytef*>(base.data()), c.source_length));
    sum = static_cast<uint32_t>(adler32(sum, reinterpret_cast<const Bytef*>(section.data()),
                                        static_cast<uInt>(section.size())));
    std::string delta = kVersion;
    PutVarint(&delta, 0);
    PutVarint(&delta, c.source_length);
    for (int i = 0; i < 4; ++i) delta.push_back(static_cast<char>(sum >> (8 * i)));
    PutVarint(&delta, c.data_length);
    PutVarint(&delta, 2);
    delta += section + OpV(CopyExplicit(0), {c.source_length, 0}) + OpV(kAddExplicit, {c.data_length});

    ArrayInputStream base_stream(base.data(), static_cast<int>(base.size()));
    ArrayInputStream delta_stream(delta.data(), static_cast<int>(delta.size()));
    DeltaDecoder decoder(INT64_MAX, &base_stream, &delta_stream);
    const void* chunk;
    int size;
    while (decoder.Next(&chunk, &size)) {
    }
    EXPECT_EQ(c.ok, !decoder.error()) << c.name;
    // A refused window fails before its first instruction, so no bytes are counted.
    EXPECT_EQ(c.ok ? int64_t{c.source_length} + c.data_length : 0, decoder.ByteCount()) << c.name;
  }
}

TEST(DeltaDecoderTest, BackUpAndSkip) {
  const std::string out = std::string(3000, 's');
  const std::string delta = kVersion + Window(0, 0, out, "s", 1, OpV(kRun, {3000}));
  ArrayInputStream base_stream("", 0);
  ArrayInputStream delta_stream(delta.data(), static_cast<int>(delta.size()));
  DeltaDecoder decoder(INT64_MAX, &base_stream, &delta_stream);
  // Takes the first chunk of 1024 and 476 bytes of the second, and backs up the other 548.
  EXPECT_TRUE(decoder.Skip(1500));
  EXPECT_EQ(1500, decoder.ByteCount());
  const void* data;
  int size;
  ASSERT_TRUE(decoder.Next(&data, &size));
  EXPECT_EQ(548, size);  // the rest of the second 1024-byte chunk
  decoder.BackUp(48);
  EXPECT_EQ(2000, decoder.ByteCount());
  // The 48 bytes backed up and the last chunk of 952 make exactly 1000, so this Skip stops at the
  // end without passing it.
  EXPECT_TRUE(decoder.Skip(1000));
  // This call moves past the window and so also compares its checksum.
  EXPECT_FALSE(decoder.Next(&data, &size));
  EXPECT_FALSE(decoder.error());
  decoder.BackUp(1);  // not after a Next that gave bytes
  EXPECT_TRUE(decoder.error());
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
