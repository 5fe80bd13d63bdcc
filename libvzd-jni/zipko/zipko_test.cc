/*
 * Tests a block compressor and its decoder against fixed byte streams, recorded output digests,
 * generated round trips and malformed input. Seeded generators make the inputs, small helpers
 * assemble streams by hand, and an element parser written apart from the decoder shows what the
 * compressor chose. The compressor and the decoder are also checked separately, since a round trip
 * alone would pass if both shared the same mistake. Decoder inputs, and in several tests outputs
 * too, sit in heap blocks sized to the data, so a stray access shows up when the tests run under a
 * memory checker.
 */
#include "zipko/zipko.h"

#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zipko {
namespace {

// Takes ints so that values above 0x7f can be listed without a narrowing error. The string keeps
// its own length, so zero bytes inside a stream survive, which a C string literal would cut short.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Compress(const std::string& input) {
  std::string out;
  CompressToString(input.data(), input.size(), &out);
  return out;
}

// Decodes from a heap copy of exactly the input's size, so that a read past
// the input is caught.
bool Uncompress(const std::string& compressed, std::string* out) {
  std::unique_ptr<char[]> exact(new char[compressed.size()]);
  memcpy(exact.get(), compressed.data(), compressed.size());
  return UncompressToString(exact.get(), compressed.size(), out);
}

// One element of a compressed stream, read by a plain reference parser.
struct Element {
  // The digit is the number of offset bytes after the tag, so a copy element takes 2, 3 or 5 bytes
  // of input.
  char kind;  // 'L' literal, '1', '2', '4': copies by offset width
  size_t length;
  size_t offset;
  size_t out_pos;  // where its output starts
};

// Walks the stream by headers alone, without producing output. It returns false when a header or
// literal runs past the input, but compares neither offsets nor the summed lengths with `ulength`;
// callers check what they need. After a failure `elements` still holds what was parsed before it.
bool Disassemble(const std::string& c, size_t* ulength, std::vector<Element>* elements) {
  size_t i = 0, shift = 0, value = 0;
  for (;; shift += 7) {
    // Shifts of 0, 7, 14, 21 and 28 allow five preamble bytes; a sixth is refused before it is
    // read.
    if (i >= c.size() || shift > 28) return false;
    const uint8_t b = static_cast<uint8_t>(c[i++]);
    value |= static_cast<size_t>(b & 0x7f) << shift;
    if (b < 128) break;
  }
  *ulength = value;
  size_t out = 0;
  // Goes through uint8_t so that bytes from 0x80 up are not sign-extended, and returns size_t so
  // that the shift by 24 below cannot overflow an int.
  auto byte = [&](size_t k) { return static_cast<size_t>(static_cast<uint8_t>(c[k])); };
  while (i < c.size()) {
    const uint8_t tag = static_cast<uint8_t>(c[i++]);
    Element e{};
    e.out_pos = out;
    switch (tag & 3) {
      case 0: {
        e.kind = 'L';
        size_t l = tag >> 2;
        if (l >= 60) {
          // Tag 0xf4 has l = 61, so n = 2 length bytes follow; the bytes 60, 0 then give l = 60
          // and a literal of 61.
          const size_t n = l - 59;
          if (i + n > c.size()) return false;
          l = 0;
          for (size_t k = 0; k < n; ++k) l |= byte(i + k) << (8 * k);
          i += n;
        }
        e.length = l + 1;
        if (i + e.length > c.size()) return false;
        i += e.length;
        break;
      }
      case 1:
        if (i + 1 > c.size()) return false;
        e.kind = '1';
        e.length = 4 + ((tag >> 2) & 7);
        // The tag's top three bits go above the next byte: tag 0x2d followed by 0x2c gives length
        // 4 + 3 = 7 and offset 256 + 44 = 300.
        e.offset = ((tag >> 5) << 8) | byte(i);
        i += 1;
        break;
      case 2:
        if (i + 2 > c.size()) return false;
        e.kind = '2';
        e.length = 1 + (tag >> 2);
        e.offset = byte(i) | (byte(i + 1) << 8);
        i += 2;
        break;
      default:
        if (i + 4 > c.size()) return false;
        e.kind = '4';
        e.length = 1 + (tag >> 2);
        e.offset = byte(i) | (byte(i + 1) << 8) | (byte(i + 2) << 16) | (byte(i + 3) << 24);
        i += 4;
        break;
    }
    out += e.length;
    elements->push_back(e);
  }
  return true;
}

