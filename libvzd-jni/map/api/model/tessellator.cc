/*
 * Runs one loop at a time through a GLU tessellator and gathers the triangles of a batch as
 * indices. AddLoop copies the loop into loop_, weighs its cost and feeds it to GLU whole or in
 * pieces. GLU hands back only the addresses of records, which AddIndex turns into indices, so
 * loop_, the cut points and the created records must not move while a polygon is open. A failure
 * inside a callback is noted in loop_failed_, and AddLoop then takes the batch back to the sizes
 * it had before. The points and the synthetic base must be set before AddLoop; results pile up
 * until Clear.
 */
#include "map/api/model/tessellator.h"

#include <cmath>
#include <limits>

#include "jni/jni_support.h"
#include "map/api/model/glu_memory.h"
#include "map/api/model/sweep_work.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

constexpr char kEntry[] = "NativeTessellator";
constexpr char kNoSyntheticRoom[] = "synthetic vertices beyond the budget or the index range";

void GLAPIENTRY Ignore(GLenum) {}
void GLAPIENTRY IgnoreEdgeFlag(GLboolean) {}

}  // namespace

std::unique_ptr<Tessellator> Tessellator::Create() {
  GLUtesselator* tess = gluNewTess();
  if (tess == nullptr) return nullptr;
  return std::unique_ptr<Tessellator>(new Tessellator(tess));
}

Tessellator::Tessellator(GLUtesselator* tess) : tess_(tess) {
  gluTessCallback(tess_, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&Ignore));
  gluTessCallback(tess_, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&Ignore));
  // With an edge-flag callback the tessellator emits separate triangles only.
  gluTessCallback(tess_, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&IgnoreEdgeFlag));
  // The _DATA forms also get the pointer given to gluTessBeginPolygon, which is how the static
  // handlers reach this object.
  gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
  gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
  // A fixed normal keeps GLU from working one out from the points; all of them lie in the plane z
  // = 0.
  gluTessNormal(tess_, 0.0, 0.0, 1.0);
  gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
}

Tessellator::~Tessellator() { gluDeleteTess(tess_); }

// Only the pointer is kept, not the points. A null pointer sets the count to 0, so AddLoop answers
// kBeyondPoints for a range of three or more points and never reads through it.
void Tessellator::SetIntPoints(const int32_t* xy, int32_t point_count) {
  int_points_ = xy;
  float_points_ = nullptr;
  point_count_ = xy == nullptr ? 0 : point_count;
}

void Tessellator::SetFloatPoints(const float* xy, int32_t point_count) {
  float_points_ = xy;
  int_points_ = nullptr;
  point_count_ = xy == nullptr ? 0 : point_count;
}

void Tessellator::ClearPoints() {
  int_points_ = nullptr;
  float_points_ = nullptr;
  point_count_ = 0;
}

LoopResult Tessellator::AddLoop(int32_t start, int32_t end) {
  // Subtracted in 64 bits, since the range is not checked yet and the difference may not fit an
  // int32_t. A short range gives kAdded even when it lies outside the points.
  if (static_cast<int64_t>(end) - start < 3) return LoopResult::kAdded;
  if (start < 0 || end > point_count_) return LoopResult::kBeyondPoints;
  auto record = [this](int32_t i) -> Record {
    if (int_points_ != nullptr) {
      return {static_cast<GLdouble>(int_points_[2 * i]),
              static_cast<GLdouble>(int_points_[2 * i + 1]), 0.0};
    }
    return {static_cast<GLdouble>(float_points_[2 * i]),
            static_cast<GLdouble>(float_points_[2 * i + 1]), 0.0};
  };
  // A closed loop repeats its first point at the end; the repeat is dropped.
  const int32_t last = record(start) == record(end - 1) ? end - 1 : end;
  // With the repeat dropped, four points whose last equals the first count as three.
  if (last - start > kMaxLoopPoints) {
    LogRefusal(kEntry, "loop of more points than the budget");
    return LoopResult::kRefused;
  }
  loop_.clear();
  for (int32_t i = start; i < last; ++i) loop_.push_back(record(i));
  loop_start_ = start;
  loop_end_ = end;
  // Taken before anything is appended, so that a refusal at any later stage can undo this loop and
  // leave earlier ones alone.
  const Sizes before = sizes();
  loop_failed_ = false;
  const char* reason = TessellateLoop();
  loop_.clear();
  // The index budget is the batch's, so whether a loop fits also depends on the loops added before
  // it.
  if (reason == nullptr && (loop_failed_ || indices_.size() > kMaxBatchIndices)) {
    reason = loop_failed_ ? kNoSyntheticRoom : "indices beyond the batch's budget";
  }
  if (reason != nullptr) {
    DropLoop(before);
    LogRefusal(kEntry, reason);
    return LoopResult::kRefused;
  }
  return LoopResult::kAdded;
}

