// The MG2 body: vertices quantised relative to the cell of a grid over the
// bounding box, sorted by cell and delta-coded; maps quantised and
// delta-coded per component.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "meshblob/ctm_internal.h"

namespace quillora {
namespace ctm_internal {
namespace {

// The writer stores min, max and division but not size. The reader derives size again with the
// same expression, so the two must stay alike for cell origins to agree on both sides.
struct Grid {
  float min[3];
  float max[3];
  uint32_t division[3];
  float size[3];
};

// Needs at least one vertex, as the first one seeds the bounds.
Grid MakeGrid(const float* v, uint32_t vc) {
  Grid g;
  for (int a = 0; a < 3; ++a) g.min[a] = g.max[a] = v[a];
  for (uint32_t i = 1; i < vc; ++i) {
    for (int a = 0; a < 3; ++a) {
      const float p = v[size_t{i} * 3 + a];
      if (p < g.min[a]) {
        g.min[a] = p;
      } else if (p > g.max[a]) {
        g.max[a] = p;
      }
    }
  }
  float extent[3];
  for (int a = 0; a < 3; ++a) extent[a] = g.max[a] - g.min[a];
  const float sum = extent[0] + extent[1] + extent[2];
  if (sum > 1e-30f) {
    // Aims at about 100 cells per vertex, shared among the axes by their part of the summed
    // extents. With 1000 vertices wanted is about 46.4, so extents 2, 1, 1 give 24, 12 and 12
    // divisions. A flat axis rounds up to 0 and is raised to 1.
    const float wanted = std::pow(100.0f * static_cast<float>(vc), 1.0f / 3.0f);
    for (int a = 0; a < 3; ++a) {
      const float d = std::ceil(wanted * extent[a] / sum);
      g.division[a] = d < 1.0f ? 1u : static_cast<uint32_t>(d);
    }
  } else {
    // All points practically coincide, so dividing by the sum would be meaningless; a fixed
    // division stands in.
    for (int a = 0; a < 3; ++a) g.division[a] = 4;
  }
  for (int a = 0; a < 3; ++a) g.size[a] = extent[a] / static_cast<float>(g.division[a]);
  return g;
}

// Per axis; a NaN result (zero extent) and anything at or beyond the last
// cell go to the last cell.
uint32_t CellIndex(const Grid& g, const float* p) {
  uint32_t c[3];
  for (int a = 0; a < 3; ++a) {
    const float f = std::floor((p[a] - g.min[a]) / g.size[a]);
    const float last = static_cast<float>(g.division[a] - 1);
    // The negated comparison is what catches NaN, whose conversion to an integer would be
    // undefined. It also puts a point lying exactly on max into the last cell instead of one past
    // it.
    c[a] = !(f < last) ? g.division[a] - 1 : f < 0.0f ? 0u : static_cast<uint32_t>(f);
  }
  // x varies fastest: in a 24 x 12 x 12 grid, cell (3, 2, 1) is 3 + 24 * (2 + 12 * 1) = 339.
  return c[0] + g.division[0] * (c[1] + g.division[1] * c[2]);
}

// Inverts CellIndex's numbering: with dx 24 and dxy 288, cell 339 gives 3, 51 / 24 = 2 and 1. The
// products are 64-bit because divisions read from a blob could wrap a 32-bit dxy, even to zero.
// Divisions must be at least 1.
void CellOrigin(const Grid& g, uint32_t cell, float origin[3]) {
  const uint64_t dx = g.division[0];
  const uint64_t dxy = dx * g.division[1];
  const uint64_t c[3] = {cell % dx, (cell % dxy) / dx, cell / dxy};
  for (int a = 0; a < 3; ++a) origin[a] = g.min[a] + static_cast<float>(c[a]) * g.size[a];
}

// floor(x + 0.5), saturated to the word's range.
uint32_t RoundUnsigned(float x) {
  const float r = std::floor(x + 0.5f);
  // Written as a negation so that NaN ends here too, before the cast.
  if (!(r > 0.0f)) return 0;
  return r >= 4294967296.0f ? 0xffffffffu : static_cast<uint32_t>(r);
}
// The signed counterpart; halves go up, so -2.5 becomes -2, and NaN becomes INT32_MIN.
int32_t RoundSigned(float x) {
  const float r = std::floor(x + 0.5f);
  if (!(r > -2147483648.0f)) return INT32_MIN;
  return r >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(r);
}

// Values are taken in the sorted vertex order, so entry i belongs to the i-th vertex written. With
// precision 0.25, a component running 1.0, 0.5 quantises to 4, 2; its deltas 4, -2 are stored as
// 8, 3.
void WriteMap(const CtmContext::Data& d, const CtmContext::Map& m, uint32_t c,
              const std::vector<uint32_t>& order, Writer* w) {
  const uint32_t vc = d.vertex_count;
  std::vector<uint32_t> coded(size_t{vc} * c);
  const float scale = 1.0f / m.precision;
  std::vector<int32_t> previous(c, 0);
  for (uint32_t i = 0; i < vc; ++i) {
    for (uint32_t j = 0; j < c; ++j) {
      const int32_t q = RoundSigned(m.values[size_t{order[i]} * c + j] * scale);
      // Subtracting as unsigned lets a delta between distant values wrap instead of overflowing a
      // signed integer; ReadMap's unsigned sums wrap back.
      coded[size_t{i} * c + j] =
          ZigZag(static_cast<int32_t>(static_cast<uint32_t>(q) - static_cast<uint32_t>(previous[j])));
      // Keeps the quantised value, not the original, so rounding errors do not add up along the
      // array.
      previous[j] = q;
    }
  }
  w->F32(m.precision);
  CtmPack(coded.data(), vc, c, d.packing, d.level, w);
}

// `c` is 2 or 4.
bool ReadMap(Reader* r, uint32_t vc, uint32_t c, CtmContext::Map* m) {
  if (!r->F32(&m->precision)) return false;
  // Refuses zero, negative and NaN precisions alike.
  if (!(m->precision > 0.0f)) return r->Fail(CTM_BAD_FORMAT);
  thread_local std::vector<uint32_t> coded;
  const DropIfLargeOnExit<uint32_t> drop{&coded};
  if (!CtmUnpack(r, vc, c, &coded) || !r->AllocateUnset(&m->owned, coded.size())) return false;
  uint32_t sum[4] = {0, 0, 0, 0};
  for (uint32_t i = 0; i < vc; ++i) {
    for (uint32_t j = 0; j < c; ++j) {
      sum[j] += static_cast<uint32_t>(UnZigZag(coded[size_t{i} * c + j]));
      // The sum goes through int32_t before the float, or negative values would come back as huge
      // positive ones.
      m->owned[size_t{i} * c + j] = static_cast<float>(static_cast<int32_t>(sum[j])) * m->precision;
    }
  }
  return true;
}

}  // namespace

void WriteMG2Body(const CtmContext::Data& d, Writer* w) {
  const uint32_t vc = d.vertex_count;
  if (d.normals != nullptr) return w->Fail(CTM_INVALID_OPERATION);
  const Grid g = MakeGrid(d.vertices, vc);
  std::vector<uint32_t> cells(vc);
  for (uint32_t i = 0; i < vc; ++i) cells[i] = CellIndex(g, d.vertices + size_t{i} * 3);
  std::vector<uint32_t> order(vc);
  std::iota(order.begin(), order.end(), 0u);
  // Sorting by cell keeps the cell deltas non-negative and small, and sorting by x within a cell
  // does the same for the x deltas. Ties keep their input order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (cells[a] != cells[b]) return cells[a] < cells[b];
    return d.vertices[size_t{a} * 3] < d.vertices[size_t{b} * 3];
  });

