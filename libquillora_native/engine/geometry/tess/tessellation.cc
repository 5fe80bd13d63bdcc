/*
 * Turns closed outlines into an indexed triangle mesh by driving a GLU tessellator and collecting
 * what its callbacks emit. The public calls reduce their input to lists of vertex pointers for
 * TessellatePolygon, which checks them, feeds GLU and turns the callbacks' flags into its result.
 * GLU hands the object back as the callbacks' last argument; OnCombine makes vertices where edges
 * cross and OnVertex merges equal positions and appends indices. The mesh and its position lookup
 * grow across calls until Clear empties them together.
 */
#include "engine/geometry/tess/tessellation.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// Vectors holding +0 and -0 compare equal, so they must hash alike although their bits differ.
// Widening to 64 bits keeps the carry when the hash adds two of these.
uint64_t CoordinateBits(float c) {
  if (c == 0) return 0;
  uint32_t bits;
  std::memcpy(&bits, &c, sizeof(bits));
  return bits;
}

using GluCallback = void(APIENTRY*)();

}  // namespace

size_t PositionHash::operator()(glm::vec2 p) const {
  return static_cast<size_t>(CoordinateBits(p.x) + CoordinateBits(p.y));
}

Tesselator::Tesselator() {
  glu_tess_ = gluNewTess();
  QN_EXPECT(glu_tess_ != nullptr);
  if (glu_tess_ == nullptr) return;
  gluTessProperty(glu_tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // A given normal stops GLU from deriving one from the points, so triangles come out
  // counter-clockwise whichever way a contour runs.
  gluTessNormal(glu_tess_, 0, 0, 1);
  gluTessCallback(glu_tess_, GLU_TESS_BEGIN_DATA, reinterpret_cast<GluCallback>(&OnBegin));
  // An edge-flag callback makes GLU emit independent triangles only.
  gluTessCallback(glu_tess_, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<GluCallback>(&OnEdgeFlag));
  gluTessCallback(glu_tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<GluCallback>(&OnVertex));
  gluTessCallback(glu_tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<GluCallback>(&OnCombine));
  gluTessCallback(glu_tess_, GLU_TESS_END_DATA, reinterpret_cast<GluCallback>(&OnEnd));
  gluTessCallback(glu_tess_, GLU_TESS_ERROR_DATA, reinterpret_cast<GluCallback>(&OnError));
  gluTessProperty(glu_tess_, GLU_TESS_TOLERANCE, 0.002);
}

Tesselator::~Tesselator() {
  if (glu_tess_ != nullptr) gluDeleteTess(glu_tess_);
}

// The lookup holds indices into out_mesh_, so the two must be emptied together. The winding rule
// is not reset.
void Tesselator::Clear() {
  out_mesh_.Clear();
  created_vertices_.clear();
  vertex_indices_.clear();
  created_positions_.clear();
}

bool Tesselator::Tessellate(const FatLine& line, bool include_end_cap) {
  std::vector<const vertex*> contour;
  for (const vertex& v : line.start_cap()) contour.push_back(&v);
  for (const vertex& v : line.fwd()) contour.push_back(&v);
  if (include_end_cap) {
    for (const vertex& v : line.end_cap()) contour.push_back(&v);
  }
  for (auto v = line.back().rbegin(); v != line.back().rend(); ++v) contour.push_back(&*v);
  return TessellatePolygon({std::move(contour)});
}

bool Tesselator::TessellateContour(const std::vector<vertex>& contour) {
  std::vector<const vertex*> pointers;
  for (const vertex& v : contour) pointers.push_back(&v);
  return TessellatePolygon({std::move(pointers)});
}

bool Tesselator::TessellateContours(const std::vector<std::vector<vertex>>& contours) {
  if (glu_tess_ != nullptr) {
    gluTessProperty(glu_tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  }
  std::vector<std::vector<const vertex*>> pointers;
  for (const auto& contour : contours) {
    pointers.emplace_back();
    for (const vertex& v : contour) pointers.back().push_back(&v);
  }
  return TessellatePolygon(pointers);
}

bool Tesselator::TessellatePolygon(const std::vector<std::vector<const vertex*>>& contours) {
  if (glu_tess_ == nullptr) return false;
  // GLU crashes on NaN and gives a partial mesh for infinities.
  for (const auto& contour : contours) {
    for (const vertex* v : contour) {
      if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y)) {
        QN_LOG(kLogCategoryError, "refusing to tessellate a non-finite position (%f, %f)",
               v->position.x, v->position.y);
        Clear();
        return false;
      }
    }
  }
  // Reset only after the whole input has passed the check, so a refusal never leaves a GLU polygon
  // open.
  overflow_ = false;
  gluTessBeginPolygon(glu_tess_, this);
  for (const auto& contour : contours) {
    gluTessBeginContour(glu_tess_);
    for (const vertex* v : contour) {
      GLdouble coords[3] = {v->position.x, v->position.y, 0};
      // GLU hands this pointer back to OnVertex and OnCombine, which only read through it, so
      // casting away const changes no input.
      gluTessVertex(glu_tess_, coords, const_cast<vertex*>(v));
    }
    gluTessEndContour(glu_tess_);
  }
  gluTessEndPolygon(glu_tess_);
  created_vertices_.clear();  // a polygon GLU abandons ends without OnEnd
  if (overflow_) {
    QN_LOG(kLogCategoryError, "tessellation needs more than %zu vertices", kMaxVertices);
    Clear();
    glu_error_ = false;
    return false;
  }
  // glu_error_ is cleared here and not at the start, so an error reported between two calls fails
  // the next one, once.
  const bool ok = !glu_error_;
  glu_error_ = false;
  return ok;
}

