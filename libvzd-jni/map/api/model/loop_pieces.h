// Cuts a large loop into pieces that the GLU tessellator handles quickly.
// Its sweep relabels the whole ring of a face each time it splits one, so its
// time grows with the square of the loop's points or faster, and more still
// once the loop's records outgrow the caches; a piece of a few hundred points
// costs it a few microseconds a point whatever the shape.
//
// Pieces are cut along straight lines, each through the middle of the
// piece's points, along an axis, or along the piece's prevailing edge
// direction where lines along the axes would cross many of its edges. A
// piece is a set of closed contours: its chains of the loop on one side of
// a line, joined along the line between the points where edges cross it,
// taken in pairs in their order along the line. Under the odd rule a
// piece's interior is then exactly the loop's interior on its side, so the
// pieces do not overlap and together make the loop's interior, for loops
// that touch or cross themselves too.
//
// The pieces fit together without gaps. A line along an axis lies on a
// value that cut points can hold exactly and never on the value of a point
// of its piece, so its cut points lie on it exactly and its seams are
// straight; where a later cut crosses such a seam, its point is also put
// into the seam of every piece beside it, so that triangles on both sides
// share their corners. A line across the axes keeps farther than twice the
// rounding from every point of its piece, so its rounded cut points stay
// on their side of everything else, and no later line crosses its seams.
// A cut point on a loop edge is computed from that edge as the loop gives
// it and rounded once, so it lies off the edge by at most the rounding.
#ifndef VZD_MAP_API_MODEL_LOOP_PIECES_H_
#define VZD_MAP_API_MODEL_LOOP_PIECES_H_

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

namespace vzd_map {

using LoopPoint = std::array<double, 3>;  // x, y, z; z is 0

struct LoopPieces {
  // A contour names its points by id: ids below the loop's size are positions
  // in the loop, the others cut points (cut_points[id - loop size]).
  using Contour = std::vector<uint32_t>;
  using Piece = std::vector<Contour>;
  // The loop edge of a cut point where a cut crossed an earlier cut.
  static constexpr uint32_t kOnSeam = 0xffffffffu;

  // Where cuts cross the loop's edges or earlier cuts, each shared by the
  // pieces around it.
  std::vector<LoopPoint> cut_points;
  // For each cut point, the loop edge it was cut from (edge i runs from
  // point i to point (i + 1) % n), or kOnSeam.
  std::vector<uint32_t> cut_edges;
  std::vector<Piece> pieces;
  // The points of the pieces that were split, together.
  size_t split_points = 0;
};

// How cut points are rounded: to what the loop's points can hold, so that a
// cut point is the same for the tessellator and for whoever reads it back.
enum class CutRounding { kFloat, kWhole };

// The pieces of the closed loop through `loop`, each of at most
// `max_piece_points` points where cuts can make it so, besides the points
// that cuts of the pieces beside it put into its seams. A piece that no cut
// makes clearly smaller (every line across it is crossed by many of its
// edges) is kept as it is, whatever its size. The cuts make at most as many
// cut points as the loop has points, and the pieces hold at most five times
// the loop's points together (each cut point lies in at most four pieces).
// Splitting a piece costs a few passes over its points: the pieces split
// hold at most `max_split_points` points together (the rest are kept as
// they are), 16 times the loop's points unless given, which bounds the
// cutting's time whatever the shape (the loops measured take 4 to 11.2).
constexpr size_t kMaxSplitPointsPerLoopPoint = 16;
LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding);
LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding, size_t max_split_points);

}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_LOOP_PIECES_H_