// The standard fixes the sequence mt19937 yields for a seed, so the same call gives the same bytes
// on every platform. The recorded digests below rely on this; a standard distribution in between
// would not give that guarantee.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Joins words drawn from a small list, which gives many short repeats at varying distances. The
// last word is cut to reach exactly `n` bytes. The list, its order and the modulus all shape the
// output, so changing one of them changes the recorded digests.
std::string TextLike(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"road ", "street ", "north ", "avenue ", "the ", "of ",
                                       "station ", "1", "2", "park ", "\n", "bridge "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 12];
  s.resize(n);
  return s;
}

TEST(ZipkoFormatTest, GoldenCompressedBytes) {
  struct Case {
    const char* name;
    std::string input;
    std::string compressed;
  };
  // A match of 99 splits into 64 and 35, with tags 63 * 4 + 2 = 0xfe and 34 * 4 + 2 = 0x8a. A
  // match of 67 is not split as 64 and 3, because 3 is too short for the 1-byte-offset form; 60
  // and 7 lets the second copy use it and saves a byte.
  const Case cases[] = {
      {"empty", "", Bytes({0x00})},
      {"14 bytes: one literal", "abcdefghijklmn",
       Bytes({0x0e, 0x34}) + "abcdefghijklmn"},
      {"100 equal bytes: literal of 1, copies at offset 1", std::string(100, 'a'),
       Bytes({0x64, 0x00, 'a', 0xfe, 0x01, 0x00, 0x8a, 0x01, 0x00})},
      {"match of 68: copies of 64 and 4", std::string(69, 'a'),
       Bytes({0x45, 0x00, 'a', 0xfe, 0x01, 0x00, 0x01, 0x01})},
      {"match of 67: copies of 60 and 7", std::string(68, 'a'),
       Bytes({0x44, 0x00, 'a', 0xee, 0x01, 0x00, 0x0d, 0x01})},
      {"match of 11: the 1-byte-offset form", std::string(12, 'b') + "0123456",
       Bytes({0x13, 0x00, 'b', 0x1d, 0x01, 0x18}) + "0123456"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.compressed, Compress(c.input)) << c.name;
    // Starts non-empty so that a decoder which appended to the string, or left it alone for the
    // empty stream, would fail.
    std::string back = "junk";
    ASSERT_TRUE(Uncompress(c.compressed, &back)) << c.name;
    EXPECT_EQ(c.input, back) << c.name;
  }
}

