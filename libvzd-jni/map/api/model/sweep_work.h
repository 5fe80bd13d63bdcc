// How much work the GLU tessellator's sweep does over one loop, counted before
// the loop is handed to it. The sweep walks the edges that span its current
// point, so its time grows with the pairs of edges that are active at once,
// and every crossing it splits costs it a walk over those edges again: a
// comb of 64,000 points without a single crossing took 50 s, a star of 2,000
// points (2 million crossings) 99 s. The count is cut off at its budgets, so
// it costs at most O(n log n) plus the budget.
#ifndef VZD_MAP_API_MODEL_SWEEP_WORK_H_
#define VZD_MAP_API_MODEL_SWEEP_WORK_H_

#include <stdint.h>

#include <array>
#include <vector>

#include "map/api/model/loop_pieces.h"

namespace vzd_map {

// All counts are over the loop as the sweep sees it: a run of equal points
// is one vertex, so repeats cannot hide a turn or an edge.
struct SweepWork {
  // For each edge in the sweep's order, the edges active when it starts,
  // once more for each of them it touches or crosses.
  int64_t steps = 0;
  // Pairs of edges, not neighbours in the loop, that touch or cross.
  int64_t crossings = 0;
  // Points whose two neighbours both come before them in the sweep's order,
  // where a stretch of the outline ends: at each the sweep splits a face and
  // walks its whole ring, up to all the points (see FaceWork).
  int64_t turns = 0;
  // Distinct points, a run of equal ones counted once.
  int64_t points = 0;
};

// What the sweep's face splits and joins can cost: at every turn and every
// crossing it walks the ring of a face, up to all the points. A turn costs
// 7 to 10 ns a point for the worst shapes measured (combs at an angle to
// the axes), a crossing up to twice as much (star polygons with all their
// crossings in one piece: 23 ns), so crossings count twice.
inline int64_t FaceWork(const SweepWork& work) {
  return (work.turns + 2 * work.crossings) * work.points;
}

// The work over the closed loop through `points` (x, y, z; z unused). Counting
// stops once `steps` passes `max_steps` or `crossings` passes `max_crossings`;
// turns and points are counted in full.
SweepWork CountSweepWork(const std::vector<LoopPoint>& points, int64_t max_steps,
                         int64_t max_crossings);

// The same over the closed contours of a piece cut from `loop`.
SweepWork CountSweepWork(const LoopPieces::Piece& piece, const std::vector<LoopPoint>& loop,
                         const std::vector<LoopPoint>& cut_points, int64_t max_steps,
                         int64_t max_crossings);

}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_SWEEP_WORK_H_