const char* Tessellator::TessellateLoop() {
  for (const Record& r : loop_) {
    if (!std::isfinite(r[0]) || !std::isfinite(r[1])) return "coordinate is not finite";
  }
  if (loop_.size() <= static_cast<size_t>(kMaxWholeLoopPoints)) {
    const SweepWork work = CountSweepWork(loop_, kMaxWholeSweepSteps, kMaxLoopCrossings);
    // Every crossing lies in one of the pieces: cuts cannot help with those.
    if (work.crossings > kMaxLoopCrossings) return "loop of more crossings than the budget";
    // Counting may have stopped early at the step budget, leaving crossings too low, so FaceWork
    // means something only together with the step check. For 20,000 points without crossings the
    // face budget of 8,388,608 allows 419 turns; with 420 the loop is cut.
    if (work.steps <= kMaxWholeSweepSteps && FaceWork(work) <= kMaxWholeFaceWork) {
      Tessellate(nullptr);
      return nullptr;
    }
  }
  return TessellatePieces();
}

const char* Tessellator::TessellatePieces() {
  const LoopPieces pieces = CutLoop(loop_, kMaxPiecePoints,
                                    int_points_ != nullptr ? CutRounding::kWhole : CutRounding::kFloat);
  SweepWork total;
  int64_t face_work = 0;
  for (const LoopPieces::Piece& piece : pieces.pieces) {
    // Each piece gets what the earlier ones left: after 30,000,000 of the 33,554,432 steps, the
    // next may use 3,554,432. The checks below return before a remainder can turn negative, and
    // before anything is added to the batch.
    const SweepWork work = CountSweepWork(piece, loop_, pieces.cut_points,
                                          kMaxSweepSteps - total.steps,
                                          kMaxLoopCrossings - total.crossings);
    total.steps += work.steps;
    total.crossings += work.crossings;
    face_work += FaceWork(work);
    if (total.crossings > kMaxLoopCrossings) return "loop of more crossings than the budget";
    if (total.steps > kMaxSweepSteps) return "loop beyond the sweep's budget";
    if (face_work > kMaxFaceWork) return "loop that no cuts make small enough";
  }
  // The cut points are synthetic vertices, numbered in their order before
  // the ones the sweep makes; whether the batch can number them is known now.
  if (!HasSyntheticRoom(pieces.cut_points.size())) return kNoSyntheticRoom;
  pieces_ = &pieces;
  // Must be read before the cut points are appended, as that raises SyntheticCount. With base 1000
  // and 10 synthetic vertices in the batch, the first cut point is 1010; if there are 4, the
  // sweep's first own vertex is 1014.
  first_cut_index_ = static_cast<int32_t>(synthetic_base_ + static_cast<int64_t>(SyntheticCount()));
  for (const LoopPoint& p : pieces.cut_points) AppendSynthetic(p.data());
  for (const LoopPieces::Piece& piece : pieces.pieces) {
    Tessellate(&piece);
    // Later pieces only add to what is past the budget.
    if (loop_failed_ || indices_.size() > kMaxBatchIndices) break;
  }
  // `pieces` is a local, so the pointer must not outlive this call.
  pieces_ = nullptr;
  // Null even after the early break: AddLoop itself checks loop_failed_ and the index count.
  return nullptr;
}

void Tessellator::Tessellate(const LoopPieces::Piece* piece) {
  const GluPolygonMemory memory;
  gluTessBeginPolygon(tess_, this);
  if (piece == nullptr) {
    gluTessBeginContour(tess_);
    // The record is both the coordinates and the vertex data, so it has to be a reference into
    // loop_; the address of a copy would mean nothing to AddIndex.
    for (Record& r : loop_) gluTessVertex(tess_, r.data(), &r);
    gluTessEndContour(tess_);
  } else {
    // GLU takes records as writable but only reads them.
    std::vector<LoopPoint>& cuts = const_cast<std::vector<LoopPoint>&>(pieces_->cut_points);
    // All contours go into one polygon, so the odd rule applies to them together.
    for (const LoopPieces::Contour& contour : *piece) {
      gluTessBeginContour(tess_);
      for (uint32_t id : contour) {
        // Ids run through the loop first and then the cut points: with 1000 loop points, id 1003
        // is cuts[3].
        Record& r = id < loop_.size() ? loop_[id] : cuts[id - loop_.size()];
        gluTessVertex(tess_, r.data(), &r);
      }
      gluTessEndContour(tess_);
    }
  }
  // GLU does the sweep in this call, so OnCombine and OnVertex run before it returns.
  gluTessEndPolygon(tess_);
}

