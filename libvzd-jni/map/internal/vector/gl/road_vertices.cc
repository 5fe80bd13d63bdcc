/*
 * Turns road polylines into vertex bytes in a VertexDataBuilder, as a triangle strip or as points
 * at even spacing. The entry functions check the runs first, then call WriteStrip or WriteSampled,
 * whose reason text or null goes to VertexWrite::Commit. StripWriter walks the points once,
 * through start, joins and end, and its Emit encodes one vertex from the current run. A value that
 * is not finite only sets a flag during writing, which is read before the object is finished. A
 * written road ends as one object, even without vertices, and CopyRoadObjects finds its vertices
 * through these object ends.
 */
#include "map/internal/vector/gl/road_vertices.h"

#include <string.h>

#include <cmath>

#include "base/logging.h"
#include "jni/jni_support.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

constexpr char kEntry[] = "GeometryUtil road";

// 1 / (2 × 255 × √2): components in ±255√2 map to 0..1 around 0.5. The float
// has the bits 0x3AB5BAAE.
constexpr float kDirectionScale = 0x1.6B755Cp-10f;

RoadPoint Add(RoadPoint a, RoadPoint b) { return {a.x + b.x, a.y + b.y}; }
RoadPoint Sub(RoadPoint a, RoadPoint b) { return {a.x - b.x, a.y - b.y}; }
RoadPoint Neg(RoadPoint a) { return {-a.x, -a.y}; }
RoadPoint Scale(RoadPoint a, float k) { return {a.x * k, a.y * k}; }
float Dot(RoadPoint a, RoadPoint b) { return a.x * b.x + a.y * b.y; }
float Length(RoadPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// 255 × the unit vector of `v`; zero for a zero vector.
RoadPoint Unit255(RoadPoint v) {
  const float len = Length(v);
  if (len == 0.0f) return {0.0f, 0.0f};
  return {255.0f * (v.x / len), 255.0f * (v.y / len)};
}

// A quarter turn from (x, y) to (-y, x): a road along +x has the normal (0, 255). The corner tests
// in Write depend on this side.
RoadPoint Normal(RoadPoint d) { return Unit255({-d.y, d.x}); }

// Projects x on the segment from c to q; a fraction below 0.5 means it stays in the half nearer c.
// If q equals c this is 0 / 0, the comparison with NaN is false, and a repeated point therefore
// gets the full join.
bool ProjectsBelowHalf(RoadPoint x, RoadPoint c, RoadPoint q) {
  const RoadPoint cq = Sub(q, c);
  return Dot(Sub(x, c), cq) / Dot(cq, cq) < 0.5f;
}

// Keeps the current run, its offset and the finite flag between vertices, so one writer serves one
// road. It holds `runs` by reference: the vector must outlive the writer and must not be empty,
// which RunsOrDefault sees to.
class StripWriter {
 public:
  StripWriter(const std::vector<RoadRun>& runs, RoadLayout layout, uint8_t style,
              const RoadColourWords* colours, VertexDataBuilder* builder)
      : runs_(runs), layout_(layout), style_(style), colours_(colours), builder_(builder) {
    // The float layouts start without offset and take a run's offset from the
    // first run change on.
    offset_ = layout_ == RoadLayout::kCompact ? runs_[0].offset : 0.0f;
  }

  // `v` rescaled to the current offset.
  RoadPoint Off(RoadPoint v) const {
    if (offset_ == 0.0f) return {0.0f, 0.0f};
    const float len = Length(v);
    if (len == 0.0f) return v;
    return Scale(v, offset_ / len);
  }

  // The last run goes on whatever its limit. Write asks once per inner point, so runs that share a
  // limit take effect one point after another.
  bool RunChangesAt(int32_t index) const {
    return index >= runs_[run_].limit && run_ + 1 < runs_.size();
  }
  void ChangeRun() {
    ++run_;
    offset_ = runs_[run_].offset;
  }

  // Whether every value emitted so far was finite.
  bool finite() const { return finite_; }

  void Emit(RoadPoint q, RoadPoint dir, int code, float dist) {
    const float scale = builder_->coord_scale();
    const uint32_t run_value = static_cast<uint16_t>(runs_[run_].value);
    // The flag only goes from true to false, and the vertex is appended all the same; WriteStrip
    // reads it when the road is done.
    finite_ = finite_ && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(dir.x) &&
              std::isfinite(dir.y) && std::isfinite(dist);
    if (layout_ == RoadLayout::kFloat) {
      VertexRecord<28> v;
      // A finite position can still overflow once scaled, as the largest float does at scale 2.
      finite_ = finite_ && std::isfinite(scale * q.x) && std::isfinite(scale * q.y);
      v.F32(0, scale * q.x);
      v.F32(4, scale * q.y);
      v.F32(8, dist);
      v.U16(12, run_value);
      v.U8(14, style_);
      // Cap vertices get codes 8 to 11, apart from the 2 to 6 used elsewhere.
      v.U8(15, code + (in_cap_ ? 8 : 0));
      v.U16(16, EncodeDirection16Stored(dir.x));
      v.U16(18, EncodeDirection16Stored(dir.y));
      if (colours_ != nullptr) {
        v.U32(20, colours_->high);
        v.U32(24, colours_->low);
      }
      builder_->Append(v.bytes(), colours_ != nullptr ? 28 : 20);
    } else {
      VertexRecord<20> v;
      v.U16(0, static_cast<uint16_t>(TruncToInt32(scale * q.x)));
      v.U16(2, static_cast<uint16_t>(TruncToInt32(scale * q.y)));
      v.U16(4, run_value);
      v.U8(6, style_);
      v.U8(7, code);
      v.U16(8, PackDistance(dist * builder_->texture_coord_scale()));
      v.U8(10, EncodeDirection8(dir.x));
      v.U8(11, EncodeDirection8(dir.y));
      if (colours_ != nullptr) {
        v.U32(12, colours_->high);
        v.U32(16, colours_->low);
      }
      builder_->Append(v.bytes(), colours_ != nullptr ? 20 : 12);
    }
  }

  // Needs n >= 2. The first and last vertices are written twice, which leaves only triangles
  // without area between strips that follow each other. Start and end take 3 vertices each, 5 with
  // a cap; an inner point takes 2 or 6, plus 2 when the run changes. The total is therefore even:
  // 6 for a straight road, 10 with both caps.
  void Write(const RoadPoint* p, size_t n, int start_cap, int end_cap) {
    auto capped = [](int cap) { return cap == 1 || cap == 2 || cap == 4; };
    // Start.
    {
      // For a road along +x, n0 is (0, 255) and t is (-255, 0), pointing backwards, so the cap
      // corners are (-255, -255) and (-255, 255).
      const RoadPoint n0 = Normal(Sub(p[1], p[0]));
      const RoadPoint t{-n0.y, n0.x};
      const RoadPoint q = Add(p[0], Off(n0));
      if (capped(start_cap)) {
        in_cap_ = true;
        Emit(q, Sub(t, n0), 1, -1.0f);
        Emit(q, Sub(t, n0), 1, -1.0f);
        Emit(q, Add(t, n0), 0, -1.0f);
      } else {
        Emit(q, Neg(n0), 3, 0.0f);
      }
      Emit(q, Neg(n0), 3, 0.0f);
      Emit(q, n0, 2, 0.0f);
      in_cap_ = false;
    }
    float dist = 0.0f;
    for (size_t i = 1; i + 1 < n; ++i) {
      const RoadPoint pp = p[i - 1], pc = p[i], pn = p[i + 1];
      dist += Length(Sub(pc, pp));
      const RoadPoint d = Sub(pc, pp);
      const RoadPoint e = Sub(pn, pc);
      const RoadPoint nd = Normal(d);
      const RoadPoint ne = Normal(e);
      RoadPoint m = Add(nd, ne);
      // Positive when the road turns towards its normal: the inner side is then +m and the gap to
      // fill lies on the -nd side.
      const float cross = d.x * e.y - d.y * e.x;
      // a, b and c keep the offset of the run that arrives here, as they are computed before
      // ChangeRun; the miter branch calls Off again after it.
      const RoadPoint a = Add(pc, Off(nd));
      const RoadPoint b = Add(pc, Off(m));
      const RoadPoint c = Add(pc, Off(ne));
      const bool change = RunChangesAt(static_cast<int32_t>(i));
      // With a turn of at most 90 degrees the miter is at most 255√2 long, the range the direction
      // encoding covers. If pn equals pc, ne is zero and so is Dot(m, ne), which the first
      // comparison keeps out of the division below.
      if (layout_ == RoadLayout::kCompact && Dot(m, ne) > 1.0f && Dot(d, e) >= 0.0f) {
        // Stretches m until its part along ne is 255, as 255² = 65025. At a right angle m = (-255,
        // 255) and ne = (-255, 0) give 65025 already, and m stays as it is.
        m = Scale(m, 65025.0f / Dot(m, ne));
        const RoadPoint x = cross > 0.0f ? Add(pc, m) : Sub(pc, m);
        // x is the inner miter corner. At a right angle with legs of 1000 it projects to 0.255 on
        // both and the miter is used; with legs of 10 it would be 25.5, far beyond the segments,
        // and the full join follows.
        if (ProjectsBelowHalf(x, pc, pp) && ProjectsBelowHalf(x, pc, pn)) {
          Emit(Add(pc, Off(m)), Neg(m), 5, dist);
          Emit(Add(pc, Off(m)), m, 4, dist);
          // The pair is repeated with the next run's value and offset. With equal offsets the
          // triangles between the pairs have no area, so no visible one mixes two run values.
          if (change) {
            ChangeRun();
            Emit(Add(pc, Off(m)), Neg(m), 5, dist);
            Emit(Add(pc, Off(m)), m, 4, dist);
          }
          continue;
        }
      }
      Emit(a, Neg(nd), 5, dist);
      Emit(a, nd, 4, dist);
      const RoadPoint zero{0.0f, 0.0f};
      // The order a-, a+, a-, b, c-, c+ gives one empty triangle and then a-, b, c- as the wedge
      // over the outer gap, b being the centre with direction zero. On a run change the wedge
      // belongs to the new run.
      if (cross > 0.0f) {
        Emit(a, Neg(nd), 5, dist);
        Emit(b, zero, 6, dist);
        if (change) {
          ChangeRun();
          Emit(a, Neg(nd), 5, dist);
          Emit(b, zero, 6, dist);
        }
      } else {
        // Here, and when the segments are parallel, the wedge is a+, b, c+, and the closing c+,
        // c-, c+ is empty. On a run change the wedge stays with the old run.
        Emit(b, zero, 6, dist);
        Emit(c, ne, 4, dist);
        if (change) {
          ChangeRun();
          Emit(b, zero, 6, dist);
          Emit(c, ne, 4, dist);
        }
      }
      Emit(c, Neg(ne), 5, dist);
      Emit(c, ne, 4, dist);
    }
    // End.
    const RoadPoint last = Sub(p[n - 1], p[n - 2]);
    dist += Length(last);
    const RoadPoint nl = Normal(last);
    const RoadPoint q = Add(p[n - 1], Off(nl));
    if (capped(end_cap)) {
      in_cap_ = true;
      Emit(q, Neg(nl), 3, dist);
      Emit(q, nl, 2, dist);
      // Negative like the start's -1 but at most -2, so the caps differ and still carry the
      // length: a road of 10 gives -12.
      const float beyond = -(dist + 2.0f);
      const RoadPoint forward = Unit255(last);
      Emit(q, Sub(forward, nl), 1, beyond);
      Emit(q, Add(forward, nl), 0, beyond);
      Emit(q, Add(forward, nl), 0, beyond);
      in_cap_ = false;
    } else {
      Emit(q, Neg(nl), 3, dist);
      Emit(q, nl, 2, dist);
      Emit(q, nl, 2, dist);
    }
  }

 private:
  const std::vector<RoadRun>& runs_;
  const RoadLayout layout_;
  const uint8_t style_;
  const RoadColourWords* const colours_;
  VertexDataBuilder* const builder_;
  size_t run_ = 0;
  float offset_ = 0.0f;
  bool in_cap_ = false;  // the float layouts mark cap vertices with 8
  bool finite_ = true;
};

std::vector<RoadRun> RunsOrDefault(const std::vector<RoadRun>& runs, size_t point_count) {
  if (!runs.empty()) return runs;
  return {RoadRun{static_cast<int32_t>(point_count), 0, 0.0f, 1.0f}};
}

}  // namespace