// Hand-made streams for every element form the decoder accepts.
TEST(ZipkoFormatTest, GoldenDecoderInputs) {
  // 61 is the shortest literal whose length no longer fits in the tag. The first four cases store
  // the same length - 1 = 60 in one to four bytes, so the padded forms must decode like the
  // shortest one.
  const std::string l61(61, 'x');
  // A distance of 300 needs offset bit 8, which the 1-byte-offset case relies on. Random content
  // makes a copy from a wrong distance visible.
  const std::string l300 = RandomBytes(300, 1);
  struct Case {
    const char* name;
    std::string compressed;
    std::string expected;
  };
  // In the last case tag 0x09 means length 6 at offset 2: after the first two bytes the copy reads
  // bytes it has just written, turning "ab" into "abababab".
  const Case cases[] = {
      {"literal, 1-byte length", Bytes({61, 0xf0, 60}) + l61, l61},
      {"literal, 2-byte length", Bytes({61, 0xf4, 60, 0}) + l61, l61},
      {"literal, 3-byte length", Bytes({61, 0xf8, 60, 0, 0}) + l61, l61},
      {"literal, 4-byte length", Bytes({61, 0xfc, 60, 0, 0, 0}) + l61, l61},
      {"1-byte-offset copy with offset bits 8-10",
       Bytes({0xb3, 0x02, 0xfc, 0x2b, 0x01, 0, 0}) + l300 + Bytes({0x21 | (3 << 2), 0x2c}),
       l300 + l300.substr(0, 7)},
      {"2-byte-offset copy of 1", Bytes({3, 0x04}) + "ab" + Bytes({0x02, 0x02, 0x00}), "aba"},
      {"4-byte-offset copy", Bytes({6, 0x08}) + "abc" + Bytes({0x0b, 0x03, 0, 0, 0}), "abcabc"},
      {"overlapping copy repeats the pattern", Bytes({8, 0x04}) + "ab" + Bytes({0x09, 0x02}),
       "abababab"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(Uncompress(c.compressed, &out)) << c.name;
    EXPECT_EQ(c.expected, out) << c.name;
  }
}

// Every malformed stream is refused, read from a buffer of its exact size.
// A 60-byte literal, `copy` (a copy element), a 100-byte literal: the copy
// sits far enough from both ends for the decoder's short road. The preamble
// claims the length a valid copy of `copy_length` would give.
std::string BetweenLongLiterals(const std::string& copy, size_t copy_length) {
  const size_t length = 160 + copy_length;
  // A two-byte varint: a copy of 8 gives 168, stored as 0xa8 (40 plus the continuation bit) and 1,
  // since 40 + 128 = 168.
  std::string s = Bytes({static_cast<int>(length | 0x80), static_cast<int>(length >> 7)});
  // 60 is the longest literal without extra length bytes. It also fixes how much output lies
  // behind the copy, so an offset of 61 is the first that reaches too far.
  s.push_back(static_cast<char>(59 << 2));
  s += RandomBytes(60, 1);
  s += copy;
  s += Bytes({60 << 2, 99});
  s += RandomBytes(100, 2);
  return s;
}

TEST(ZipkoFormatTest, MalformedStreamsAreRefused) {
  struct Case {
    const char* name;
    std::string compressed;
  };
  // In the cases built from long literals the preamble matches what a valid copy would produce, so
  // the bad offset is the only ground for refusal. The last of them has tag 0x21 and a zero byte,
  // meaning offset 256 with just 60 bytes of output.
  const Case cases[] = {
      {"copy with offset 0, far from the ends", BetweenLongLiterals(Bytes({0x02 | (7 << 2), 0, 0}), 8)},
      {"copy from 61 bytes back, far from the ends",
       BetweenLongLiterals(Bytes({0x02 | (7 << 2), 61, 0}), 8)},
      {"copy from far before the output, far from the ends",
       BetweenLongLiterals(Bytes({0x02 | (7 << 2), 0xff, 0xff}), 8)},
      {"1-byte-offset copy from before the output, far from the ends",
       BetweenLongLiterals(Bytes({0x01 | (1 << 5), 0x00}), 4)},
      {"empty buffer", ""},
      {"preamble cut off", Bytes({0x80})},
      {"preamble's fifth byte is 16", Bytes({0x80, 0x80, 0x80, 0x80, 0x10})},
      {"preamble of six bytes", Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00})},
      {"copy with offset 0", Bytes({5, 0x00, 'a', 0x01, 0x00})},
      {"copy from before the output", Bytes({5, 0x00, 'a', 0x01, 0x02})},
      {"copy past the output limit", Bytes({3, 0x00, 'a', 0x01, 0x01})},
      {"literal past the output limit", Bytes({1, 0x04, 'a', 'b'})},
      {"output one byte short", Bytes({2, 0x00, 'a'})},
      {"valid stream and one extra byte", Bytes({1, 0x00, 'a', 0x00})},
      {"extra copy after a full output", Bytes({1, 0x00, 'a', 0x01, 0x01})},
      {"input ends inside a literal", Bytes({5, 0x10, 'a', 'b'})},
      {"input ends inside a copy header", Bytes({5, 0x00, 'a', 0x02, 0x01})},
      {"input ends inside a literal length", Bytes({5, 0xfc, 0x01})},
      {"4-byte offset beyond the output", Bytes({5, 0x00, 'a', 0x0f, 0, 0, 0, 1})},
      {"length without elements", Bytes({7})},
      {"huge length, tiny body", Bytes({0xff, 0xff, 0xff, 0xff, 0x0f, 0x00, 'a'})},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_FALSE(Uncompress(c.compressed, &out)) << c.name;
    std::unique_ptr<char[]> exact(new char[c.compressed.size() + 1]);
    memcpy(exact.get(), c.compressed.data(), c.compressed.size());
    size_t length;
    // The raw-buffer decoder needs memory for the claimed length, so it runs just for small
    // claims; the 0xffffffff case would ask for almost 4 GiB. The order of the conditions matters:
    // `length` is read only after a successful parse has set it.
    if (ParseLengthPreamble(exact.get(), c.compressed.size(), &length) && length < 64) {
      std::unique_ptr<char[]> output(new char[length + 1]);
      EXPECT_FALSE(UncompressToBuffer(exact.get(), c.compressed.size(), output.get())) << c.name;
    }
  }
  size_t length = 0;
  // Four bytes carry 28 bits, leaving four for the fifth: 0x0f there completes 0xffffffff, while
  // 0x10 would set bit 32.
  EXPECT_TRUE(ParseLengthPreamble("\xff\xff\xff\xff\x0f", 5, &length));
  EXPECT_EQ(0xffffffffu, length);
  EXPECT_FALSE(ParseLengthPreamble("\xff\xff\xff\xff\x10", 5, &length));
}

