/*
 * Works through a set of pending edges and flips those whose two triangles fail the in-circle
 * test, writing the new corners straight into the mesh's index list. The constructor registers
 * each usable triangle's number under its three edges and queues those edges. Refine takes an
 * edge, looks up its triangles, and on a flip unregisters both, rewrites them in their old slots,
 * registers them again and queues their edges. Lookup goes by corners, so removal must come before
 * the rewrite and adding after it.
 */
#include "engine/geometry/tess/cdrefinement.h"

#include <algorithm>

#include "engine/geometry/tess/predicates.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

static_assert(sizeof(MeshTriangle) == 3 * sizeof(uint16_t), "triangles overlay the index list");

MeshTriSegment Edge(const MeshTriangle& t, int i) { return {t.v[i], t.v[(i + 1) % 3]}; }

bool HasCorner(const MeshTriangle& t, uint16_t v) {
  return t.v[0] == v || t.v[1] == v || t.v[2] == v;
}

// Both directions are needed when an index repeats: (0, 0, 2) has all its corners in (0, 2, 1),
// which still has a corner 1 of its own.
bool SameCorners(const MeshTriangle& a, const MeshTriangle& b) {
  return HasCorner(b, a.v[0]) && HasCorner(b, a.v[1]) && HasCorner(b, a.v[2]) &&
         HasCorner(a, b.v[0]) && HasCorner(a, b.v[1]) && HasCorner(a, b.v[2]);
}

// The corner of `t` that `other` lacks, as a position in t.v; -1 when none.
int UnsharedCorner(const MeshTriangle& t, const MeshTriangle& other) {
  for (int i = 0; i < 3; ++i) {
    if (!HasCorner(other, t.v[i])) return i;
  }
  return -1;
}

std::string TriangleText(const MeshTriangle& t) {
  return StringPrintf("(%i, %i, %i)", t.v[0], t.v[1], t.v[2]);
}

}  // namespace

CDR::CDR(Mesh* mesh, uint32_t max_examined_edges, InCircleTest in_circle)
    : mesh_(mesh),
      max_examined_edges_(max_examined_edges),
      in_circle_(in_circle != nullptr ? in_circle : &InCircle) {
  ExactInit();
  const bool has_triangles = !mesh_->idx.empty();
  QN_EXPECT(!mesh_->idx.empty());
  const bool whole_triangles = mesh_->idx.size() % 3 == 0;
  QN_EXPECT(mesh_->idx.size() % 3 == 0);
  if (!has_triangles || !whole_triangles) return;
  // A view into idx, not a copy, so idx must not be resized while this object is in use.
  tris_ = reinterpret_cast<MeshTriangle*>(mesh_->idx.data());
  ntris_ = static_cast<uint32_t>(mesh_->idx.size() / 3);
  edge_triangles_.max_load_factor(1.0f);
  edge_triangles_.reserve(mesh_->idx.size());
  pending_edges_.max_load_factor(1.0f);
  for (uint32_t k = 0; k < ntris_; ++k) {
    const MeshTriangle& t = tris_[k];
    if (t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2]) continue;
    AddTriangle(&tris_[k], k);
  }
  for (const auto& entry : edge_triangles_) pending_edges_.insert(entry.first);
}

void CDR::AddTriangle(MeshTriangle* t, uint32_t k) {
  // All three edges are checked before any is added, so a triangle is registered whole or not at
  // all, and an edge has two at most.
  for (int i = 0; i < 3; ++i) {
    if (edge_triangles_.count(Edge(*t, i)) >= 2) return;
  }
  const glm::vec2 c0 = Position(t->v[0]), c1 = Position(t->v[1]), c2 = Position(t->v[2]);
  const float cross = (c1.x - c0.x) * (c2.y - c1.y) - (c1.y - c0.y) * (c2.x - c1.x);
  // cross is twice the area, positive for counter-clockwise corners. The negated test also turns
  // away NaN. A triangle refused here stays in the mesh but takes no part in flips.
  if (!(cross > 0.01f)) return;
  for (int i = 0; i < 3; ++i) edge_triangles_.emplace(Edge(*t, i), k);
}