// Maps ±255√2 to 0 .. 255 and truncates: 255 gives (0.3536 + 0.5) × 255 = 217.7, stored as 217.
uint8_t EncodeDirection8(float v) {
  return static_cast<uint8_t>(TruncToInt32(((v * kDirectionScale) + 0.5f) * 255.0f));
}

uint16_t EncodeDirection16Stored(float v) {
  const uint16_t value =
      static_cast<uint16_t>(TruncToInt32(((v * kDirectionScale) + 0.5f) * 65535.0f));
  return static_cast<uint16_t>((value >> 8) | (value << 8));
}

// Clamps to ±131068 and stores steps of 4 around 32767: 10 gives (10 + 131068) / 4 = 32769.5,
// stored as 32769.
uint16_t PackDistance(double v) {
  const double s = v >= 0 ? 1.0 : -1.0;
  const double m = std::fmin(s * v, 131068.0);
  return static_cast<uint16_t>(TruncToInt32(std::fmin((s * m + 131068.0) * 0.25, 65535.0)));
}

// Each width becomes the 16-bit number width × 257, whose high byte goes to byte i of `high` and
// low byte to byte i of `low`. 127.5 gives 0x7FFF, so 0x7F and 0xFF. Widths above 255 wrap instead
// of being clamped: 510 gives 0x1FFFE and keeps 0xFFFE.
RoadColourWords ColourWordsOfWidths(const float widths[4]) {
  RoadColourWords words{0, 0};
  for (int i = 0; i < 4; ++i) {
    const float q = widths[i] / 255.0f * 65535.0f;
    // Negative widths and NaN fail the comparison and become 0.
    const uint32_t bits = q > 0.0f ? static_cast<uint32_t>(TruncToInt32(q)) : 0u;
    words.high |= ((bits >> 8) & 0xffu) << (8 * i);
    words.low |= (bits & 0xffu) << (8 * i);
  }
  return words;
}

