/*
 * Appends levels of detail to an element, keeping meshes and coverages parallel.
 */
#include "engine/scene/data/common/processed_line.h"

#include <algorithm>

namespace quillora {

void ProcessedLine::AddLOD(const Mesh& mesh, ShaderType type, float coverage) {
  AddLOD(std::make_unique<OptimizedMesh>(type, mesh), coverage);
}

void ProcessedLine::AddLOD(std::unique_ptr<OptimizedMesh> packed, float coverage) {
  // Compared before the new coverage is appended. With coverages 0.5, 0.1 and 1.0, the matrix
  // comes from the first level and then the third.
  if (coverages.empty() || coverage > *std::max_element(coverages.begin(), coverages.end())) {
    matrix = packed->object_matrix;
  }
  meshes.push_back(std::move(packed));
  coverages.push_back(coverage);
}

}  // namespace quillora
