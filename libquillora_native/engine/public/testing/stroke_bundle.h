// Stroke bundles as the host would add them, for engine tests.
#ifndef ENGINE_PUBLIC_TESTING_STROKE_BUNDLE_H_
#define ENGINE_PUBLIC_TESTING_STROKE_BUNDLE_H_

#include <glm/vec4.hpp>
#include <string>

#include "engine/geometry/mesh/mesh.h"
#include "engine/processing/element_converters/mesh_converter.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/scene/types/rect.h"
#include "engine/util/proto/serialize.h"
#include "proto/elements.sx.h"

namespace quillora {
namespace testing {

// A one-level stroke: a quad over `r` in `color` (premultiplied).
inline proto::ElementBundle StrokeBundle(const std::string& uuid, const rect& r, glm::vec4 color) {
  Mesh mesh;
  mesh.GenRect(r, color);
  const auto line = MeshConverter(SingleColorShader, mesh, ElementAttributes())
                        .CreateProcessedElement(ElementId(1));
  const Stroke stroke =
      Stroke::CreateFromProcessedLine(uuid, *line, CallbackFlags(true, false, false));
  proto::ElementBundle bundle;
  bundle.set_uuid(uuid);
  stroke.CopyToElement(bundle.mutable_element());
  util::WriteToProto(bundle.mutable_transform(), stroke.matrix());
  return bundle;
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_PUBLIC_TESTING_STROKE_BUNDLE_H_
