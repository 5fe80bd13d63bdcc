// Boundary tracing on a pixel grid. The walk visits lattice points: point
// (x, y) is the corner shared by the pixels (x - 1, y - 1), (x, y - 1), (x, y)
// and (x - 1, y). Outlines keep the pixels the predicate accepts on their
// left, so with y pointing up they run counter-clockwise around filled
// regions and clockwise around holes.
#ifndef ENGINE_PROCESSING_MARCHING_SQUARES_MARCHING_SQUARES_H_
#define ENGINE_PROCESSING_MARCHING_SQUARES_MARCHING_SQUARES_H_

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/util/dbg/errors.h"

namespace quillora {
namespace marching_squares {

enum class Direction : int32_t { Up = 0, Right = 1, Down = 2, Left = 3, Unknown = 4 };

// Accepts the pixels of a row-major image whose word equals one colour.
class ColorEqualPredicate {
 public:
  ColorEqualPredicate(uint32_t color, int32_t width, int32_t height, const uint32_t* words)
      : color_(color), width_(width), height_(height), words_(words) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  bool operator()(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ &&
           words_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_)] ==
               color_;
  }

 private:
  uint32_t color_;
  int32_t width_;
  int32_t height_;
  const uint32_t* words_;
};

// Every lattice point of a width x height image, (0, 0) to (width, height),
// row by row.
class LatticeRange {
 public:
  class iterator {
   public:
    iterator(glm::ivec2 p, int32_t width) : p_(p), width_(width) {}
    glm::ivec2 operator*() const { return p_; }
    iterator& operator++() {
      if (++p_.x > width_) p_ = {0, p_.y + 1};
      return *this;
    }
    bool operator!=(const iterator& other) const { return p_ != other.p_; }

   private:
    glm::ivec2 p_;
    int32_t width_;
  };

  LatticeRange(int32_t width, int32_t height) : width_(width), height_(height) {}
  iterator begin() const { return iterator({0, 0}, width_); }
  iterator end() const { return iterator({0, height_ + 1}, width_); }

 private:
  int32_t width_;
  int32_t height_;
};

using Outline = std::vector<glm::ivec2>;

template <typename Predicate>
class MarchingSquares {
 public:
  // Longer walks are dropped: they are not worth indexing, and a walk that no
  // longer moves ends here too.
  static constexpr size_t kMaxOutlinePoints = 75001;

  // `in` answers for pixels (x, y) of a width x height image; outside it
  // must answer false.
  MarchingSquares(Predicate in, int32_t width, int32_t height)
      : in_(std::move(in)), width_(width), height_(height) {}

  Direction NextDirection(glm::ivec2 p, Direction previous) const {
    const int code = (in_(p.x - 1, p.y - 1) ? 1 : 0) | (in_(p.x, p.y - 1) ? 2 : 0) |
                     (in_(p.x, p.y) ? 4 : 0) | (in_(p.x - 1, p.y) ? 8 : 0);
    if (code == 5) return previous != Direction::Up ? Direction::Right : Direction::Left;
    if (code == 10) return previous == Direction::Left ? Direction::Down : Direction::Up;
    if ((code & 8) && !(code & 4)) return Direction::Up;
    if ((code & 4) && !(code & 2)) return Direction::Right;
    if ((code & 2) && !(code & 1)) return Direction::Down;
    if ((code & 1) && !(code & 8)) return Direction::Left;
    return Direction::Unknown;
  }

  // The closed outline through `start` (not repeated at the end), or empty
  // when `start` is on no boundary or the outline is too long.
  Outline TraceBoundary(glm::ivec2 start) const {
    Outline outline;
    if (!Walk(start, &outline)) outline.clear();
    return outline;
  }

  // Every non-empty outline met from the points of `range`, in that order;
  // each boundary is traced once.
  template <typename Range>
  std::vector<Outline> TraceAllBoundaries(const Range& range) const {
    const size_t row = static_cast<size_t>(width_) + 1;
    std::vector<bool> visited(row * (static_cast<size_t>(height_) + 1), false);
    const auto bit = [&](glm::ivec2 p) {
      return visited.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(p.x) +
                                                           static_cast<size_t>(p.y) * row);
    };
    std::vector<Outline> outlines;
    for (const glm::ivec2 p : range) {
      if (*bit(p)) continue;
      *bit(p) = true;
      // The points of a dropped walk are marked too, so that a long boundary
      // is not walked again from each of its points.
      Outline outline;
      const bool complete = Walk(p, &outline);
      for (const glm::ivec2 q : outline) *bit(q) = true;
      if (complete && !outline.empty()) outlines.push_back(std::move(outline));
    }
    return outlines;
  }

 private:
  // Appends the points walked from `start`; false when the walk was cut
  // short.
  bool Walk(glm::ivec2 start, Outline* outline) const {
    const Direction first = NextDirection(start, Direction::Unknown);
    if (first == Direction::Unknown) return true;
    glm::ivec2 p = start;
    Direction d = first;
    do {
      if (outline->size() == kMaxOutlinePoints) return false;
      outline->push_back(p);
      p += Step(d);
      const Direction next_dir = NextDirection(p, d);
      QN_EXPECT(next_dir != Direction::Unknown);
      // A boundary never leads off itself; should it, the walk is useless.
      if (next_dir == Direction::Unknown) return false;
      d = next_dir;
    } while (p != start || d != first);
    return true;
  }

  static glm::ivec2 Step(Direction d) {
    switch (d) {
      case Direction::Up:
        return {0, 1};
      case Direction::Right:
        return {1, 0};
      case Direction::Down:
        return {0, -1};
      case Direction::Left:
        return {-1, 0};
      default:
        return {0, 0};
    }
  }

  Predicate in_;
  int32_t width_;
  int32_t height_;
};

}  // namespace marching_squares
}  // namespace quillora

#endif  // ENGINE_PROCESSING_MARCHING_SQUARES_MARCHING_SQUARES_H_
