/*
 * Builds, measures and reshapes rectangles held as two corners, `smaller` and `larger`, with y
 * growing from bottom to top, and applies margins to them. The methods return new rectangles and
 * leave their own unchanged. FromCorners sorts its corners, and the factories go through it;
 * WithXs, WithYs and Inset write edges as given and can leave them crossed. Width and Height stay
 * positive even then, so IsWellOrdered is the way to tell.
 */
#include "engine/scene/types/rect.h"

#include <algorithm>
#include <cmath>

#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {

rect rect::FromCorners(glm::vec2 a, glm::vec2 b) {
  rect r;
  r.larger = {std::max(a.x, b.x), std::max(a.y, b.y)};
  r.smaller = {std::min(a.x, b.x), std::min(a.y, b.y)};
  return r;
}

rect rect::FromPoints(float x1, float y1, float x2, float y2) {
  return FromCorners({x1, y1}, {x2, y2});
}

rect rect::CreateAtPoint(glm::vec2 center, float width, float height) {
  // Built at the origin and then moved. A negative size is sorted on the way, so a width of -4
  // gives a rectangle 4 wide.
  return FromPoints(0.0f, 0.0f, width, height).SetCenter(center);
}

rect rect::CreateAtPoint(glm::vec2 center, glm::vec2 size) {
  return CreateAtPoint(center, size.x, size.y);
}

glm::vec2 rect::Center() const {
  return {(larger.x + smaller.x) * 0.5f, (larger.y + smaller.y) * 0.5f};
}

float rect::Width() const { return std::fabs(larger.x - smaller.x); }

float rect::Height() const { return std::fabs(larger.y - smaller.y); }

// Equal edges pass, so a rectangle with no area is well ordered.
bool rect::IsWellOrdered() const { return Left() <= Right() && Bottom() <= Top(); }

std::string rect::ToString() const {
  const glm::vec2 c = Center();
  return StringPrintf("(cx:%.2f, cy:%.2f), (w:%.2f, h:%.2f)", c.x, c.y, Width(), Height());
}

rect rect::Translate(glm::vec2 d) const {
  rect r = *this;
  r.larger += d;
  r.smaller += d;
  return r;
}

rect rect::SetCenter(glm::vec2 center) const { return Translate(center - Center()); }

rect rect::WithXs(float left, float right) const {
  rect r = *this;
  r.smaller.x = left;
  r.larger.x = right;
  return r;
}

rect rect::WithYs(float bottom, float top) const {
  rect r = *this;
  r.smaller.y = bottom;
  r.larger.y = top;
  return r;
}

rect rect::MoveLeftTo(float x) const { return WithXs(x, x + Width()); }

// Keeps the width: x from 2 to 6 moved to a right edge of 10 becomes 6 to 10.
rect rect::MoveRightTo(float x) const { return WithXs(x - Width(), x); }

rect rect::MoveTopTo(float y) const { return WithYs(y - Height(), y); }

rect rect::MoveBottomTo(float y) const { return WithYs(y, y + Height()); }

// Each side moves by `d`, so the width shrinks by twice `d.x`; a negative `d` grows the rectangle.
// Insetting 0 to 4 by 3 crosses the edges, giving 3 and 1.
rect rect::Inset(glm::vec2 d) const {
  rect r = *this;
  r.larger -= d;
  r.smaller += d;
  return r;
}

// Half the lost size comes off each side: at width 10 and f 0.5 the inset is 2.5, leaving 5. Above
// 1 the inset is negative and the rectangle grows.
rect rect::ScaledAboutCenter(float f) const { return Inset((1.0f - f) * Dim() * 0.5f); }

// Scales about the origin, so the position changes too. A negative factor swaps the corners and
// FromCorners sorts them again: 1 to 3 times -2 gives -6 to -2.
rect rect::operator*(float s) const { return FromCorners(smaller * s, larger * s); }

rect rect::Join(const rect& other) const {
  rect r;
  r.smaller = {std::min(Left(), other.Left()), std::min(Bottom(), other.Bottom())};
  r.larger = {std::max(Right(), other.Right()), std::max(Top(), other.Top())};
  return r;
}