bool RoadBreaksWithin(const int32_t* breaks, int32_t break_count, int32_t point_count) {
  for (int32_t k = 0; k < break_count; ++k) {
    // A break equal to point_count is allowed and leaves the last piece empty. Order is not
    // tested, as ForEachRoadPiece copes with a break before the previous one.
    if (breaks[k] < 0 || breaks[k] > point_count) return false;
  }
  return true;
}

int RoadLayoutSize(RoadLayout layout, bool colour_words) {
  if (layout == RoadLayout::kFloat) return colour_words ? 28 : 20;
  return colour_words ? 20 : 12;
}

namespace {

// Why `runs` cannot be written, or null.
const char* RunsRefusal(const std::vector<RoadRun>& runs, bool sampled) {
  for (const RoadRun& r : runs) {
    if (!std::isfinite(r.offset)) return "run offset is not finite";
    if (sampled && !std::isfinite(r.spacing_factor)) return "spacing factor is not finite";
  }
  return nullptr;
}

// The writers below return why they could not write their road, or null;
// the entries undo and log through VertexWrite.

const char* WriteStrip(const RoadPoint* p, size_t n, const std::vector<RoadRun>& runs,
                       int start_cap, int end_cap, RoadLayout layout, uint8_t style,
                       const RoadColourWords* colours, VertexDataBuilder* builder) {
  // Fewer than two points give no direction, but the object is still finished, so object indices
  // keep matching the roads.
  if (n >= 2) {
    const std::vector<RoadRun> r = RunsOrDefault(runs, n);
    StripWriter writer(r, layout, style, colours, builder);
    writer.Write(p, n, start_cap, end_cap);
    if (!writer.finite()) return "a vertex would not be finite";
  }
  builder->FinishObject();
  return nullptr;
}

const char* WriteSampled(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                         float spacing, uint8_t style, VertexDataBuilder* builder) {
  const size_t n = points.size();
  if (n < 2) {
    builder->FinishObject();
    return nullptr;
  }
  const std::vector<RoadRun> r = RunsOrDefault(runs, n);
  // A road that even its longest step would sample more than twice the
  // budget is refused before it is walked; closer ones are counted below.
  float longest_step = 0.0f;
  // Stays 0 when no run has a positive step, which also skips the division below.
  for (const RoadRun& k : r) longest_step = std::fmax(longest_step, spacing * k.spacing_factor);
  double length = 0.0;
  for (size_t i = 0; i + 1 < n; ++i) length += Length(Sub(points[i + 1], points[i]));
  if (longest_step > 0.0f && length / longest_step > 2.0 * kMaxSampledRoadVertices) {
    return "more sampled vertices than a road may take";
  }
  size_t run = 0;
  float step = spacing * r[0].spacing_factor;
  bool finite = true;
  // Reads `run` when called. The run changes after the emit, so the vertex that reaches a limit
  // still carries the old value.
  auto emit = [&](RoadPoint p, float dist) {
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(dist);
    VertexRecord<kSampledRoadVertexSize> v;
    v.F32(0, p.x);
    v.F32(4, p.y);
    v.F32(8, dist);
    v.U16(12, static_cast<uint16_t>(r[run].value));
    v.U8(14, style);
    v.AppendTo(builder);
  };
  emit(points[0], 0.0f);
  int32_t written = 1;
  float s = 0.0f;
  float passed = 0.0f;
  size_t seg = 0;
  // Every turn writes a vertex or ends the road, and at most
  // kMaxSampledRoadVertices are written.
  while (step > 0.0f && !builder->refused()) {
    // A step this small rounds away, and the loop would repeat one point until the budget is gone.
    // Near 1e6 floats are 0.0625 apart, so a step of 1e-9 is refused and 0.125 is not.
    if (s + step == s) return "spacing below the precision of the distance";
    s += step;
    float len = Length(Sub(points[seg + 1], points[seg]));
    bool ended = false;
    // Passes as many segments as the step covers. The comparison is strict, so a sample falling
    // exactly on the last point is still written.
    while (s - passed > len) {
      passed += len;
      if (++seg + 1 >= n) {
        ended = true;
        break;
      }
      len = Length(Sub(points[seg + 1], points[seg]));
    }
    if (ended) break;
    // Comes after the end test, so a road of exactly kMaxSampledRoadVertices is accepted.
    if (written == kMaxSampledRoadVertices) return "more sampled vertices than a road may take";
    const float rest = s - passed;
    const float f = len > 0.0f ? rest / len : 0.0f;
    const RoadPoint d = Sub(points[seg + 1], points[seg]);
    emit(Add(points[seg], Scale(d, f)), s);
    ++written;
    if (static_cast<int64_t>(seg) >= r[run].limit && run + 1 < r.size()) {
      ++run;
      step = spacing * r[run].spacing_factor;
    }
  }
  if (!finite) return "a vertex would not be finite";
  builder->FinishObject();
  return nullptr;
}

}  // namespace

