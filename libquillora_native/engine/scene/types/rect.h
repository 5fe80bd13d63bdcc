// The engine's axis-aligned rectangle of floats, in whatever space its user
// works in (world, screen pixels, texture pixels). y grows upwards: top is the
// larger y. Stored as the larger (right-top) corner, then the smaller
// (left-bottom) one. Constructors order the corners; the mutators do not, so a
// rect can become ill-ordered (IsWellOrdered tells).
#ifndef ENGINE_SCENE_TYPES_RECT_H_
#define ENGINE_SCENE_TYPES_RECT_H_

#include <string>
#include <utility>

#include <glm/vec2.hpp>

namespace quillora {

class rect {
 public:
  using Side = std::pair<glm::vec2, glm::vec2>;

  rect() = default;  // all four values 0

  static rect FromCorners(glm::vec2 a, glm::vec2 b);
  static rect FromPoints(float x1, float y1, float x2, float y2);
  // A rect of that size centred on `center`; negative sizes count as their
  // absolute value.
  static rect CreateAtPoint(glm::vec2 center, float width, float height);
  static rect CreateAtPoint(glm::vec2 center, glm::vec2 size);

  float Left() const { return smaller.x; }
  float Right() const { return larger.x; }
  float Top() const { return larger.y; }
  float Bottom() const { return smaller.y; }
  glm::vec2 LeftTop() const { return {Left(), Top()}; }
  glm::vec2 LeftBottom() const { return {Left(), Bottom()}; }
  glm::vec2 RightTop() const { return {Right(), Top()}; }
  glm::vec2 RightBottom() const { return {Right(), Bottom()}; }
  Side LeftSide() const { return {LeftBottom(), LeftTop()}; }
  Side TopSide() const { return {LeftTop(), RightTop()}; }
  Side RightSide() const { return {RightBottom(), RightTop()}; }
  Side BottomSide() const { return {LeftBottom(), RightBottom()}; }

  // The mean of the two corners.
  glm::vec2 Center() const;
  // Absolute differences, so never negative even when ill-ordered.
  float Width() const;
  float Height() const;
  float Area() const { return Width() * Height(); }
  glm::vec2 Dim() const { return {Width(), Height()}; }
  // Width / Height, unguarded.
  float AspectRatio() const { return Width() / Height(); }
  // Left <= Right and Bottom <= Top; false when any value is NaN.
  bool IsWellOrdered() const;
  // "(cx:%.2f, cy:%.2f), (w:%.2f, h:%.2f)".
  std::string ToString() const;

  friend bool operator==(const rect& a, const rect& b) {
    return a.larger == b.larger && a.smaller == b.smaller;
  }
  friend bool operator!=(const rect& a, const rect& b) { return !(a == b); }

  // None of these re-orders unless it says so.
  rect Translate(glm::vec2 d) const;
  rect SetCenter(glm::vec2 center) const;
  rect MoveLeftTo(float x) const;
  rect MoveRightTo(float x) const;
  rect MoveTopTo(float y) const;
  rect MoveBottomTo(float y) const;
  // Each side moves inwards by d (outwards for a negative d).
  rect Inset(glm::vec2 d) const;
  // f < 1 shrinks, f > 1 grows about the centre.
  rect ScaledAboutCenter(float f) const;
  // Scaled about the origin, re-ordered.
  rect operator*(float s) const;
  rect Join(const rect& other) const;
  rect Join(glm::vec2 point) const;
  // The overlap; an axis without overlap collapses onto the midline of the
  // gap, so the result is never ill-ordered.
  rect Intersect(const rect& other) const;
  // The overlap has a positive area: touching edges do not intersect.
  bool Intersects(const rect& other) const;
  // Closed edges.
  bool Contains(const rect& other) const;
  bool Contains(glm::vec2 point) const;
  // The smallest rect of aspect ratio `a` about the same centre that holds
  // this one.
  rect ExpandedToAspectRatio(float a) const;
  rect ExpandedToMinSize(glm::vec2 size) const;

  // Copies with the stored x values, or y values, replaced.
  rect WithXs(float left, float right) const;
  rect WithYs(float bottom, float top) const;

  glm::vec2 larger{0.0f, 0.0f};   // Right, Top
  glm::vec2 smaller{0.0f, 0.0f};  // Left, Bottom
};

// Margins around a rect: pixels, or fractions of a size.
struct Margins {
  bool IsZero() const;
  // Pixels to fractions of the screen: top and bottom by height, left and
  // right by width.
  Margins ToFractions(int width, int height) const;
  // Each value limited to at most `limit`, then to at least 0.
  Margins Clamp(float limit) const;

  float top = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
};

// The rect with fractions of its own size cut off each side.
rect ApplyMargins(const Margins& fractions, const rect& r);
// The inverse: the rect that ApplyMargins turns into `r`. Fractions summing
// to 1 on an axis give infinities.
rect RemoveMargins(const Margins& fractions, const rect& r);

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_RECT_H_