int64_t CDR::RemoveTriangle(MeshTriangle* t) {
  // No registered number equals -1 once widened to int64_t, so an unknown triangle removes
  // nothing.
  int64_t number = -1;
  const auto range = edge_triangles_.equal_range(Edge(*t, 0));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second < ntris_ && SameCorners(tris_[it->second], *t)) {
      number = it->second;
      break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    auto edge_range = edge_triangles_.equal_range(Edge(*t, i));
    for (auto it = edge_range.first; it != edge_range.second;) {
      if (static_cast<int64_t>(it->second) == number) {
        it = edge_triangles_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return number;
}

uint32_t CDR::GetTrisForSeg(const MeshTriSegment& s, MeshTriangle** first, MeshTriangle** second) {
  uint32_t count = 0;
  const auto range = edge_triangles_.equal_range(s);
  for (auto ai = range.first; ai != range.second; ++ai) {
    QN_EXPECT(ai->second < ntris_);
    if (ai->second >= ntris_) continue;
    if (count == 0) *first = &tris_[ai->second];
    if (count == 1) *second = &tris_[ai->second];
    ++count;
  }
  if (count == 2 && SameCorners(**first, **second)) {
    QN_LOG(kLogCategoryError, "found duplicate tris %s, %s\n", TriangleText(**first).c_str(),
           TriangleText(**second).c_str());
    return 0;
  }
  return count;
}

bool CDR::ShouldFlip_Circle(const MeshTetrahedron& t) const {
  const int d = UnsharedCorner(*t.second, *t.first);
  if (d < 0) return false;
  // Four points on one circle give 0 and stay as they are; otherwise a square could flip back and
  // forth until the cap.
  return in_circle_(Position(t.first->v[0]), Position(t.first->v[1]), Position(t.first->v[2]),
                    Position(t.second->v[d])) > 0;
}

void CDR::Refine() {
  uint32_t count = 0;
  while (!pending_edges_.empty()) {
    const MeshTriSegment s = *pending_edges_.begin();
    pending_edges_.erase(pending_edges_.begin());
    ++count;
    MeshTriangle* t1 = nullptr;
    MeshTriangle* t2 = nullptr;
    if (GetTrisForSeg(s, &t1, &t2) != 2) continue;
    if (ShouldFlip_Circle({t1, t2})) {
      const int64_t k1 = RemoveTriangle(t1);
      const int64_t k2 = RemoveTriangle(t2);
      // t1 = (A, P, S) with A unshared; t2 = (S, P, B) up to rotation.
      const int ia = UnsharedCorner(*t1, *t2);
      const int ib = UnsharedCorner(*t2, *t1);
      // For t1 = (0, 2, 1) and t2 = (0, 3, 2), a = 1, p = 0, q = 2 and b = 3, which gives (1, 0,
      // 3) and (3, 2, 1): edge 0-2 has become 1-3.
      const uint16_t a = t1->v[ia], p = t1->v[(ia + 1) % 3], q = t1->v[(ia + 2) % 3];
      const uint16_t b = t2->v[ib];
      *t1 = MeshTriangle{{a, p, b}};
      *t2 = MeshTriangle{{b, q, a}};
      if (k1 >= 0) AddTriangle(t1, static_cast<uint32_t>(k1));
      if (k2 >= 0) AddTriangle(t2, static_cast<uint32_t>(k2));
      for (int i = 0; i < 3; ++i) {
        pending_edges_.insert(Edge(*t1, i));
        pending_edges_.insert(Edge(*t2, i));
      }
    }
    // Tested after the flip, so a cap of 0 still handles one shared edge, and both triangles are
    // complete when the loop stops.
    if (count > max_examined_edges_) {
      QN_LOG(kLogCategoryError, "unbounded interations in CDR!");
      return;
    }
  }
}

}  // namespace quillora
