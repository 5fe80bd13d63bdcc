/*
 * Saves and loads one triangle mesh per context and answers queries about it. An export context
 * collects settings, borrowed arrays and maps in data_, and Save checks them, writes the header
 * and passes the body to the writer of the chosen method. An import context takes the same header
 * apart in Read, lets the matching body reader fill the owned arrays and then points the mesh
 * pointers at them, so the getters work alike in both modes. Failures are not returned but kept in
 * error_ until TakeError collects them.
 */
#include "meshblob/ctm.h"

#include <cmath>
#include <cstring>

#include "meshblob/ctm_internal.h"

namespace quillora {

using ctm_internal::Reader;
using ctm_internal::Tag;
using ctm_internal::Writer;

namespace {

bool AllFinite(const float* f, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (!std::isfinite(f[i])) return false;
  }
  return true;
}

// The integrity test before every save and after every load.
bool CtmCheckMesh(const CtmContext::Data& d) {
  if (d.vertices == nullptr || d.indices == nullptr || d.vertex_count < 1 ||
      d.triangle_count < 1) {
    return false;
  }
  for (uint64_t i = 0; i < uint64_t{d.triangle_count} * 3; ++i) {
    // With 4 vertices the highest index accepted is 3.
    if (d.indices[i] >= d.vertex_count) return false;
  }
  const uint64_t vc = d.vertex_count;
  if (!AllFinite(d.vertices, vc * 3)) return false;
  if (d.normals != nullptr && !AllFinite(d.normals, vc * 3)) return false;
  // Map pointers are not tested for null here: AddMap refuses null, and Read points them at the
  // map's own storage.
  for (const auto& m : d.uv_maps) {
    if (!AllFinite(m.values, vc * 2)) return false;
  }
  for (const auto& m : d.attrib_maps) {
    if (!AllFinite(m.values, vc * 4)) return false;
  }
  return true;
}

// What a new context holds.
const CtmContext::Data& FreshData() {
  static const CtmContext::Data fresh;
  return fresh;
}

uint32_t MethodTag(uint32_t method) {
  switch (method) {
    case CTM_METHOD_RAW:
      return Tag("RAW\0");
    case CTM_METHOD_MG1:
      return Tag("MG1\0");
    // Only the three known methods ever get into data_.method, through SetMethod, Read or the
    // default, so what is left here is MG2.
    default:
      return Tag("MG2\0");
  }
}

}  // namespace

// The strings are literals and need no freeing. CTM_NONE has no case of its own and gives "Unknown
// error code".
const char* CtmErrorName(uint32_t code) {
  switch (code) {
    case CTM_INVALID_CONTEXT:
      return "CTM_INVALID_CONTEXT";
    case CTM_INVALID_ARGUMENT:
      return "CTM_INVALID_ARGUMENT";
    case CTM_INVALID_OPERATION:
      return "CTM_INVALID_OPERATION";
    case CTM_INVALID_MESH:
      return "CTM_INVALID_MESH";
    case CTM_OUT_OF_MEMORY:
      return "CTM_OUT_OF_MEMORY";
    case CTM_FILE_ERROR:
      return "CTM_FILE_ERROR";
    case CTM_BAD_FORMAT:
      return "CTM_BAD_FORMAT";
    case CTM_LZMA_ERROR:
      return "CTM_LZMA_ERROR";
    case CTM_INTERNAL_ERROR:
      return "CTM_INTERNAL_ERROR";
    case CTM_UNSUPPORTED_FORMAT_VERSION:
      return "CTM_UNSUPPORTED_FORMAT_VERSION";
    case CTM_LIMIT_VIOLATION:
      return "CTM_LIMIT_VIOLATION";
    default:
      return "Unknown error code";
  }
}

CtmContext::CtmContext(CtmMode mode) : mode_(mode) {}
CtmContext::~CtmContext() = default;

// Calls that succeed leave error_ alone, and a later failure overwrites an earlier one. Take the
// error before a Save or Load whose result matters, or an older code may be read as its outcome.
uint32_t CtmContext::TakeError() {
  const uint32_t e = error_;
  error_ = CTM_NONE;
  return e;
}

