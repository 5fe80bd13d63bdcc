// Cuts a large loop into pieces that the GLU tessellator handles quickly.
// Its sweep relabels the whole ring of a face each time it splits one, so its
// time grows with the square of the loop's points or faster, and more still
// once the loop's records outgrow the caches; a piece of a few hundred points
// costs it a few microseconds a point whatever the shape.
//
// Pieces are cut along straight lines, each through the middle of the
// piece's points, along an axis or along the piece's prevailing edge
// direction, whichever leaves the smaller pieces. A piece is
// a set of closed contours: its chains of the loop on one side of a line,
// joined along the line between the points where edges cross it, taken in
// pairs in their order along the line. Under the odd rule a piece's interior
// is then exactly the loop's interior on its side, so the pieces do not
// overlap and together make the loop's interior, for loops that touch or
// cross themselves too. A line never passes through a point of its piece: it
// lies strictly between two of their values, on a whole number when an axis
// line between integral coordinates can.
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

  // Where edges cross the cut lines, each shared by the pieces on both sides.
  std::vector<LoopPoint> cut_points;
  std::vector<Piece> pieces;
};

// How cut points are rounded: to what the loop's points can hold, so that a
// cut point is the same for the tessellator and for whoever reads it back
// (both pieces beside a cut share it, so they still make the loop together,
// moved by at most the rounding where cuts cross its edges).
enum class CutRounding { kNone, kFloat, kWhole };

// The pieces of the closed loop through `loop`, each of at most
// `max_piece_points` points where cuts can make it so. A piece that no cut
// makes clearly smaller (every line across it is crossed by many of its
// edges) is kept as it is, whatever its size, and so are all pieces once the
// cuts have made as many points as the loop has.
LoopPieces CutLoop(const std::vector<LoopPoint>& loop, size_t max_piece_points,
                   CutRounding rounding);

}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_LOOP_PIECES_H_
