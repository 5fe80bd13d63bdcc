// A ready mesh (a path fill, an image rectangle) as one level of detail.
#ifndef ENGINE_PROCESSING_ELEMENT_CONVERTERS_MESH_CONVERTER_H_
#define ENGINE_PROCESSING_ELEMENT_CONVERTERS_MESH_CONVERTER_H_

#include <memory>

#include "engine/geometry/mesh/mesh.h"
#include "engine/processing/element_converters/element_converter.h"
#include "engine/scene/types/element_attributes.h"

namespace quillora {

class MeshConverter : public IElementConverter {
 public:
  // A mesh without vertices fails an engine check (and converts to nothing).
  MeshConverter(ShaderType shader_type, const Mesh& mesh, const ElementAttributes& attributes);

  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override;

 private:
  ShaderType shader_type_;
  Mesh mesh_;
  ElementAttributes attributes_;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_ELEMENT_CONVERTERS_MESH_CONVERTER_H_
