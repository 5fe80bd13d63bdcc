// Tip models: the shape of a stroke's caps and of the joins of its two sides
// round each centre point. All positions are screen pixels.
#ifndef ENGINE_GEOMETRY_LINE_TIP_TIP_MODEL_H_
#define ENGINE_GEOMETRY_LINE_TIP_TIP_MODEL_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry/line/fat_line_point.h"
#include "engine/geometry/mesh/vertex.h"

namespace quillora {

enum class TipType : int32_t { Round = 1, Square = 2, Chisel = 3 };

// Takes one side vertex as the model emits it.
using SideCallback = std::function<void(const vertex&)>;

class TipModel {
 public:
  virtual ~TipModel() = default;
  // Forgets what the model kept of the line so far.
  virtual void Reset() = 0;
  // Emits the joins at p1 of both sides. `n` is the point count of a full
  // circle.
  virtual void Extend(const FatLinePoint& p0, const FatLinePoint& p1, const FatLinePoint& p2,
                      uint32_t n, const SideCallback& forward, const SideCallback& back) = 0;
  virtual TipType type() const = 0;
  // The cap at p0, from the back side round the start to the forward side.
  virtual std::vector<vertex> StartCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                       uint32_t n) const = 0;
  // The cap at p1, from the forward side round the end to the back side.
  virtual std::vector<vertex> EndCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                     uint32_t n) const = 0;
};

// A model for 1, 2 or 3; any other value fails a check and gives none.
std::unique_ptr<TipModel> CreateTipModel(TipType type);

// The offset segments of the segment p0 -> p1 with radii r0, r1: T0-T1 on the
// forward (left) side, T2-T3 on the back side. Outer common tangents where
// they exist, else perpendicular offsets.
std::array<vertex, 4> OuterTangentPoints(glm::vec2 p0, glm::vec2 p1, float r0, float r1);

// `count` = round(n |end - start| / 2pi), at least 2, points on the arc from
// `start` to `end`, both included.
std::vector<vertex> ArcPoints(glm::vec2 centre, uint32_t n, float r, float start, float end);

struct OffsetSegment {
  vertex start;
  vertex end;
};

// The first point where the closed segments meet (Boost.Geometry's segment
// intersection, touching and collinear overlap included).
bool FirstIntersection(const OffsetSegment& a, const OffsetSegment& b, glm::vec2* out);

// The join of one side at centre `c` between the offset segment arriving
// (`a`) and the one leaving (`b`): their first intersection, an arc on the
// outer side, else the two segment ends.
void JoinSide(glm::vec2 c, const OffsetSegment& a, const OffsetSegment& b, bool forward,
              uint32_t n, const SideCallback& callback, float r, float turn);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_TIP_TIP_MODEL_H_