  // The header is twelve words, 48 bytes, which ReadMG2Body picks out by position; a change here
  // must be matched there.
  w->U32(Tag("MG2H"));
  w->F32(d.vertex_precision);
  w->F32(d.normal_precision);
  for (float v : g.min) w->F32(v);
  for (float v : g.max) w->F32(v);
  for (uint32_t v : g.division) w->U32(v);

  const float scale = 1.0f / d.vertex_precision;
  std::vector<uint32_t> verts(size_t{vc} * 3);
  std::vector<uint32_t> grid_deltas(vc);
  uint32_t previous_cell = 0;
  uint32_t previous_x = 0;
  for (uint32_t i = 0; i < vc; ++i) {
    const uint32_t source = order[i];
    const float* p = d.vertices + size_t{source} * 3;
    float origin[3];
    CellOrigin(g, cells[source], origin);
    uint32_t q[3];
    for (int a = 0; a < 3; ++a) q[a] = RoundUnsigned(scale * (p[a] - origin[a]));
    // Only x is delta-coded, since y and z are unsorted within a cell. The first vertex of a cell
    // carries its full x: quantised x of 5, 9 in cell 2, then 3 in cell 5, are stored as 5, 4, 3,
    // with cell deltas 2, 0, 3.
    verts[size_t{i} * 3] = i > 0 && cells[source] == previous_cell ? q[0] - previous_x : q[0];
    verts[size_t{i} * 3 + 1] = q[1];
    verts[size_t{i} * 3 + 2] = q[2];
    grid_deltas[i] = cells[source] - previous_cell;
    previous_cell = cells[source];
    previous_x = q[0];
  }
  w->U32(Tag("VERT"));
  CtmPack(verts.data(), vc, 3, d.packing, d.level, w);
  w->U32(Tag("GIDX"));
  CtmPack(grid_deltas.data(), vc, 1, d.packing, d.level, w);