void Tesselator::OnVertex(void* vertex_data, void* self) {
  Tesselator* t = static_cast<Tesselator*>(self);
  if (t->overflow_) return;
  const vertex& v = *static_cast<const vertex*>(vertex_data);
  Mesh& mesh = t->out_mesh_;
  uint16_t index;
  // The first vertex at a position wins: a later one there reuses its index, and its other
  // attributes, such as colour, are dropped.
  const auto found = t->vertex_indices_.find(v.position);
  if (found != t->vertex_indices_.end()) {
    index = found->second;
  } else {
    // The last index handed out is 65535, the largest a uint16_t holds. From here on the callback
    // ignores the rest of the polygon, and TessellatePolygon discards the mesh.
    if (mesh.verts.size() == kMaxVertices) {
      t->overflow_ = true;
      return;
    }
    index = static_cast<uint16_t>(mesh.verts.size());
    mesh.verts.push_back(v);
    t->vertex_indices_.emplace(v.position, index);
    if (t->created_positions_.count(v.position) != 0) mesh.crossing_idx.push_back(index);
  }
  mesh.idx.push_back(index);
}

void Tesselator::OnCombine(double coords[3], void* neighbours[4], float weights[4], void** out,
                           void* self) {
  Tesselator* t = static_cast<Tesselator*>(self);
  const glm::vec2 position(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
  auto created = std::make_unique<vertex>(position);
  vertex mix;
  int j = 0;
  for (int k = 0; k < 4; ++k) {
    if (neighbours[k] == nullptr) continue;
    mix = mix + *static_cast<const vertex*>(neighbours[k]) * weights[j];
    ++j;
  }
  *created = mix;
  t->created_positions_.insert(position);
  *out = created.get();
  // GLU keeps only the raw pointer, so the vertex is owned here until the polygon is done. Growth
  // of the vector moves the unique_ptr, not the vertex.
  t->created_vertices_.push_back(std::move(created));
}

// OnVertex has copied the emitted vertices into the mesh by now, so the combined ones can be
// freed.
void Tesselator::OnEnd(void* self) { static_cast<Tesselator*>(self)->created_vertices_.clear(); }

void Tesselator::OnError(unsigned int code, void* self) {
  QN_LOG(kLogCategoryError, "tessellation error: 0x%x", code);
  static_cast<Tesselator*>(self)->glu_error_ = true;
}

void Tesselator::OnBegin(unsigned int, void*) {}
// Empty, but it has to stay registered: without it GLU may send strips and fans, which OnVertex
// would store as if they were separate triangles.
void Tesselator::OnEdgeFlag(unsigned char, void*) {}

}  // namespace quillora
