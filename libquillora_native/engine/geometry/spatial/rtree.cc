#include "engine/geometry/spatial/rtree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <iterator>

#include <boost/geometry/index/rtree.hpp>

#include "engine/geometry/mesh/mesh_triangle_view.h"
#include "engine/geometry/spatial/boost_adapters.h"
#include "engine/scene/types/rect_functions.h"

namespace quillora {
namespace spatial {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Value = std::pair<rect, geometry::Triangle>;
using Ring = bg::model::ring<glm::vec2>;

// A closed triangle.
constexpr size_t kMinRingPoints = 4;

struct RTree::Tree {
  explicit Tree(const std::vector<Value>& values) : tree(values.begin(), values.end()) {}
  bgi::rtree<Value, bgi::linear<16, 4>> tree;
};

namespace {

// An output iterator that drops what it is given.
struct Discard {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;
  Discard& operator*() { return *this; }
  Discard& operator++() { return *this; }
  Discard& operator++(int) { return *this; }
  template <typename T>
  Discard& operator=(const T&) { return *this; }
};

rect PointBounds(const std::vector<glm::vec2>& points) {
  rect r;
  r.smaller = glm::vec2(FLT_MAX);
  r.larger = glm::vec2(-FLT_MAX);
  for (const glm::vec2& p : points) r = r.Join(p);
  return r;
}

}  // namespace

RTree::RTree(const OptimizedMesh& mesh) { Build({mesh.ToMesh()}); }

RTree::RTree(const std::vector<const OptimizedMesh*>& meshes) {
  std::vector<Mesh> unpacked;
  unpacked.reserve(meshes.size());
  for (const OptimizedMesh* mesh : meshes) unpacked.push_back(mesh->ToMesh());
  // An empty list is an empty mesh, reported like one.
  if (unpacked.empty()) unpacked.emplace_back();
  Build(unpacked);
}

RTree::~RTree() = default;

void RTree::Build(const std::vector<Mesh>& meshes) {
  std::vector<Value> values;
  std::vector<glm::vec2> positions;
  for (const Mesh& mesh : meshes) {
    const MeshTriangleView view(mesh);
    values.reserve(values.size() + view.NumTriangles());
    for (size_t t = 0; t < view.NumTriangles(); ++t) {
      if (!view.IsComplete(t)) continue;
      const geometry::Triangle triangle{view.Vertex(t, 0).position, view.Vertex(t, 1).position,
                                        view.Vertex(t, 2).position};
      values.emplace_back(triangle.Envelope(), triangle);
      const glm::vec2 a = triangle.p1 - triangle.p0, b = triangle.p2 - triangle.p0;
      has_area_ = has_area_ || a.x * b.y - a.y * b.x != 0.0f;
    }
    std::vector<glm::vec2> mesh_positions;
    mesh.GetPositions(&mesh_positions);
    positions.insert(positions.end(), mesh_positions.begin(), mesh_positions.end());
  }
  tree_ = std::make_unique<Tree>(values);

  if (positions.empty()) return;
  bg::model::multi_point<glm::vec2> cloud(positions.begin(), positions.end());
  Ring hull;
  bg::convex_hull(cloud, hull);
  outline_.assign(hull.begin(), hull.end());
  // On nearly collinear points in float the hull can come back with points
  // missing; a hull always has the points' box, so a different box means
  // the box's corners outline the element instead.
  const rect box = PointBounds(positions);
  if (outline_.size() < kMinRingPoints || !(PointBounds(outline_) == box)) {
    outline_ = {box.LeftBottom(), box.RightBottom(), box.RightTop(), box.LeftTop(), box.LeftBottom()};
    outline_tolerance_ = 0.0f;
    return;
  }
  const double tolerance = 0.01 * std::max<double>(box.Width(), box.Height());
  outline_tolerance_ = static_cast<float>(tolerance);
  if (outline_.size() > 4 && outline_tolerance_ >= 0.0f) {
    Ring simplified;
    bg::simplify(hull, simplified, outline_tolerance_);
    // A ring simplified below a triangle comes back empty or degenerate:
    // the hull stays then, or the bounds would lose the element.
    if (simplified.size() >= kMinRingPoints && simplified.size() < outline_.size()) {
      outline_.assign(simplified.begin(), simplified.end());
      return;
    }
  }
  outline_tolerance_ = 0.0f;
}

size_t RTree::size() const { return tree_->tree.size(); }

bool RTree::Intersects(const rect& r, const glm::mat4& m) const {
  const glm::vec2 lb = TransformPoint(m, r.LeftBottom());
  const glm::vec2 rb = TransformPoint(m, r.RightBottom());
  const glm::vec2 rt = TransformPoint(m, r.RightTop());
  const glm::vec2 lt = TransformPoint(m, r.LeftTop());
  const geometry::Triangle first{lb, rb, lt};
  const geometry::Triangle second{rb, rt, lt};
  // The carried corners' bounds: the query's box in the element's space.
  const rect q = rect::FromCorners(lb, rb).Join(rt).Join(lt);
  bool hit = false;
  // Once a triangle is hit every further candidate is refused at once; the
  // plain query avoids the allocating query iterator.
  const auto exact = [&](const Value& v) {
    if (!hit) hit = first.Intersects(v.second) || second.Intersects(v.second);
    return false;
  };
  tree_->tree.query(bgi::intersects(q) && bgi::satisfies(exact), Discard());
  return hit;
}

rect RTree::Bounds(const glm::mat4& m) {
  if (bounds_cache_.has_value() && bounds_cache_->first == m) return bounds_cache_->second;
  ++bounds_computations_;
  const float tol = outline_tolerance_;
  const glm::vec2 o = TransformPoint(m, {0, 0});
  const glm::vec2 dx = TransformPoint(m, {tol, 0}) - o;
  const glm::vec2 dy = TransformPoint(m, {0, tol}) - o;
  const float ex = std::max(std::fabs(dx.x), std::fabs(dy.x));
  const float ey = std::max(std::fabs(dx.y), std::fabs(dy.y));
  std::vector<glm::vec2> carried = outline_;
  const rect result = PointBounds(TransformPoints(&carried, m)).Inset({-ex, -ey});
  bounds_cache_.emplace(m, result);
  return result;
}

Mesh RTree::DebugMesh() {
  Mesh mesh;
  for (const Value& v : tree_->tree) {
    for (const glm::vec2& p : {v.second.p0, v.second.p1, v.second.p2}) {
      vertex corner(p);
      corner.color = glm::vec4(1.0f, 0.0f, 0.0f, 0.5f);
      mesh.verts.push_back(corner);
    }
  }
  mesh.GenSequentialIndices();
  return mesh;
}

}  // namespace spatial
}  // namespace quillora
