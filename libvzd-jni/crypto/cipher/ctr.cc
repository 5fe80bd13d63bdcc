/*
 * Turns counter blocks into keystream and XORs it over the data, either block by block or in
 * batches. Both routes first use up the old keystream, then do whole blocks, then encrypt one more
 * block for a short tail and record how much of it was used. The counter moves on once its blocks
 * are encrypted, so between calls it names the next unused block.
 */
#include "crypto/cipher/ctr.h"

#include <cstring>

#include "crypto/bytes.h"

namespace velcrypt {
namespace {

// Increments the first `n` bytes of `counter` as a big-endian number.
void IncrementBigEndian(uint8_t* counter, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (++counter[i] != 0) return;
  }
}

// Uses up the keystream bytes left over from the previous call.
size_t DrainKeystream(const uint8_t*& in, uint8_t*& out, size_t length,
                      const uint8_t keystream[16], unsigned* position) {
  // With position 13 and length 5, bytes 13 to 15 are used, position returns to 0 and the caller
  // gets 3.
  unsigned n = *position;
  size_t used = 0;
  while (n != 0 && used < length) {
    *out++ = *in++ ^ keystream[n];
    ++used;
    n = (n + 1) % 16;
  }
  *position = n;
  return used;
}

}  // namespace

void CtrModeCrypt(const uint8_t* in, uint8_t* out, size_t length, const AesKey* key,
                  uint8_t counter[16], uint8_t keystream[16], unsigned* position,
                  AesBlockFunction block) {
  length -= DrainKeystream(in, out, length, keystream, position);
  // Returning here keeps the position DrainKeystream stored; going on would reset it to 0 and lose
  // unused keystream.
  if (length == 0) return;
  while (length >= 16) {
    block(counter, keystream, key);
    IncrementBigEndian(counter, 16);
    for (int i = 0; i < 16; ++i) out[i] = in[i] ^ keystream[i];
    in += 16;
    out += 16;
    length -= 16;
  }
  unsigned n = 0;
  if (length != 0) {
    block(counter, keystream, key);
    IncrementBigEndian(counter, 16);
    for (; n < length; ++n) out[n] = in[n] ^ keystream[n];
  }
  *position = n;
}

void CtrModeCryptBatched(const uint8_t* in, uint8_t* out, size_t length, const AesKey* key,
                         uint8_t counter[16], uint8_t keystream[16], unsigned* position,
                         AesCounterBlocksFunction counter_blocks) {
  length -= DrainKeystream(in, out, length, keystream, position);
  if (length == 0) return;
  uint32_t ctr32 = LoadBigEndian32(counter + 12);
  // Staying under 2^32 blocks lets ctr32 wrap at most once per batch, so the comparison below
  // catches it. From 0xfffffffe, five blocks give 3, so two are done now and three after the
  // carry.
  constexpr size_t kMaxBatchBlocks = size_t{1} << 28;
  while (length >= 16) {
    size_t blocks = length / 16;
    if (blocks > kMaxBatchBlocks) blocks = kMaxBatchBlocks;
    const uint32_t before = ctr32;
    ctr32 += static_cast<uint32_t>(blocks);
    if (ctr32 < before) {
      // End the batch exactly at the 32-bit wrap.
      blocks -= ctr32;
      ctr32 = 0;
    }
    counter_blocks(in, out, blocks, key, counter);
    StoreBigEndian32(counter + 12, ctr32);
    if (ctr32 == 0) IncrementBigEndian(counter, 12);
    in += 16 * blocks;
    out += 16 * blocks;
    length -= 16 * blocks;
  }
  unsigned n = 0;
  if (length != 0) {
    // The routine XORs into its input, so zeros yield the bare keystream.
    std::memset(keystream, 0, 16);
    counter_blocks(keystream, keystream, 1, key, counter);
    ++ctr32;
    StoreBigEndian32(counter + 12, ctr32);
    if (ctr32 == 0) IncrementBigEndian(counter, 12);
    for (; n < length; ++n) out[n] = in[n] ^ keystream[n];
  }
  *position = n;
}

}  // namespace velcrypt
