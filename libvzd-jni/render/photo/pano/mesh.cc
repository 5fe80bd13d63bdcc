#include "render/photo/pano/mesh.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace vzd_photo {
namespace pano {
namespace {

// Photo sizes come from outside: a level of more tiles than this is left
// without meshes, and a mesh keeps below 65536 vertices for its 16-bit indices.
constexpr int64_t kMaxTilesPerLevel = 1 << 14;
constexpr int kMaxVertices = 65535;
// A level is drawn whole on one screen: one whose meshes would hold more
// vertices than this (12 MiB of them) is left without meshes too. Tile sizes
// and crops from the photo fix the rows and columns, and a crop of a huge
// full size stretches every tile to the mesh limit: thousands of such tiles
// would take gigabytes. Whole panoramas at resolution 64 take below 2^17 at
// any level.
constexpr int64_t kMaxLevelVertices = int64_t{1} << 20;

// Vertices of a row from the stretch: at least 2, and few enough for the mesh.
int Columns(double stretch, int base, int rows) {
  const double columns = stretch * base;
  const int limit = kMaxVertices / rows;
  if (!(columns >= 2)) return 2;  // also NaN
  return columns >= limit ? limit : static_cast<int>(columns);
}

// ceil(steps) + 1 rows, at least 2 and at most 1024.
int Rows(double steps) {
  const double rows = std::ceil(steps) + 1;
  if (!(rows >= 2)) return 2;
  return rows >= 1024 ? 1024 : static_cast<int>(rows);
}

}  // namespace

void MeshCpu::Draw(vzd_photo_glsl::MeshShader* shader) {
  if (vertex_data_ == nullptr || index_data_ == nullptr || vertex_count_ == 0 ||
      index_count_ == 0) {
    return;
  }
  if (buffer_ == nullptr) {
    buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    buffer_->Upload(vertex_data_, 12 * vertex_count_);
  }
  shader->f.Enable(true);
  buffer_->Bind();
  shader->f.Pointer(3, GL_FLOAT, buffer_->normalized(), 0, nullptr);
  glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(index_count_), GL_UNSIGNED_SHORT,
                 index_data_);
  shader->f.Enable(false);
  buffer_->Unbind();
}

std::unique_ptr<MeshCpu> MeshCpu::ViewOf(const MeshCpu& table) {
  auto mesh = std::make_unique<MeshCpu>();
  mesh->vertex_data_ = table.vertex_data_;
  mesh->vertex_count_ = table.vertex_count_;
  mesh->index_data_ = table.index_data_;
  mesh->index_count_ = table.index_count_;
  mesh->texture_bounds_ = table.texture_bounds_;
  mesh->bounding_box_ = table.bounding_box_;
  mesh->direction_box_ = table.direction_box_;
  return mesh;
}