Tessellator::Sizes Tessellator::sizes() const {
  return {indices_.size(), created_records_.size(), int_synthetic_.size(), float_synthetic_.size()};
}

void Tessellator::DropLoop(const Sizes& before) {
  indices_.resize(before.indices);
  // The map is keyed by the records' addresses, so its entries go before the records are freed.
  for (size_t i = before.created; i < created_records_.size(); ++i) {
    created_.erase(created_records_[i].get());
  }
  created_records_.resize(before.created);
  int_synthetic_.resize(before.int_values);
  float_synthetic_.resize(before.float_values);
}

// The synthetic base stays as set, and numbering starts from it again because the synthetic count
// is back to 0.
void Tessellator::Clear() {
  int_synthetic_.clear();
  float_synthetic_.clear();
  created_.clear();
  created_records_.clear();
  indices_.clear();
  ClearPoints();
}

void GLAPIENTRY Tessellator::OnVertex(void* vertex_data, void* polygon_data) {
  static_cast<Tessellator*>(polygon_data)->AddIndex(vertex_data);
}

// Tells the three sources of vertices apart by address: a point of loop_, a cut point, or a record
// made by AddSynthetic. A loop point's offset is added to loop_start_, so the eighth point of a
// loop starting at 100 gets index 107.
void Tessellator::AddIndex(const void* vertex_data) {
  const Record* record = static_cast<const Record*>(vertex_data);
  if (!loop_.empty() && record >= loop_.data() && record < loop_.data() + loop_.size()) {
    indices_.push_back(loop_start_ + static_cast<int32_t>(record - loop_.data()));
    return;
  }
  if (pieces_ != nullptr) {
    const std::vector<LoopPoint>& cuts = pieces_->cut_points;
    if (!cuts.empty() && record >= cuts.data() && record < cuts.data() + cuts.size()) {
      indices_.push_back(first_cut_index_ + static_cast<int32_t>(record - cuts.data()));
      return;
    }
  }
  auto it = created_.find(vertex_data);
  if (it != created_.end()) indices_.push_back(it->second);
}

size_t Tessellator::SyntheticCount() const {
  return (int_synthetic_.size() + float_synthetic_.size()) / 2;
}

bool Tessellator::HasSyntheticRoom(size_t count) const {
  // The highest index the new vertices would take, in 64 bits so that it can pass the int32_t
  // range. With base 2147483000 and an empty batch there is room for 648 vertices.
  const int64_t last = static_cast<int64_t>(synthetic_base_) + SyntheticCount() + count - 1;
  return SyntheticCount() + count <= kMaxBatchSyntheticVertices &&
         last <= std::numeric_limits<int32_t>::max();
}

// The kind of points set picks the vector, so the points must still be set while a loop is
// tessellated. Either way two values are added, which SyntheticCount relies on.
void Tessellator::AppendSynthetic(const GLdouble coords[3]) {
  if (int_points_ != nullptr) {
    int_synthetic_.push_back(TruncToInt32(coords[0]));
    int_synthetic_.push_back(TruncToInt32(coords[1]));
  } else {
    float_synthetic_.push_back(static_cast<float>(coords[0]));
    float_synthetic_.push_back(static_cast<float>(coords[1]));
  }
}

Tessellator::Record* Tessellator::AddSynthetic(const GLdouble coords[3]) {
  // Once one vertex has failed, the later ones of the loop fail too, as all of it will be dropped.
  if (loop_failed_ || !HasSyntheticRoom(1)) {
    loop_failed_ = true;
    return nullptr;
  }
  // Taken before AppendSynthetic, which would already count the new vertex.
  const int32_t index = static_cast<int32_t>(synthetic_base_ + static_cast<int64_t>(SyntheticCount()));
  // Allocated on its own, so its address, held by GLU and used as the key in created_, stays the
  // same when created_records_ grows.
  std::unique_ptr<Record> record(new Record{coords[0], coords[1], coords[2]});
  created_[record.get()] = index;
  AppendSynthetic(coords);
  created_records_.push_back(std::move(record));
  return created_records_.back().get();
}

// GLU calls this for points it merges as well as for crossings, so those take synthetic numbers
// too. The neighbours and weights go unused because a vertex carries nothing but its position.
void GLAPIENTRY Tessellator::OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out_data,
                                       void* polygon_data) {
  // Without vertex data the tessellator gives up on the polygon; the loop is
  // dropped afterwards.
  *out_data = static_cast<Tessellator*>(polygon_data)->AddSynthetic(coords);
}

}  // namespace vzd_map
