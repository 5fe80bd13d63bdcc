/*
 * Collects the neighbours of each vertex from the triangle edges at construction, then blends
 * colours over them in place. Within a pass a later vertex sees colours already blended earlier,
 * so the result depends on the shuffled order.
 */
#include "engine/processing/color_linearizer.h"

#include <algorithm>
#include <mutex>
#include <random>

#include <glm/geometric.hpp>

#include "engine/colors/colors.h"
#include "engine/util/dbg/errors.h"

namespace quillora {

void ShuffleIndices(std::vector<uint16_t>* indices) {
  // Allocated once and never deleted, so no destructor runs at exit while another thread may still
  // shuffle.
  static std::mutex* const mutex = new std::mutex;
  static std::mt19937* const generator = new std::mt19937(5489u);
  std::lock_guard<std::mutex> lock(*mutex);
  std::shuffle(indices->begin(), indices->end(), *generator);
}

ColorLinearizer::ColorLinearizer(Mesh* mesh)
    : mesh_(mesh), indices_(mesh->idx.data()), ntris_(mesh->idx.size() / 3) {
  QN_EXPECT(mesh_->idx.size() % 3 == 0);
  BuildAdjacency();
}

void ColorLinearizer::BuildAdjacency() {
  adjacency_.max_load_factor(1.0f);
  for (size_t t = 0; t < ntris_; ++t) {
    const uint16_t* v = indices_ + 3 * t;
    // A repeated index would make a vertex its own neighbour.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
    for (int i = 0; i < 3; ++i) {
      const uint16_t a = v[i], b = v[(i + 1) % 3];
      // Both directions are stored, and an edge shared by two triangles is stored twice, so that
      // neighbour counts double.
      adjacency_.emplace(a, b);
      adjacency_.emplace(b, a);
    }
  }
}

void ColorLinearizer::SmoothSecondIndices() {
  for (int pass = 0; pass < 3; ++pass) {
    ShuffleIndices(&mesh_->crossing_idx);
    SmoothPass(mesh_->crossing_idx, 0.1f);
  }
}

void ColorLinearizer::SmoothAllVertices() {
  std::vector<uint16_t> all(mesh_->verts.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
  for (int pass = 0; pass < 2; ++pass) {
    ShuffleIndices(&all);
    SmoothPass(all, 0.35f);
  }
}

void ColorLinearizer::SmoothPass(const std::vector<uint16_t>& indices, float blend) {
  std::vector<std::pair<float, glm::vec4>> neighbours;
  for (const uint16_t index : indices) {
    if (index >= mesh_->verts.size()) continue;
    vertex& v = mesh_->verts[index];
    const glm::vec4 own = RGBtoHSV(v.color);
    const auto range = adjacency_.equal_range(index);
    if (range.first == range.second) continue;
    neighbours.clear();
    float total = 0;
    for (auto it = range.first; it != range.second; ++it) {
      const vertex& n = mesh_->verts[it->second];
      const float d = glm::length(n.position - v.position);
      // The weight grows with distance: neighbours at 1 and 3 get 0.25 and 0.75.
      total += d;
      neighbours.emplace_back(d, RGBtoHSV(n.color));
    }
    // The negated test also skips a NaN total, which total <= 0 would let through.
    if (!(total > 0)) continue;  // every neighbour on the vertex: no weights
    glm::vec4 average(0);
    for (const auto& [d, hsva] : neighbours) average += (d / total) * hsva;
    v.color = HSVtoRGB(blend * average + (1 - blend) * own);
  }
}

}  // namespace quillora
