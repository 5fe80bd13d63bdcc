// SHA-256 compression on the 64-bit ARM SHA2 instructions: SHA256H and
// SHA256H2 run four rounds on the ABCD and EFGH halves, SHA256SU0 and
// SHA256SU1 extend the message schedule by four words.
#include "crypto/cpu.h"

#if VELCRYPT_ARM_ROUTINES

#include <arm_neon.h>

#include "crypto/digest/sha256.h"

namespace velcrypt {

void Sha256BlocksHw(uint32_t h[8], const uint8_t* data, size_t blocks) {
  uint32x4_t abcd = vld1q_u32(&h[0]);
  uint32x4_t efgh = vld1q_u32(&h[4]);
  for (; blocks > 0; --blocks, data += kSha256BlockSize) {
    const uint32x4_t abcd_saved = abcd;
    const uint32x4_t efgh_saved = efgh;
    uint32x4_t w[4];
    for (int group = 0; group < 16; ++group) {
      uint32x4_t& current = w[group % 4];
      if (group < 4) {
        current = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(data + 16 * group)));
      } else {
        current = vsha256su1q_u32(vsha256su0q_u32(current, w[(group + 1) % 4]),
                                  w[(group + 2) % 4], w[(group + 3) % 4]);
      }
      const uint32x4_t wk = vaddq_u32(current, vld1q_u32(&kSha256RoundConstants[4 * group]));
      const uint32x4_t abcd_before = abcd;
      abcd = vsha256hq_u32(abcd, efgh, wk);
      efgh = vsha256h2q_u32(efgh, abcd_before, wk);
    }
    abcd = vaddq_u32(abcd, abcd_saved);
    efgh = vaddq_u32(efgh, efgh_saved);
  }
  vst1q_u32(&h[0], abcd);
  vst1q_u32(&h[4], efgh);
}

}  // namespace velcrypt

#endif  // VELCRYPT_ARM_ROUTINES
