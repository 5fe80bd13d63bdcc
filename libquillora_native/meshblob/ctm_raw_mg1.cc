// The RAW body (plain values) and the MG1 body (packed values), with the
// triangle index coding that MG2 shares.
#include <algorithm>
#include <array>
#include <numeric>

#include "meshblob/ctm_internal.h"

namespace quillora {
namespace ctm_internal {

// Codes triangles as small differences that pack well. The sort brings equal first indices
// together, so the triangles come back in sorted order rather than the caller's, though each keeps
// its winding. Triangles (2,0,1) and (0,2,3) become (0,1,2) and (0,2,3), coded as 0,1,2 and 0,1,3:
// the second triangle shares its first index, so its middle value is 2 - 1.
std::vector<uint32_t> EncodeIndices(const uint32_t* indices, uint32_t triangle_count) {
  std::vector<std::array<uint32_t, 3>> tris(triangle_count);
  for (uint32_t t = 0; t < triangle_count; ++t) {
    const uint32_t* v = indices + size_t{t} * 3;
    // Rotate so that the smallest index leads; the cyclic order stays.
    if (v[1] < v[0] && v[1] <= v[2]) {
      tris[t] = {v[1], v[2], v[0]};
    } else if (v[2] < v[0] && v[2] < v[1]) {
      tris[t] = {v[2], v[0], v[1]};
    } else {
      tris[t] = {v[0], v[1], v[2]};
    }
  }
  // The third index is not compared. The stable sort keeps triangles that agree in the first two
  // in their incoming order, so equal input gives equal bytes.
  std::stable_sort(tris.begin(), tris.end(), [](const auto& a, const auto& b) {
    return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
  });
  std::vector<uint32_t> out(size_t{triangle_count} * 3);
  for (size_t t = triangle_count; t-- > 0;) {
    const auto& cur = tris[t];
    const bool same_first = t > 0 && tris[t - 1][0] == cur[0];
    out[t * 3] = t > 0 ? cur[0] - tris[t - 1][0] : cur[0];
    // No difference goes below zero: the rotation put the smallest index first, and among
    // triangles with the same first index the sort put the smaller second index first.
    out[t * 3 + 1] = same_first ? cur[1] - tris[t - 1][1] : cur[1] - cur[0];
    out[t * 3 + 2] = cur[2] - cur[0];
  }
  return out;
}

// Undoes EncodeIndices in place, front to back, because each triangle builds on the decoded values
// of the one before. It returns false at the first index outside the vertex range, with the rest
// of the array still coded, and leaves it to the caller to set an error.
bool DecodeIndices(std::vector<uint32_t>* indices, uint32_t vertex_count) {
  uint32_t* v = indices->data();
  const size_t triangles = indices->size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    uint32_t* cur = v + t * 3;
    if (t > 0) {
      const uint32_t* prev = cur - 3;
      // The first index has to be restored before the other two, which are both relative to it.
      // Coded 0,1,3 after (0,1,2) gives 0, then 3 + 0 = 3, then 1 + 1 = 2.
      cur[0] += prev[0];
      cur[2] += cur[0];
      cur[1] += cur[0] == prev[0] ? prev[1] : cur[0];
    } else {
      cur[2] += cur[0];
      cur[1] += cur[0];
    }
    // Coded values can be large enough to wrap the unsigned sums, so the check is made on the
    // results and not on the differences.
    if (cur[0] >= vertex_count || cur[1] >= vertex_count || cur[2] >= vertex_count) return false;
  }
  return true;
}

namespace {

// Plain values -----------------------------------------------------------

void WriteFloats(const float* f, size_t n, Writer* w) {
  for (size_t i = 0; i < n; ++i) w->F32(f[i]);
}

bool ReadFloats(Reader* r, uint64_t n, std::vector<float>* out) {
  // Compares the count with the bytes left before allocating, so an oversized count in a short
  // blob ends as a format error instead of a large allocation.
  if (!r->FitsInRemaining(n * 4)) return r->Fail(CTM_BAD_FORMAT);
  if (!r->Allocate(out, n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (!r->F32(&(*out)[i])) return false;
  }
  return true;
}

// Packed float bits --------------------------------------------------------

void PackFloats(const float* f, uint32_t n, uint32_t c, const CtmContext::Data& d, Writer* w) {
  std::vector<uint32_t> bits(size_t{n} * c);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = FloatBits(f[i]);
  CtmPack(bits.data(), n, c, d.packing, d.level, w);
}

bool UnpackFloats(Reader* r, uint32_t n, uint32_t c, std::vector<float>* out) {
  // The buffer is kept between calls on a thread, so its old contents mean nothing until CtmUnpack
  // has filled it.
  thread_local std::vector<uint32_t> bits;
  const DropIfLargeOnExit<uint32_t> drop{&bits};
  if (!CtmUnpack(r, n, c, &bits) || !r->AllocateUnset(out, bits.size())) return false;
  for (size_t i = 0; i < bits.size(); ++i) (*out)[i] = BitsFloat(bits[i]);
  return true;
}

bool ReadIndicesTag(Reader* r) { return r->ExpectTag(Tag("INDX")); }

}  // namespace

void WriteRawBody(const CtmContext::Data& d, Writer* w) {
  const size_t vc = d.vertex_count;
  w->U32(Tag("INDX"));
  for (size_t i = 0; i < size_t{d.triangle_count} * 3; ++i) w->U32(d.indices[i]);
  w->U32(Tag("VERT"));
  WriteFloats(d.vertices, vc * 3, w);
  if (d.normals != nullptr) {
    w->U32(Tag("NORM"));
    WriteFloats(d.normals, vc * 3, w);
  }
  for (const auto& m : d.uv_maps) {
    w->U32(Tag("TEXC"));
    w->Str(m.name);
    w->Str(m.file_name);
    WriteFloats(m.values, vc * 2, w);
  }
  for (const auto& m : d.attrib_maps) {
    w->U32(Tag("ATTR"));
    w->Str(m.name);
    WriteFloats(m.values, vc * 4, w);
  }
}

// The sections carry no counts, so the vertex and triangle counts, the normals flag and the sizes
// of both map lists must be set before the call. Indices are stored as read, without the range
// check that ReadMG1Body makes.
bool ReadRawBody(CtmContext::Data* d, bool normals, Reader* r) {
  const uint64_t vc = d->vertex_count;
  const uint64_t indices = uint64_t{d->triangle_count} * 3;
  if (!ReadIndicesTag(r)) return false;
  if (!r->FitsInRemaining(indices * 4)) return r->Fail(CTM_BAD_FORMAT);
  if (!r->Allocate(&d->owned_indices, indices)) return false;
  for (uint64_t i = 0; i < indices; ++i) {
    if (!r->U32(&d->owned_indices[i])) return false;
  }
  if (!r->ExpectTag(Tag("VERT")) || !ReadFloats(r, vc * 3, &d->owned_vertices)) return false;
  if (normals && (!r->ExpectTag(Tag("NORM")) || !ReadFloats(r, vc * 3, &d->owned_normals))) {
    return false;
  }
  for (auto& m : d->uv_maps) {
    if (!r->ExpectTag(Tag("TEXC")) || !r->Str(&m.name) || !r->Str(&m.file_name) ||
        !ReadFloats(r, vc * 2, &m.owned)) {
      return false;
    }
  }
  for (auto& m : d->attrib_maps) {
    if (!r->ExpectTag(Tag("ATTR")) || !r->Str(&m.name) || !ReadFloats(r, vc * 4, &m.owned)) {
      return false;
    }
  }
  return true;
}

void WriteMG1Body(const CtmContext::Data& d, Writer* w) {
  const uint32_t vc = d.vertex_count;
  w->U32(Tag("INDX"));
  const std::vector<uint32_t> coded = EncodeIndices(d.indices, d.triangle_count);
  CtmPack(coded.data(), d.triangle_count, 3, d.packing, d.level, w);
  w->U32(Tag("VERT"));
  // One component: 3 x vertex count elements.
  if (uint64_t{vc} * 3 > std::numeric_limits<uint32_t>::max()) return w->Fail(CTM_INVALID_MESH);
  PackFloats(d.vertices, vc * 3, 1, d, w);
  if (d.normals != nullptr) {
    w->U32(Tag("NORM"));
    PackFloats(d.normals, vc, 3, d, w);
  }
  for (const auto& m : d.uv_maps) {
    w->U32(Tag("TEXC"));
    w->Str(m.name);
    w->Str(m.file_name);
    PackFloats(m.values, vc, 2, d, w);
  }
  for (const auto& m : d.attrib_maps) {
    w->U32(Tag("ATTR"));
    w->Str(m.name);
    PackFloats(m.values, vc, 4, d, w);
  }
}

bool ReadMG1Body(CtmContext::Data* d, bool normals, Reader* r) {
  const uint32_t vc = d->vertex_count;
  if (!ReadIndicesTag(r) || !CtmUnpack(r, d->triangle_count, 3, &d->owned_indices)) return false;
  // DecodeIndices reports just true or false, so the error code is set here.
  if (!DecodeIndices(&d->owned_indices, vc)) return r->Fail(CTM_INVALID_MESH);
  if (uint64_t{vc} * 3 > std::numeric_limits<uint32_t>::max()) return r->Fail(CTM_BAD_FORMAT);
  if (!r->ExpectTag(Tag("VERT")) || !UnpackFloats(r, vc * 3, 1, &d->owned_vertices)) return false;
  if (normals && (!r->ExpectTag(Tag("NORM")) || !UnpackFloats(r, vc, 3, &d->owned_normals))) {
    return false;
  }
  for (auto& m : d->uv_maps) {
    if (!r->ExpectTag(Tag("TEXC")) || !r->Str(&m.name) || !r->Str(&m.file_name) ||
        !UnpackFloats(r, vc, 2, &m.owned)) {
      return false;
    }
  }
  for (auto& m : d->attrib_maps) {
    if (!r->ExpectTag(Tag("ATTR")) || !r->Str(&m.name) || !UnpackFloats(r, vc, 4, &m.owned)) {
      return false;
    }
  }
  return true;
}

}  // namespace ctm_internal
}  // namespace quillora
