/*
 * Turns a float rank into a small integer code and back, and carries that code through a bit
 * stream. Create vets the width before the constructor shifts by it, Code and Decode do the
 * arithmetic, and the two stream methods wrap them with a flag bit.
 */
#include "offline/search/index/hit_rank_coder.h"

#include <cmath>

#include "quality/scoring/viewport/viewport_math.h"

namespace carmo_vzd_offline {
namespace search {

common::StatusOr<MinFixedHitRankCoder> MinFixedHitRankCoder::Create(
    const HitRankEncodingProto_MinFixed& params) {
  // Widths of 31 and up make 2^num_bits negative or meaningless.
  if (params.num_bits() < 0 || params.num_bits() > 30) return common::Status(common::kUnknown, 0);
  return MinFixedHitRankCoder(params.min_rank(), params.max_rank(), params.num_bits());
}

MinFixedHitRankCoder::MinFixedHitRankCoder(float min, float max, int bits)
    : min_(min), max_(max), bits_(bits), step_((max - min) / static_cast<float>(int32_t{1} << bits)) {}

uint32_t MinFixedHitRankCoder::Code(float hit_rank) const {
  const uint32_t top = uint32_t{1} << bits_;
  if (!(hit_rank > min_)) return 0;
  if (hit_rank > max_) return top;
  // With min 0.5104 and step 0.04995, 0.7 gives 3.796, which rounds to 4.
  const float q = std::round((hit_rank - min_) / step_);
  // Rounding, or parameters that do not compare, may leave the range.
  if (!(q < static_cast<float>(top))) return top;
  return static_cast<uint32_t>(q);
}

float MinFixedHitRankCoder::Decode(uint32_t code) const {
  return Clamp01(std::fma(static_cast<float>(code), step_, min_));
}

void MinFixedHitRankCoder::EncodeHitRank(BitEncoder* encoder, float hit_rank) const {
  const uint32_t code = Code(hit_rank);
  if (code == 0) {
    encoder->Write(0, 1);
    return;
  }
  encoder->Write(1, 1);
  // The code is 1 to 2^bits_ here; taking off 1 lets the top code fit in bits_ bits, as 8 stored
  // as 7 in 3 bits.
  encoder->Write(code - 1, bits_);
}

float MinFixedHitRankCoder::DecodeHitRank(BitReader* reader) const {
  if (reader->ReadBits(1) == 0) return Clamp01(min_);
  return Decode(reader->ReadBits(bits_) + 1);
}

}  // namespace search
}  // namespace carmo_vzd_offline
