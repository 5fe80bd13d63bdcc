/*
 * Turns flat coordinate arrays into fixed-layout vertex records and appends them to
 * VertexDataBuilders. TriangleCorners comes first for filled shapes: it resolves and range-checks
 * the point indices that the polygon writers then use without checking again. The writers that
 * return bool open a VertexWrite over their builders, append until it reports a refusal, and end
 * in Commit, which supplies the result. The extruded polyline also adds triangle indices, and does
 * so only once its vertices are in.
 */
#include "map/internal/vector/gl/polygon_vertices.h"

#include <cmath>

#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

// Passed to each Commit and logged as the head of the refusal line, so the tests compare against
// this exact text.
constexpr char kEntry[] = "GeometryUtil polygon";

struct IntPoint {
  int32_t x;
  int32_t y;
};

// `i` is a point index, not an element index. The subtraction wraps because plain signed overflow
// is undefined in C++: INT32_MIN - 1 becomes INT32_MAX.
IntPoint RelativePoint(const int32_t* coords, int32_t i, int32_t origin_x, int32_t origin_y) {
  return {WrappingSub(coords[2 * i], origin_x), WrappingSub(coords[2 * i + 1], origin_y)};
}

// The three corners of triangle t in writing order.
void CornerOrder(const std::vector<int32_t>& corners, size_t t, bool reverse, int32_t out[3]) {
  // Reversing reads k = 2, 1, 0, which flips the winding: triangle 1 of corners {0, 1, 2, 3, 4, 5}
  // comes out as 5, 4, 3.
  for (int k = 0; k < 3; ++k) out[k] = corners[3 * t + (reverse ? 2 - k : k)];
}

// A record whose first four bytes are the shifted 16-bit position.
template <int N>
VertexRecord<N> PositionRecord(IntPoint p, int shift) {
  VertexRecord<N> v;
  v.U16(0, ShiftedCoordinate(p.x, shift));
  v.U16(2, ShiftedCoordinate(p.y, shift));
  return v;
}

void AppendPolygonVertex(IntPoint p, int shift, uint8_t style, uint8_t kind,
                         VertexDataBuilder* builder) {
  VertexRecord<8> v = PositionRecord<8>(p, shift);
  // Bytes 6 and 7 are not set here; the zeros the layout promises there come from the record's
  // initial state.
  v.U8(4, style);
  v.U8(5, kind);
  v.AppendTo(builder);
}

void AppendColouredVertex(IntPoint p, int shift, uint32_t argb, VertexDataBuilder* builder) {
  VertexRecord<8> v = PositionRecord<8>(p, shift);
  // The word is ordered so that the bytes land as R, G, B, A: 0x80FF0000 is stored as FF 00 00 80.
  v.U32(4, RgbaWordOfArgb(argb));
  v.AppendTo(builder);
}

void AppendPositionVertex(IntPoint p, int shift, VertexDataBuilder* builder) {
  PositionRecord<4>(p, shift).AppendTo(builder);
}

// One shift serves both builders, so the copy in `second` lines up with `fill` even when their own
// shifts differ. The final 0 is reached only with two null builders, when no vertex is written.
int ShiftOf(const VertexDataBuilder* first, const VertexDataBuilder* second) {
  if (first != nullptr) return first->shift();
  if (second != nullptr) return second->shift();
  return 0;
}

// Calls emit(point) along the line list of a polyline.
template <typename Emit>
void LineList(int32_t point_count, Emit emit) {
  // Without this a single point would be emitted twice and an empty list would emit index -1. From
  // two points on, 2 * (n - 1) calls result: four points give 0, 1, 1, 2, 2, 3.
  if (point_count < 2) return;
  emit(0);
  for (int32_t i = 1; i + 1 < point_count; ++i) {
    emit(i);
    emit(i);
  }
  emit(point_count - 1);
}

void AppendPolylineVertex(IntPoint p, int shift, float across, float along,
                          VertexDataBuilder* builder) {
  VertexRecord<12> v = PositionRecord<12>(p, shift);
  v.F32(4, across);
  v.F32(8, along);
  v.AppendTo(builder);
}

