/*
 * Keeps a view as one world-to-screen matrix and derives the inverse and the world-to-NDC matrix
 * from it. Moves, zooms and new windows change that matrix and then recalculate the others, so the
 * conversions read matrices that agree. A conversion goes from its source unit to world units and
 * on to the target unit, with centimetres and dp passing through screen pixels and the density.
 * Distances use only the matrix diagonal, while positions use the whole matrix.
 */
#include "engine/camera/camera.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

constexpr float kInchesPerCm = 0.39370078f;
constexpr float kCmPerInch = 2.54f;
constexpr float kCmPerDp = 0.015875f;  // 2.54 / 160
constexpr float kDpPerCm = 62.992126f;  // 160 / 2.54
constexpr float kMinScreenCoverage = 0.0000001f;

// The scales without the translation, which is all a distance needs. This is enough only because
// the view has no rotation.
glm::vec4 Diagonal(const glm::mat4& m) { return {m[0][0], m[1][1], m[2][2], m[3][3]}; }

std::string VectorText(glm::vec2 v) { return StringPrintf("(%.2f, %.2f)", v.x, v.y); }

std::string VectorText(glm::vec3 v) { return StringPrintf("(%.2f, %.2f, %.2f)", v.x, v.y, v.z); }

// Row by row, as the matrix is written on paper.
std::string MatrixText(const glm::mat4& m) {
  std::string text;
  for (int row = 0; row < 4; ++row) {
    // glm indexes the column first, so a printed row takes one element from each of the four
    // columns.
    text += StringPrintf("%f %f %f %f\n", m[0][row], m[1][row], m[2][row], m[3][row]);
  }
  return text;
}

// A whole number of pixels, at least one, with the sign kept.
float SnapToPixels(float pixels) {
  // Zero counts as positive and so becomes 1. For -2.6, 2.6 + 0.5 is cut to 3 and the sign gives
  // -3.
  const float sign = pixels < 0.0f ? -1.0f : 1.0f;
  const float whole = std::trunc(std::fabs(pixels) + 0.5f);
  return (whole > 1.0f ? whole : 1.0f) * sign;
}

// The inverse of a view matrix: a scale on each axis and a translation,
// which every camera operation keeps. The general inverse divides by the
// determinant, the product of the scales, which leaves float range long
// before the scales do (a window 1e30 wide on 1024 pixels has 1e-27 pixels
// per world unit and a determinant of 1e-54); there the matrix is inverted
// through its form instead. Elsewhere the general inverse is kept, so that
// views in float range invert to the same bits as they always did.
glm::mat4 InverseOfView(const glm::mat4& m) {
  // False for a determinant that is zero, subnormal, infinite or NaN, which covers both very small
  // and very large scales.
  if (std::isnormal(glm::determinant(m))) {
    const glm::mat4 general = glm::inverse(m);
    // The determinant can be normal while an element of the inverse still overflows, so each of
    // the sixteen is tested.
    bool finite = true;
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) finite = finite && std::isfinite(general[c][r]);
    }
    if (finite) return general;
  }
  glm::mat4 inverse(1.0f);
  // Each axis maps x to s x + t, so the way back is x / s - t / s.
  for (int axis = 0; axis < 3; ++axis) {
    inverse[axis][axis] = 1.0f / m[axis][axis];
    inverse[3][axis] = -m[3][axis] / m[axis][axis];
  }
  return inverse;
}

}  // namespace

bool IsDistCoordType(CoordType type) {
  switch (type) {
    case CoordType::ScreenDistance:
    case CoordType::WorldDistance:
    case CoordType::CentimeterDistance:
    case CoordType::DpDistance:
      return true;
    case CoordType::ScreenPosition:
    case CoordType::WorldPosition:
      return false;
  }
  // Reached only with a value outside the enum, for instance one cast from an integer.
  QN_EXPECT(false);
  return false;
}

Camera::Camera() {
  // The screen size starts at zero under identity matrices, so this counts as growth by 500 pixels
  // on each side and puts the world origin at the centre.
  SetScreenDim({1000.0f, 1000.0f});
  RecalculateMatrices();
}

