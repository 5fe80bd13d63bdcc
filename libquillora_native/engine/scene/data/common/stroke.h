// A stroke in its stored form: the stroke message (one mesh blob per level of
// detail, delta-coded input points) with the uuid, element matrix, shader
// type and attribute flags that travel beside it in an element bundle.
// Converts from a processed element (for the host and the document) and back
// (for elements that arrive from them). Outside data: every refusal logs one
// line and returns false or an empty result.
#ifndef ENGINE_SCENE_DATA_COMMON_STROKE_H_
#define ENGINE_SCENE_DATA_COMMON_STROKE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/data/common/input_points.h"
#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/types/callback_flags.h"
#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/element_bundle.h"
#include "engine/scene/types/element_id.h"
#include "proto/elements.sx.h"
#include "proto/export.sx.h"

namespace quillora {

// Limits of a stored stroke.
constexpr uint32_t kMaxStrokeLODs = 10;
constexpr uint32_t kMaxStrokeVertices = 28000;
constexpr uint32_t kMaxStrokeTriangles = 28000;
constexpr uint32_t kMaxStrokeStringBytes = 1024;
constexpr uint64_t kMaxStrokeAllocationBytes = 10000000;

struct CtmLimits;
// The mesh blob reader's limits for a stored stroke (the constants above).
CtmLimits StrokeReaderLimits();

class Stroke {
 public:
  Stroke() = default;
  // Encodes the meshes (callback flag [1]) and the input points (flag [3]).
  // A mesh blob that cannot be saved is left out and the stroke marked
  // broken (see ok()).
  Stroke(const std::string& uuid, ShaderType shader_type, const InputPoints& input_points,
         const std::vector<const OptimizedMesh*>& meshes, const std::vector<float>& lod_coverages,
         const CallbackFlags& callback_flags);

  static Stroke CreateFromProcessedLine(const std::string& uuid, const ProcessedLine& line,
                                        const CallbackFlags& callback_flags);

  // Clears `element` and makes it a stroke element holding a copy of the message.
  void CopyToElement(proto::Element* element) const;

  static bool ReadFromBundle(const ElementBundle& bundle, Stroke* out);
  static bool ReadFromProtoBundle(const proto::ElementBundle& bundle, Stroke* out);

  // Decodes level `lod` into `mesh` (reset first); false and an empty mesh
  // when the blob or its values are refused.
  bool GetMesh(uint64_t lod, Mesh* mesh) const;
  bool GetCoverage(uint64_t lod, float* coverage) const;
  uint64_t NumLODs() const { return lod_count_; }

  // Every level and the input points; empty when a level is refused (input
  // points that fail to decode are dropped, the element stays). Each level
  // stays in the packed coordinates its blob holds, and the element matrix
  // is the stroke's matrix exactly.
  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) const;

  // What ReadFromProtoBundle and then CreateProcessedElement would decide of
  // `bundle`, with the same logs, without copying the stroke or building the
  // line: only each level's mesh and coverage refuse a read stroke, and they
  // are decoded but not kept.
  enum class Check { kUnreadable, kRefused, kDecodes };
  static Check CheckProtoBundle(const proto::ElementBundle& bundle);

  void SetAttributes(const ElementAttributes& attributes) { attributes_ = attributes; }

  // False when a mesh blob failed to save: such a stroke must not be stored.
  bool ok() const { return ok_; }

  const std::string& uuid() const { return uuid_; }
  const proto::Stroke& message() const { return message_; }
  const glm::mat4& matrix() const { return matrix_; }
  ShaderType shader_type() const { return shader_type_; }
  const ElementAttributes& attributes() const { return attributes_; }

 private:
  static bool ReadParts(const std::string& uuid, const proto::Element& element,
                        const proto::AffineTransform& transform, Stroke* out);

  std::string uuid_;
  uint64_t lod_count_ = 0;
  proto::Stroke message_;
  glm::mat4 matrix_{1.0f};
  ShaderType shader_type_ = NoShader;
  ElementAttributes attributes_;
  bool ok_ = true;
};

// Vector export of stroke bundles. A textured stroke whose texture URI starts
// with "text:" gives the box of its level-0 mesh under `m` and the URI.
bool ExportTextBox(const proto::ElementBundle& bundle, const glm::mat4& m, proto::TextBox* box);
// The bundle's uncompressed points under `m` and its colour; false without points.
bool ExportStrokeOutline(const proto::ElementBundle& bundle, const glm::mat4& m,
                         proto::StrokeOutline* outline);

}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_STROKE_H_
