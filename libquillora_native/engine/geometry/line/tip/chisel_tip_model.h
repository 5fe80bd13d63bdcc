// A flat nib held at an angle: an edge of length 2 x radius from the centre
// point along the point's orientation. Each side follows the edge end that
// lies on it, so the model keeps per side the last two side points and a pair
// that waits to be joined when both edge ends fell on the other side.
#ifndef ENGINE_GEOMETRY_LINE_TIP_CHISEL_TIP_MODEL_H_
#define ENGINE_GEOMETRY_LINE_TIP_CHISEL_TIP_MODEL_H_

#include "engine/geometry/line/tip/tip_model.h"

namespace quillora {

class ChiselTipModel : public TipModel {
 public:
  struct SidePoint {
    bool is_set() const { return radius >= 0; }
    vertex v;
    float radius = -1;  // -1: unset
  };
  struct Side {
    SidePoint cur;
    SidePoint prev;
    SidePoint pending[2];
    bool is_forward = true;
  };

  ChiselTipModel();

  void Reset() override;
  void Extend(const FatLinePoint& p0, const FatLinePoint& p1, const FatLinePoint& p2, uint32_t n,
              const SideCallback& forward, const SideCallback& back) override;
  TipType type() const override { return TipType::Chisel; }
  // A chisel line has open ends.
  std::vector<vertex> StartCap(const FatLinePoint&, const FatLinePoint&, uint32_t) const override {
    return {};
  }
  std::vector<vertex> EndCap(const FatLinePoint&, const FatLinePoint&, uint32_t) const override {
    return {};
  }

  const Side& forward_side() const { return forward_; }
  const Side& back_side() const { return back_; }

 private:
  void AddSidePoint(Side* side, const SidePoint& p, uint32_t n, const SideCallback& callback);
  // Both edge ends to one side, the nearer to its current point first;
  // returns them in the order added.
  std::pair<SidePoint, SidePoint> AddBothEnds(Side* side, const SidePoint& centre,
                                              const SidePoint& edge_end, uint32_t n,
                                              const SideCallback& callback);
  static void Push(Side* side, const SidePoint& p);
  static OffsetSegment TangentSegment(const Side& side, const SidePoint& from, const SidePoint& to);
  static void JoinSidePoints(const Side& side, const SidePoint& q0, const SidePoint& q1,
                             const SidePoint& q2, uint32_t n, const SideCallback& callback);

  Side forward_;
  Side back_;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_TIP_CHISEL_TIP_MODEL_H_
