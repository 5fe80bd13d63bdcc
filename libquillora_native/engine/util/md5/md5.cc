/*
 * Computes MD5 digests of data that arrives in pieces of any size. Md5Init must come first, then
 * any number of Md5Update calls, then Md5Final, which pads the message through Md5Update itself.
 * The byte count does double duty: its remainder by 64 is the fill level of the block buffer, and
 * its total goes into the padding. Md5Hash runs the whole sequence on a local context.
 */
#include "engine/util/md5/md5.h"

#include <cstring>

namespace {

// Has static lifetime, so the pointer to it in a context, or in a copy of one, stays valid.
constexpr Md5FunctionTable kMd5Table = {Md5Init, Md5Update, Md5Final, Md5Hash, kMd5DigestSize};

// n must lie in 1..31, because a shift by 32 is undefined; the steps use 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters:
// 01 02 03 04 gives 0x04030201.
inline uint32_t LoadLittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The sine constants of the standard: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// One step of round r: a = b + ((a + f(b, c, d) + m + k) <<< s).
#define MD5_STEP(f, a, b, c, d, m, k, s) \
  a += f(b, c, d) + (m) + (k);           \
  a = RotateLeft(a, s) + b;

// Picks bits of c where b is 1 and of d where b is 0, without a branch. G does the same with d
// choosing between b and c.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) { return c ^ (d & (b ^ c)); }
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// The compression function, unrolled: four rounds of sixteen steps over the
// block read as sixteen little-endian words.
void Compress(uint32_t state[4], const uint8_t block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLittleEndian32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 16; i += 4) {
    // Instead of moving the four values after each step, the arguments rotate; after four steps
    // each variable has been updated once.
    MD5_STEP(F, a, b, c, d, m[i + 0], kSine[i + 0], 7)
    MD5_STEP(F, d, a, b, c, m[i + 1], kSine[i + 1], 12)
    MD5_STEP(F, c, d, a, b, m[i + 2], kSine[i + 2], 17)
    MD5_STEP(F, b, c, d, a, m[i + 3], kSine[i + 3], 22)
  }
  for (int i = 16; i < 32; i += 4) {
    // Rounds two to four read the words in another order, stepping by 5, 3 and 7 modulo 16. Here i
    // = 16 gives words 1, 6, 11 and 0.
    MD5_STEP(G, a, b, c, d, m[(5 * i + 1) & 15], kSine[i + 0], 5)
    MD5_STEP(G, d, a, b, c, m[(5 * i + 6) & 15], kSine[i + 1], 9)
    MD5_STEP(G, c, d, a, b, m[(5 * i + 11) & 15], kSine[i + 2], 14)
    MD5_STEP(G, b, c, d, a, m[(5 * i + 16) & 15], kSine[i + 3], 20)
  }
  for (int i = 32; i < 48; i += 4) {
    MD5_STEP(H, a, b, c, d, m[(3 * i + 5) & 15], kSine[i + 0], 4)
    MD5_STEP(H, d, a, b, c, m[(3 * i + 8) & 15], kSine[i + 1], 11)
    MD5_STEP(H, c, d, a, b, m[(3 * i + 11) & 15], kSine[i + 2], 16)
    MD5_STEP(H, b, c, d, a, m[(3 * i + 14) & 15], kSine[i + 3], 23)
  }
  for (int i = 48; i < 64; i += 4) {
    MD5_STEP(I, a, b, c, d, m[(7 * i) & 15], kSine[i + 0], 6)
    MD5_STEP(I, d, a, b, c, m[(7 * i + 7) & 15], kSine[i + 1], 10)
    MD5_STEP(I, c, d, a, b, m[(7 * i + 14) & 15], kSine[i + 2], 15)
    MD5_STEP(I, b, c, d, a, m[(7 * i + 21) & 15], kSine[i + 3], 21)
  }
  // Adding to the old state chains this block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef MD5_STEP

}  // namespace

void Md5Init(Md5Context* context) {
  // The block is left unset: with a count of 0, its bytes are written before they are read.
  context->table = &kMd5Table;
  context->count = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const void* data, uint64_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t i = static_cast<size_t>(context->count % 64);
  // Must follow the computation of i, which needs the old count. With size 0 the loop is skipped
  // and data is not read.
  context->count += size;
  // The bytes go into the block buffer in order; each full block is
  // compressed once.
  while (size > 0) {
    const size_t take = static_cast<size_t>(size < 64 - i ? size : 64 - i);
    std::memcpy(context->block + i, bytes, take);
    bytes += take;
    size -= take;
    i += take;
    if (i == 64) {
      Compress(context->state, context->block);
      i = 0;
    }
  }
}

const uint8_t* Md5Final(Md5Context* context) {
  // Taken before padding, since the updates below raise the count.
  const uint64_t bit_length = context->count * 8;
  static const uint8_t kPadding[64] = {0x80};
  const size_t used = static_cast<size_t>(context->count % 64);
  // Leaves exactly 8 bytes of a block for the length. With 3 bytes used the pad is 53; with 56
  // used the length no longer fits, so the pad is 64 and another block follows. The pad is 1 to 64
  // bytes, within kPadding.
  const size_t pad = used < 56 ? 56 - used : 120 - used;
  Md5Update(context, kPadding, pad);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bit_length >> (8 * i));
  Md5Update(context, length, sizeof(length));
  // The length has just completed and compressed the last block, so the buffer is free to hold the
  // digest. The state now includes the padding, so the context needs Md5Init before another
  // message.
  for (int w = 0; w < 4; ++w) {
    for (int k = 0; k < 4; ++k) {
      context->block[4 * w + k] = static_cast<uint8_t>(context->state[w] >> (8 * k));
    }
  }
  return context->block;
}

const uint8_t* Md5Hash(const void* data, uint64_t size, uint8_t* digest) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, data, size);
  // Copied out because the returned pointer refers to the local context.
  std::memcpy(digest, Md5Final(&context), kMd5DigestSize);
  return digest;
}