// A copy is the same as copying one byte after the other, for every short
// distance and length, right up to the output's end.
// Each copy either ends the output (no room for wide stores past it) or is
// followed by a literal (room for them), and follows either just the bytes
// it repeats or 40 bytes (more output behind it than any near copy needs).
TEST(ZipkoFormatTest, CopiesMatchAByteByByteCopy) {
  // A tail of 100 bytes leaves the decoder room for its short road.
  for (size_t tail : {0, 40, 100}) {
    for (size_t offset = 1; offset <= 40; ++offset) {
      // With a head of `offset` bytes the copy starts at the very first output byte, the furthest
      // back that is legal. At offset 40 both heads are the same.
      for (size_t head_length : {offset, size_t{40}}) {
        for (size_t length = 1; length <= 64; ++length) {
          const std::string head = RandomBytes(head_length, static_cast<uint32_t>(offset));
          std::string expected = head;
          // The string grows by one each step, so the index moves along with it and, once k
          // reaches `offset`, reads bytes this loop added. That is the byte-by-byte meaning the
          // decoder's wider moves must match.
          for (size_t k = 0; k < length; ++k) expected.push_back(expected[expected.size() - offset]);
          const std::string trailer = RandomBytes(tail, static_cast<uint32_t>(length));
          expected += trailer;
          std::string stream;
          // The total is at most 40 + 64 + 100 = 204, so two varint bytes suffice: 204 becomes
          // 0xcc, 0x01. Below 128 the shift is 0 and a single byte is written.
          if (expected.size() >= 0x80) stream.push_back(static_cast<char>(expected.size() | 0x80));
          stream.push_back(static_cast<char>(expected.size() >> (expected.size() >= 0x80 ? 7 : 0)));
          stream.push_back(static_cast<char>((head_length - 1) << 2));
          stream += head;
          // Uses the 2-byte-offset form throughout because it alone covers lengths 1 to 64 in
          // three bytes; offsets up to 40 leave the high byte zero.
          stream += Bytes({static_cast<int>(2 | ((length - 1) << 2)), static_cast<int>(offset), 0});
          if (tail > 60) {  // the length in one extra byte
            stream += Bytes({60 << 2, static_cast<int>(tail - 1)});
            stream += trailer;
          } else if (tail > 0) {
            stream.push_back(static_cast<char>((tail - 1) << 2));
            stream += trailer;
          }
          const std::string where = std::to_string(offset) + "/" + std::to_string(length) + "/" +
                                    std::to_string(tail) + "/" + std::to_string(head_length);
          std::string out;
          ASSERT_TRUE(Uncompress(stream, &out)) << where;
          ASSERT_EQ(expected, out) << where;
        }
      }
    }
  }
}

