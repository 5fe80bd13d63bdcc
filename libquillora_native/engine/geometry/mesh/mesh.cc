/*
 * Builds, joins, packs and uploads triangle meshes. Mesh holds editable vertices with 16-bit
 * indices; its geometry methods leave the VBO alone, and UpdateVBO or RefreshVBO brings the
 * buffers up to date afterwards. OptimizedMesh packs the vertices of a Mesh once, in the format
 * its shader type asks for, and folds the inverse of the packing into object_matrix. In both
 * classes the VBO belongs to one object and copies start without it. Creating, updating or
 * dropping a VBO needs a current GL context.
 */
#include "engine/geometry/mesh/mesh.h"

#include <algorithm>
#include <cfloat>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

std::unique_ptr<TextureInfo> CopyTexture(const std::unique_ptr<TextureInfo>& t) {
  return t ? std::make_unique<TextureInfo>(*t) : nullptr;
}

const rect kUnitSquare = rect::FromCorners({0.0f, 0.0f}, {1.0f, 1.0f});

glm::mat4 PackingFor(ShaderType type, const rect& bounds) {
  return PackedVertList::PackingTransform(bounds, OptimizedMesh::VertFormatForShaderType(type));
}

// Room for `size` elements, at least doubling the capacity when it grows.
template <typename T>
void ReserveGrowing(std::vector<T>* v, size_t size) {
  // From capacity 4, a request for 5 reserves 8 and a request for 20 reserves 20.
  if (v->capacity() < size) v->reserve(std::max(size, 2 * v->capacity()));
}

}  // namespace

Mesh::Mesh(const Mesh& other)
    : verts(other.verts),
      idx(other.idx),
      crossing_idx(other.crossing_idx),
      texture(CopyTexture(other.texture)),
      object_matrix(other.object_matrix),
      shader_hint(other.shader_hint) {}

Mesh& Mesh::operator=(const Mesh& other) {
  // Without this, self-assignment would drop the VBO although the geometry stays the same.
  if (this == &other) return *this;
  vbo.reset();
  verts = other.verts;
  idx = other.idx;
  crossing_idx = other.crossing_idx;
  texture = CopyTexture(other.texture);
  object_matrix = other.object_matrix;
  shader_hint = other.shader_hint;
  return *this;
}

Mesh::~Mesh() { vbo.reset(); }

// Texture, object_matrix and shader_hint stay, as does the capacity of the vectors, so a refill
// can reuse their memory.
void Mesh::Clear() {
  verts.clear();
  idx.clear();
  crossing_idx.clear();
  vbo.reset();
}

void Mesh::Append(const Mesh& other) {
  const size_t c = verts.size();
  // Takes a point of `other` to the common outer space and from there into this mesh's own, so
  // object_matrix must be invertible. The texture and crossing_idx of `other` are not taken over.
  const glm::mat4 t = glm::inverse(object_matrix) * other.object_matrix;
  // Geometric growth: a live line appends one segment per frame, and an
  // exact reserve would copy the whole mesh at every append.
  ReserveGrowing(&verts, c + other.verts.size());
  for (const vertex& v : other.verts) {
    verts.push_back(v);
    verts.back().position = TransformPoint(t, v.position);
  }
  ReserveGrowing(&idx, idx.size() + other.idx.size());
  // `c` is the vertex count before the append: onto a mesh of 4 vertices, index 3 becomes 7. The
  // sum has to fit 16 bits, which limits a mesh to 65536 indexed vertices.
  for (uint16_t k : other.idx) idx.push_back(static_cast<uint16_t>(k + c));
}