void Camera::CopyFrom(const Camera& other) {
  // The derived matrices are copied rather than recalculated, so a FlipY on the source carries
  // over.
  wnd_ = other.wnd_;
  ppi_ = other.ppi_;
  screen_to_ndc_ = other.screen_to_ndc_;
  world_to_screen_ = other.world_to_screen_;
  screen_to_world_ = other.screen_to_world_;
  world_to_ndc_ = other.world_to_ndc_;
}

glm::ivec2 Camera::ScreenDim() const {
  return {static_cast<int>(wnd_.x), static_cast<int>(wnd_.y)};
}

void Camera::SetScreenDim(glm::vec2 size) {
  // Read before the new size replaces it; the growth below is measured from it.
  const glm::vec3 old = wnd_;
  wnd_ = glm::vec3(size, 0.0f);
  // The translation applies first, then the scale: pixel 0 goes to -size / 2 and on to -1, pixel
  // size to +1.
  screen_to_ndc_ = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f / size.x, 2.0f / size.y, 1.0f)) *
                   glm::translate(glm::mat4(1.0f), glm::vec3(-size.x / 2.0f, -size.y / 2.0f, 0.0f));
  // Half the growth on each side keeps the centre; converted with the matrix
  // of the old view.
  const glm::vec2 growth((size.x - old.x) / 2.0f, (size.y - old.y) / 2.0f);
  // From 1000 to 2000 pixels wide at one pixel per unit, the world moves 500 units right and the
  // left edge goes from -500 to -1000. Translate also recalculates, so the new screen_to_ndc_ has
  // to be in place by now.
  Translate(glm::vec2(TranslateCoords(glm::vec4(growth, growth), CoordType::ScreenDistance,
                                      CoordType::WorldDistance)));
}

void Camera::SetWorldWindow(const rect& window) {
  QN_EXPECT(wnd_.x > 0 && wnd_.y > 0);
  QN_EXPECT(window.Width() > 0);
  QN_EXPECT(window.Height() > 0);
  const float screen_aspect = wnd_.x / wnd_.y;
  float width = window.Width();
  float height = window.Height();
  // A 10 x 10 window on a 1000 x 500 screen has aspect 1 against 2, so its width becomes 20. A 40
  // x 2 window has aspect 20, so its height becomes 20.
  if (screen_aspect > width / height) {
    width = height * screen_aspect;
  } else {
    height = width / screen_aspect;
  }
  const rect shown = rect::CreateAtPoint(window.Center(), width, height);
  const float l = shown.Left(), r = shown.Right(), b = shown.Bottom(), t = shown.Top();
  glm::mat4 ortho(1.0f);
  ortho[0][0] = 2.0f / (r - l);
  ortho[1][1] = 2.0f / (t - b);
  ortho[3][0] = -(r + l) / (r - l);
  ortho[3][1] = -(t + b) / (t - b);
  // World-to-NDC is screen_to_ndc_ times world_to_screen_, so removing the screen part from the
  // wanted projection leaves the view.
  world_to_screen_ = glm::inverse(screen_to_ndc_) * ortho;
  RecalculateMatrices();
}

void Camera::Scale(float factor, glm::vec2 p) {
  QN_LOG(kLogCategoryCamera, "scaling Camera -- worldwnd was: %s",
         VisibleWorldRect().ToString().c_str());
  // Only zooming in is refused here, so a view beyond the precision limit can still be zoomed out.
  // The next test also turns away a zero or negative factor when the current scale is positive.
  if (factor > 1.0f && ExceedsFloatPrecision()) {
    // Zooming in further would show float rounding as jitter.
  } else if (world_to_screen_[0][0] * factor <= kMinScale) {
    // Zoomed out as far as it goes.
  } else {
    const glm::vec3 scale(factor, factor, 1.0f);
    QN_LOG(kLogCategoryCamera, "scaling Camera by %s", VectorText(scale).c_str());
    QN_LOG(kLogCategoryCamera, "translating Camera by %s", VectorText(glm::vec3(p, 1.0f)).c_str());
    // Read from right to left: the point moves to the origin, the scale applies, and the point
    // moves back, so it keeps its place on screen. The z offsets of -1 and 1 cancel, as z is not
    // scaled.
    world_to_screen_ = world_to_screen_ * glm::translate(glm::mat4(1.0f), glm::vec3(p, 1.0f)) *
                       glm::scale(glm::mat4(1.0f), scale) *
                       glm::translate(glm::mat4(1.0f), glm::vec3(-p, -1.0f));
  }
  RecalculateMatrices();
  QN_LOG(kLogCategoryCamera, "scaling Camera -- worldwnd now: %s",
         VisibleWorldRect().ToString().c_str());
}

