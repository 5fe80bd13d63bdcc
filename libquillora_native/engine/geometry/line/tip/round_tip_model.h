// Round and square pens: stateless models that join sides with arcs on the
// outside of a turn and differ in their caps.
#ifndef ENGINE_GEOMETRY_LINE_TIP_ROUND_TIP_MODEL_H_
#define ENGINE_GEOMETRY_LINE_TIP_ROUND_TIP_MODEL_H_

#include "engine/geometry/line/tip/tip_model.h"

namespace quillora {

class RoundTipModel : public TipModel {
 public:
  void Reset() override {}
  void Extend(const FatLinePoint& p0, const FatLinePoint& p1, const FatLinePoint& p2, uint32_t n,
              const SideCallback& forward, const SideCallback& back) override;
  TipType type() const override { return TipType::Round; }
  std::vector<vertex> StartCap(const FatLinePoint& p0, const FatLinePoint& p1,
                               uint32_t n) const override;
  std::vector<vertex> EndCap(const FatLinePoint& p0, const FatLinePoint& p1,
                             uint32_t n) const override;
};

// Joins like the round pen; its ends are squared off one radius beyond the
// end points.
class SquareTipModel : public RoundTipModel {
 public:
  TipType type() const override { return TipType::Square; }
  std::vector<vertex> StartCap(const FatLinePoint& p0, const FatLinePoint& p1,
                               uint32_t n) const override;
  std::vector<vertex> EndCap(const FatLinePoint& p0, const FatLinePoint& p1,
                             uint32_t n) const override;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_TIP_ROUND_TIP_MODEL_H_