  // Inverts order, turning an old vertex number into its new one: order {2, 0, 1} gives position
  // {1, 2, 0}. Without it the triangles would point at the wrong vertices.
  std::vector<uint32_t> position(vc);
  for (uint32_t i = 0; i < vc; ++i) position[order[i]] = i;
  std::vector<uint32_t> renumbered(size_t{d.triangle_count} * 3);
  for (size_t i = 0; i < renumbered.size(); ++i) renumbered[i] = position[d.indices[i]];
  const std::vector<uint32_t> coded = EncodeIndices(renumbered.data(), d.triangle_count);
  w->U32(Tag("INDX"));
  CtmPack(coded.data(), d.triangle_count, 3, d.packing, d.level, w);

  for (const auto& m : d.uv_maps) {
    w->U32(Tag("TEXC"));
    w->Str(m.name);
    w->Str(m.file_name);
    WriteMap(d, m, 2, order, w);
  }
  for (const auto& m : d.attrib_maps) {
    w->U32(Tag("ATTR"));
    w->Str(m.name);
    WriteMap(d, m, 4, order, w);
  }
}

// Vertices come back in the writer's sorted order, which the indices and maps already follow. On
// failure, `d` may be left partly filled.
bool ReadMG2Body(CtmContext::Data* d, bool normals, Reader* r) {
  const uint32_t vc = d->vertex_count;
  // Tag, precisions, grid: read at once, since whatever fails in them is a
  // bad format.
  uint8_t head[48];
  if (!r->Bytes(head, sizeof head)) return false;
  const auto word = [&head](int i) { return LoadU32(head + 4 * i); };
  d->vertex_precision = BitsFloat(word(1));
  d->normal_precision = BitsFloat(word(2));
  if (word(0) != Tag("MG2H") || !(d->vertex_precision > 0.0f) ||
      !(d->normal_precision > 0.0f)) {
    return r->Fail(CTM_BAD_FORMAT);
  }
  Grid g;
  for (int a = 0; a < 3; ++a) {
    g.min[a] = BitsFloat(word(3 + a));
    g.max[a] = BitsFloat(word(6 + a));
    g.division[a] = word(9 + a);
  }
  for (int a = 0; a < 3; ++a) {
    // The negated comparison also refuses NaN bounds; a zero division would be a divisor here and
    // in CellOrigin.
    if (!(g.max[a] >= g.min[a]) || g.division[a] < 1) return r->Fail(CTM_BAD_FORMAT);
    g.size[a] = (g.max[a] - g.min[a]) / static_cast<float>(g.division[a]);
  }

  thread_local std::vector<uint32_t> verts, cells;
  const DropIfLargeOnExit<uint32_t> drop_verts{&verts}, drop_cells{&cells};
  if (!r->ExpectTag(Tag("VERT")) || !CtmUnpack(r, vc, 3, &verts) ||
      !r->ExpectTag(Tag("GIDX")) || !CtmUnpack(r, vc, 1, &cells) ||
      !r->AllocateUnset(&d->owned_vertices, uint64_t{vc} * 3)) {
    return false;
  }
  uint32_t cell = 0;
  uint32_t x = 0;
  for (uint32_t i = 0; i < vc; ++i) {
    const uint32_t previous_cell = cell;
    cell += cells[i];
    // A zero cell delta means the same cell, so x accumulates; otherwise it restarts. Stored x of
    // 5, 4, 3 with cell deltas 2, 0, 3 give back 5, 9, 3.
    x = i > 0 && cell == previous_cell ? x + verts[size_t{i} * 3] : verts[size_t{i} * 3];
    float origin[3];
    CellOrigin(g, cell, origin);
    const uint32_t q[3] = {x, verts[size_t{i} * 3 + 1], verts[size_t{i} * 3 + 2]};
    for (int a = 0; a < 3; ++a) {
      d->owned_vertices[size_t{i} * 3 + a] =
          d->vertex_precision * static_cast<float>(q[a]) + origin[a];
    }
  }

  if (!r->ExpectTag(Tag("INDX")) || !CtmUnpack(r, d->triangle_count, 3, &d->owned_indices)) {
    return false;
  }
  if (!DecodeIndices(&d->owned_indices, vc)) return r->Fail(CTM_INVALID_MESH);
  // This coder has no normal coding for MG2.
  if (normals) return r->Fail(CTM_BAD_FORMAT);

  for (auto& m : d->uv_maps) {
    if (!r->ExpectTag(Tag("TEXC")) || !r->Str(&m.name) || !r->Str(&m.file_name) ||
        !ReadMap(r, vc, 2, &m)) {
      return false;
    }
  }
  // Unlike a TEXC section, an ATTR section has no file name between the name and the precision.
  for (auto& m : d->attrib_maps) {
    if (!r->ExpectTag(Tag("ATTR")) || !r->Str(&m.name) || !ReadMap(r, vc, 4, &m)) return false;
  }
  return true;
}

}  // namespace ctm_internal
}  // namespace quillora