// A stream of mixed literals (1-60 bytes) and copies (1-64 bytes, any offset
// back to the start) cut after every element: the decoder takes whole
// elements while there is room for its wide moves, so each end of the input
// and of the output must stop it at the right element. Input and output are
// heap blocks of their exact sizes, so any read or write past them is caught.
TEST(ZipkoFormatTest, StreamsEndingAfterAnyElementStayInTheirBytes) {
  std::mt19937 rng(7);
  std::vector<std::string> elements;
  std::vector<std::string> outputs;  // the output after each element
  std::string out;
  while (elements.size() < 400) {
    std::string element;
    // The first element has to be a literal: with no output yet a copy would have nothing to
    // repeat, and the offset below would be taken modulo zero.
    if (out.empty() || rng() % 3 == 0) {
      const size_t length = 1 + rng() % 60;
      const std::string bytes = RandomBytes(length, rng());
      element.push_back(static_cast<char>((length - 1) << 2));
      element += bytes;
      out += bytes;
    } else {
      const size_t length = 1 + rng() % 64;
      // The offset runs from 1 to the output produced so far, capped at 3000, so each copy is
      // valid and fits the two offset bytes.
      const size_t offset = 1 + rng() % std::min<size_t>(out.size(), 3000);
      element = Bytes({static_cast<int>(2 | ((length - 1) << 2)), static_cast<int>(offset & 0xff),
                       static_cast<int>(offset >> 8)});
      for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - offset]);
    }
    elements.push_back(element);
    outputs.push_back(out);
  }
  std::string whole;
  for (const std::string& element : elements) whole += element;
  // Puts a preamble for `length` before `body` and decodes it into exactly `length` bytes. After a
  // refusal the output may be partly unwritten, so callers look at it only when the result is
  // true.
  auto decode = [](size_t length, const std::string& body, std::string* out) {
    std::string stream;
    // Writes seven bits at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xac, 0x02.
    for (uint32_t v = static_cast<uint32_t>(length);; v >>= 7) {
      stream.push_back(static_cast<char>((v & 0x7f) | (v >= 0x80 ? 0x80 : 0)));
      if (v < 0x80) break;
    }
    stream += body;
    std::unique_ptr<char[]> input(new char[stream.size()]);
    memcpy(input.get(), stream.data(), stream.size());
    std::unique_ptr<char[]> output(new char[length]);
    const bool ok = UncompressToBuffer(input.get(), stream.size(), output.get());
    out->assign(output.get(), length);
    return ok;
  };
  std::string body;
  for (size_t n = 0; n < elements.size(); ++n) {
    // Round n decodes the first n + 1 elements, so the stream's end moves forward by one element
    // each time.
    body += elements[n];
    const std::string& expected = outputs[n];
    std::string decoded;
    ASSERT_TRUE(decode(expected.size(), body, &decoded)) << n;
    ASSERT_EQ(expected, decoded) << n;
    // The whole stream behind a length that ends here: refused, and the
    // output's end stops the decoder as the input's end did above.
    if (n + 1 < elements.size()) {
      ASSERT_FALSE(decode(expected.size(), whole, &decoded)) << n;
    }
  }
}

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. The loop variable is unsigned so
// that bytes from 0x80 up do not spread into the high bits through sign extension.
uint64_t Fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// The compressor's output is part of the format's contract with stored data:
// these sizes and digests were recorded from the compressor as first built,
// and every later change must reproduce them byte for byte.
TEST(ZipkoFormatTest, CompressedBytesMatchTheRecordedCorpus) {
  std::string mixed;
  // Each round adds 300 compressible bytes and 50 random ones, so the compressor keeps moving
  // between matches and literals.
  for (uint32_t i = 0; mixed.size() < 150000; ++i) mixed += TextLike(300, i) + RandomBytes(50, i);
  // Used twice in a row, so the repeat lies 40000 bytes back. The recorded 80009 equals 3 preamble
  // bytes, two 3-byte literal headers and all 80000 input bytes, the size of a stream without
  // copies.
  const std::string block = RandomBytes(40000, 99);
  std::string words;
  for (uint32_t i = 0; words.size() < 120000; ++i) {
    const uint32_t v = i * 3;
    // Appends the integer in the machine's byte order, so this input and its digest depend on that
    // order.
    words.append(reinterpret_cast<const char*>(&v), 4);
  }
  std::string periods;
  for (size_t period : {3, 7, 13}) {
    for (size_t i = 0; i < 50000; ++i) periods.push_back(static_cast<char>('a' + i % period));
  }
  struct Case {
    const char* name;
    std::string input;
    size_t size;
    uint64_t digest;
  };
  // Random input shows the fixed cost: 1000 bytes become 2 of preamble, 3 of literal header and
  // the data, 1005 in all. For 70000 the preamble takes 3 bytes and each of the two blocks adds a
  // 3-byte header, giving 70009.
  const Case cases[] = {
      {"text 100", TextLike(100, 1), 69, 0xefe81e8614212228ull},
      {"text 5000", TextLike(5000, 2), 1679, 0x45b57f00d0057f81ull},
      {"text 65536", TextLike(65536, 3), 20571, 0xb3e69aa2abafb6c3ull},
      {"text 200000", TextLike(200000, 4), 63317, 0x98856ddcd38e544bull},
      {"random 1000", RandomBytes(1000, 5), 1005, 0x4d341bed5cb16183ull},
      {"random 70000", RandomBytes(70000, 6), 70009, 0x83d27ef1b214f542ull},
      {"repeat 100000", std::string(100000, 'q'), 4696, 0x3ee7601d1c5665d9ull},
      {"periods", periods, 7085, 0x4cc39a0c8ed7f6cfull},
      {"mixed", mixed, 64144, 0xd12c163c707275c8ull},
      {"far repeat", block + block, 80009, 0x8282860f336f19d3ull},
      {"words", words, 120008, 0x41ba8a39432354b9ull},
  };
  for (const Case& c : cases) {
    const std::string compressed = Compress(c.input);
    EXPECT_EQ(compressed.size(), c.size) << c.name;
    EXPECT_EQ(Fnv1a64(compressed), c.digest) << c.name;
  }
}