void Camera::Translate(glm::vec2 d) {
  QN_LOG(kLogCategoryCamera, "translating Camera by %s -- (worldwnd was: %s)",
         VectorText(d).c_str(), VisibleWorldRect().ToString().c_str());
  // Multiplied on the right, the shift applies before the scale, so d is in world units at any
  // zoom.
  world_to_screen_ = world_to_screen_ * glm::translate(glm::mat4(1.0f), glm::vec3(d, 0.0f));
  RecalculateMatrices();
  QN_LOG(kLogCategoryCamera, "translated Camera -- worldwnd now: %s",
         VisibleWorldRect().ToString().c_str());
}

// With the centre at (-100, -50) and p = (7, -3), the world moves by (-107, -47), which brings p
// to where the centre was.
void Camera::CenterOn(glm::vec2 p) { Translate(VisibleWorldRect().Center() - p); }

glm::vec4 Camera::TranslateCoords(glm::vec4 v, CoordType from_type, CoordType to_type) const {
  // Tested first so that the usual call costs no out-of-line check.
  if (IsDistCoordType(from_type) != IsDistCoordType(to_type)) {
    QN_EXPECT(IsDistCoordType(from_type) == IsDistCoordType(to_type));
  }
  // Equal types return the input untouched, even for a value outside the enum, once the check
  // above has reported it.
  if (from_type == to_type) return v;
  // Input positions and drawing take these every sample: one product, as the
  // general path would compute it.
  if (from_type == CoordType::ScreenPosition && to_type == CoordType::WorldPosition) {
    return screen_to_world_ * v;
  }
  if (from_type == CoordType::WorldPosition && to_type == CoordType::ScreenPosition) {
    return world_to_screen_ * v;
  }
  return FromWorld(ToWorld(v, from_type), to_type);
}

glm::vec4 Camera::ToWorld(glm::vec4 v, CoordType from) const {
  switch (from) {
    case CoordType::ScreenDistance:
      return v * Diagonal(screen_to_world_);
    case CoordType::ScreenPosition:
      return screen_to_world_ * v;
    case CoordType::WorldDistance:
    case CoordType::WorldPosition:
      return v;
    case CoordType::CentimeterDistance:
    case CoordType::DpDistance:
      return PhysicalToWorld(v, from);
  }
  QN_EXPECT(false);
  return glm::vec4(0.0f);
}

// Kept apart from ToWorld, which stays small enough to inline.
glm::vec4 Camera::PhysicalToWorld(glm::vec4 v, CoordType from) const {
  if (from == CoordType::CentimeterDistance) {
    // At 160 ppi, 1 cm is 0.3937 x 160 = 62.99 pixels.
    return TranslateCoords(v * kInchesPerCm * ppi_, CoordType::ScreenDistance,
                           CoordType::WorldDistance);
  }
  // At 320 ppi, 1 dp is 0.015875 cm, or 2 pixels. Snapping has to happen in pixels, before the
  // zoom comes in, so the result is a whole number of pixels on screen at any scale.
  const glm::vec4 pixels =
      TranslateCoords(v * kCmPerDp, CoordType::CentimeterDistance, CoordType::ScreenDistance);
  const glm::vec4 snapped(SnapToPixels(pixels.x), SnapToPixels(pixels.y), SnapToPixels(pixels.z),
                          SnapToPixels(pixels.w));
  return TranslateCoords(snapped, CoordType::ScreenDistance, CoordType::WorldDistance);
}

glm::vec4 Camera::FromWorld(glm::vec4 w, CoordType to) const {
  switch (to) {
    case CoordType::ScreenDistance:
      return w * Diagonal(world_to_screen_);
    case CoordType::ScreenPosition:
      return world_to_screen_ * w;
    case CoordType::WorldDistance:
    case CoordType::WorldPosition:
      return w;
    case CoordType::CentimeterDistance:
    case CoordType::DpDistance:
      return WorldToPhysical(w, to);
  }
  QN_EXPECT(false);
  return w;
}

