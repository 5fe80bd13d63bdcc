// Hit ranks (how strongly a name matched a document, 0 to 1) quantized into
// small codes. With step = (max_rank - min_rank) / 2^num_bits, a rank v has
// code 0 when v <= min_rank (or does not compare), 2^num_bits when
// v > max_rank, else round((v - min_rank) / step), halves away from zero.
// Code c decodes to Clamp01(min_rank + c * step), one fused multiply-add.
// Code 0 is stored as the absence of a code; a stored code holds c - 1 in
// num_bits bits.
#ifndef VZD_OFFLINE_SEARCH_INDEX_HIT_RANK_CODER_H_
#define VZD_OFFLINE_SEARCH_INDEX_HIT_RANK_CODER_H_

#include <stdint.h>

#include "offline/common/statusor.h"
#include "offline/search/index/bit_stream.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

class HitRankEncoder {
 public:
  virtual ~HitRankEncoder() = default;
  // One flag bit, 0 for code 0; else 1 and the stored code.
  virtual void EncodeHitRank(BitEncoder* encoder, float hit_rank) const = 0;
};

class HitRankDecoder {
 public:
  virtual ~HitRankDecoder() = default;
  // The hit rank of the next EncodeHitRank field; Clamp01(min_rank) for flag 0.
  virtual float DecodeHitRank(BitReader* reader) const = 0;
};

class MinFixedHitRankCoder : public HitRankEncoder, public HitRankDecoder {
 public:
  // The parameters come from stored data: num_bits outside 0 to 30 is
  // refused with code 2.
  static common::StatusOr<MinFixedHitRankCoder> Create(const HitRankEncodingProto_MinFixed& params);

  void EncodeHitRank(BitEncoder* encoder, float hit_rank) const override;
  float DecodeHitRank(BitReader* reader) const override;

  // The code of a hit rank, 0 to 2^num_bits (the rank is not clamped).
  uint32_t Code(float hit_rank) const;
  // The hit rank of a code.
  float Decode(uint32_t code) const;
  int bits() const { return bits_; }
  float min_rank() const { return min_; }
  float step() const { return step_; }

 private:
  MinFixedHitRankCoder(float min, float max, int bits);

  float min_;
  float max_;
  int bits_;
  float step_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_HIT_RANK_CODER_H_