// Records the error itself, so callers just return when it answers false.
bool CtmContext::ExportOnly() {
  if (mode_ == CTM_EXPORT) return true;
  SetError(CTM_INVALID_OPERATION);
  return false;
}

void CtmContext::SetMethod(uint32_t method) {
  if (!ExportOnly()) return;
  // A range test is enough because the method values are consecutive, 0x201 to 0x203.
  if (method < CTM_METHOD_RAW || method > CTM_METHOD_MG2) return SetError(CTM_INVALID_ARGUMENT);
  data_.method = method;
}

void CtmContext::SetCompressionLevel(uint32_t level) {
  if (!ExportOnly()) return;
  if (level > 9) return SetError(CTM_INVALID_ARGUMENT);
  data_.level = level;
}

void CtmContext::SetPacking(uint32_t packing) {
  if (!ExportOnly()) return;
  if (packing != CTM_PACKING_LZMA && packing != CTM_PACKING_ZLIB) {
    return SetError(CTM_INVALID_ARGUMENT);
  }
  data_.packing = packing;
}

void CtmContext::SetVertexPrecision(float precision) {
  if (!ExportOnly()) return;
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with zero and negative values.
  if (!(precision > 0.0f)) return SetError(CTM_INVALID_ARGUMENT);
  data_.vertex_precision = precision;
}

void CtmContext::SetFileComment(const std::string& comment) {
  if (!ExportOnly()) return;
  data_.comment = comment;
}

// Only null pointers and zero counts are refused here; index range and finite values wait for
// Save. Maps added earlier stay, and Save reads them with the vertex count set last, so their
// arrays must be long enough for it.
void CtmContext::DefineMesh(const float* vertices, uint32_t vertex_count, const uint32_t* indices,
                            uint32_t triangle_count, const float* normals) {
  if (!ExportOnly()) return;
  if (vertices == nullptr || vertex_count == 0 || indices == nullptr || triangle_count == 0) {
    return SetError(CTM_INVALID_ARGUMENT);
  }
  data_.vertices = vertices;
  data_.vertex_count = vertex_count;
  data_.indices = indices;
  data_.triangle_count = triangle_count;
  data_.normals = normals;
}

uint32_t CtmContext::AddMap(const float* values, const std::string& name,
                            const std::string& file_name, float precision, uint32_t first_id,
                            std::vector<Map>* maps) {
  if (!ExportOnly()) return 0;
  if (values == nullptr) {
    SetError(CTM_INVALID_ARGUMENT);
    return 0;
  }
  Map m;
  m.name = name;
  m.file_name = file_name;
  m.precision = precision;
  m.values = values;
  maps->push_back(std::move(m));
  // The id is the position in the list: the third UV map gets 0x700 + 2 = 0x702. Ids start well
  // above 0, which leaves 0 free to mean failure.
  return first_id + static_cast<uint32_t>(maps->size() - 1);
}

uint32_t CtmContext::AddUVMap(const float* values, const std::string& name,
                              const std::string& file_name) {
  return AddMap(values, name, file_name, 1.0f / 4096, CTM_UV_MAP_1, &data_.uv_maps);
}

uint32_t CtmContext::AddAttribMap(const float* values, const std::string& name) {
  return AddMap(values, name, std::string(), 1.0f / 256, CTM_ATTRIB_MAP_1, &data_.attrib_maps);
}