TEST(ZipkoTest, RoundTripsAndTheWorstCaseBound) {
  struct Case {
    const char* kind;
    size_t size;
  };
  // Sizes sit on both sides of the block limit: 65537 leaves a second block of one byte. The tiny
  // ones check inputs with little or no room for a match.
  const Case cases[] = {{"random", 0},      {"random", 1},      {"random", 15},
                        {"random", 16},     {"random", 65535},  {"random", 65536},
                        {"random", 65537},  {"random", 300000}, {"text", 17},
                        {"text", 1000},     {"text", 65537},    {"text", 500000},
                        {"repeat", 5},      {"repeat", 70000},  {"pattern", 200003}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    std::string input;
    const std::string kind = c.kind;
    if (kind == "random") input = RandomBytes(c.size, ++seed);
    if (kind == "text") input = TextLike(c.size, ++seed);
    if (kind == "repeat") input.assign(c.size, 'q');
    if (kind == "pattern") {
      for (size_t i = 0; i < c.size; ++i) input.push_back(static_cast<char>("abcdefg"[i % 7]));
    }
    // Exactly the bound: writing past it would be caught.
    std::unique_ptr<char[]> out(new char[MaxCompressedSize(input.size())]);
    size_t compressed_length;
    CompressToBuffer(input.data(), input.size(), out.get(), &compressed_length);
    // The formula is written out instead of calling MaxCompressedSize, so that loosening that
    // function does not loosen this check with it.
    EXPECT_LE(compressed_length, 32 + input.size() + input.size() / 6) << kind << c.size;
    const std::string compressed(out.get(), compressed_length);
    EXPECT_EQ(compressed, Compress(input));
    std::string back;
    ASSERT_TRUE(Uncompress(compressed, &back)) << kind << c.size;
    EXPECT_EQ(input, back) << kind << c.size;
    // Random data cannot shrink, and on very short input the preamble and tags outweigh the
    // savings, so neither is held to half size.
    if (kind != "random" && c.size > 1000) {
      EXPECT_LT(compressed.size(), input.size() / 2);
    }
  }
}

TEST(ZipkoTest, BlocksAreIndependent) {
  // 68537 bytes leave 3001 for the second block, enough text to contain repeats of its own.
  const std::string input = TextLike(65537 + 3000, 3);
  const std::string compressed = Compress(input);
  size_t ulength;
  std::vector<Element> elements;
  ASSERT_TRUE(Disassemble(compressed, &ulength, &elements));
  EXPECT_EQ(input.size(), ulength);
  size_t second_block_copies = 0;
  for (const Element& e : elements) {
    EXPECT_NE('4', e.kind);
    // Literals have no offset and skip everything below, so the remaining checks, the boundary one
    // included, apply to copies.
    if (e.kind == 'L') continue;
    EXPECT_GT(e.offset, 0u);
    EXPECT_LT(e.offset, 65536u);
    if (e.out_pos >= kBlockSize) {
      ++second_block_copies;
      EXPECT_GE(e.out_pos - e.offset, kBlockSize) << "a copy reaches into the first block";
    }
    // No element crosses the block boundary.
    EXPECT_FALSE(e.out_pos < kBlockSize && e.out_pos + e.length > kBlockSize);
  }
  // Without this the test would also pass if the second block held no copies and the independence
  // check never ran.
  EXPECT_GT(second_block_copies, 0u);
}

