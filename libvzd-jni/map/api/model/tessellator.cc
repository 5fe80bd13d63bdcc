#include "map/api/model/tessellator.h"

#include <cmath>
#include <limits>

#include "jni/jni_support.h"
#include "map/api/model/sweep_work.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

constexpr char kEntry[] = "NativeTessellator";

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
  gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
  gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
  gluTessNormal(tess_, 0.0, 0.0, 1.0);
  gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
}

Tessellator::~Tessellator() { gluDeleteTess(tess_); }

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
  if (static_cast<int64_t>(end) - start < 3) return LoopResult::kAdded;
  if (start < 0 || end > point_count_) return LoopResult::kBeyondPoints;
  if (end - start > kMaxLoopPoints) {
    LogRefusal(kEntry, "loop of more points than the budget");
    return LoopResult::kRefused;
  }
  loop_.clear();
  for (int32_t i = start; i < end; ++i) {
    if (int_points_ != nullptr) {
      loop_.push_back({static_cast<GLdouble>(int_points_[2 * i]),
                       static_cast<GLdouble>(int_points_[2 * i + 1]), 0.0});
    } else {
      loop_.push_back({static_cast<GLdouble>(float_points_[2 * i]),
                       static_cast<GLdouble>(float_points_[2 * i + 1]), 0.0});
    }
  }
  loop_start_ = start;
  loop_end_ = end;
  if (loop_.front() == loop_.back()) loop_.pop_back();
  if (const char* reason = LoopRefusal()) {
    loop_.clear();
    LogRefusal(kEntry, reason);
    return LoopResult::kRefused;
  }
  const Sizes before = sizes();
  loop_failed_ = false;
  gluTessBeginPolygon(tess_, this);
  gluTessBeginContour(tess_);
  for (Record& r : loop_) gluTessVertex(tess_, r.data(), &r);
  gluTessEndContour(tess_);
  gluTessEndPolygon(tess_);
  loop_.clear();
  if (loop_failed_ || indices_.size() > kMaxBatchIndices) {
    DropLoop(before);
    LogRefusal(kEntry, loop_failed_ ? "synthetic vertices beyond the budget or the index range"
                                    : "indices beyond the batch's budget");
    return LoopResult::kRefused;
  }
  return LoopResult::kAdded;
}

const char* Tessellator::LoopRefusal() const {
  for (const Record& r : loop_) {
    if (!std::isfinite(r[0]) || !std::isfinite(r[1])) return "coordinate is not finite";
  }
  const SweepWork work = CountSweepWork(loop_, kMaxSweepSteps, kMaxLoopCrossings);
  if (work.steps > kMaxSweepSteps) return "loop beyond the sweep's budget";
  if (work.crossings > kMaxLoopCrossings) return "loop of more crossings than the budget";
  return nullptr;
}

Tessellator::Sizes Tessellator::sizes() const {
  return {indices_.size(), created_records_.size(), int_synthetic_.size(), float_synthetic_.size()};
}

void Tessellator::DropLoop(const Sizes& before) {
  indices_.resize(before.indices);
  for (size_t i = before.created; i < created_records_.size(); ++i) {
    created_.erase(created_records_[i].get());
  }
  created_records_.resize(before.created);
  int_synthetic_.resize(before.int_values);
  float_synthetic_.resize(before.float_values);
}

void Tessellator::Clear() {
  int_synthetic_.clear();
  float_synthetic_.clear();
  created_.clear();
  created_records_.clear();
  indices_.clear();
  ClearPoints();
}

void GLAPIENTRY Tessellator::OnVertex(void* vertex_data, void* polygon_data) {
  Tessellator* self = static_cast<Tessellator*>(polygon_data);
  const Record* record = static_cast<const Record*>(vertex_data);
  const std::vector<Record>& loop = self->loop_;
  if (!loop.empty() && record >= loop.data() && record < loop.data() + loop.size()) {
    self->indices_.push_back(self->loop_start_ + static_cast<int32_t>(record - loop.data()));
    return;
  }
  auto it = self->created_.find(vertex_data);
  if (it != self->created_.end()) self->indices_.push_back(it->second);
}

void GLAPIENTRY Tessellator::OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out_data,
                                       void* polygon_data) {
  Tessellator* self = static_cast<Tessellator*>(polygon_data);
  const int64_t index = static_cast<int64_t>(self->synthetic_base_) + self->created_.size();
  if (self->loop_failed_ || index > std::numeric_limits<int32_t>::max() ||
      self->created_.size() >= kMaxBatchSyntheticVertices) {
    // Without vertex data the tessellator gives up on the polygon; the loop
    // is dropped afterwards.
    self->loop_failed_ = true;
    *out_data = nullptr;
    return;
  }
  std::unique_ptr<Record> record(new Record{coords[0], coords[1], coords[2]});
  self->created_[record.get()] = static_cast<int32_t>(index);
  if (self->int_points_ != nullptr) {
    self->int_synthetic_.push_back(TruncToInt32(coords[0]));
    self->int_synthetic_.push_back(TruncToInt32(coords[1]));
  } else {
    self->float_synthetic_.push_back(static_cast<float>(coords[0]));
    self->float_synthetic_.push_back(static_cast<float>(coords[1]));
  }
  *out_data = record.get();
  self->created_records_.push_back(std::move(record));
}

}  // namespace vzd_map
