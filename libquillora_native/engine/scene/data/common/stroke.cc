/*
 * Turns meshes into compressed blobs inside a stroke message and turns such messages back into
 * meshes, checking outside data on the way. Writing runs from CreateFromProcessedLine through the
 * constructor to EncodeLOD, once a level. Reading has two stages: ReadParts checks type, level
 * count, transform and blob presence before it copies, and blob contents are decoded only later,
 * by GetMesh or CreateProcessedElement. CheckProtoBundle goes through the same helpers without
 * keeping a mesh, so a new check belongs in those helpers or the two paths will disagree.
 */
#include "engine/scene/data/common/stroke.h"

#include <cfloat>
#include <string>

#include <glm/vec4.hpp>

#include "engine/colors/colors.h"
#include "engine/public/proto_validators.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"
#include "engine/util/security/range_checks.h"
#include "meshblob/ctm.h"

namespace quillora {
namespace {

constexpr uint32_t kStrokeElementKind = 1;
constexpr uint32_t kBlobCompressionLevel = 4;

// Decides on both sides where colour lives: a Color map in the blob when true, the message's
// single abgr when false. EncodeLOD and DecodeMesh must agree on it, or written strokes are
// refused on reading.
bool IsVertexColored(ShaderType t) { return t == ColoredVertShader || t == TexturedVertShader; }
bool IsTextured(ShaderType t) { return t == TexturedVertShader; }

// The cast copies the number as it is, so the engine's enumerators and the proto's must keep equal
// values; ReadStrokeParts casts back the same way.
void SerializeShaderTypeToStroke(ShaderType type, proto::Stroke* stroke) {
  switch (type) {
    case ColoredVertShader:
    case SingleColorShader:
    case EraseShader:
    case TexturedVertShader:
      stroke->set_shader_type(static_cast<proto::ShaderType>(type));
      return;
    case NoShader:
      QN_FATAL("Expected a shader to be set. Got NoShader.");
    default:
      QN_FATAL(StringPrintf("Unknown shader type: %d", static_cast<int>(type)));
  }
}

// A pending codec error is logged by name.
bool CtmOk(CtmContext* ctx) {
  const uint32_t e = ctx->TakeError();
  if (e == CTM_NONE) return true;
  QN_LOG(kLogCategoryError, "%s", CtmErrorName(e));
  return false;
}

// One level's blob; false when the codec refuses to save it.
bool EncodeLOD(const OptimizedMesh& mesh, ShaderType type, float precision, proto::LOD* lod,
               uint32_t* abgr) {
  // Dividing by the format's largest coordinate puts positions into 0 to 1: with a maximum of
  // 4095, x = 1023.75 is stored as 0.25. DecodeMesh multiplies by the maximum again.
  const float max = PackedVertList::GetMaxCoordinateForFormat(mesh.verts.GetFormat());
  const uint32_t n = mesh.verts.size();
  std::vector<float> positions(size_t{n} * 3);
  std::vector<float> colors(IsVertexColored(type) ? size_t{n} * 4 : 0);
  std::vector<float> uvs(IsTextured(type) ? size_t{n} * 2 : 0);
  for (uint32_t i = 0; i < n; ++i) {
    vertex v;
    mesh.verts.UnpackVertex(i, &v);
    positions[size_t{i} * 3] = v.position.x / max;
    positions[size_t{i} * 3 + 1] = v.position.y / max;
    if (!colors.empty()) {
      for (int c = 0; c < 4; ++c) colors[size_t{i} * 4 + c] = v.color[c];
    }
    if (!uvs.empty()) {
      uvs[size_t{i} * 2] = v.texture_coords.x;
      uvs[size_t{i} * 2 + 1] = v.texture_coords.y;
    }
  }
  const std::vector<uint32_t> indices(mesh.idx.begin(), mesh.idx.end());

  CtmContext ctx(CTM_EXPORT);
  ctx.SetMethod(CTM_METHOD_MG2);
  ctx.SetPacking(CTM_PACKING_ZLIB);
  ctx.SetCompressionLevel(kBlobCompressionLevel);
  ctx.SetVertexPrecision(precision);
  ctx.DefineMesh(positions.data(), n, indices.data(), static_cast<uint32_t>(indices.size() / 3),
                 nullptr);
  if (IsVertexColored(type)) {
    if (ctx.AddAttribMap(colors.data(), "Color") == 0) {
      QN_FATAL("failed to add Color attribute map");
    }
  } else {
    *abgr = PackABGR(mesh.color);
  }
  if (IsTextured(type)) {
    ctx.AddUVMap(uvs.data(), "UV", mesh.texture != nullptr ? mesh.texture->uri : std::string());
  }
  std::string* blob = lod->mutable_ctm_blob();
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{n} * 5);
  ctx.Save(&CtmAppendToBuffer, &bytes);
  const uint32_t error = ctx.TakeError();
  // The bytes are copied to the message only after the error is known, so the output of a failed
  // save is not stored.
  if (error != CTM_NONE) {
    QN_LOG(kLogCategoryError, "could not save mesh blob: %s", CtmErrorName(error));
    return false;
  }
  blob->assign(bytes.begin(), bytes.end());
  return true;
}

// The parts of a stroke that decoding its levels reads: a Stroke's own, or
// those of a bundle that is only checked, left where they are.
struct Levels {
  // Borrowed, like `matrix`: the stroke or bundle behind them must outlive this struct.
  const proto::Stroke& message;
  // Kept apart from message.lod_size(): a stroke made from one mesh without compressed data has 1
  // here while lod_size() is 0.
  uint64_t count;
  ShaderType type;
  const glm::mat4& matrix;
};

Levels LevelsOf(const Stroke& stroke) {
  return {stroke.message(), stroke.NumLODs(), stroke.shader_type(), stroke.matrix()};
}

// Level `lod` into `mesh` (reset first), or, when `mesh` is null, only the
// checks that decide whether it decodes.
bool DecodeMesh(const Levels& levels, uint64_t lod, Mesh* mesh) {
  // Resetting first means that each refusal below leaves the caller an empty mesh, not its old
  // contents.
  if (mesh != nullptr) *mesh = Mesh();
  // A stroke written without blobs counts levels it does not hold.
  if (lod >= levels.count || lod >= static_cast<uint64_t>(levels.message.lod_size())) {
    QN_LOG(kLogCategoryError, "bad index to GetMesh");
    return false;
  }
  const std::string& blob = levels.message.lod(static_cast<int>(lod)).ctm_blob();
  // One context a thread, reset on the way out: a host adding strokes checks
  // each one, and setting up a context and its arrays for every small blob
  // cost more than reading it. Every log below is followed by a return, so a
  // log sink that decodes again on this thread finds the context free.
  thread_local CtmContext ctx(CTM_IMPORT);
  // Runs on every return path. The array pointers taken from `ctx` below are used only before
  // that, so whatever the caller needs has to be copied into `mesh` first. A local class may name
  // `ctx` because it is thread_local, not automatic.
  const struct ResetOnExit {
    ~ResetOnExit() { ctx.Reset(); }
  } reset;
  // Set before Load so that the limits hold while the blob is being parsed, not only afterwards.
  ctx.SetLimits(StrokeReaderLimits());
  ctx.Load(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
  if (!CtmOk(&ctx)) return false;
  const float* positions = ctx.GetFloatArray(CTM_VERTICES);
  if (positions == nullptr) {
    QN_LOG(kLogCategoryError, "Missing vertices array");
    return false;
  }
  const float* colors = nullptr;
  glm::vec4 solid(0.0f);
  // The shader type decides which colour source is read, and the other one is ignored: a Color map
  // in a solid stroke's blob has no effect.
  if (IsVertexColored(levels.type)) {
    const uint32_t map = ctx.GetNamedAttribMap("Color");
    if (map == 0) {
      QN_LOG(kLogCategoryError, "Vertex colored but missing Color attribute map");
      return false;
    }
    colors = ctx.GetFloatArray(map);
    if (colors == nullptr) {
      QN_LOG(kLogCategoryError, "Invalid Color attribute map");
      return false;
    }
  } else {
    if (!levels.message.has_abgr()) {
      QN_LOG(kLogCategoryError, "Solid color mesh missing abgr in proto");
      return false;
    }
    solid = UnpackABGR(levels.message.abgr());
  }
  const float* uvs = nullptr;
  std::unique_ptr<TextureInfo> texture;
  if (IsTextured(levels.type)) {
    const uint32_t map = ctx.GetNamedUVMap("UV");
    if (map == 0) {
      QN_LOG(kLogCategoryError, "Textured but missing UV map");
      return false;
    }
    uvs = ctx.GetFloatArray(map);
    if (uvs == nullptr) {
      QN_LOG(kLogCategoryError, "Invalid UV map");
      return false;
    }
    const std::string* file_name = ctx.GetUVMapString(map, CTM_FILE_NAME);
    if (!CtmOk(&ctx)) return false;
    if (mesh != nullptr) {
      texture = std::make_unique<TextureInfo>(file_name != nullptr ? *file_name : std::string(),
                                              kInvalidTextureId);
    }
  }
  // No scale is read from the blob: it follows from the shader type. EncodeLOD scaled by the
  // mesh's own format, so the two formats must match or positions come back stretched.
  const float max =
      PackedVertList::GetMaxCoordinateForFormat(OptimizedMesh::VertFormatForShaderType(levels.type));
  const uint32_t count = ctx.GetInteger(CTM_VERTEX_COUNT);
  if (!CtmOk(&ctx)) return false;
  if (count > kMaxStrokeVertices) {
    QN_LOG(kLogCategoryError, "wanted %d vertex count > max vertex count %d",
           static_cast<int>(count), static_cast<int>(kMaxStrokeVertices));
    return false;
  }
  // Into `mesh` only once every value passed.
  std::vector<vertex> verts(mesh != nullptr ? count : 0);
  vertex checked;
  for (uint32_t i = 0; i < count; ++i) {
    vertex& v = mesh != nullptr ? verts[i] : checked;
    v.position = glm::vec2(max * positions[size_t{i} * 3], max * positions[size_t{i} * 3 + 1]);
    // The bound is 4096 for every format, not `max`. With a maximum of 4095, a blob value of 1.5
    // gives 6142.5 and is refused, while values slightly above 1 pass as long as the product stays
    // below 4096.
    if (!InHalfOpenRange(v.position.x, 0, 4096.0f) || !InHalfOpenRange(v.position.y, 0, 4096.0f)) {
      return false;
    }
    if (colors != nullptr) {
      for (int c = 0; c < 4; ++c) {
        v.color[c] = colors[size_t{i} * 4 + c];
        if (!InClosedRange(v.color[c], 0, 1)) return false;
      }
    } else {
      v.color = solid;
    }
    if (uvs != nullptr) {
      v.texture_coords = glm::vec2(uvs[size_t{i} * 2], uvs[size_t{i} * 2 + 1]);
      if (!InClosedRange(v.texture_coords.x, 0, 1) || !InClosedRange(v.texture_coords.y, 0, 1)) {
        return false;
      }
    }
  }
  const uint32_t* indices = ctx.GetIntegerArray(CTM_INDICES);
  if (indices == nullptr) {
    QN_LOG(kLogCategoryError, "Missing index array");
    return false;
  }
  const uint32_t triangles = ctx.GetInteger(CTM_TRIANGLE_COUNT);
  if (!CtmOk(&ctx)) return false;
  // No check may follow this line: it would refuse in GetMesh what CheckProtoBundle had accepted.
  if (mesh == nullptr) return true;
  mesh->verts = std::move(verts);
  mesh->object_matrix = levels.matrix;
  // Loading checked every index against the vertex count, which is below 2^16.
  mesh->idx.assign(indices, indices + size_t{triangles} * 3);
  mesh->texture = std::move(texture);
  return true;
}

bool DecodeCoverage(const Levels& levels, uint64_t lod, float* coverage) {
  if (lod >= levels.count || lod >= static_cast<uint64_t>(levels.message.lod_size())) {
    QN_LOG(kLogCategoryError, "bad index to GetMesh");
    return false;
  }
  *coverage = levels.message.lod(static_cast<int>(lod)).coverage();
  // `*coverage` is already written here, so after a false return it can hold the refused value.
  return InLeftOpenRange(*coverage, 0, 1);
}

// A level is refused by its mesh or its coverage, whatever asks for it.
bool DecodeLevel(const Levels& levels, uint64_t lod, Mesh* mesh, float* coverage) {
  // The order sets what is logged: a bad mesh ends the test before its coverage is looked at, so a
  // level that fails on both reports the mesh alone.
  if (DecodeMesh(levels, lod, mesh) && DecodeCoverage(levels, lod, coverage)) return true;
  QN_LOG(kLogCategoryError, "couldn't deserialize mesh %lu", static_cast<unsigned long>(lod));
  return false;
}

// What reading a stroke element checks before it copies anything: the
// shader type and the element matrix when it is accepted.
bool ReadStrokeParts(const proto::Element& element, const proto::AffineTransform& transform,
                     ShaderType* shader_type, glm::mat4* matrix) {
  if (!element.has_stroke()) {
    QN_LOG(kLogCategoryError, "bundle element does not have a stroke");
    return false;
  }
  const proto::Stroke& stroke = element.stroke();
  if (!stroke.has_shader_type()) {
    QN_LOG(kLogCategoryError, "Expected a shader_type in proto -- not set. ");
    QN_LOG(kLogCategoryError, "could not deserialize shader type from stroke");
    return false;
  }
  const int type = stroke.shader_type();
  // A range test, so it relies on the accepted types being numbered without gaps from
  // ColoredVertShader to TexturedVertShader. NoShader lies outside and is refused.
  if (type < ColoredVertShader || type > TexturedVertShader) {
    QN_LOG(kLogCategoryError, "Unknown shader type: %d", type);
    QN_LOG(kLogCategoryError, "could not deserialize shader type from stroke");
    return false;
  }
  const uint64_t n = static_cast<uint64_t>(stroke.lod_size());
  if (!InLeftOpenRange(n, 0u, kMaxStrokeLODs)) {
    QN_LOG(kLogCategoryError, "stroke has unexpected number of LODs (%lu)",
           static_cast<unsigned long>(n));
    return false;
  }
  if (!util::ReadFromProto(transform, matrix)) {
    QN_LOG(kLogCategoryError, "Transform from bundle cannot be read or is invalid.");
    return false;
  }
  // Only presence is tested. A blob of nonsense passes here and is refused when its level is
  // decoded.
  for (const proto::LOD& lod : stroke.lod()) {
    if (!lod.has_ctm_blob()) {
      QN_LOG(kLogCategoryError, "stroke missing ctm_blob");
      return false;
    }
  }
  *shader_type = static_cast<ShaderType>(type);
  return true;
}

}  // namespace

// EncodeLOD writes at most one UV map and one attribute map, so a limit of one each admits what it
// produces. Adding a map there needs a higher limit here, or new strokes cannot be read back.
CtmLimits StrokeReaderLimits() {
  CtmLimits l;
  l.bytes_per_allocation = kMaxStrokeAllocationBytes;
  l.vertices = kMaxStrokeVertices;
  l.triangles = kMaxStrokeTriangles;
  l.uv_maps = 1;
  l.attrib_maps = 1;
  l.string_bytes = kMaxStrokeStringBytes;
  l.refuse_normals = true;
  l.refuse_comment = true;
  return l;
}

Stroke::Stroke(const std::string& uuid, ShaderType shader_type, const InputPoints& input_points,
               const std::vector<const OptimizedMesh*>& meshes,
               const std::vector<float>& lod_coverages, const CallbackFlags& callback_flags)
    : uuid_(uuid), lod_count_(meshes.size()), shader_type_(shader_type) {
  // The explicit test after these marks the stroke broken even if execution goes on past
  // QN_EXPECT, and it guards the reads of meshes[0] below.
  QN_EXPECT(!meshes.empty());
  QN_EXPECT(meshes.size() == lod_coverages.size());
  if (meshes.empty() || meshes.size() != lod_coverages.size()) {
    ok_ = false;
    return;
  }
  // The first level's matrix stands for the whole stroke; every level read back is placed by it.
  matrix_ = meshes[0]->object_matrix;
  if (callback_flags[CallbackFlags::kInputPoints]) input_points.Encode(&message_);
  // Returning here leaves ok() true and lod_count_ at the mesh count, though the message has
  // neither shader type nor levels.
  if (!callback_flags[CallbackFlags::kCompressedData]) return;
  SerializeShaderTypeToStroke(shader_type, &message_);
  // One grid step is 1/2048 or 1/4096, chosen from the first mesh for all levels. For a maximum of
  // 4095, neighbouring whole coordinates lie 1/4095 apart after scaling, wider than the 1/4096
  // step, so distinct ones stay distinct.
  const int bits = meshes[0]->verts.GetFormat() == VertFormat::x11a7r6y11g7b6 ? 11 : 12;
  const float precision = 1.0f / static_cast<float>(1 << bits);
  for (size_t i = 0; i < meshes.size(); ++i) {
    proto::LOD* lod = message_.add_lod();
    lod->set_coverage(lod_coverages[i]);
    uint32_t abgr = 0;
    if (!EncodeLOD(*meshes[i], shader_type, precision, lod, &abgr)) {
      ok_ = false;
      return;
    }
    if (!IsVertexColored(shader_type)) message_.set_abgr(abgr);
  }
}

Stroke Stroke::CreateFromProcessedLine(const std::string& uuid, const ProcessedLine& line,
                                       const CallbackFlags& callback_flags) {
  QN_EXPECT(!line.meshes.empty());
  std::vector<const OptimizedMesh*> meshes;
  for (const auto& m : line.meshes) meshes.push_back(m.get());
  const ShaderType type = line.meshes.empty() ? NoShader : line.meshes[0]->shader_type;
  if (meshes.empty()) {
    Stroke broken;
    broken.ok_ = false;
    return broken;
  }
  Stroke stroke(uuid, type, line.input_points, meshes, line.coverages, callback_flags);
  stroke.attributes_ = line.attributes;
  return stroke;
}

void Stroke::CopyToElement(proto::Element* element) const {
  // Drops whatever else the element held. The uuid, matrix and attributes are not part of the
  // element: the caller has to store them beside it.
  element->Clear();
  element->set_opaque_value(kStrokeElementKind);
  *element->mutable_stroke() = message_;
}

bool Stroke::ReadParts(const std::string& uuid, const proto::Element& element,
                       const proto::AffineTransform& transform, Stroke* out) {
  // Locals take the results, so a refused element leaves `out` untouched. An accepted one leaves
  // out->attributes_ as it was; the caller sets those with SetAttributes.
  ShaderType type = NoShader;
  glm::mat4 matrix;
  if (!ReadStrokeParts(element, transform, &type, &matrix)) return false;
  out->uuid_ = uuid;
  out->lod_count_ = static_cast<uint64_t>(element.stroke().lod_size());
  out->message_ = element.stroke();
  out->matrix_ = matrix;
  out->shader_type_ = type;
  out->ok_ = true;
  return true;
}

bool Stroke::ReadFromBundle(const ElementBundle& bundle, Stroke* out) {
  return ReadParts(bundle.uuid(), bundle.element(), bundle.transform(), out);
}

// The checks of ElementBundle::ReadFromProto, without its copy of the element.
bool Stroke::ReadFromProtoBundle(const proto::ElementBundle& bundle, Stroke* out) {
  return ElementBundle::CheckProto(bundle, &IsValidUuid) &&
         ReadParts(bundle.uuid(), bundle.element(), bundle.transform(), out);
}

bool Stroke::GetMesh(uint64_t lod, Mesh* mesh) const { return DecodeMesh(LevelsOf(*this), lod, mesh); }

bool Stroke::GetCoverage(uint64_t lod, float* coverage) const {
  return DecodeCoverage(LevelsOf(*this), lod, coverage);
}

std::unique_ptr<ProcessedLine> Stroke::CreateProcessedElement(ElementId id) const {
  auto line = std::make_unique<ProcessedLine>(id);
  line->attributes = attributes_;
  for (uint64_t i = 0; i < lod_count_; ++i) {
    Mesh mesh;
    float coverage = 0;
    // One refused level refuses the whole element, and the levels already added go with `line`.
    if (!DecodeLevel(LevelsOf(*this), i, &mesh, &coverage)) return nullptr;
    // The blob holds the level's packed coordinates and the bundle's matrix
    // draws them: packed where they are, the element keeps that matrix.
    line->AddLOD(OptimizedMesh::InPackedSpace(shader_type_, mesh), coverage);
  }
  if (!InputPoints::Decode(message_, &line->input_points)) {
    QN_LOG(kLogCategoryError, "couldn't deserialize input points");
    // Drops points decoded before the failure, so the element has all of its points or none.
    line->input_points.Clear();
  }
  return line;
}

Stroke::Check Stroke::CheckProtoBundle(const proto::ElementBundle& bundle) {
  ShaderType type = NoShader;
  glm::mat4 matrix;
  if (!ElementBundle::CheckProto(bundle, &IsValidUuid) ||
      !ReadStrokeParts(bundle.element(), bundle.transform(), &type, &matrix)) {
    return Check::kUnreadable;
  }
  const proto::Stroke& message = bundle.element().stroke();
  // Borrows from `bundle` and the local `matrix`, which both outlive the loop.
  const Levels levels{message, static_cast<uint64_t>(message.lod_size()), type, matrix};
  for (uint64_t i = 0; i < levels.count; ++i) {
    float coverage = 0;
    if (!DecodeLevel(levels, i, nullptr, &coverage)) return Check::kRefused;
  }
  return Check::kDecodes;
}

bool ExportTextBox(const proto::ElementBundle& bundle, const glm::mat4& m, proto::TextBox* box) {
  Stroke stroke;
  if (!Stroke::ReadFromProtoBundle(bundle, &stroke) || stroke.NumLODs() < 1) return false;
  Mesh mesh;
  if (!stroke.GetMesh(0, &mesh)) return false;
  static const std::string kPrefix = "text:";
  // Untextured kinds decode without a texture, hence the null test. "text:" alone passes; "text"
  // is shorter than the prefix and fails.
  if (mesh.texture == nullptr || mesh.texture->uri.size() < kPrefix.size() ||
      mesh.texture->uri.compare(0, kPrefix.size(), kPrefix) != 0) {
    return false;
  }
  // The extremes start inverted so that the first vertex sets all four. `m` is applied to the
  // decoded coordinates and the stroke's own matrix is not: corners at 0 and 4095 under a doubling
  // `m` give 0 and 8190.
  float xlow = FLT_MAX, xhigh = -FLT_MAX, ylow = FLT_MAX, yhigh = -FLT_MAX;
  for (const vertex& v : mesh.verts) {
    const glm::vec4 p = m * glm::vec4(v.position, 0.0f, 1.0f);
    xlow = std::min(xlow, p.x);
    xhigh = std::max(xhigh, p.x);
    ylow = std::min(ylow, p.y);
    yhigh = std::max(yhigh, p.y);
  }
  proto::Rect* r = box->mutable_bounds();
  r->set_xlow(xlow);
  r->set_xhigh(xhigh);
  r->set_ylow(ylow);
  r->set_yhigh(yhigh);
  box->set_text(mesh.texture->uri);
  return true;
}

bool ExportStrokeOutline(const proto::ElementBundle& bundle, const glm::mat4& m,
                         proto::StrokeOutline* outline) {
  const proto::UncompressedStroke& stroke = bundle.uncompressed_element().uncompressed_stroke();
  if (stroke.point_size() == 0) return false;
  for (const proto::Point& point : stroke.point()) {
    const glm::vec4 p = m * glm::vec4(point.x(), point.y(), 0.0f, 1.0f);
    // Entry i of both lists is one point, so they must grow together. Nothing is cleared first:
    // points already in `outline` stay in front.
    outline->add_x(p.x);
    outline->add_y(p.y);
  }
  outline->set_rgba(stroke.rgba());
  return true;
}

}  // namespace quillora