rect rect::Join(glm::vec2 point) const {
  rect r;
  r.smaller = {std::min(Left(), point.x), std::min(Bottom(), point.y)};
  r.larger = {std::max(Right(), point.x), std::max(Top(), point.y)};
  return r;
}

rect rect::Intersect(const rect& other) const {
  rect r;
  r.smaller = {std::max(Left(), other.Left()), std::max(Bottom(), other.Bottom())};
  r.larger = {std::min(Right(), other.Right()), std::min(Top(), other.Top())};
  // With no overlap on an axis, both edges collapse to the middle of the gap: 0 to 2 against 5 to
  // 7 gives 3.5 for both, a zero width instead of crossed edges.
  if (r.larger.x < r.smaller.x) {
    const float mid = (r.larger.x + r.smaller.x) * 0.5f;
    r.larger.x = r.smaller.x = mid;
  }
  if (r.larger.y < r.smaller.y) {
    const float mid = (r.larger.y + r.smaller.y) * 0.5f;
    r.larger.y = r.smaller.y = mid;
  }
  return r;
}

// Sharing just an edge gives zero area and does not count, whereas Contains accepts points on the
// edges.
bool rect::Intersects(const rect& other) const { return Intersect(other).Area() > 0.0f; }

bool rect::Contains(const rect& other) const {
  return Left() <= other.Left() && Top() >= other.Top() && Right() >= other.Right() &&
         Bottom() <= other.Bottom();
}

bool rect::Contains(glm::vec2 p) const {
  return Left() <= p.x && p.x <= Right() && Bottom() <= p.y && p.y <= Top();
}

rect rect::ExpandedToAspectRatio(float a) const {
  float width = Width();
  float height = Height();
  // One side grows and the other is kept, so the result covers the original: 4 by 2 becomes 6 by 2
  // for a ratio of 3, and 4 by 4 for a ratio of 1.
  if (a > AspectRatio()) {
    width = height * a;
  } else {
    height = width / a;
  }
  return CreateAtPoint(Center(), width, height);
}

rect rect::ExpandedToMinSize(glm::vec2 size) const {
  return CreateAtPoint(Center(), std::max(Width(), size.x), std::max(Height(), size.y));
}

bool Margins::IsZero() const {
  return top == 0.0f && bottom == 0.0f && left == 0.0f && right == 0.0f;
}

Margins Margins::ToFractions(int width, int height) const {
  // Both sizes must be nonzero, as they are divisors.
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return {top / h, bottom / h, left / w, right / w};
}

Margins Margins::Clamp(float limit) const {
  // The lower bound is applied last, so a negative limit gives 0.
  const auto clamp = [limit](float v) { return std::max(std::min(v, limit), 0.0f); };
  return {clamp(top), clamp(bottom), clamp(left), clamp(right)};
}

rect ApplyMargins(const Margins& fractions, const rect& r) {
  // Both sizes are read before any edge moves, so opposite margins are fractions of the same
  // original: 0 to 100 with left 0.1 and right 0.2 becomes 10 to 80.
  const float width = r.Width();
  const float height = r.Height();
  rect out = r;
  out.smaller.x += width * fractions.left;
  out.smaller.y += height * fractions.bottom;
  out.larger.x -= width * fractions.right;
  out.larger.y -= height * fractions.top;
  return out;
}

rect RemoveMargins(const Margins& fractions, const rect& r) {
  // Undoes ApplyMargins by first recovering the outer size: 70 / (1 - 0.3) is 100, so 10 to 80
  // goes back to 0 to 100. Opposite fractions must add up to less than 1.
  const float w = r.Width() / (1.0f - (fractions.left + fractions.right));
  const float h = r.Height() / (1.0f - (fractions.top + fractions.bottom));
  rect out = r;
  out.smaller.x -= w * fractions.left;
  out.smaller.y -= h * fractions.bottom;
  out.larger.x += w * fractions.right;
  out.larger.y += h * fractions.top;
  return out;
}

}  // namespace quillora