bool AddRoadStrip(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                  int start_cap, int end_cap, RoadLayout layout, uint8_t style,
                  const RoadColourWords* colours, VertexDataBuilder* builder) {
  VertexWrite write(builder);
  const char* reason = RunsRefusal(runs, false);
  if (reason == nullptr) {
    reason = WriteStrip(points.data(), points.size(), runs, start_cap, end_cap, layout, style,
                        colours, builder);
  }
  return write.Commit(kEntry, reason);
}

bool AddSampledRoad(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                    float spacing, uint8_t style, VertexDataBuilder* builder) {
  VertexWrite write(builder);
  const char* reason = std::isfinite(spacing) ? RunsRefusal(runs, true) : "spacing is not finite";
  if (reason == nullptr) reason = WriteSampled(points, runs, spacing, style, builder);
  return write.Commit(kEntry, reason);
}

// `breaks` must have passed RoadBreaksWithin, since the pieces index `points` directly. In strip
// mode each piece has its own caps, its distance starts again at 0, and the segment between two
// pieces is not drawn: five points cut at 3 give points 0 to 2 and 3 to 4.
int32_t AddRoadPieces(const std::vector<RoadPoint>& points, const int32_t* breaks,
                      int32_t break_count, const RoadRun& run, int start_cap, int end_cap,
                      RoadLayout layout, bool sampled, float spacing, uint8_t style,
                      const RoadColourWords* colours, VertexDataBuilder* builder) {
  const int begin_bytes = builder->used();
  VertexWrite write(builder);
  const int32_t n = static_cast<int32_t>(points.size());
  const int64_t pieces = static_cast<int64_t>(break_count) + 1;
  const char* reason = nullptr;
  if (!builder->HasRoomForObjects(pieces)) {
    reason = "more pieces than the builder has objects left";
  } else if (sampled && !std::isfinite(spacing)) {
    reason = "spacing is not finite";
  } else {
    reason = RunsRefusal({run}, sampled);
  }
  if (reason == nullptr && sampled) {
    // Every piece samples the whole polyline alike: the first one is
    // sampled, the others are copies of its bytes.
    reason = WriteSampled(points, {run}, spacing, style, builder);
    if (reason == nullptr && !builder->refused()) {
      // Starts at begin_bytes so that earlier roads are not repeated, and is a separate copy
      // because Append adds to the storage it would otherwise read.
      const std::vector<uint8_t> bytes(builder->data() + begin_bytes,
                                       builder->data() + builder->used());
      for (int64_t k = 1; k < pieces && !builder->refused(); ++k) {
        if (!bytes.empty()) builder->Append(bytes.data(), static_cast<int>(bytes.size()));
        builder->FinishObject();
      }
    }
  } else if (reason == nullptr) {
    ForEachRoadPiece(breaks, break_count, n, [&](int32_t begin, int32_t end) {
      // ForEachRoadPiece cannot be stopped, so the remaining pieces return here once one has
      // failed.
      if (reason != nullptr || builder->refused()) return;
      if (end - begin < 2) {
        builder->FinishObject();  // an empty road
        return;
      }
      RoadRun piece_run = run;
      piece_run.limit = end - begin;
      reason = WriteStrip(points.data() + begin, static_cast<size_t>(end - begin), {piece_run},
                          start_cap, end_cap, layout, style, colours, builder);
    });
  }
  return write.Commit(kEntry, reason) ? static_cast<int32_t>(pieces) : 0;
}