std::unique_ptr<MeshCpu> BuildMesh(int rows, int cols_top, int cols_bottom, const TileCoord& c,
                                   const TilePyramid& pyramid, const Projection& projection,
                                   const std::function<double(double, double)>& distance) {
  auto mesh = std::make_unique<MeshCpu>();
  const math::Vector2 o = pyramid.Origin(c), e = pyramid.Extent(c);
  const int widest = std::max(cols_top, cols_bottom);
  // Each row's vertex count, computed once: the strips must index exactly the
  // vertices the rows hold.
  std::vector<int> columns(rows);
  for (int r = 0; r < rows; ++r) {
    const double t = static_cast<double>(r) / (rows - 1);
    columns[r] = static_cast<int>(cols_top + (cols_bottom - cols_top) * t);
  }
  std::vector<uint16_t> grid(static_cast<size_t>(rows) * widest, 0xFFFF);
  uint16_t next = 0;
  for (int r = 0; r < rows; ++r) {
    const int n = columns[r];
    const double v = r * e.y / (rows - 1) + o.y;
    for (int i = 0; i < n; ++i) {
      const double u = i * e.x / (n - 1) + o.x;
      const double d = distance(u, v);
      mesh->texture_bounds_.Extend({u, v, d});
      const math::Vector3 p = projection.ToDirection(u, v, d);
      mesh->vertices_.insert(mesh->vertices_.end(),
                             {static_cast<float>(u), static_cast<float>(v), static_cast<float>(d)});
      mesh->bounding_box_.Extend(p);
      mesh->direction_box_.Extend(math::Scale(p, 10 / math::Length(p)));
      grid[static_cast<size_t>(r) * widest + i] = next++;
    }
  }
  auto& strip = mesh->indices_;
  for (int r = 0; r + 1 < rows; ++r) {
    const int n0 = columns[r], n1 = columns[r + 1];
    const int k = std::max(n1, n0);
    const double s0 = static_cast<double>(n0 - 1) / (k - 1);
    const double s1 = static_cast<double>(n1 - 1) / (k - 1);
    const size_t row0 = static_cast<size_t>(r) * widest, row1 = row0 + widest;
    if (r > 0) {
      // Two degenerate triangles join this pair of rows to the last.
      strip.push_back(strip.back());
      strip.push_back(grid[row0]);
    }
    for (int i = 0; i < k; ++i) {
      strip.push_back(grid[row0 + static_cast<int>(i * s0 + 0.5)]);
      strip.push_back(grid[row1 + static_cast<int>(i * s1 + 0.5)]);
    }
  }
  const size_t vertex_count = mesh->vertices_.size() / 3;
  // GL reads vertices at whatever index it is given: a mesh with an index
  // past its vertices is dropped here (it draws nothing), never handed on.
  if (std::any_of(strip.begin(), strip.end(), [vertex_count](uint16_t i) { return i >= vertex_count; })) {
    mesh->vertices_.clear();
    strip.clear();
  }
  mesh->vertex_data_ = mesh->vertices_.data();
  mesh->vertex_count_ = mesh->vertices_.size() / 3;
  mesh->index_data_ = mesh->indices_.data();
  mesh->index_count_ = mesh->indices_.size();
  return mesh;
}

std::vector<std::unique_ptr<MeshCpu>> GenerateLevel(
    int32_t level, const TilePyramid& pyramid, const Projection& projection, uint32_t resolution,
    const std::function<double(double, double)>& distance) {
  std::vector<std::unique_ptr<MeshCpu>> meshes;
  const std::array<int32_t, 2> count = pyramid.TileCount(level);
  if (static_cast<int64_t>(count[0]) * count[1] > kMaxTilesPerLevel) return meshes;
  const math::Vector2 ts = pyramid.TileSize(level);
  const double steps = static_cast<double>(resolution) - 1;
  auto stretch = [&projection](double u, double v) {
    return math::Length(projection.Derivative(0, u, v, 1)) /
           math::Length(projection.Derivative(1, u, v, 1));
  };
  // Every tile's shape first, so that a level beyond the vertex budget is
  // refused before any mesh is built.
  struct Shape {
    TileCoord c;
    int rows, cols_top, cols_bottom;
  };
  std::vector<Shape> shapes;
  shapes.reserve(static_cast<size_t>(count[0]) * static_cast<size_t>(count[1]));
  int64_t vertices = 0;
  for (int32_t y = 0; y < count[1]; ++y) {
    for (int32_t x = 0; x < count[0]; ++x) {
      const TileCoord c{x, y, level};
      const math::Vector2 o = pyramid.Origin(c), e = pyramid.Extent(c);
      const double stretch_top = stretch(o.x + e.x / 2, o.y);
      const double stretch_bottom = stretch(o.x + ts.x / 2, o.y + e.y);
      const int base = Rows(steps * ts.y);
      const int rows = Rows(steps * e.y);
      const Shape shape{c, rows, Columns(stretch_top, base, rows), Columns(stretch_bottom, base, rows)};
      // At most the widest row in every row.
      vertices += int64_t{rows} * std::max(shape.cols_top, shape.cols_bottom);
      if (vertices > kMaxLevelVertices) return meshes;
      shapes.push_back(shape);
    }
  }
  for (const Shape& s : shapes) {
    meshes.push_back(BuildMesh(s.rows, s.cols_top, s.cols_bottom, s.c, pyramid, projection, distance));
  }
  return meshes;
}

const std::vector<std::unique_ptr<MeshCpu>>& BuiltinLevel2Meshes() {
  // The tables are the generator's output for that tiling: resolution 16
  // gives the 11 rows of the top patches and 7 of the bottom ones.
  static const auto* meshes = new std::vector<std::unique_ptr<MeshCpu>>(
      GenerateLevel(2, TilePyramid::Make(13312, 6656, 512, 512), SphericalProjection(), 16,
                    [](double, double) { return 100.0; }));
  return *meshes;
}

}  // namespace pano
}  // namespace vzd_photo