// Cross product of the steps p to c and c to q, whose sign tells the turn direction at c: (0, 0),
// (100, 0), (100, 100) gives 10000, while a straight line or a repeated point gives 0. The factors
// become floats first, as the int32 products could overflow.
float Cross(IntPoint p, IntPoint c, IntPoint q) {
  const IntPoint d1{WrappingSub(c.x, p.x), WrappingSub(c.y, p.y)};
  const IntPoint d2{WrappingSub(q.x, c.x), WrappingSub(q.y, c.y)};
  return static_cast<float>(d1.x) * static_cast<float>(d2.y) -
         static_cast<float>(d1.y) * static_cast<float>(d2.x);
}

}  // namespace

bool TriangleCorners(const int32_t* indices, int32_t index_count, int32_t coord_count,
                     std::vector<int32_t>* corners) {
  corners->clear();
  const int32_t points = coord_count / 2;
  if (indices == nullptr) {
    // No range check is needed on this path, because 3 * (coord_count / 6) cannot exceed
    // coord_count / 2.
    const int32_t triangles = coord_count / 6;
    for (int32_t i = 0; i < 3 * triangles; ++i) corners->push_back(i);
    return true;
  }
  // One or two leftover indices are dropped without being looked at, so a bad index there does not
  // fail the call.
  const int32_t triangles = index_count / 3;
  for (int32_t i = 0; i < 3 * triangles; ++i) {
    // The writers read coords[2 * i + 1] unchecked and depend on this test. Seven coordinates hold
    // 3 points, so index 3 fails.
    if (indices[i] < 0 || indices[i] >= points) return false;
    corners->push_back(indices[i]);
  }
  return true;
}

bool AddPolygon(const int32_t* coords, const std::vector<int32_t>& corners, int32_t origin_x,
                int32_t origin_y, bool reverse, uint8_t style, VertexDataBuilder* fill,
                VertexDataBuilder* second) {
  // Covers both builders at once, so a refusal by one also leaves the other without this call's
  // vertices.
  VertexWrite write(fill, second);
  const int shift = ShiftOf(fill, second);
  for (size_t t = 0; t < corners.size() / 3 && !write.refused(); ++t) {
    int32_t order[3];
    if (fill != nullptr) {
      CornerOrder(corners, t, reverse, order);
      for (int32_t i : order) {
        AppendPolygonVertex(RelativePoint(coords, i, origin_x, origin_y), shift, style,
                            kPolygonFill, fill);
      }
    }
    if (second != nullptr) {
      CornerOrder(corners, t, false, order);
      for (int32_t i : order) {
        AppendPolygonVertex(RelativePoint(coords, i, origin_x, origin_y), shift, style,
                            kPolygonFillCopy, second);
      }
    }
  }
  return write.Commit(kEntry);
}

bool AddIndexedPolygon(const int32_t* coords, const std::vector<int32_t>& corners,
                       int32_t origin_x, int32_t origin_y, bool reverse, uint32_t fill_argb,
                       uint32_t second_argb, VertexDataBuilder* fill, VertexDataBuilder* second) {
  VertexWrite write(fill, second);
  const int shift = ShiftOf(fill, second);
  for (size_t t = 0; t < corners.size() / 3 && !write.refused(); ++t) {
    int32_t order[3];
    if (fill != nullptr) {
      CornerOrder(corners, t, reverse, order);
      for (int32_t i : order) {
        const IntPoint p = RelativePoint(coords, i, origin_x, origin_y);
        // The format of `fill` picks 8-byte or 4-byte vertices, and `fill_argb` goes unused in the
        // second case. `second` is not asked and receives coloured vertices regardless.
        if (fill->has_colour()) {
          AppendColouredVertex(p, shift, fill_argb, fill);
        } else {
          AppendPositionVertex(p, shift, fill);
        }
      }
    }
    if (second != nullptr) {
      CornerOrder(corners, t, false, order);
      for (int32_t i : order) {
        AppendColouredVertex(RelativePoint(coords, i, origin_x, origin_y), shift, second_argb,
                             second);
      }
    }
  }
  return write.Commit(kEntry);
}

