/*
 * Computes GCM: counter-mode encryption with a GHASH over the additional data and the ciphertext,
 * closed by a tag. GcmSetKey derives the hash key and table once; each message then goes through
 * GcmStart, GcmAddAad, GcmEncrypt or GcmDecrypt, and GcmFinish or GcmTag. The running hash is xi
 * and the next counter block is yi. A partial block is XORed into xi at once, but its
 * multiplication waits until the block fills or the next phase begins.
 */
#include "crypto/cipher/gcm.h"

#include <cstring>

#include "crypto/bytes.h"
#include "crypto/cpu.h"
#include "crypto/mem.h"

namespace velcrypt {
namespace {

// Reduction of the four bits shifted out per step of the 4-bit method.
constexpr uint64_t kRem4Bit[16] = {
    uint64_t{0x0000} << 48, uint64_t{0x1C20} << 48, uint64_t{0x3840} << 48,
    uint64_t{0x2460} << 48, uint64_t{0x7080} << 48, uint64_t{0x6CA0} << 48,
    uint64_t{0x48C0} << 48, uint64_t{0x54E0} << 48, uint64_t{0xE100} << 48,
    uint64_t{0xFD20} << 48, uint64_t{0xD940} << 48, uint64_t{0xC560} << 48,
    uint64_t{0x9180} << 48, uint64_t{0x8DA0} << 48, uint64_t{0xA9C0} << 48,
    uint64_t{0xB5E0} << 48};

// Multiplies by x in GCM's bit order: one bit right, reduced.
U128 MultiplyByX(U128 v) {
  // The mask is all ones when a set bit is shifted out at the x^127 end and zero otherwise, so no
  // branch depends on the value. U128{0, 1} becomes U128{0xe100000000000000, 0}.
  const uint64_t reduce = 0xe100000000000000ull & (0 - (v.lo & 1));
  return U128{(v.hi >> 1) ^ reduce, (v.hi << 63) | (v.lo >> 1)};
}

U128 Xor(U128 a, U128 b) { return U128{a.hi ^ b.hi, a.lo ^ b.lo}; }

// Batches of counter encryption and GHASH small enough to stay in cache.
constexpr size_t kBatchBytes = 3072;

// Encrypts whole blocks: `blocks` counter blocks, XORed into in.
void CounterBlocks(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out,
                   size_t blocks, AesCounterBlocksFunction counter_blocks, uint32_t* ctr) {
  if (counter_blocks != nullptr) {
    // The routine leaves yi alone, so its low word is moved on here. GCM counts in 32 bits only: a
    // wrap doesn't carry into the first 12 bytes, unlike in CtrModeCryptBatched.
    counter_blocks(in, out, blocks, key, ctx->yi);
    *ctr += static_cast<uint32_t>(blocks);
    StoreBigEndian32(ctx->yi + 12, *ctr);
    return;
  }
  uint8_t keystream[16];
  for (size_t b = 0; b < blocks; ++b) {
    ctx->block(ctx->yi, keystream, key);
    ++*ctr;
    StoreBigEndian32(ctx->yi + 12, *ctr);
    for (int i = 0; i < 16; ++i) out[i] = in[i] ^ keystream[i];
    in += 16;
    out += 16;
  }
}

// The message bytes common to encryption and decryption; `decrypt` says
// whether GHASH reads the input (ciphertext) or the output.
int GcmCrypt(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out, size_t length,
             AesCounterBlocksFunction counter_blocks, bool decrypt) {
  const uint64_t total = ctx->message_length + length;
  if (total > kGcmMaxMessageBytes || total < length) return 0;
  ctx->message_length = total;
  if (ctx->aad_partial != 0) {
    // The last block of additional data is short; its missing bytes count as zeros, so only the
    // multiplication is still due.
    ctx->gmult(ctx->xi, ctx->table);
    ctx->aad_partial = 0;
  }
  unsigned n = ctx->message_partial;
  if (n != 0) {
    while (n != 0 && length != 0) {
      // Read before the write through out, so both may point to the same buffer.
      const uint8_t c = *in;
      const uint8_t p = c ^ ctx->eki[n];
      *out = p;
      ctx->xi[n] ^= decrypt ? c : p;
      ++in;
      ++out;
      --length;
      n = (n + 1) % 16;
    }
    // The input ran out inside the block: the offset is kept and the multiplication left to a
    // later call.
    if (n != 0) {
      ctx->message_partial = n;
      return 1;
    }
    ctx->gmult(ctx->xi, ctx->table);
  }
  uint32_t ctr = LoadBigEndian32(ctx->yi + 12);
  while (length >= 16) {
    // 5000 bytes go as 3072, then 1920 (1928 rounded down to whole blocks), and 8 are left for the
    // tail.
    const size_t chunk = length >= kBatchBytes ? kBatchBytes : (length & ~size_t{15});
    // Hashing comes first when decrypting, as in-place output would overwrite the ciphertext; when
    // encrypting, the ciphertext exists only afterwards.
    if (decrypt) ctx->ghash(ctx->xi, ctx->table, in, chunk);
    CounterBlocks(ctx, key, in, out, chunk / 16, counter_blocks, &ctr);
    if (!decrypt) ctx->ghash(ctx->xi, ctx->table, out, chunk);
    in += chunk;
    out += chunk;
    length -= chunk;
  }
  if (length != 0) {
    // n is 0 here. The whole keystream block stays in eki so that the next call can go on at
    // message_partial.
    ctx->block(ctx->yi, ctx->eki, key);
    ++ctr;
    StoreBigEndian32(ctx->yi + 12, ctr);
    for (; n < length; ++n) {
      const uint8_t c = in[n];
      const uint8_t p = c ^ ctx->eki[n];
      out[n] = p;
      ctx->xi[n] ^= decrypt ? c : p;
    }
  }
  ctx->message_partial = n;
  return 1;
}

}  // namespace

// Entry i is h times the polynomial of nibble i, whose top bit stands for 1 and whose low bit for
// x^3. Entries 4, 2 and 1 come from repeated multiplication by x, the rest from XOR: table[11] is
// h ^ table[3].
void Ghash4BitSetup(U128 table[16], const U128& h) {
  table[0] = U128{0, 0};
  table[8] = h;
  table[4] = MultiplyByX(table[8]);
  table[2] = MultiplyByX(table[4]);
  table[1] = MultiplyByX(table[2]);
  table[3] = Xor(table[2], table[1]);
  table[5] = Xor(table[4], table[1]);
  table[6] = Xor(table[4], table[2]);
  table[7] = Xor(table[4], table[3]);
  for (int i = 1; i < 8; ++i) table[8 + i] = Xor(table[8], table[i]);
}

// Works from the last nibble to the first: each step multiplies z by x^4, a right shift by four,
// folds the bits that fell out through kRem4Bit and adds the next nibble's table entry. The 32
// nibbles take 31 shifts. xi is overwritten only at the end, since the loop still reads it.
void Ghash4BitMultiply(uint8_t xi[16], const U128 table[16]) {
  unsigned nlo = xi[15];
  unsigned nhi = nlo >> 4;
  nlo &= 0xf;
  U128 z = table[nlo];
  int cnt = 15;
  for (;;) {
    unsigned rem = static_cast<unsigned>(z.lo & 0xf);
    z.lo = (z.hi << 60) | (z.lo >> 4);
    z.hi = (z.hi >> 4) ^ kRem4Bit[rem];
    z.hi ^= table[nhi].hi;
    z.lo ^= table[nhi].lo;
    if (--cnt < 0) break;
    nlo = xi[cnt];
    nhi = nlo >> 4;
    nlo &= 0xf;
    rem = static_cast<unsigned>(z.lo & 0xf);
    z.lo = (z.hi << 60) | (z.lo >> 4);
    z.hi = (z.hi >> 4) ^ kRem4Bit[rem];
    z.hi ^= table[nlo].hi;
    z.lo ^= table[nlo].lo;
  }
  StoreBigEndian64(xi, z.hi);
  StoreBigEndian64(xi + 8, z.lo);
}

// Bytes beyond the last multiple of 16 are ignored, so callers pass whole blocks and handle tails
// themselves.
void Ghash4BitBlocks(uint8_t xi[16], const U128 table[16], const uint8_t* in, size_t length) {
  for (; length >= 16; in += 16, length -= 16) {
    for (int i = 0; i < 16; ++i) xi[i] ^= in[i];
    Ghash4BitMultiply(xi, table);
  }
}

void GhashSetup(U128 table[16], const U128& h, GhashMultiplyFunction* gmult,
                GhashBlocksFunction* ghash) {
#if VELCRYPT_HW_ROUTINES
  // One choice sets the table and both pointers, because a table is meant for the routines picked
  // with it.
  if (CpuHasPolynomialMultiply()) {
    GhashPmullSetup(table, h);
    *gmult = GhashPmullMultiply;
    *ghash = GhashPmullBlocks;
    return;
  }
#endif
  Ghash4BitSetup(table, h);
  *gmult = Ghash4BitMultiply;
  *ghash = Ghash4BitBlocks;
}

void GcmSetKey(GcmContext* ctx, const AesKey* key, AesBlockFunction block) {
  std::memset(ctx, 0, sizeof(*ctx));
  ctx->block = block;
  uint8_t zero[16] = {0};
  uint8_t h[16];
  // The hash key is the encryption of the zero block, so the schedule must already be expanded.
  block(zero, h, key);
  ctx->h = U128{LoadBigEndian64(h), LoadBigEndian64(h + 8)};
  SecureZero(h, sizeof(h));
  GhashSetup(ctx->table, ctx->h, &ctx->gmult, &ctx->ghash);
}

void GcmStart(GcmContext* ctx, const AesKey* key, const uint8_t* nonce, size_t nonce_length) {
  std::memset(ctx->xi, 0, 16);
  ctx->aad_length = 0;
  ctx->message_length = 0;
  ctx->aad_partial = 0;
  ctx->message_partial = 0;
  uint32_t ctr;
  if (nonce_length == 12) {
    std::memcpy(ctx->yi, nonce, 12);
    ctx->yi[12] = 0;
    ctx->yi[13] = 0;
    ctx->yi[14] = 0;
    ctx->yi[15] = 1;
    ctr = 1;
  } else {
    std::memset(ctx->yi, 0, 16);
    // Saved before the loop uses up nonce_length. A 20-byte nonce is hashed as one full block,
    // four bytes padded with zeros, and a block ending in the bit count 160.
    const uint64_t bits = static_cast<uint64_t>(nonce_length) * 8;
    while (nonce_length >= 16) {
      for (int i = 0; i < 16; ++i) ctx->yi[i] ^= nonce[i];
      ctx->gmult(ctx->yi, ctx->table);
      nonce += 16;
      nonce_length -= 16;
    }
    if (nonce_length != 0) {
      for (size_t i = 0; i < nonce_length; ++i) ctx->yi[i] ^= nonce[i];
      ctx->gmult(ctx->yi, ctx->table);
    }
    uint8_t length_block[8];
    StoreBigEndian64(length_block, bits);
    for (int i = 0; i < 8; ++i) ctx->yi[8 + i] ^= length_block[i];
    ctx->gmult(ctx->yi, ctx->table);
    ctr = LoadBigEndian32(ctx->yi + 12);
  }
  // This first counter block is kept for the tag alone; message blocks start one higher, at 2 for
  // a 12-byte nonce.
  ctx->block(ctx->yi, ctx->ek0, key);
  ++ctr;
  StoreBigEndian32(ctx->yi + 12, ctr);
}

int GcmAddAad(GcmContext* ctx, const uint8_t* aad, size_t length) {
  if (ctx->message_length != 0) return 0;
  const uint64_t total = ctx->aad_length + length;
  if (total > kGcmMaxAadBytes || total < length) return 0;
  ctx->aad_length = total;
  unsigned n = ctx->aad_partial;
  if (n != 0) {
    while (n != 0 && length != 0) {
      ctx->xi[n] ^= *aad++;
      --length;
      n = (n + 1) % 16;
    }
    if (n != 0) {
      ctx->aad_partial = n;
      return 1;
    }
    ctx->gmult(ctx->xi, ctx->table);
  }
  const size_t whole = length & ~size_t{15};
  if (whole != 0) {
    ctx->ghash(ctx->xi, ctx->table, aad, whole);
    aad += whole;
    length -= whole;
  }
  // With 20 bytes, 16 are hashed above and 4 wait here with aad_partial at 4.
  for (size_t i = 0; i < length; ++i) ctx->xi[i] ^= aad[i];
  ctx->aad_partial = static_cast<unsigned>(length);
  return 1;
}

int GcmEncrypt(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out,
               size_t length, AesCounterBlocksFunction counter_blocks) {
  return GcmCrypt(ctx, key, in, out, length, counter_blocks, /*decrypt=*/false);
}

int GcmDecrypt(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out,
               size_t length, AesCounterBlocksFunction counter_blocks) {
  return GcmCrypt(ctx, key, in, out, length, counter_blocks, /*decrypt=*/true);
}

int GcmFinish(GcmContext* ctx, const uint8_t* tag, size_t length) {
  // At most one of the two is nonzero, as GcmCrypt clears aad_partial before it takes message
  // bytes, so one multiplication closes the pending block.
  if (ctx->message_partial != 0 || ctx->aad_partial != 0) ctx->gmult(ctx->xi, ctx->table);
  uint8_t lengths[16];
  StoreBigEndian64(lengths, ctx->aad_length << 3);
  StoreBigEndian64(lengths + 8, ctx->message_length << 3);
  for (int i = 0; i < 16; ++i) ctx->xi[i] ^= lengths[i];
  ctx->gmult(ctx->xi, ctx->table);
  // Turns xi into the tag, so this may run only once per GcmStart.
  for (int i = 0; i < 16; ++i) ctx->xi[i] ^= ctx->ek0[i];
  if (tag != nullptr && length <= 16) return ConstantTimeDiffers(ctx->xi, tag, length) == 0;
  return 0;
}

void GcmTag(GcmContext* ctx, uint8_t* tag, size_t length) {
  // A null tag makes GcmFinish skip the comparison; its return value of 0 signals no failure here.
  GcmFinish(ctx, nullptr, 0);
  std::memcpy(tag, ctx->xi, length < 16 ? length : 16);
}

}  // namespace velcrypt
