#include "zipko/zipko.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/logging.h"
#include "util/coding/varint.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "word loads below are little-endian");

namespace zipko {

namespace {

enum : uint8_t { kLiteral = 0, kCopy1ByteOffset = 1, kCopy2ByteOffset = 2, kCopy4ByteOffset = 3 };

// Blocks shorter than this are one literal; the match search stops this far
// before the block end, which leaves room for the 16-byte literal fast path.
constexpr size_t kInputMarginBytes = 15;
constexpr int kMinHashTableSize = 1 << 8;
constexpr int kInlineHashTableSize = 1 << 10;
constexpr int kMaxHashTableSize = 1 << 14;
constexpr uint32_t kHashMultiplier = 0x1E35A7BD;

inline uint32_t Load32(const char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline uint64_t Load64(const char* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}
inline void Store64(char* p, uint64_t v) { memcpy(p, &v, 8); }

inline uint32_t HashBytes(uint32_t bytes, int shift) { return (bytes * kHashMultiplier) >> shift; }
inline uint32_t Hash(const char* p, int shift) { return HashBytes(Load32(p), shift); }

// ---- Compression ----

// The hash tables of one compression call.
class WorkingMemory {
 public:
  // A cleared table for a block of `block_length` bytes.
  uint16_t* SelectHashTable(size_t block_length, int* table_size) {
    int size = kMinHashTableSize;
    while (size < kMaxHashTableSize && static_cast<size_t>(size) < block_length) size <<= 1;
    uint16_t* table;
    if (size <= kInlineHashTableSize) {
      table = inline_table_;
    } else {
      if (large_table_ == nullptr) large_table_.reset(new uint16_t[kMaxHashTableSize]);
      table = large_table_.get();
    }
    *table_size = size;
    memset(table, 0, size * sizeof(*table));
    return table;
  }

 private:
  uint16_t inline_table_[kInlineHashTableSize];
  std::unique_ptr<uint16_t[]> large_table_;
};

char* WriteLiteral(char* op, const char* literal, size_t length, bool allow_fast_path) {
  size_t n = length - 1;
  if (n < 60) {
    *op++ = static_cast<char>(kLiteral | (n << 2));
    if (allow_fast_path && length <= 16) {
      // The worst-case output size leaves room for the whole 16 bytes, and
      // the input has at least kInputMarginBytes behind the literal.
      memcpy(op, literal, 16);
      return op + length;
    }
  } else {
    char* tag = op++;
    int count = 0;
    while (n > 0) {
      *op++ = static_cast<char>(n & 0xff);
      n >>= 8;
      ++count;
    }
    *tag = static_cast<char>(kLiteral | ((59 + count) << 2));
  }
  memcpy(op, literal, length);
  return op + length;
}

// 4 <= length <= 64.
char* WriteShortCopy(char* op, size_t offset, size_t length) {
  if (length < 12 && offset < 2048) {
    *op++ = static_cast<char>(kCopy1ByteOffset | ((length - 4) << 2) | ((offset >> 8) << 5));
    *op++ = static_cast<char>(offset & 0xff);
  } else {
    *op++ = static_cast<char>(kCopy2ByteOffset | ((length - 1) << 2));
    *op++ = static_cast<char>(offset & 0xff);
    *op++ = static_cast<char>(offset >> 8);
  }
  return op;
}

// length >= 4. Long matches go out as copies of 64, then one of 60 if that
// leaves a remainder of at least 4.
char* WriteCopy(char* op, size_t offset, size_t length) {
  while (length >= 68) {
    op = WriteShortCopy(op, offset, 64);
    length -= 64;
  }
  if (length > 64) {
    op = WriteShortCopy(op, offset, 60);
    length -= 60;
  }
  return WriteShortCopy(op, offset, length);
}

// The length of the common prefix of s1 and s2, s2 ending at s2_limit
// (s1 < s2).
size_t MatchLength(const char* s1, const char* s2, const char* s2_limit) {
  size_t matched = 0;
  while (s2_limit - s2 >= 8) {
    const uint64_t x = Load64(s2) ^ Load64(s1 + matched);
    if (x != 0) return matched + (__builtin_ctzll(x) >> 3);
    s2 += 8;
    matched += 8;
  }
  if (s2_limit - s2 >= 4) {
    const uint32_t x = Load32(s2) ^ Load32(s1 + matched);
    if (x != 0) return matched + (__builtin_ctz(x) >> 3);
    s2 += 4;
    matched += 4;
  }
  while (s2 < s2_limit && s1[matched] == *s2) {
    ++s2;
    ++matched;
  }
  return matched;
}

int Log2Floor(uint32_t n) { return 31 - __builtin_clz(n); }

char* CompressBlock(const char* input, size_t input_size, char* op, uint16_t* table,
                    int table_size) {
  const char* ip = input;
  const char* const ip_end = input + input_size;
  const char* const base_ip = input;
  const char* next_emit = ip;
  const int shift = 32 - Log2Floor(static_cast<uint32_t>(table_size));

  if (input_size >= kInputMarginBytes) {
    const char* const ip_limit = ip_end - kInputMarginBytes;
    uint32_t next_hash = Hash(++ip, shift);
    for (;;) {
      // Probe with a stride that grows with the misses, so incompressible
      // input is crossed quickly.
      uint32_t skip = 32;
      const char* next_ip = ip;
      const char* candidate;
      do {
        ip = next_ip;
        const uint32_t hash = next_hash;
        const uint32_t step = skip >> 5;
        skip += step;
        next_ip = ip + step;
        if (next_ip > ip_limit) goto emit_remainder;
        next_hash = Hash(next_ip, shift);
        candidate = base_ip + table[hash];
        table[hash] = static_cast<uint16_t>(ip - base_ip);
      } while (Load32(ip) != Load32(candidate));

      op = WriteLiteral(op, next_emit, static_cast<size_t>(ip - next_emit), true);

      // Emit copies while the next position matches too.
      uint32_t candidate_bytes;
      do {
        const char* base = ip;
        const size_t matched = 4 + MatchLength(candidate + 4, ip + 4, ip_end);
        ip += matched;
        op = WriteCopy(op, static_cast<size_t>(base - candidate), matched);
        next_emit = ip;
        if (ip >= ip_limit) goto emit_remainder;
        table[Hash(ip - 1, shift)] = static_cast<uint16_t>(ip - 1 - base_ip);
        const uint32_t cur_hash = Hash(ip, shift);
        candidate = base_ip + table[cur_hash];
        candidate_bytes = Load32(candidate);
        table[cur_hash] = static_cast<uint16_t>(ip - base_ip);
      } while (Load32(ip) == candidate_bytes);

      next_hash = Hash(++ip, shift);
    }
  }

emit_remainder:
  if (next_emit < ip_end) {
    op = WriteLiteral(op, next_emit, static_cast<size_t>(ip_end - next_emit), false);
  }
  return op;
}

}  // namespace

size_t CompressStream(Source* source, Sink* sink) {
  size_t written = 0;
  size_t left = source->Available();
  // The preamble holds 32 bits; a longer input would be written corrupt.
  CHECK_LE(left, size_t{0xffffffff}) << "zipko input of 4 GiB or more";
  char preamble[kMaxVarint32Bytes];
  const char* preamble_end = EncodeVarint32ToArray(preamble, static_cast<uint32_t>(left));
  sink->Append(preamble, static_cast<size_t>(preamble_end - preamble));
  written += static_cast<size_t>(preamble_end - preamble);

  WorkingMemory memory;
  std::unique_ptr<char[]> input_scratch;
  std::unique_ptr<char[]> output_scratch;
  while (left > 0) {
    const size_t block_length = std::min(left, kBlockSize);
    size_t fragment_length;
    const char* block = source->Peek(&fragment_length);
    size_t consume_after = 0;
    if (fragment_length >= block_length) {
      consume_after = block_length;  // compressed in place
    } else {
      // Gather the block from several fragments.
      if (input_scratch == nullptr) input_scratch.reset(new char[kBlockSize]);
      char* gathered = input_scratch.get();
      size_t have = 0;
      while (have < block_length) {
        const char* fragment = source->Peek(&fragment_length);
        const size_t n = std::min(fragment_length, block_length - have);
        memcpy(gathered + have, fragment, n);
        have += n;
        source->Skip(n);
      }
      block = gathered;
    }

    int table_size;
    uint16_t* table = memory.SelectHashTable(block_length, &table_size);
    if (output_scratch == nullptr) output_scratch.reset(new char[MaxCompressedSize(kBlockSize)]);
    char* dest = sink->WriteBuffer(MaxCompressedSize(block_length), output_scratch.get());
    char* end = CompressBlock(block, block_length, dest, table, table_size);
    sink->Append(dest, static_cast<size_t>(end - dest));
    written += static_cast<size_t>(end - dest);

    left -= block_length;
    source->Skip(consume_after);
  }
  return written;
}

void CompressToBuffer(const char* input, size_t length, char* output, size_t* compressed_length) {
  ByteArraySource source(input, length);
  UncheckedByteArraySink sink(output);
  CompressStream(&source, &sink);
  *compressed_length = static_cast<size_t>(sink.CurrentDestination() - output);
}

size_t CompressToString(const char* input, size_t length, std::string* compressed) {
  compressed->resize(MaxCompressedSize(length));
  size_t compressed_length;
  CompressToBuffer(input, length, &(*compressed)[0], &compressed_length);
  compressed->resize(compressed_length);
  return compressed_length;
}

// ---- Decompression ----

namespace {

// Per tag byte: length | offset bits 8-10 << 8 | extra bytes << 11.
constexpr std::array<uint16_t, 256> MakeTagTable() {
  std::array<uint16_t, 256> table{};
  for (int tag = 0; tag < 256; ++tag) {
    const int kind = tag & 3;
    const int high = tag >> 2;
    int length = 0, offset_high = 0, extra = 0;
    switch (kind) {
      case kLiteral:
        if (high < 60) {
          length = high + 1;
        } else {
          length = 1;
          extra = high - 59;
        }
        break;
      case kCopy1ByteOffset:
        length = 4 + (high & 7);
        offset_high = tag >> 5;
        extra = 1;
        break;
      case kCopy2ByteOffset:
        length = 1 + high;
        extra = 2;
        break;
      default:
        length = 1 + high;
        extra = 4;
        break;
    }
    table[tag] = static_cast<uint16_t>(length | (offset_high << 8) | (extra << 11));
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTagTable = MakeTagTable();
constexpr uint32_t kWordMask[] = {0, 0xff, 0xffff, 0xffffff, 0xffffffff};

// The longest element header: a tag and four bytes.
constexpr size_t kMaxHeaderBytes = 5;
// Room on both sides for the decoder's wide moves: a copy or literal of up
// to 64 bytes moved in pieces of 16.
constexpr size_t kSlop = 64;

// Copies `length` bytes from `offset` bytes back, exactly as a forward
// byte-by-byte copy would, never writing at or past `op_limit`.
inline void CopyWithinOutput(char* op, size_t offset, size_t length, char* op_limit) {
  const char* src = op - offset;
  char* const op_end = op + length;
  // Widen a short pattern: each 8-byte move doubles the distance. The moves
  // write at most 14 bytes from the starting point.
  if (offset < 8 && op_limit - op >= 14) {
    while (op - src < 8 && op < op_end) {
      Store64(op, Load64(src));
      op += op - src;
    }
  }
  if (op - src >= 8) {
    while (op < op_end && op_limit - op >= 16) {
      Store64(op, Load64(src));
      Store64(op + 8, Load64(src + 8));
      op += 16;
      src += 16;
    }
    if (op < op_end && op_limit - op >= 8) {
      Store64(op, Load64(src));
      op += 8;
      src += 8;
    }
  }
  while (op < op_end) *op++ = *src++;
}

// Per tag byte, what the short road needs to copy the element, side by side
// so that one index finds it all.
struct ShortTag {
  uint32_t trailer_mask;  // its extra bytes in a 32-bit load
  // The offset bits in the tag. A short literal gets 8, which passes the
  // road's offset test and starts as a plain copy; a long literal 0, which
  // fails the test.
  uint16_t offset_high;
  uint8_t length;  // the length, a long literal's aside
};
constexpr std::array<ShortTag, 256> MakeShortTags() {
  std::array<ShortTag, 256> tags{};
  for (int tag = 0; tag < 256; ++tag) {
    const uint32_t entry = kTagTable[tag];
    ShortTag& t = tags[tag];
    t.length = static_cast<uint8_t>(entry & 0xff);
    if ((tag & 3) == kLiteral) {
      t.offset_high = tag < (60 << 2) ? 8 : 0;
    } else {
      t.trailer_mask = kWordMask[entry >> 11];
      t.offset_high = static_cast<uint16_t>(entry & 0x700);
    }
  }
  return tags;
}
constexpr std::array<ShortTag, 256> kShortTags = MakeShortTags();

// Per tag byte, the bytes to the next tag on the short road: the tag, its
// extra bytes and a short literal's. This is the step of the serial chain
// from one tag to the next, so it has a table of its own: a byte table is
// indexed without scale or displacement, which loads a cycle sooner here
// than a field of kShortTags (about 4% of the decoding time).
constexpr std::array<uint8_t, 256> MakeShortAdvances() {
  std::array<uint8_t, 256> advances{};
  for (int tag = 0; tag < 256; ++tag) {
    const uint32_t entry = kTagTable[tag];
    int advance = 1 + static_cast<int>(entry >> 11);
    if (tag < (60 << 2) && (tag & 3) == kLiteral) advance += static_cast<int>(entry & 0xff);
    advances[tag] = static_cast<uint8_t>(advance);
  }
  return advances;
}
constexpr std::array<uint8_t, 256> kShortAdvances = MakeShortAdvances();

// The source of an element: its literal bytes or the output `offset` bytes
// back. Which kind comes next is hard to predict, so this must be a
// conditional move; on x86-64 it is written as one, since the compiler's
// own choice flips with small changes to the loop around it.
inline const char* ElementSource(uint8_t tag, const char* literal, const char* copy) {
#if defined(__x86_64__) && defined(__GNUC__)
  asm("testb $3, %b[tag]\n\tcmovz %[literal], %[copy]"
      : [copy] "+r"(copy)
      : [literal] "r"(literal), [tag] "q"(tag)
      : "cc");
  return copy;
#else
  return (tag & 3) == kLiteral ? literal : copy;
#endif
}

// How the short road starts a copy from `distance` < 8 bytes back, which
// repeats a pattern of `distance` bytes: its first 8 bytes are the pattern's
// bytes multiplied out (the shifted copies never overlap, so no carries), and
// the rest is copied from `back` bytes before the copy, the smallest multiple
// of the distance that is at least 8, which lies wholly in output already
// written.
struct ShortStart {
  uint64_t pattern_mask;
  uint64_t pattern_times;
  uint64_t extra_back;  // `back` less the distance
};
constexpr std::array<ShortStart, 8> MakeShortStarts() {
  std::array<ShortStart, 8> starts{};  // distance 0 never gets this far
  for (int distance = 1; distance < 8; ++distance) {
    ShortStart& s = starts[distance];
    s.pattern_mask = (uint64_t{1} << (8 * distance)) - 1;
    for (int at = 0; at < 8; at += distance) s.pattern_times |= uint64_t{1} << (8 * at);
    const int back = (8 + distance - 1) / distance * distance;
    s.extra_back = static_cast<uint64_t>(back - distance);
  }
  return starts;
}
constexpr std::array<ShortStart, 8> kShortStarts = MakeShortStarts();

// One element on the short road, which needs kSlop bytes of room on both
// sides (and 8 bytes out): no room checks, and literals and copies alike move
// 24 bytes at once (more only when longer), with their source chosen without
// a branch; the next tag is found from this one by table lookups alone. The
// pieces are 8 bytes: a load of recent output then often sits inside one
// earlier store, which the processor forwards without a stall. Copies closer
// than 8 bytes stay on the road too (kShortStarts): leaving it for them cost
// a mispredicted exit and the checks to come back. Every instruction here
// shows in the decoder's speed. False, with nothing moved, for a long literal
// or a copy from before the output's start (`window_start` is one byte past
// the output's start).
__attribute__((always_inline)) inline bool ShortRoadElement(const char*& ip, char*& op,
                                                            const char* const window_start) {
  const uint8_t tag = static_cast<uint8_t>(*ip);
  const ShortTag& t = kShortTags[tag];
  // Summed at full width: a 32-bit sum would cost a zero extension on the
  // way to the offset tests.
  const size_t offset = size_t{t.offset_high} + (size_t{Load32(ip + 1)} & t.trailer_mask);
  // The offset must lie in [1, op - base]: one unsigned test for both ends.
  if (__builtin_expect(offset - 1 > static_cast<size_t>(op - window_start), 0)) return false;
  const char* src = ElementSource(tag, ip + 1, op - offset);
  uint64_t first = Load64(src);
  if (__builtin_expect(offset < 8, 0)) {
    const ShortStart& start = kShortStarts[offset];
    first = (first & start.pattern_mask) * start.pattern_times;
    src -= start.extra_back;
  }
  Store64(op, first);
  Store64(op + 8, Load64(src + 8));
  Store64(op + 16, Load64(src + 16));
  const size_t length = t.length;
  // Out of line, so that a short element's path through the loop has no
  // taken branch.
  if (__builtin_expect(length > 24, 0)) {
    // All the rest at once: a loop's end would be mispredicted.
    Store64(op + 24, Load64(src + 24));
    Store64(op + 32, Load64(src + 32));
    Store64(op + 40, Load64(src + 40));
    Store64(op + 48, Load64(src + 48));
    Store64(op + 56, Load64(src + 56));
  }
  op += length;
  ip += kShortAdvances[tag];
  return true;
}

// Decodes elements on the short road while both sides have room for it.
inline void DecodeShortRoad(const char** ip_at, char** op_at, const char* const ip_limit,
                            char* const base, char* const op_limit) {
  const char* ip = *ip_at;
  char* op = *op_at;
  if (static_cast<size_t>(ip_limit - ip) < kSlop + kMaxHeaderBytes ||
      static_cast<size_t>(op_limit - op) < kSlop || op - base < 8) {
    return;
  }
  const char* const ip_last = ip_limit - (kSlop + kMaxHeaderBytes);
  char* const op_last = op_limit - kSlop;
  const char* const window_start = base + 1;
  // Two elements per turn while there is room for both: half the loop's
  // room tests and taken branches (about 5% on text).
  const char* const ip_last_pair = ip_last - (kSlop + kMaxHeaderBytes);
  char* const op_last_pair = op_last - kSlop;
  bool more = true;
  while (more && ip <= ip_last_pair && op <= op_last_pair) {
    more = ShortRoadElement(ip, op, window_start) && ShortRoadElement(ip, op, window_start);
  }
  while (more && ip <= ip_last && op <= op_last) more = ShortRoadElement(ip, op, window_start);
  *ip_at = ip;
  *op_at = op;
}

// The output array, bounded by the preamble's length. The decode loop keeps
// the write position in a local (stores through char* would otherwise force
// it back to memory after every copy) and hands it back when it stops.
class OutputArray {
 public:
  OutputArray(char* base, size_t length) : base_(base), op_(base), op_limit_(base + length) {}

  bool Full() const { return op_ == op_limit_; }
  char* base() const { return base_; }
  char* limit() const { return op_limit_; }
  char* position() const { return op_; }
  void set_position(char* op) { op_ = op; }

 private:
  char* const base_;
  char* op_;
  char* const op_limit_;
};

class Decoder {
 public:
  explicit Decoder(Source* source) : source_(source) {}
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  // Consumes what was peeked.
  ~Decoder() { source_->Skip(peeked_); }

  // True when the input ended at an element boundary.
  bool eof() const { return eof_; }

  // The preamble, read through the source a byte at a time.
  bool ReadLength(uint32_t* result) {
    uint32_t value = 0;
    for (int shift = 0; shift <= 28; shift += 7) {
      size_t n;
      const char* p = source_->Peek(&n);
      if (n == 0) return false;
      const uint8_t c = static_cast<uint8_t>(*p);
      source_->Skip(1);
      if (shift == 28 && c > 15) return false;  // more than 32 bits
      value |= static_cast<uint32_t>(c & 0x7f) << shift;
      if (c < 128) {
        *result = value;
        return true;
      }
    }
    return false;
  }

  void DecodeElements(OutputArray* out) {
    char* op = out->position();
    DecodeElements(out->base(), &op, out->limit());
    out->set_position(op);
  }

 private:
  // Decodes into [base, op_limit) from *op_at on; stops at the end of the
  // input or at the first element that does not fit.
  void DecodeElements(char* const base, char** op_at, char* const op_limit) {
    const char* ip = ip_;
    const char* ip_limit = ip_limit_;
    char* op = *op_at;
    for (;;) {
      // What the short road cannot take is left for the general road below,
      // one element at a time.
      DecodeShortRoad(&ip, &op, ip_limit, base, op_limit);
      if (static_cast<size_t>(ip_limit - ip) < kMaxHeaderBytes) {
        ip_ = ip;
        if (!RefillInput()) break;
        ip = ip_;
        ip_limit = ip_limit_;
      }
      const uint8_t tag = static_cast<uint8_t>(*ip++);
      const uint32_t entry = kTagTable[tag];
      if ((tag & 3) == kLiteral) {
        size_t length = (tag >> 2) + 1u;
        if (length <= 60) {
          // Whole 16-byte pieces when input and output have room for them.
          const size_t padded = (length + 15) & ~size_t{15};
          if (static_cast<size_t>(ip_limit - ip) >= padded &&
              static_cast<size_t>(op_limit - op) >= padded) {
            for (size_t i = 0; i < padded; i += 16) memcpy(op + i, ip + i, 16);
            op += length;
            ip += length;
            continue;
          }
        } else {
          const size_t extra = length - 60;
          length = (Load32(ip) & kWordMask[extra]) + 1u;
          ip += extra;
        }
        size_t available = static_cast<size_t>(ip_limit - ip);
        while (available < length) {
          // The literal continues in the following fragments.
          if (static_cast<size_t>(op_limit - op) < available) break;
          if (available > 0) memcpy(op, ip, available);
          op += available;
          length -= available;
          source_->Skip(peeked_);
          size_t n;
          ip = source_->Peek(&n);
          peeked_ = n;
          available = n;
          ip_limit = ip_limit_ = ip + n;
          if (n == 0) break;  // the input ends inside the literal
        }
        if (available < length || static_cast<size_t>(op_limit - op) < length) break;
        memcpy(op, ip, length);
        op += length;
        ip += length;
      } else {
        const uint32_t extra = entry >> 11;
        const uint32_t trailer = Load32(ip) & kWordMask[extra];
        ip += extra;
        const size_t offset = (entry & 0x700) + trailer;
        const size_t length = entry & 0xff;
        // offset 0 wraps around and fails too.
        if (offset - 1 >= static_cast<size_t>(op - base)) break;
        const size_t room = static_cast<size_t>(op_limit - op);
        if (room < length) break;
        const char* src = op - offset;
        if (length <= 16 && offset >= 8 && room >= 16) {
          // Two 8-byte moves: the second reads what the first wrote when the
          // offset is below 16, as a forward copy would.
          Store64(op, Load64(src));
          Store64(op + 8, Load64(src + 8));
        } else if (offset >= 16 && room >= 64) {
          // Pieces of 16 never overlap their source; up to 15 bytes past the
          // copy are written and overwritten later.
          for (size_t i = 0; i < length; i += 16) memcpy(op + i, src + i, 16);
        } else {
          CopyWithinOutput(op, offset, length, op_limit);
        }
        op += length;
      }
    }
    ip_ = ip;
    *op_at = op;
  }

  // Puts at least the next tag's header in view; false at the end of the
  // input (eof_ set when that is an element boundary) or inside a header.
  bool RefillInput() {
    const char* ip = ip_;
    if (ip == ip_limit_) {
      source_->Skip(peeked_);
      size_t n;
      ip = source_->Peek(&n);
      peeked_ = n;
      if (n == 0) {
        eof_ = true;
        return false;
      }
      ip_limit_ = ip + n;
    }
    const uint8_t tag = static_cast<uint8_t>(*ip);
    const size_t needed = (kTagTable[tag] >> 11) + 1u;
    size_t have = static_cast<size_t>(ip_limit_ - ip);
    if (have < needed) {
      // The header continues in the following fragments.
      memmove(scratch_, ip, have);
      source_->Skip(peeked_);
      peeked_ = 0;
      while (have < needed) {
        size_t n;
        const char* more = source_->Peek(&n);
        if (n == 0) return false;
        const size_t take = std::min(needed - have, n);
        memcpy(scratch_ + have, more, take);
        have += take;
        source_->Skip(take);
      }
      ip_ = scratch_;
      ip_limit_ = scratch_ + needed;
    } else if (have < kMaxHeaderBytes) {
      // Near the end of a fragment: work from a copy so that word loads stay
      // inside our own bytes.
      memmove(scratch_, ip, have);
      source_->Skip(peeked_);
      peeked_ = 0;
      ip_ = scratch_;
      ip_limit_ = scratch_ + have;
    } else {
      ip_ = ip;
    }
    return true;
  }

  Source* source_;
  const char* ip_ = nullptr;
  const char* ip_limit_ = nullptr;
  size_t peeked_ = 0;
  char scratch_[kMaxHeaderBytes] = {};
  bool eof_ = false;
};

}  // namespace

bool ParseLengthPreamble(const char* compressed, size_t length, size_t* result) {
  uint32_t value;
  if (Varint::Parse32WithLimit(compressed, compressed + length, &value) == nullptr) return false;
  *result = value;
  return true;
}

bool UncompressStream(Source* compressed, char* output) {
  Decoder decoder(compressed);
  uint32_t length;
  if (!decoder.ReadLength(&length)) return false;
  OutputArray out(output, length);
  decoder.DecodeElements(&out);
  return decoder.eof() && out.Full();
}

bool UncompressToBuffer(const char* compressed, size_t length, char* output) {
  ByteArraySource source(compressed, length);
  return UncompressStream(&source, output);
}

bool UncompressToString(const char* compressed, size_t length, std::string* uncompressed) {
  uint32_t ulength;
  const char* body = Varint::Parse32WithLimit(compressed, compressed + length, &ulength);
  if (body == nullptr) return false;
  const size_t body_length = static_cast<size_t>(compressed + length - body);
  if (ulength > MaxUncompressedSize(body_length)) return false;
  if (ulength > uncompressed->max_size()) return false;
  uncompressed->resize(ulength);
  return UncompressToBuffer(compressed, length, &(*uncompressed)[0]);
}

}  // namespace zipko
