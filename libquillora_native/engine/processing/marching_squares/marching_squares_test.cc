/*
 * Checks the boundary walk on small pictures drawn as text: the exact points for one pixel, the
 * turn taken for each kind of neighbourhood, holes, single tracing and the length limit. A Picture
 * turns the text into colour words and hands out a tracer that reads them in place. Where the
 * winding matters, the sign of the enclosed area tells an outer outline from a hole.
 */
#include "engine/processing/marching_squares/marching_squares.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace marching_squares {
namespace {

constexpr uint32_t kIn = 0xFF000000u;

// Rows top to bottom as text, '#' accepted; row 0 of the image is the first.
struct Picture {
  // The width is taken from the first row, so there must be at least one row and all must be
  // equally long; otherwise the row-major index would pick the wrong word.
  explicit Picture(const std::vector<std::string>& rows)
      : width(static_cast<int32_t>(rows[0].size())), height(static_cast<int32_t>(rows.size())) {
    for (const std::string& row : rows) {
      for (char c : row) words.push_back(c == '#' ? kIn : 0u);
    }
  }
  // The predicate keeps a pointer into words, so the tracer must not outlive the picture.
  MarchingSquares<ColorEqualPredicate> Tracer() const {
    return MarchingSquares<ColorEqualPredicate>(ColorEqualPredicate(kIn, width, height, words.data()),
                                                width, height);
  }
  int32_t width, height;
  std::vector<uint32_t> words;
};

// Shoelace sum, left doubled so that it stays an integer; positive for counter-clockwise with y
// up. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2.
long TwiceArea(const Outline& o) {
  long a = 0;
  for (size_t i = 0; i < o.size(); ++i) {
    const glm::ivec2 p = o[i], q = o[(i + 1) % o.size()];
    a += static_cast<long>(p.x) * q.y - static_cast<long>(q.x) * p.y;
  }
  return a;
}

TEST(MarchingSquaresTest, OnePixelIsWalkedCounterClockwise) {
  const Picture one({"#"});
  EXPECT_EQ(one.Tracer().TraceBoundary({0, 0}), (Outline{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // Inside a larger image the walk starts where asked.
  const Picture mid({"...", ".#.", "..."});
  EXPECT_EQ(mid.Tracer().TraceBoundary({2, 2}), (Outline{{2, 2}, {1, 2}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(mid.Tracer().TraceBoundary({0, 0}).empty());
}

TEST(MarchingSquaresTest, DirectionsIncludingSaddles) {
  // Around lattice point (1, 1): pixel (0,0) is bit 1, (1,0) bit 2, (1,1)
  // bit 4, (0,1) bit 8.
  const struct {
    std::vector<std::string> rows;
    Direction previous;
    Direction expected;
  } cases[] = {
      {{"#.", ".#"}, Direction::Unknown, Direction::Right},  // 5
      {{"#.", ".#"}, Direction::Up, Direction::Left},
      {{".#", "#."}, Direction::Unknown, Direction::Up},     // 10
      {{".#", "#."}, Direction::Left, Direction::Down},
      {{"..", "#."}, Direction::Unknown, Direction::Up},     // 8
      {{"..", ".#"}, Direction::Unknown, Direction::Right},  // 4
      {{".#", ".."}, Direction::Unknown, Direction::Down},   // 2
      {{"#.", ".."}, Direction::Unknown, Direction::Left},   // 1
      {{"##", "##"}, Direction::Unknown, Direction::Unknown},
      {{"..", ".."}, Direction::Unknown, Direction::Unknown},
  };
  for (const auto& c : cases) {
    const Picture p(c.rows);
    EXPECT_EQ(p.Tracer().NextDirection({1, 1}, c.previous), c.expected) << c.rows[0] << c.rows[1];
  }
}

TEST(MarchingSquaresTest, ARingHasAnOuterOutlineAndAHole) {
  const Picture ring({"###", "#.#", "###"});
  const std::vector<Outline> outlines = ring.Tracer().TraceAllBoundaries(LatticeRange(3, 3));
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0].size(), 12u);
  EXPECT_EQ(TwiceArea(outlines[0]), 18);
  EXPECT_EQ(outlines[1].size(), 4u);
  // The one-pixel hole is walked clockwise, hence the negative sign.
  EXPECT_EQ(TwiceArea(outlines[1]), -2);
}

TEST(MarchingSquaresTest, EachBoundaryIsTracedOnce) {
  const Picture two({"##..", "##..", "...#"});
  const std::vector<Outline> outlines = two.Tracer().TraceAllBoundaries(LatticeRange(4, 3));
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0].size(), 8u);
  EXPECT_EQ(outlines[1].size(), 4u);
}

TEST(MarchingSquaresTest, OutlinesOverTheLimitAreDropped) {
  // A one-row bar of width w has 2 (w + 1) lattice points on its outline.
  const Picture fits({std::string(37499, '#')});
  EXPECT_EQ(fits.Tracer().TraceBoundary({0, 0}).size(), 75000u);
  // 75002 points: one too many.
  const Picture too_long({std::string(37500, '#')});
  EXPECT_TRUE(too_long.Tracer().TraceBoundary({0, 0}).empty());
  // The sweep drops the walk from (0, 0) after marking 75001 points. The one left, (0, 1), starts
  // a second walk that is dropped as well.
  EXPECT_TRUE(too_long.Tracer().TraceAllBoundaries(LatticeRange(37500, 1)).empty());
}

}  // namespace
}  // namespace marching_squares
}  // namespace quillora
