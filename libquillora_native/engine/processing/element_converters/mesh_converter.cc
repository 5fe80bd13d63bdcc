/*
 * Packs a copy of a ready mesh as a single level of detail with coverage 1 and passes the
 * attributes on.
 */
#include "engine/processing/element_converters/mesh_converter.h"

#include "engine/util/dbg/errors.h"

namespace quillora {

MeshConverter::MeshConverter(ShaderType shader_type, const Mesh& mesh,
                             const ElementAttributes& attributes)
    : shader_type_(shader_type), mesh_(mesh), attributes_(attributes) {
  // Checks vertices only; a mesh with vertices but no indices passes here and still converts to
  // null.
  QN_EXPECT(!mesh_.verts.empty());
}

std::unique_ptr<ProcessedLine> MeshConverter::CreateProcessedElement(ElementId id) {
  // Reported at construction; packing nothing would only repeat the report.
  if (mesh_.verts.empty() || mesh_.idx.empty()) return nullptr;
  auto line = std::make_unique<ProcessedLine>(id);
  line->AddLOD(mesh_, shader_type_, 1.0f);
  line->attributes = attributes_;
  return line;
}

}  // namespace quillora
