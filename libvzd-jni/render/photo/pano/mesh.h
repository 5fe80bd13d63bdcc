// Panorama meshes: one triangle strip per tile of a pyramid level, laid over
// the sphere displaced by the depth map, with rows proportional to the tile's
// height and columns to the horizontal stretch (fewer near the poles).
#ifndef VZD_RENDER_PHOTO_PANO_MESH_H_
#define VZD_RENDER_PHOTO_PANO_MESH_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/glsl/vertex_buffer.h"
#include "render/photo/math/vector.h"
#include "render/photo/pano/projection.h"
#include "render/photo/pano/tile_pyramid.h"

namespace vzd_photo {
namespace pano {

class Mesh {
 public:
  virtual ~Mesh() = default;
  // Over the vertices' local positions.
  virtual const math::Box& BoundingBox() const = 0;
  // Over (u, v, distance).
  virtual const math::Box& TextureBounds() const = 0;
  // Over the positions scaled to length 10.
  virtual const math::Box& DirectionBox() const = 0;
  virtual void Draw(vzd_photo_glsl::MeshShader* shader) = 0;
  // Drops the GL buffer; the next draw makes a new one.
  virtual void ReleaseBuffer() = 0;
};

class MeshCpu : public Mesh {
 public:
  MeshCpu() = default;
  const math::Box& BoundingBox() const override { return bounding_box_; }
  const math::Box& TextureBounds() const override { return texture_bounds_; }
  const math::Box& DirectionBox() const override { return direction_box_; }
  // Draws nothing without vertices or indices.
  void Draw(vzd_photo_glsl::MeshShader* shader) override;
  void ReleaseBuffer() override { buffer_.reset(); }

  // Three floats per vertex: u, v, distance.
  const std::vector<float>& vertices() const { return vertices_; }
  const std::vector<uint16_t>& indices() const { return indices_; }
  bool has_buffer() const { return buffer_ != nullptr; }
  size_t vertex_count() const { return vertex_count_; }
  size_t index_count() const { return index_count_; }
  const float* vertex_data() const { return vertex_data_; }
  const uint16_t* index_data() const { return index_data_; }

  // A mesh drawing the arrays of `table` (which must outlive it) with a GL
  // buffer of its own.
  static std::unique_ptr<MeshCpu> ViewOf(const MeshCpu& table);

 private:
  friend std::unique_ptr<MeshCpu> BuildMesh(int, int, int, const TileCoord&, const TilePyramid&,
                                            const Projection&,
                                            const std::function<double(double, double)>&);
  std::vector<float> vertices_;
  std::vector<uint16_t> indices_;
  const float* vertex_data_ = nullptr;
  size_t vertex_count_ = 0;
  const uint16_t* index_data_ = nullptr;
  size_t index_count_ = 0;
  math::Box texture_bounds_, bounding_box_, direction_box_;
  std::unique_ptr<carmo_shared_glsl::VertexBuffer<float, 3>> buffer_;
};

// One mesh over tile `c`: `rows` rows, `cols_top` vertices in the first and
// `cols_bottom` in the last, at `distance`(u, v) from the centre. A mesh whose
// strip would index past its vertices comes back without vertices or indices.
std::unique_ptr<MeshCpu> BuildMesh(int rows, int cols_top, int cols_bottom, const TileCoord& c,
                                   const TilePyramid& pyramid, const Projection& projection,
                                   const std::function<double(double, double)>& distance);

// The meshes of level `level` (≥ 2) in row-major tile order.
std::vector<std::unique_ptr<MeshCpu>> GenerateLevel(
    int32_t level, const TilePyramid& pyramid, const Projection& projection, uint32_t resolution,
    const std::function<double(double, double)>& distance);

// The eight built-in level-2 meshes: the 4 × 2 level-2 tiling of a 13312 ×
// 6656 panorama of 512-pixel tiles at constant distance 100, made once.
const std::vector<std::unique_ptr<MeshCpu>>& BuiltinLevel2Meshes();

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_MESH_H_
