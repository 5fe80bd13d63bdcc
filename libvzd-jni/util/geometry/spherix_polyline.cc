/*
 * Stores a chain of vertices in an owned array and answers questions about length, position, side
 * and intersection by walking its edges. Edge i runs from vertex i - 1 to vertex i, which is why
 * the loops over edges start at 1. Interpolate and Project report a position together with the
 * index of the next vertex, and UnInterpolate and IsOnRight build on that index. Init, copying and
 * Decode all size the array through Reset before they fill it.
 */
#include "util/geometry/spherix_polyline.h"

#include <algorithm>

#include "base/logging.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_edge.h"
#include "util/geometry/spherix_predicates.h"

SpherixPolyline::SpherixPolyline(const SpherixPolyline& other) {
  // vertices_ is still null from its member initializer, so the delete[] in Reset does nothing
  // here.
  Reset(other.num_vertices_);
  std::copy(other.vertices_, other.vertices_ + num_vertices_, vertices_);
}

SpherixPolyline& SpherixPolyline::operator=(const SpherixPolyline& other) {
  // Without this test, self-assignment would free the source array before copying from it.
  if (this != &other) {
    Reset(other.num_vertices_);
    std::copy(other.vertices_, other.vertices_ + num_vertices_, vertices_);
  }
  return *this;
}

SpherixPolyline::~SpherixPolyline() { delete[] vertices_; }

// Discards the old vertices and leaves count zero vectors for the caller to fill. A count of 0
// stores null, so code that takes the address of the first vertex must rule that out.
void SpherixPolyline::Reset(int count) {
  delete[] vertices_;
  num_vertices_ = count;
  vertices_ = count > 0 ? new SpherixPoint[count] : nullptr;
}

void SpherixPolyline::Init(const std::vector<SpherixLatLng>& vertices) {
  Reset(static_cast<int>(vertices.size()));
  for (int i = 0; i < num_vertices_; ++i) vertices_[i] = vertices[i].ToPoint();
}

void SpherixPolyline::Init(const std::vector<SpherixPoint>& vertices) {
  Reset(static_cast<int>(vertices.size()));
  std::copy(vertices.begin(), vertices.end(), vertices_);
}

SpherixAngle SpherixPolyline::GetLength() const {
  double length = 0;
  for (int i = 1; i < num_vertices_; ++i) {
    length += SpherixPoint::Angle(vertices_[i - 1], vertices_[i]);
  }
  return SpherixAngle(length);
}

SpherixPoint SpherixPolyline::Interpolate(double fraction, int* next_vertex) const {
  DCHECK_GT(num_vertices_, 0);
  if (fraction <= 0) {
    *next_vertex = 1;
    return vertices_[0];
  }
  // The target is used up edge by edge. With edges of 10 and 20 degrees, fraction 0.75 gives 22.5;
  // the first edge takes 10 and the point lies 12.5 along the second.
  double target = fraction * GetLength().radians();
  for (int i = 1; i < num_vertices_; ++i) {
    double length = SpherixPoint::Angle(vertices_[i - 1], vertices_[i]);
    // The strict comparison passes over zero-length edges and moves a target that falls exactly on
    // a vertex to the next edge.
    if (target < length) {
      SpherixPoint result =
          SpherixEdge::InterpolateAtDistance(SpherixAngle(target), vertices_[i - 1], vertices_[i]);
      *next_vertex = (result == vertices_[i]) ? i + 1 : i;
      return result;
    }
    target -= length;
  }
  *next_vertex = num_vertices_;
  // Reached for fractions of 1 or more, when rounding uses up the last edge, and for a single
  // vertex.
  return vertices_[num_vertices_ - 1];
}

double SpherixPolyline::UnInterpolate(const SpherixPoint& point, int next_vertex) const {
  if (num_vertices_ < 2) return 0;
  double sum = 0;
  // Adds the edges before the one holding the point; the loop further down continues the same sum
  // to the full length, so no edge is measured twice. next_vertex must lie between 1 and
  // num_vertices_.
  for (int i = 1; i < next_vertex; ++i) sum += SpherixPoint::Angle(vertices_[i - 1], vertices_[i]);
  double length_to_point = sum + SpherixPoint::Angle(vertices_[next_vertex - 1], point);
  for (int i = next_vertex; i < num_vertices_; ++i) {
    sum += SpherixPoint::Angle(vertices_[i - 1], vertices_[i]);
  }
  // Rounding, or a point off the line, could push the quotient above 1.
  return std::min(1.0, length_to_point / sum);
}

SpherixPoint SpherixPolyline::Project(const SpherixPoint& point, int* next_vertex) const {
  DCHECK_GT(num_vertices_, 0);
  if (num_vertices_ == 1) {
    *next_vertex = 1;
    return vertices_[0];
  }
  double min_distance = 10;  // more than any distance
  int min_index = 1;         // kept when no distance compares (NaN vertices)
  for (int i = 1; i < num_vertices_; ++i) {
    double d = SpherixEdge::GetDistance(point, vertices_[i - 1], vertices_[i]).radians();
    // Being strict, this keeps the first of several equally near edges.
    if (d < min_distance) {
      min_distance = d;
      min_index = i;
    }
  }
  SpherixPoint closest =
      SpherixEdge::GetClosestPoint(point, vertices_[min_index - 1], vertices_[min_index]);
  *next_vertex = min_index + (closest == vertices_[min_index] ? 1 : 0);
  return closest;
}