void CtmContext::Save(CtmWriteFn write, void* user) {
  if (!ExportOnly()) return;
  if (write == nullptr) return SetError(CTM_INVALID_ARGUMENT);
  // Checked before the Writer exists, so a refused mesh sends nothing to the callback.
  if (!CtmCheckMesh(data_)) return SetError(CTM_INVALID_MESH);
  Writer w(write, user);
  // Read takes the header fields in exactly this order; a change here needs the same change there.
  w.U32(Tag("OCTM"));
  w.U32(ctm_internal::kFormatVersion);
  w.U32(MethodTag(data_.method));
  w.U32(data_.vertex_count);
  w.U32(data_.triangle_count);
  w.U32(static_cast<uint32_t>(data_.uv_maps.size()));
  w.U32(static_cast<uint32_t>(data_.attrib_maps.size()));
  w.U32(data_.normals != nullptr ? ctm_internal::kFlagNormals : 0u);
  w.Str(data_.comment);
  switch (data_.method) {
    case CTM_METHOD_RAW:
      ctm_internal::WriteRawBody(data_, &w);
      break;
    case CTM_METHOD_MG1:
      ctm_internal::WriteMG1Body(data_, &w);
      break;
    default:
      ctm_internal::WriteMG2Body(data_, &w);
      break;
  }
  // The single writes are not checked; the writer's error is looked at once, after the body.
  if (w.error() != CTM_NONE) SetError(w.error());
}

// Leaves error_ and the method alone: Read relies on it both before a load and when one fails, and
// Reset restores those two itself.
void CtmContext::ClearMesh() {
  const Data& fresh = FreshData();
  Data& d = data_;
  d.vertex_count = 0;
  d.triangle_count = 0;
  d.vertices = nullptr;
  d.indices = nullptr;
  d.normals = nullptr;
  for (std::vector<Map>* maps : {&d.uv_maps, &d.attrib_maps}) {
    for (Map& m : *maps) {
      // Map storage must be moved out before clear() destroys the maps. With five maps and no
      // spares yet, four arrays are kept and the fifth is freed.
      if (spare_count_ < kSpareMaps) spare_values_[spare_count_++] = std::move(m.owned);
    }
    maps->clear();
  }
  d.vertex_precision = fresh.vertex_precision;
  d.normal_precision = fresh.normal_precision;
  d.packing = fresh.packing;
  d.level = fresh.level;
  d.comment.clear();
  // The owned arrays are left as they are: a mesh is seen only through the
  // pointers, and the next load sizes them again.
}

void CtmContext::Reset() {
  ClearMesh();
  error_ = CTM_NONE;
  data_.method = FreshData().method;
  ctm_internal::DropIfLarge(&data_.owned_vertices);
  ctm_internal::DropIfLarge(&data_.owned_indices);
  ctm_internal::DropIfLarge(&data_.owned_normals);
  // ClearMesh has already moved the map arrays here, so large ones are dropped too.
  for (size_t i = 0; i < spare_count_; ++i) ctm_internal::DropIfLarge(&spare_values_[i]);
}

void CtmContext::Load(CtmReadFn read, void* user, CtmRemainingFn remaining) {
  // A call refused here or for its arguments never reaches Read, so the mesh already held stays.
  if (mode_ != CTM_IMPORT) return SetError(CTM_INVALID_OPERATION);
  if (read == nullptr) return SetError(CTM_INVALID_ARGUMENT);
  Reader r(read, remaining, user, limits_);
  Read(&r);
}

void CtmContext::Load(const uint8_t* data, size_t size) {
  if (mode_ != CTM_IMPORT) return SetError(CTM_INVALID_OPERATION);
  // A null pointer with size 0 passes as an empty blob and is left to the Reader.
  if (data == nullptr && size != 0) return SetError(CTM_INVALID_ARGUMENT);
  Reader r(data, size, limits_);
  Read(&r);
}

