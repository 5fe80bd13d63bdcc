/*
 * Carries stroke positions into the range of a packed format, stores them and reads them back.
 * PackingTransform supplies the matrix, PackVerts applies it to each position, and UnpackVertex
 * returns positions still in packed space, so a caller needs the inverse matrix to get the
 * originals. The format decides which of the three vectors is in use, and PackVerts, UnpackVertex
 * and size() have to agree on that choice.
 */
#include "engine/geometry/mesh/packed_vert_list.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/util/dbg/errors.h"
#include "engine/util/math/numerics.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace {

// Multiplies m by (x, y, 1, 1) without dividing by w. The third column is therefore added too; in
// a matrix from PackingTransform it adds 0 to x and y.
glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] + m[3][1]};
}

}  // namespace

// The caller passes its own function, file and line, so the report names the switch that met the
// format.
void UnknownVertFormat(VertFormat format, const char* function, const char* file, int line) {
  FatalErrorReport(StringPrintf("Unknown format %d", static_cast<int>(format)), function, file,
                   line);
}

PackedVertList PackedVertList::PackVerts(const std::vector<vertex>& verts,
                                         const glm::mat4& transform, VertFormat format) {
  PackedVertList list(format);
  // A format outside the enum fails a check here first, then matches no case and exits below.
  const float m = GetMaxCoordinateForFormat(format);
  switch (format) {
    case VertFormat::x32y32:
      list.float_pairs_.reserve(verts.size());
      for (const vertex& v : verts) {
        const glm::vec2 p = Apply(transform, v.position);
        list.float_pairs_.emplace_back(ClampToRange(m, p.x), ClampToRange(m, p.y));
      }
      return list;
    case VertFormat::x12y12:
      list.floats_.reserve(verts.size());
      // No clamp is needed here, as PackPosition12 rounds and clamps by itself.
      for (const vertex& v : verts) list.floats_.push_back(PackPosition12(Apply(transform, v.position)));
      return list;
    case VertFormat::x11a7r6y11g7b6:
      list.float_pairs_.reserve(verts.size());
      for (const vertex& v : verts) {
        list.float_pairs_.push_back(PackPositionColor(v.color, Apply(transform, v.position)));
      }
      return list;
    case VertFormat::uncompressed:
      list.vertices_.reserve(verts.size());
      for (const vertex& v : verts) {
        const glm::vec2 p = Apply(transform, v.position);
        // The whole vertex is copied first, so colour and texture coordinates pass through and
        // just the position is replaced.
        list.vertices_.push_back(v);
        list.vertices_.back().position = {ClampToRange(m, p.x), ClampToRange(m, p.y)};
      }
      return list;
  }
  UnknownVertFormat(format, __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

void PackedVertList::UnpackVertex(uint32_t idx, vertex* out) const {
  const uint32_t i = idx;
  // With an unknown format size() exits here, before the switch below is reached.
  QN_EXPECT(idx < size());
  // No vertex to read: *out stays as it is.
  if (i >= size()) return;
  switch (format_) {
    case VertFormat::x32y32:
      out->position = float_pairs_[i];
      return;
    case VertFormat::x12y12:
      out->position = UnpackPosition12(floats_[i]);
      return;
    case VertFormat::x11a7r6y11g7b6: {
      const PositionColor pc = UnpackPositionColor(float_pairs_[i]);
      out->position = pc.position;
      out->color = pc.color;
      return;
    }
    case VertFormat::uncompressed:
      *out = vertices_[i];
      return;
  }
  UnknownVertFormat(format_, __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

uint32_t PackedVertList::size() const {
  switch (format_) {
    case VertFormat::x32y32:
    case VertFormat::x11a7r6y11g7b6:
      return static_cast<uint32_t>(float_pairs_.size());
    case VertFormat::x12y12:
      return static_cast<uint32_t>(floats_.size());
    case VertFormat::uncompressed:
      return static_cast<uint32_t>(vertices_.size());
  }
  UnknownVertFormat(format_, __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

float PackedVertList::GetMaxCoordinateForFormat(VertFormat format) {
  switch (format) {
    case VertFormat::x11a7r6y11g7b6:
      return 2047.0f;
    case VertFormat::x32y32:
    case VertFormat::x12y12:
    case VertFormat::uncompressed:
      return 4095.0f;
  }
  QN_EXPECT(false);
  return 0.0f;
}

int PackedVertList::CoordinateBits(VertFormat format) {
  return format == VertFormat::x11a7r6y11g7b6 ? 11 : 12;
}

rect PackedVertList::CoordinateRect(VertFormat format) {
  const float m = GetMaxCoordinateForFormat(format);
  return rect::FromCorners({0.0f, 0.0f}, {m, m});
}

glm::mat4 PackedVertList::PackingTransform(const rect& bounds, VertFormat format) {
  const rect t = CoordinateRect(format);
  // A width of 40 in x12y12 gives 4095 / 40 = 102.375. Testing for > 0 rather than != 0 also gives
  // scale 1 to the inverted bounds of an empty mesh.
  const float sx = bounds.Width() > 0.0f ? t.Width() / bounds.Width() : 1.0f;
  const float sy = bounds.Height() > 0.0f ? t.Height() / bounds.Height() : 1.0f;
  const glm::vec2 ct = t.Center();
  const glm::vec2 cb = bounds.Center();
  // Applied from right to left: the bounds' centre goes to the origin, is scaled there and moved
  // to the target's centre. For bounds 0 to 10 in x12y12, x = 10 becomes 5, then 2047.5, then
  // 4095.
  return glm::translate(glm::mat4(1.0f), glm::vec3(ct, 0.0f)) *
         glm::scale(glm::mat4(1.0f), glm::vec3(sx, sy, 1.0f)) *
         glm::translate(glm::mat4(1.0f), glm::vec3(-cb, 0.0f));
}

void PackedVertList::ReleaseStorage() {
  // Swapping with an empty temporary frees the memory, whereas clear() would keep the capacity.
  std::vector<float>().swap(floats_);
  std::vector<glm::vec2>().swap(float_pairs_);
  std::vector<vertex>().swap(vertices_);
}

}  // namespace quillora