void Mesh::GenSequentialIndices() {
  idx.resize(verts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint16_t>(i);
}

// Positions are in the mesh's own space; object_matrix is not applied.
void Mesh::GetPositions(std::vector<glm::vec2>* out) const {
  out->clear();
  out->reserve(verts.size());
  for (const vertex& v : verts) out->push_back(v.position);
}

void Mesh::GenRect(const rect& r, glm::vec4 color, const glm::mat4& texture_matrix) {
  verts.resize(4);
  idx.resize(6);
  const glm::vec2 corners[4] = {r.LeftBottom(), r.RightBottom(), r.RightTop(), r.LeftTop()};
  for (int i = 0; i < 4; ++i) {
    verts[i].position = corners[i];
    verts[i].color = color;
    verts[i].texture_coords = TransformPoint(texture_matrix, corners[i]);
  }
  // Two triangles sharing the diagonal from right bottom to left top, both wound in the same
  // direction.
  idx = {0, 1, 3, 1, 2, 3};
}

void Mesh::GenRect(const rect& r, const glm::mat4& texture_matrix) {
  GenRect(r, glm::vec4(1.0f), texture_matrix);
}

// The texture coordinates are the corners of `position` mapped by the transform from
// `texture_area` to the unit square, so both rects must be in the same coordinates.
void Mesh::GenRect(const rect& position, const rect& texture_area, const std::string& uri) {
  GenRect(position, glm::vec4(1.0f), RectToRectTransform(texture_area, kUnitSquare, true));
  texture = std::make_unique<TextureInfo>(uri);
}

void Mesh::GenRect(const rect& r, glm::vec4 color) { GenRect(r, color, glm::mat4(0.0f)); }

void Mesh::GenRect(const rect& r) { GenRect(r, glm::vec4(1.0f), glm::mat4(0.0f)); }

void Mesh::GenVBO(GLenum usage) {
  // An existing VBO is kept in this case. Empty indices are not caught here but reported by
  // FitExactly.
  if (verts.empty()) return;
  vbo = util::make_unique_void(new IndexedVBO(idx, verts, usage));
}

// `usage` matters just when the buffers are first made. Later calls send the elements past the
// written size, so an element changed in place is not sent again; RefreshVBO is for that. Both
// vectors must have grown since the last call, or SetData reports.
void Mesh::UpdateVBO(GLenum usage) {
  IndexedVBO* buffers = MeshVBOProvider::GetVBO(*this);
  if (buffers == nullptr) {
    GenVBO(usage);
    return;
  }
  buffers->index_vbo().SetData(idx);
  buffers->vertex_vbo().SetData(verts);
}

void Mesh::RefreshVBO(GLenum usage) {
  if (IndexedVBO* buffers = MeshVBOProvider::GetVBO(*this)) {
    // With size 0, SetData starts at element 0 and sends everything, in the old storage if it
    // fits.
    buffers->index_vbo().ResetSize();
    buffers->vertex_vbo().ResetSize();
  }
  UpdateVBO(usage);
}

rect VertexBounds(const std::vector<vertex>& verts) {
  // With no vertices these values stay, giving an inverted rect whose smaller corner lies above
  // its larger one.
  glm::vec2 lo(FLT_MAX), hi(-FLT_MAX);
  if (!verts.empty()) lo = hi = verts[0].position;
  for (size_t i = 1; i < verts.size(); ++i) {
    const glm::vec2 p = verts[i].position;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
  }
  rect r;
  r.smaller = lo;
  r.larger = hi;
  return r;
}

OptimizedMesh::OptimizedMesh(ShaderType type, const Mesh& mesh, const glm::mat4& packing,
                             const glm::mat4& matrix)
    : shader_type(type),
      idx(mesh.idx),
      texture(CopyTexture(mesh.texture)),
      object_matrix(matrix),
      color(mesh.verts.empty() ? glm::vec4(0.0f) : mesh.verts[0].color) {
  QN_EXPECT(idx.size() > 0 && idx.size() % 3 == 0);
  QN_EXPECT(mesh.verts.size() > 0);
  verts = PackedVertList::PackVerts(mesh.verts, packing, VertFormatForShaderType(type));
}

// A packed position is P * p, so the matrix becomes M * inverse(P) and M * inverse(P) * P * p is
// again M * p. PackingFor runs twice because a delegating constructor has no place for a local;
// both calls must give the same matrix.
OptimizedMesh::OptimizedMesh(ShaderType type, const Mesh& mesh, const rect& bounds)
    : OptimizedMesh(type, mesh, PackingFor(type, bounds),
                    mesh.object_matrix * glm::inverse(PackingFor(type, bounds))) {}

OptimizedMesh::OptimizedMesh(ShaderType type, const Mesh& mesh)
    : OptimizedMesh(type, mesh, VertexBounds(mesh.verts)) {}

// The identity packing leaves every finite position where it is: only the
// format's own quantisation applies.
std::unique_ptr<OptimizedMesh> OptimizedMesh::InPackedSpace(ShaderType type, const Mesh& mesh) {
  return std::unique_ptr<OptimizedMesh>(
      new OptimizedMesh(type, mesh, glm::mat4(1.0f), mesh.object_matrix));
}

// The copy needs its own GenVBO before it can be drawn. Copied after ReleaseCpuGeometry, it has no
// indices to fill a buffer from.
OptimizedMesh::OptimizedMesh(const OptimizedMesh& other)
    : shader_type(other.shader_type),
      idx(other.idx),
      verts(other.verts),
      texture(CopyTexture(other.texture)),
      object_matrix(other.object_matrix),
      color(other.color),
      color_multiplier(other.color_multiplier),
      color_offset(other.color_offset) {}

OptimizedMesh::~OptimizedMesh() { vbo.reset(); }

VertFormat OptimizedMesh::VertFormatForShaderType(ShaderType type) {
  switch (type) {
    case ColoredVertShader:
      return VertFormat::x11a7r6y11g7b6;
    case TexturedVertShader:
      return VertFormat::uncompressed;
    default:
      return VertFormat::x12y12;
  }
}

Mesh OptimizedMesh::ToMesh() const {
  Mesh mesh;
  mesh.verts.resize(verts.size());
  for (uint32_t i = 0; i < verts.size(); ++i) verts.UnpackVertex(i, &mesh.verts[i]);
  mesh.idx = idx;
  // Carried over with the inverse packing it may contain, which the unpacked positions still need.
  // color_multiplier and color_offset are not passed on.
  mesh.object_matrix = object_matrix;
  mesh.texture = CopyTexture(texture);
  return mesh;
}

void OptimizedMesh::ReleaseCpuGeometry() {
  // Swapping with a temporary frees the memory, where clear() would keep the capacity. The VBO
  // stays and can still be drawn, but ToMesh and GenVBO have no indices to work with from here on.
  std::vector<uint16_t>().swap(idx);
  verts.ReleaseStorage();
}

void OptimizedMesh::GenVBO(GLenum usage) {
  // Deletes the old buffers before the new ones are made, so the two sets do not exist side by
  // side.
  vbo.reset();
  vbo = util::make_unique_void(MeshVBOProvider::GenVBO(&verts, idx, usage));
}

}  // namespace quillora
