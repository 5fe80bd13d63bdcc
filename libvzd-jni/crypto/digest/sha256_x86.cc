// SHA-256 compression on the x86 SHA extensions. The state is kept as the
// ABEF and CDGH word pairs the round instruction works on; each step of the
// loop runs four rounds and extends the message schedule by four words.
#include "crypto/cpu.h"

#if VELCRYPT_X86_ROUTINES

#include <immintrin.h>

#include "crypto/digest/sha256.h"

namespace velcrypt {

void Sha256BlocksHw(uint32_t h[8], const uint8_t* data, size_t blocks) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
  tmp = _mm_shuffle_epi32(tmp, 0xB1);                // CDAB
  state1 = _mm_shuffle_epi32(state1, 0x1B);          // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);       // CDGH

  for (; blocks > 0; --blocks, data += kSha256BlockSize) {
    const __m128i abef = state0;
    const __m128i cdgh = state1;
    __m128i w[4];
    for (int group = 0; group < 16; ++group) {
      __m128i& current = w[group % 4];
      if (group < 4) {
        current = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byte_swap);
      } else {
        // W[t-16] + s0(W[t-15]) + W[t-7], then + s1(W[t-2]).
        const __m128i& w4 = w[group % 4];
        const __m128i& w3 = w[(group + 1) % 4];
        const __m128i& w2 = w[(group + 2) % 4];
        const __m128i& w1 = w[(group + 3) % 4];
        __m128i next = _mm_sha256msg1_epu32(w4, w3);
        next = _mm_add_epi32(next, _mm_alignr_epi8(w1, w2, 4));
        current = _mm_sha256msg2_epu32(next, w1);
      }
      __m128i msg = _mm_add_epi32(
          current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha256RoundConstants[4 * group])));
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      msg = _mm_shuffle_epi32(msg, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }

  tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // ABEF
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}

}  // namespace velcrypt

#endif  // VELCRYPT_X86_ROUTINES