void CtmContext::Read(Reader* in) {
  ClearMesh();
  Reader& r = *in;
  // Every failure goes through here, so a partly read mesh never stays visible, and map storage
  // already handed out returns to the spares.
  const auto fail = [&](uint32_t e) {
    ClearMesh();
    SetError(e);
  };
  uint32_t magic, version, method_tag, vc, tc, uv_count, attrib_count, flags;
  if (!r.U32(&magic)) return fail(r.error());
  if (magic != Tag("OCTM")) return fail(CTM_BAD_FORMAT);
  if (!r.U32(&version)) return fail(r.error());
  if (version != ctm_internal::kFormatVersion) return fail(CTM_UNSUPPORTED_FORMAT_VERSION);
  if (!r.U32(&method_tag)) return fail(r.error());
  uint32_t method;
  if (method_tag == Tag("RAW\0")) {
    method = CTM_METHOD_RAW;
  } else if (method_tag == Tag("MG1\0")) {
    method = CTM_METHOD_MG1;
  } else if (method_tag == Tag("MG2\0")) {
    method = CTM_METHOD_MG2;
  } else {
    return fail(CTM_BAD_FORMAT);
  }
  const CtmLimits& l = limits_;
  if (!r.U32(&vc)) return fail(r.error());
  if (vc == 0) return fail(CTM_BAD_FORMAT);
  if (l.vertices != 0 && vc > l.vertices) return fail(CTM_LIMIT_VIOLATION);
  if (!r.U32(&tc)) return fail(r.error());
  if (tc == 0) return fail(CTM_BAD_FORMAT);
  if (l.triangles != 0 && tc > l.triangles) return fail(CTM_LIMIT_VIOLATION);
  if (!r.U32(&uv_count)) return fail(r.error());
  // A limit of 0 means no limit, so it cannot forbid maps; that takes the separate flag. With
  // uv_maps = 0, a count of 5 passes unless refuse_uv_maps is set.
  if ((uv_count != 0 && l.refuse_uv_maps) || (l.uv_maps != 0 && uv_count > l.uv_maps)) {
    return fail(CTM_LIMIT_VIOLATION);
  }
  if (!r.U32(&attrib_count)) return fail(r.error());
  if ((attrib_count != 0 && l.refuse_attrib_maps) ||
      (l.attrib_maps != 0 && attrib_count > l.attrib_maps)) {
    return fail(CTM_LIMIT_VIOLATION);
  }
  if (!r.U32(&flags)) return fail(r.error());
  // Other flag bits are ignored.
  const bool normals = (flags & ctm_internal::kFlagNormals) != 0;
  if (normals && l.refuse_normals) return fail(CTM_LIMIT_VIOLATION);
  if (!r.Str(&data_.comment)) return fail(r.error());
  if (!data_.comment.empty() && l.refuse_comment) return fail(CTM_LIMIT_VIOLATION);

  // The body readers get the counts through data_, so these are set before the switch below.
  data_.method = method;
  data_.vertex_count = vc;
  data_.triangle_count = tc;
  // Each map costs a header of its own in the blob, so the count is bounded
  // by what is left to read.
  if (!r.FitsInRemaining(uint64_t{uv_count} + attrib_count)) return fail(CTM_BAD_FORMAT);
  if (!r.Allocate(&data_.uv_maps, uv_count) || !r.Allocate(&data_.attrib_maps, attrib_count)) {
    return fail(r.error());
  }
  // Spares go to the UV maps first, taken from the end, so an array that served an attribute map
  // may now serve a UV map.
  for (std::vector<Map>* maps : {&data_.uv_maps, &data_.attrib_maps}) {
    for (Map& m : *maps) {
      if (spare_count_ == 0) break;
      m.owned = std::move(spare_values_[--spare_count_]);
    }
  }
  bool ok;
  switch (method) {
    case CTM_METHOD_RAW:
      ok = ctm_internal::ReadRawBody(&data_, normals, &r);
      break;
    case CTM_METHOD_MG1:
      ok = ctm_internal::ReadMG1Body(&data_, normals, &r);
      break;
    default:
      ok = ctm_internal::ReadMG2Body(&data_, normals, &r);
      break;
  }
  // A body reader may fail without a reader error; the fallback keeps that from being reported as
  // CTM_NONE.
  if (!ok) return fail(r.error() != CTM_NONE ? r.error() : CTM_INTERNAL_ERROR);
  // The pointers are taken only after the body is read, since sizing a vector can move its
  // storage.
  data_.vertices = data_.owned_vertices.data();
  data_.indices = data_.owned_indices.data();
  // The flag decides, not the vector, which may still hold the normals of an earlier mesh.
  data_.normals = normals ? data_.owned_normals.data() : nullptr;
  for (auto& m : data_.uv_maps) m.values = m.owned.data();
  for (auto& m : data_.attrib_maps) m.values = m.owned.data();
  // Indices and floats come from the blob, so they are checked before a caller can use them to
  // address vertices.
  if (!CtmCheckMesh(data_)) return fail(CTM_INVALID_MESH);
}