glm::vec4 Camera::WorldToPhysical(glm::vec4 w, CoordType to) const {
  if (to == CoordType::CentimeterDistance) {
    return TranslateCoords(w, CoordType::WorldDistance, CoordType::ScreenDistance) *
           (1.0f / ppi_) * kCmPerInch;
  }
  // Nothing is rounded on this way out, so dp do not always survive a round trip: at 160 ppi, 2.6
  // dp snaps to 3 pixels and comes back as 3 dp.
  return TranslateCoords(w, CoordType::WorldDistance, CoordType::CentimeterDistance) * kDpPerCm;
}

glm::vec2 Camera::ConvertPosition(glm::vec2 p, CoordType from, CoordType to) const {
  // The w of 1 lets the matrix translation take effect.
  return glm::vec2(TranslateCoords(glm::vec4(p, 1.0f, 1.0f), from, to));
}

float Camera::ConvertDistance(float d, CoordType from, CoordType to) const {
  // All four components carry the distance and x is returned, so the horizontal scale decides.
  return TranslateCoords(glm::vec4(d), from, to).x;
}

rect Camera::ConvertRect(const rect& r, CoordType from, CoordType to) const {
  rect out;
  out.smaller = ConvertPosition(r.smaller, from, to);
  out.larger = ConvertPosition(r.larger, from, to);
  return out;
}

rect Camera::VisibleWorldRect() const {
  return rect::FromCorners(
      ConvertPosition({0.0f, 0.0f}, CoordType::ScreenPosition, CoordType::WorldPosition),
      ConvertPosition({wnd_.x, wnd_.y}, CoordType::ScreenPosition, CoordType::WorldPosition));
}

float Camera::ScreenPixelsPerWorldUnit() const {
  const glm::vec2 one_pixel =
      ConvertPosition({1.0f, 1.0f}, CoordType::ScreenDistance, CoordType::WorldDistance);
  // At 2 pixels per unit, one pixel is (0.5, 0.5) units, and the ratio of the two diagonals is 2.
  return glm::length(glm::vec2(1.0f, 1.0f)) / glm::length(one_pixel);
}

bool Camera::ExceedsFloatPrecision() const {
  const float k = ScreenPixelsPerWorldUnit();
  const rect window = VisibleWorldRect();
  // The edges hold the largest coordinates in view, so no point inside the window is further out
  // on either axis.
  for (const float v : {window.Left(), window.Bottom(), window.Right(), window.Top()}) {
    if (std::fabs(k * v) > kFloatPrecisionLimit) return true;
  }
  return false;
}

bool Camera::IsWithinZoomLimits() const {
  if (ExceedsFloatPrecision()) return false;
  // Stricter than Scale's own floor by a factor of ten: a scale of 0.001 passes, while 0.0004
  // fails although Scale can reach it.
  return ScreenPixelsPerWorldUnit() > 10.0f * kMinScale;
}

float Camera::ScreenCoverage(float world_width) const {
  const float coverage = world_width / VisibleWorldRect().Width();
  // Written so that NaN fails the first test and becomes 1.
  const float limited = coverage <= 1.0f ? coverage : 1.0f;
  // Zero and negative widths end up at the floor, so the result can be used as a divisor.
  return limited >= kMinScreenCoverage ? limited : kMinScreenCoverage;
}

void Camera::FlipY() {
  // Multiplied on the left, this negates y after the projection. The next recalculation rebuilds
  // the matrix without it, so the flip has to come after the last change of view.
  world_to_ndc_ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) * world_to_ndc_;
}

// Both screen_to_ndc_ and world_to_screen_ must be up to date before this runs. The inverse is set
// before the last log line, which reads the visible window through it.
void Camera::RecalculateMatrices() {
  world_to_ndc_ = screen_to_ndc_ * world_to_screen_;
  screen_to_world_ = InverseOfView(world_to_screen_);
  QN_LOG(kLogCategoryCamera, "recalculating Camera matrices");
  QN_LOG(kLogCategoryCamera, "view:\n%s", MatrixText(world_to_screen_).c_str());
  QN_LOG(kLogCategoryCamera, "world:\n%s", MatrixText(screen_to_ndc_).c_str());
  QN_LOG(kLogCategoryCamera, "new worldwnd: %s)", VisibleWorldRect().ToString().c_str());
}

}  // namespace quillora