// A source that hands out its bytes a few at a time.
class FragmentedSource : public Source {
 public:
  // Keeps a reference, so the string must outlive the source and must not be a temporary.
  // `fragment` must be at least 1, or Peek would offer nothing while bytes remain.
  FragmentedSource(const std::string& bytes, size_t fragment) : bytes_(bytes), fragment_(fragment) {}
  size_t Available() const override { return bytes_.size() - pos_; }
  // Does not advance: repeated calls return the same bytes until Skip moves on. At the end the
  // length is 0.
  const char* Peek(size_t* length) override {
    *length = std::min(fragment_, bytes_.size() - pos_);
    return bytes_.data() + pos_;
  }
  // Moves without a bounds check, so `n` must not exceed Available(); otherwise the unsigned
  // subtractions above would wrap.
  void Skip(size_t n) override { pos_ += n; }
  size_t consumed() const { return pos_; }

 private:
  const std::string& bytes_;
  size_t fragment_;
  size_t pos_ = 0;
};

class StringSink : public Sink {
 public:
  // The only override, so all other sink calls by the compressor run as the base class defines
  // them.
  void Append(const char* bytes, size_t n) override { out.append(bytes, n); }
  std::string out;
};

TEST(ZipkoTest, FragmentedSourcesAndOtherSinks) {
  // 153000 bytes span three blocks, and the random tail adds data that hardly compresses.
  const std::string input = TextLike(150000, 9) + RandomBytes(3000, 9);
  const std::string expected = Compress(input);
  // Small fragments split preambles and element headers between Peek calls, and with 1 each
  // multi-byte header is split. 70000 is the one size that can offer a whole block at once. The
  // output must not depend on how the source is cut.
  for (size_t fragment : {1, 2, 3, 4, 5, 7, 1000, 70000}) {
    FragmentedSource source(input, fragment);
    StringSink sink;
    EXPECT_EQ(expected.size(), CompressStream(&source, &sink));
    EXPECT_EQ(expected, sink.out) << fragment;

    FragmentedSource compressed(expected, fragment);
    // The stream decoder writes through a bare pointer and cannot grow the string, so it gets its
    // full size first.
    std::string out(input.size(), '\0');
    ASSERT_TRUE(UncompressStream(&compressed, &out[0])) << fragment;
    EXPECT_EQ(input, out) << fragment;
    // The decoder must skip all it has used, so that a caller can tell where the stream ended.
    EXPECT_EQ(expected.size(), compressed.consumed());
  }
  // Truncated anywhere, a fragmented stream still fails cleanly.
  for (size_t cut : {size_t{1}, size_t{6}, expected.size() / 2, expected.size() - 1}) {
    const std::string truncated = expected.substr(0, cut);
    FragmentedSource compressed(truncated, 3);
    std::string out(input.size(), '\0');
    EXPECT_FALSE(UncompressStream(&compressed, &out[0])) << cut;
  }
}

TEST(ZipkoTest, ByteArraySinkAndSourceBehaviour) {
  char buffer[16] = {};
  UncheckedByteArraySink sink(buffer);
  // The sink offers its own memory, so no scratch buffer is needed. Writing there does not advance
  // it; the Append below does.
  char* place = sink.WriteBuffer(4, nullptr);
  EXPECT_EQ(buffer, place);
  memcpy(place, "abcd", 4);
  sink.Append(place, 4);  // already in place: no copy
  int deleted = 0;
  // The bytes are copied, then the callback runs once. It counts calls through `arg` and frees
  // nothing, as "ef" is a literal.
  sink.AppendOwned("ef", 2, [](void* arg, const char*, size_t) { ++*static_cast<int*>(arg); },
                   &deleted);
  EXPECT_EQ(1, deleted);
  size_t granted = 0;
  // Appends of 4 and 2 bytes put the position at 6, and the 10 bytes requested are exactly what is
  // left of the 16. The sink has no size to check against, so the caller must keep requests within
  // the array.
  EXPECT_EQ(buffer + 6, sink.WriteBufferSized(1, 10, nullptr, 0, &granted));
  EXPECT_EQ(10u, granted);
  EXPECT_EQ("abcdef", std::string(buffer, 6));

  ByteArraySource source("xyz", 3);
  size_t n;
  EXPECT_EQ(3u, source.Available());
  source.Skip(1);
  // Peek has to run before `n` is read, which is why the length is checked in a statement of its
  // own.
  EXPECT_EQ('y', *source.Peek(&n));
  EXPECT_EQ(2u, n);
}

}  // namespace
}  // namespace zipko