bool SpherixPolyline::IsOnRight(const SpherixPoint& point) const {
  DCHECK_GE(num_vertices_, 2);
  int next_vertex;
  SpherixPoint closest = Project(point, &next_vertex);
  // The nearest place is an inner vertex, so one edge alone cannot settle the side. The point is
  // on the right if it falls in the wedge swept counterclockwise from the previous vertex to the
  // next one.
  if (closest == vertices_[next_vertex - 1] && next_vertex > 1 && next_vertex < num_vertices_) {
    if (point == vertices_[next_vertex - 1]) return false;
    return Spherix::OrderedAround(vertices_[next_vertex - 2], point, vertices_[next_vertex],
                                  vertices_[next_vertex - 1]);
  }
  // Past the last vertex there is no following edge, so the last edge decides.
  if (next_vertex == num_vertices_) --next_vertex;
  return Spherix::RobustOrientation(point, vertices_[next_vertex], vertices_[next_vertex - 1]) > 0;
}

double SpherixPolyline::TurnAngle(const SpherixPoint& a, const SpherixPoint& b,
                                  const SpherixPoint& c) {
  // Both cross products, so that TurnAngle(a, b, c) = -TurnAngle(c, b, a).
  double angle = SpherixPoint::Angle(SpherixPoint::RobustCrossProduct(a, b),
                                     SpherixPoint::RobustCrossProduct(b, c));
  // Left turns are positive and right turns negative; the angle itself is never negative.
  return Spherix::RobustOrientation(a, b, c) > 0 ? angle : -angle;
}

// Returns true when there is an error and stops at the first. All lengths are checked before any
// neighbouring pair, so a bad length is reported ahead of a duplicate. A valid line leaves error
// untouched.
bool SpherixPolyline::FindValidationError(SpherixError* error) const {
  for (int i = 0; i < num_vertices_; ++i) {
    if (!SpherixPoint::IsUnitLength(vertices_[i])) {
      error->Init(SpherixError::NOT_UNIT_LENGTH, "Vertex %d is not unit length", i);
      return true;
    }
  }
  for (int i = 1; i < num_vertices_; ++i) {
    if (vertices_[i - 1] == vertices_[i]) {
      error->Init(SpherixError::DUPLICATE_VERTICES, "Vertices %d and %d are identical", i - 1, i);
      return true;
    }
    if (vertices_[i - 1] == -vertices_[i]) {
      error->Init(SpherixError::ANTIPODAL_VERTICES, "Vertices %d and %d are antipodal", i - 1, i);
      return true;
    }
  }
  return false;
}

SpherixLatLngRect SpherixPolyline::GetRectBound() const {
  SpherixRectBounder bounder;
  for (int i = 0; i < num_vertices_; ++i) bounder.AddPoint(vertices_[i]);
  return bounder.GetBound();
}

bool SpherixPolyline::MayIntersect(const SpherixCell& cell) const {
  // The crosser below takes the address of vertex 0, which an empty line does not have.
  if (num_vertices_ == 0) return false;
  // Testing every vertex is cheap next to the crossing tests.
  for (int i = 0; i < num_vertices_; ++i) {
    if (cell.Contains(vertices_[i])) return true;
  }
  SpherixPoint cell_vertices[4];
  for (int k = 0; k < 4; ++k) cell_vertices[k] = cell.GetVertex(k);
  for (int j = 0; j < 4; ++j) {
    // One crosser per cell side starts at vertex 0 and is fed the rest in order, so step i tests
    // the edge from i - 1 to i. The mask joins side 3 back to corner 0.
    SpherixEdgeCrosser crosser(&cell_vertices[j], &cell_vertices[(j + 1) & 3], &vertices_[0]);
    for (int i = 1; i < num_vertices_; ++i) {
      // Zero counts as a hit too, not just a positive result.
      if (crosser.CrossingSign(&vertices_[i]) >= 0) return true;
    }
  }
  return false;
}

void SpherixPolyline::Encode(ByteEncoder* encoder) const {
  // One version byte, four count bytes and three 8-byte doubles per vertex.
  encoder->Ensure(5 + 24 * static_cast<size_t>(num_vertices_));
  spherix_coding::Put8(encoder, kEncodingVersion);
  spherix_coding::Put32(encoder, static_cast<uint32_t>(num_vertices_));
  for (int i = 0; i < num_vertices_; ++i) {
    spherix_coding::PutDouble(encoder, vertices_[i].x);
    spherix_coding::PutDouble(encoder, vertices_[i].y);
    spherix_coding::PutDouble(encoder, vertices_[i].z);
  }
}

bool SpherixPolyline::Decode(SpherixDecoder* decoder) {
  // Five bytes cover the version and the count, so both can be read before the vertex data is
  // measured. Each failure returns before Reset, which keeps the old vertices.
  if (decoder->avail() < 5) return false;
  if (decoder->get8() > kEncodingVersion) return false;
  uint32_t count = decoder->get32();
  // Compared in 64 bits against what is left, before anything is allocated;
  // the count must also fit the signed vertex count.
  if (count > static_cast<uint64_t>(decoder->avail()) / 24 || count > INT32_MAX) return false;
  Reset(static_cast<int>(count));
  for (int i = 0; i < num_vertices_; ++i) {
    double x = decoder->getdouble();
    double y = decoder->getdouble();
    double z = decoder->getdouble();
    vertices_[i] = SpherixPoint(x, y, z);
  }
  // Success means that the bytes were complete; unit length and distinct neighbours are checked by
  // FindValidationError.
  return true;
}