bool RoadObjectsExist(int32_t first, int32_t count, const VertexDataBuilder& builder) {
  return first >= 0 && count >= 0 &&
         static_cast<int64_t>(first) + count <=
             static_cast<int64_t>(builder.object_ends().size());
}

bool CopyRoadObjects(int32_t first, int32_t count, uint8_t style, int style_offset,
                     const RoadColourWords* colours, int colour_offset,
                     VertexDataBuilder* builder) {
  if (!RoadObjectsExist(first, count, *builder)) return false;
  VertexWrite write(builder);
  if (!builder->HasRoomForObjects(count)) {
    return write.Commit(kEntry, "more copies than the builder has objects left");
  }
  // The ends of the copied objects and of the one before, taken before the
  // copies add their own.
  const int32_t base = first == 0 ? 0 : first - 1;
  // ends[k] belongs to object base + k. Copying object 1 with the ends 0, 6, 22 gives base 0 and
  // the range ends[0] .. ends[1], vertices 0 to 5.
  const std::vector<uint32_t> ends(builder->object_ends().begin() + base,
                                   builder->object_ends().begin() + first + count);
  const int stride = builder->stride();
  std::vector<uint8_t> vertex(stride);
  for (int32_t o = first; o < first + count && !builder->refused(); ++o) {
    const uint32_t begin = o == 0 ? 0 : ends[o - 1 - base];
    const uint32_t end = ends[o - base];
    for (uint32_t i = begin; i < end; ++i) {
      const int64_t at = static_cast<int64_t>(i) * stride;
      CHECK(at + stride <= builder->used());
      memcpy(vertex.data(), builder->data() + at, stride);
      if (style_offset < stride) vertex[style_offset] = style;
      // Both words must fit within the stride, otherwise the copy keeps its bytes. They are stored
      // low byte first.
      if (colours != nullptr && colour_offset + 8 <= stride) {
        for (int b = 0; b < 4; ++b) {
          vertex[colour_offset + b] = static_cast<uint8_t>(colours->high >> (8 * b));
          vertex[colour_offset + 4 + b] = static_cast<uint8_t>(colours->low >> (8 * b));
        }
      }
      builder->Append(vertex.data(), stride);
    }
    builder->FinishObject();
  }
  return write.Commit(kEntry);
}

}  // namespace vzd_map