void AddPolyEdges(const int32_t* coords, int32_t point_count, int32_t origin_x, int32_t origin_y,
                  uint8_t style, VertexDataBuilder* builder) {
  // The builder is dereferenced straight away, so unlike the fill writers this one does not accept
  // null.
  const int shift = builder->shift();
  LineList(point_count, [&](int32_t i) {
    AppendPolygonVertex(RelativePoint(coords, i, origin_x, origin_y), shift, style,
                        kPolygonOutline, builder);
  });
}

void AddPolygonEdges(const int32_t* coords, int32_t point_count, int32_t origin_x,
                     int32_t origin_y, uint32_t argb, VertexDataBuilder* builder) {
  const int shift = builder->shift();
  LineList(point_count, [&](int32_t i) {
    AppendColouredVertex(RelativePoint(coords, i, origin_x, origin_y), shift, argb, builder);
  });
}

bool TextureCoversCorners(int32_t texture_count, const std::vector<int32_t>& corners) {
  for (int32_t i : corners) {
    // Widened to 64 bits because 2 * i overflows int32 from i = 2^30 on. Corner 2 needs elements 4
    // and 5, so a count of 5 fails and 6 passes.
    if (2 * static_cast<int64_t>(i) + 1 >= texture_count) return false;
  }
  return true;
}

bool AddAreaPolygon(const std::vector<float>& positions, const float* texture,
                    int32_t texture_count, const std::vector<int32_t>& corners, bool reverse,
                    uint8_t style, VertexDataBuilder* builder) {
  // Returns before a VertexWrite exists, so this failure does not go through Commit with a reason
  // as the non-finite ones do.
  if (texture != nullptr && !TextureCoversCorners(texture_count, corners)) return false;
  VertexWrite write(builder);
  // Corners are checked before anything is appended. Points that no corner names are not read and
  // may hold NaN; `positions` must hold a pair for each corner.
  for (int32_t i : corners) {
    if (!std::isfinite(positions[2 * i]) || !std::isfinite(positions[2 * i + 1])) {
      return write.Commit(kEntry, "coordinate is not finite");
    }
    if (texture != nullptr && (!std::isfinite(texture[2 * i]) || !std::isfinite(texture[2 * i + 1]))) {
      return write.Commit(kEntry, "texture coordinate is not finite");
    }
  }
  for (size_t t = 0; t < corners.size() / 3 && !write.refused(); ++t) {
    int32_t order[3];
    CornerOrder(corners, t, reverse, order);
    for (int32_t i : order) {
      if (texture != nullptr) {
        // Four floats fill the 16 bytes, so `style` is ignored for textured vertices.
        VertexRecord<16> v;
        v.F32(0, positions[2 * i]);
        v.F32(4, positions[2 * i + 1]);
        v.F32(8, texture[2 * i]);
        v.F32(12, texture[2 * i + 1]);
        v.AppendTo(builder);
      } else {
        VertexRecord<12> v;
        v.F32(0, positions[2 * i]);
        v.F32(4, positions[2 * i + 1]);
        v.U8(8, style);
        v.AppendTo(builder);
      }
    }
  }
  return write.Commit(kEntry);
}