uint32_t CtmContext::GetInteger(uint32_t property) {
  switch (property) {
    case CTM_VERTEX_COUNT:
      return data_.vertex_count;
    case CTM_TRIANGLE_COUNT:
      return data_.triangle_count;
    case CTM_HAS_NORMALS:
      return data_.normals != nullptr ? 1 : 0;
    case CTM_UV_MAP_COUNT:
      return static_cast<uint32_t>(data_.uv_maps.size());
    case CTM_ATTRIB_MAP_COUNT:
      return static_cast<uint32_t>(data_.attrib_maps.size());
    case CTM_COMPRESSION_METHOD:
      return data_.method;
    default:
      // 0 is also a valid answer, for example for a mesh without normals; only TakeError tells the
      // two apart.
      SetError(CTM_INVALID_ARGUMENT);
      return 0;
  }
}

const uint32_t* CtmContext::GetIntegerArray(uint32_t property) {
  if (property == CTM_INDICES) return data_.indices;
  SetError(CTM_INVALID_ARGUMENT);
  return nullptr;
}

const float* CtmContext::GetFloatArray(uint32_t property) {
  if (property == CTM_VERTICES) return data_.vertices;
  // Null here means a mesh without normals and sets no error.
  if (property == CTM_NORMALS) return data_.normals;
  // With two UV maps, 0x700 and 0x701 match; 0x702 falls through to the error.
  if (property >= CTM_UV_MAP_1 && property < CTM_UV_MAP_1 + data_.uv_maps.size()) {
    return data_.uv_maps[property - CTM_UV_MAP_1].values;
  }
  if (property >= CTM_ATTRIB_MAP_1 && property < CTM_ATTRIB_MAP_1 + data_.attrib_maps.size()) {
    return data_.attrib_maps[property - CTM_ATTRIB_MAP_1].values;
  }
  SetError(CTM_INVALID_ARGUMENT);
  return nullptr;
}

// The first of several maps with the same name wins. A missing name gives 0 and sets no error.
uint32_t CtmContext::GetNamedUVMap(const std::string& name) const {
  for (size_t i = 0; i < data_.uv_maps.size(); ++i) {
    if (data_.uv_maps[i].name == name) return CTM_UV_MAP_1 + static_cast<uint32_t>(i);
  }
  return 0;
}

uint32_t CtmContext::GetNamedAttribMap(const std::string& name) const {
  for (size_t i = 0; i < data_.attrib_maps.size(); ++i) {
    if (data_.attrib_maps[i].name == name) return CTM_ATTRIB_MAP_1 + static_cast<uint32_t>(i);
  }
  return 0;
}

const std::string* CtmContext::GetUVMapString(uint32_t map, uint32_t property) {
  if (map < CTM_UV_MAP_1 || map >= CTM_UV_MAP_1 + data_.uv_maps.size()) {
    SetError(CTM_INVALID_ARGUMENT);
    return nullptr;
  }
  const Map& m = data_.uv_maps[map - CTM_UV_MAP_1];
  // Points into the map list, so it is valid only until a map is added or the context is loaded
  // again or reset.
  if (property == CTM_NAME) return &m.name;
  if (property == CTM_FILE_NAME) return &m.file_name;
  SetError(CTM_INVALID_ARGUMENT);
  return nullptr;
}

size_t CtmReadFromBuffer(void* buffer, size_t count, void* user) {
  auto* source = static_cast<CtmBufferSource*>(user);
  // position never passes size, so the subtraction cannot wrap. With size 10, position 8 and count
  // 4, 2 bytes are copied; at the end the result is 0.
  const size_t n = std::min(count, source->size - source->position);
  // Skips memcpy for an empty source, whose data may be null.
  if (n > 0) std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  return n;
}

uint64_t CtmBufferRemaining(void* user) {
  const auto* source = static_cast<const CtmBufferSource*>(user);
  return source->size - source->position;
}

size_t CtmAppendToBuffer(const void* data, size_t count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

}  // namespace quillora
