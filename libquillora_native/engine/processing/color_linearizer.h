// Smooths the vertex colours of a tessellated stroke mesh over its edges in
// HSV, so that vertices made at outline crossings or by refinement take their
// neighbours' colours. Vertices are visited in shuffled order, drawn from one
// process-wide generator.
#ifndef ENGINE_PROCESSING_COLOR_LINEARIZER_H_
#define ENGINE_PROCESSING_COLOR_LINEARIZER_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/geometry/mesh/mesh.h"

namespace quillora {

class ColorLinearizer {
 public:
  // The mesh is not owned. An index count that is no multiple of 3 fails a
  // check; the trailing indices form no triangle.
  explicit ColorLinearizer(Mesh* mesh);

  // Three shuffled passes over the crossing vertices, blend 0.1.
  void SmoothSecondIndices();
  // Two shuffled passes over every vertex, blend 0.35.
  void SmoothAllVertices();
  // Blends each listed vertex's HSVA towards the distance-weighted mean of
  // its neighbours', in list order. A vertex without neighbours, or whose
  // neighbours all lie on it, keeps its colour.
  void SmoothPass(const std::vector<uint16_t>& indices, float blend);

  const std::unordered_multimap<uint16_t, uint16_t>& adjacency() const { return adjacency_; }

 private:
  void BuildAdjacency();

  Mesh* mesh_;
  const uint16_t* indices_;
  size_t ntris_;
  std::unordered_multimap<uint16_t, uint16_t> adjacency_;
};

// Shuffles with the process-wide generator (std::mt19937 seeded 5489) under
// its mutex.
void ShuffleIndices(std::vector<uint16_t>* indices);

}  // namespace quillora

#endif  // ENGINE_PROCESSING_COLOR_LINEARIZER_H_
