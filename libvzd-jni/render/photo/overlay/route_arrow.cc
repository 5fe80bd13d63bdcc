/*
 * Builds the bent arrow as a small triangle mesh and draws it twice, first as a shadow and then as
 * the fill. A new turn angle or a new surface only drops the GL buffers; the next Draw sees them
 * missing, runs BuildShape and uploads again. The heading goes into the matrix instead, so
 * changing it costs no rebuild.
 */
#include "render/photo/overlay/route_arrow.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace vzd_photo {
namespace overlay {
namespace {

constexpr double kPi = 3.141592653589793;
// These numbers refer to vertices 0 to 30 in the exact order BuildShape adds them, so neither side
// can be reordered alone.
constexpr uint8_t kFixedIndices[] = {
    0,  4,  1,  1,  4,  3,  1,  2,  3,  0,  5,  1,  1,  5,  6,  10, 5,  6,  10, 5,  0,
    10, 6,  7,  10, 0,  8,  11, 7,  10, 11, 20, 9,  11, 9,  10, 7,  12, 11, 12, 13, 11,
    13, 14, 11, 14, 15, 11, 15, 16, 11, 16, 17, 11, 17, 18, 11, 18, 19, 11, 19, 20, 11,
    21, 8,  10, 21, 30, 9,  21, 9,  10, 8,  22, 21, 22, 23, 21, 23, 24, 21, 24, 25, 21,
    25, 26, 21, 26, 27, 21, 27, 28, 21, 28, 29, 21, 29, 30, 21};
static_assert(sizeof(kFixedIndices) == 99, "33 triangles");
constexpr float kFill[] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr float kShadow[] = {0, 0, 0, 0.6f};
constexpr double kLift = static_cast<double>(0.02f);
constexpr double kRxCos = 0.9903550441960673, kRxSin = 0.13855282904150834;

// Tilts the shape about its own origin first, raising its far end by about 8 degrees, and then
// moves it 4 units forward and `z` up.
math::Matrix4 Lift(double z) {
  math::Matrix4 m;
  math::SetTranslation(0, 4.0, z, &m);
  math::Matrix4 rx;
  rx.m = {1, 0, 0, 0, 0, kRxCos, kRxSin, 0, 0, -kRxSin, kRxCos, 0, 0, 0, 0, 1};
  math::Multiply(m, rx, &m);
  return m;
}

}  // namespace

math::Vector3 ArrowAnchor(const math::LocalView& view) {
  const math::Vector3 r1 = math::Column(view.eye_to_local(), 1);
  const math::Vector3 r2 = math::Column(view.eye_to_local(), 2);
  return math::Subtract(math::Scale(r2, -1.9), r1);
}

void RouteArrow::SetTurnAngle(float a) {
  turn_angle_ = a;
  vertex_buffer_.reset();
  index_buffer_.reset();
}

void RouteArrow::OnSurfaceCreated() {
  vertex_buffer_.reset();
  index_buffer_.reset();
}

void RouteArrow::BuildShape() {
  double a = turn_angle_;
  // Angles from Java are bounded before the wrap loop.
  if (!std::isfinite(a)) a = 0;
  // Without this the loops below could hang: at 1e17, subtracting 2π no longer changes a double.
  if (std::fabs(a) > 1e6) a = std::fmod(a, 2 * kPi);
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  // The shape is always built for a left bend of `alpha`; a negative angle is mirrored at the end.
  // So 3π/2 wraps to -π/2, is built as π/2 and then flipped.
  const double alpha = std::fabs(a), c = std::cos(alpha), s = std::sin(alpha);
  vertices_.clear();
  indices_.assign(std::begin(kFixedIndices), std::end(kFixedIndices));
  auto add = [&](double x, double y, double coverage) {
    vertices_.insert(vertices_.end(),
                     {static_cast<float>(x), static_cast<float>(y), static_cast<float>(coverage)});
  };
  add(0, 0, 0);
  add(0.1, 0, 1);
  add(0.2, 0, 0);
  add(0.2, -1, 0);
  add(0, -1, 0);
  // From here on, points are given in the frame of the turned head and rotated by `alpha` about
  // the origin. The tip, (0.1, 0.9) when straight, lands at (-0.9, 0.1) for π/2.
  add(0.1 * c, 0.1 * s, 1);
  add(0.2 * c, 0.2 * s, 0);
  add(0.2 * c - 0.5 * s, 0.2 * s + 0.5 * c, 0);
  add(-0.5 * s, 0.5 * c, 0);
  add(0.1 * c - 0.9 * s, 0.1 * s + 0.9 * c, 0);
  add(0.1 * c - 0.82 * s, 0.1 * s + 0.82 * c, 1);
  const double k1x = 0.3 * c - 0.48 * s, k1y = 0.3 * s + 0.48 * c;
  add(k1x, k1y, 1);
  // Rounds a barb with nine outline points, 18 degrees apart and 0.03 from its centre. The second
  // call mirrors the start and step of the first, as the barbs lie on opposite sides of the head's
  // axis.
  auto arc = [&](double kx, double ky, float start, float step) {
    for (int i = 0; i <= 8; ++i) {
      const float beta = start + step * static_cast<float>(i);
      const double cb = std::cos(static_cast<double>(beta)), sb = std::sin(static_cast<double>(beta));
      add(kx + 0.03 * (c * cb - s * sb), ky + 0.03 * (s * cb + c * sb), 0);
    }
  };
  arc(k1x, k1y, -1.9634954f, 0.31415927f);
  const double k2x = -0.1 * c - 0.48 * s, k2y = -0.1 * s + 0.48 * c;
  add(k2x, k2y, 1);
  arc(k2x, k2y, -1.1780972f, -0.31415927f);
  // The bend: a fan about vertex 1 from vertex 2 round to vertex 6.
  indices_.insert(indices_.end(), {1, 2, 31});
  // Each triangle names the vertex that the next pass will add. For π/3 the loop adds 31 to 41 and
  // ends on {1, 41, 42}. Steps of π/32 up to π keep the indices far below the 255 a byte can hold.
  for (float x = 0; x < alpha; x += 0.09817477f) {
    const int k = static_cast<int>(vertices_.size() / 3);
    add(0.2 * std::cos(static_cast<double>(x)), 0.2 * std::sin(static_cast<double>(x)), 0);
    indices_.insert(indices_.end(), {1, static_cast<uint8_t>(k), static_cast<uint8_t>(k + 1)});
  }
  // The last triangle points at a vertex that was not added, so it is closed on vertex 6. At angle
  // 0 the loop does not run and {1, 2, 31} becomes {1, 2, 6}.
  indices_.back() = 6;
  if (a < 0) {
    for (size_t i = 0; i < vertices_.size(); i += 3) vertices_[i] = -vertices_[i];
  }
}

void RouteArrow::Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::LocalView& view) {
  if (vertex_buffer_ == nullptr || index_buffer_ == nullptr) {
    BuildShape();
    vertex_buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    vertex_buffer_->Upload(vertices_.data(), vertices_.size() * sizeof(float));
    index_buffer_ =
        std::make_unique<carmo_shared_glsl::VertexBuffer<char, 1>>(GL_ELEMENT_ARRAY_BUFFER);
    index_buffer_->Upload(indices_.data(), indices_.size());
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // Mirroring for a right turn reverses the winding of the triangles, so culling would hide one of
  // the two bends.
  glDisable(GL_CULL_FACE);
  const math::Vector3 p = ArrowAnchor(view);
  shader->e.Set1f(0);
  shader->f.Set1f(1.0f);
  vertex_buffer_->Bind();
  shader->b.Pointer(3, GL_FLOAT, false, 0, nullptr, true);
  index_buffer_->Bind();
  math::Matrix4 m;
  math::SetTranslation(p.x, p.y, p.z, &m);
  const float pose_heading = math::ToFloat(view.pose().heading * math::kDegToRad);
  // Headings grow clockwise but RotateZ turns counter-clockwise, hence pose minus arrow;
  // `heading_` must be in radians like the converted pose heading.
  math::RotateZ(static_cast<double>(pose_heading) - heading_, &m);
  const GLsizei count = static_cast<GLsizei>(indices_.size());
  // With the depth test off the later draw wins, so the shadow has to come first.
  for (const bool shadow : {true, false}) {
    math::Matrix4 mvp;
    math::Multiply(view.local_to_clip(), m, &mvp);
    math::Multiply(mvp, Lift(shadow ? -kLift : kLift), &mvp);
    const auto f = math::ToFloats(mvp);
    shader->a.SetMatrix4(f.data(), f.size());
    const float* colour = shadow ? kShadow : kFill;
    shader->d.Set4f(colour[0], colour[1], colour[2], colour[3]);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_BYTE, nullptr);
  }
  shader->b.Enable(false);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace overlay
}  // namespace vzd_photo