bool AddExtrudedPolyline(const int32_t* coords, int32_t point_count, float half_width,
                         int32_t origin_x, int32_t origin_y, float length_scale,
                         float fixed_along, bool accumulate, VertexDataBuilder* builder) {
  VertexWrite write(builder);
  // Tests all three values even if `accumulate` makes one irrelevant, and runs before the point
  // count test, so a NaN width is refused for a single point too.
  if (!std::isfinite(half_width) || !std::isfinite(length_scale) || !std::isfinite(fixed_along)) {
    return write.Commit(kEntry, "width, length scale or along value is not finite");
  }
  if (point_count < 2) return true;
  const int shift = builder->shift();
  // Triangle indices count from the start of the builder, so vertices already present offset those
  // added here.
  const uint16_t base = static_cast<uint16_t>(builder->vertex_count());
  auto point = [&](int32_t i) { return RelativePoint(coords, i, origin_x, origin_y); };
  float running = 0.0f;
  for (int32_t s = 0; s + 1 < point_count && !write.refused(); ++s) {
    const IntPoint p = point(s);
    const IntPoint q = point(s + 1);
    const IntPoint d{WrappingSub(q.x, p.x), WrappingSub(q.y, p.y)};
    const float len = static_cast<float>(std::hypot(static_cast<double>(d.x), d.y));
    IntPoint off;
    // A repeated point has no direction and would divide by zero, so the offset is taken along x
    // instead.
    if (len == 0.0f) {
      off = {TruncToInt32(half_width), 0};
    } else {
      const float k = half_width / len;
      // The step turned by 90 degrees and scaled to half_width, truncated toward zero: d = (100,
      // 0) with half width 10 gives (0, 10). The negation is done in 64 bits because -INT32_MIN
      // does not fit in 32.
      off = {TruncToInt32(static_cast<float>(-static_cast<int64_t>(d.y)) * k),
             TruncToInt32(static_cast<float>(d.x) * k)};
    }
    float a = fixed_along;
    float b = fixed_along;
    // Each segment starts at the value where the previous one ended: lengths 5 and 10 at scale 0.1
    // run from 0 to about 0.5, then to about 1.5. Otherwise both ends carry fixed_along.
    if (accumulate) {
      a = running;
      running = std::fma(len, length_scale, running);
      b = running;
      // Finite inputs can still add up to infinity. Refusing here also discards the vertices of
      // earlier segments; no triangle has been added yet.
      if (!std::isfinite(running)) return write.Commit(kEntry, "along value is not finite");
    }
    auto plus = [](IntPoint u, IntPoint v) {
      return IntPoint{WrappingAdd(u.x, v.x), WrappingAdd(u.y, v.y)};
    };
    auto minus = [](IntPoint u, IntPoint v) {
      return IntPoint{WrappingSub(u.x, v.x), WrappingSub(u.y, v.y)};
    };
    // The index code below relies on this order: 0 and 3 lie on the plus side, 1 and 2 on the
    // minus side, and 4 is the centre of the segment's end, used only by joins.
    AppendPolylineVertex(plus(p, off), shift, 0.0f, a, builder);
    AppendPolylineVertex(minus(p, off), shift, 1.0f, a, builder);
    AppendPolylineVertex(minus(q, off), shift, 1.0f, b, builder);
    AppendPolylineVertex(plus(q, off), shift, 0.0f, b, builder);
    AppendPolylineVertex(q, shift, 0.5f, b, builder);
  }
  // Stops before the index loops, so no triangle names a vertex that was refused.
  if (write.refused()) return write.Commit(kEntry);
  auto at = [base](int32_t k) { return static_cast<uint16_t>(base + k); };
  for (int32_t s = 0; s + 1 < point_count; ++s) {
    const int32_t k = 5 * s;
    builder->AddTriangle(at(k), at(k + 1), at(k + 2));
    builder->AddTriangle(at(k), at(k + 2), at(k + 3));
  }
  for (int32_t j = 1; j + 1 < point_count; ++j) {
    const int32_t k = 5 * (j - 1);
    // k is the segment ending at point j and k + 5 the one starting there. A positive turn opens
    // the gap on the minus side, so the join links k + 2, k + 6 and centre k + 4; otherwise,
    // straight lines included, it links the plus side.
    if (Cross(point(j - 1), point(j), point(j + 1)) > 0) {
      builder->AddTriangle(at(k + 2), at(k + 6), at(k + 4));
    } else {
      builder->AddTriangle(at(k + 3), at(k + 4), at(k + 5));
    }
  }
  const IntPoint first = point(0);
  const IntPoint last = point(point_count - 1);
  // Closes a ring: the following segment is segment 0, hence the fixed indices 1 and 0 in place of
  // k + 6 and k + 5. With four points k is 10, giving 12, 1, 14 or 13, 14, 0.
  if (first.x == last.x && first.y == last.y) {
    const int32_t k = 5 * (point_count - 2);
    if (Cross(point(point_count - 2), first, point(1)) > 0) {
      builder->AddTriangle(at(k + 2), at(1), at(k + 4));
    } else {
      builder->AddTriangle(at(k + 3), at(k + 4), at(0));
    }
  }
  return write.Commit(kEntry);
}

}  // namespace vzd_map
