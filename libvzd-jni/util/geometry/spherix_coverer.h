// SpherixRegionCoverer: approximates a region by a small list of cells whose
// levels lie in a range and on a level grid.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_COVERER_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_COVERER_H_

#include <queue>
#include <utility>
#include <vector>

#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_cellunion.h"
#include "util/geometry/spherix_region.h"

// Holds the limits for a covering together with the working state of the search that applies them.
// The setters take effect at the next call, and GetCovering() builds on GetCellUnion(), which
// fills and then empties result_. Candidates are owned by raw pointer through the queue, and the
// destructor frees those still waiting.
class SpherixRegionCoverer {
 public:
  static constexpr int kDefaultMaxCells = 8;

  SpherixRegionCoverer() = default;
  // A copy would hold the same candidate pointers and free them a second time.
  SpherixRegionCoverer(const SpherixRegionCoverer&) = delete;
  SpherixRegionCoverer& operator=(const SpherixRegionCoverer&) = delete;
  ~SpherixRegionCoverer();

  void SetMinLevel(int level);
  void SetMaxLevel(int level);
  void SetLevelStep(int step);
  // A target rather than a hard bound: the minimum level takes precedence and can force more
  // cells.
  void SetMaxCells(int max_cells) { max_cells_ = max_cells; }
  int min_level() const { return min_level_; }
  int max_level() const { return max_level_; }
  int level_step() const { return level_step_; }
  int max_cells() const { return max_cells_; }

  void GetCovering(const SpherixRegion& region, std::vector<SpherixCellId>* covering);
  void GetCellUnion(const SpherixRegion& region, SpherixCellUnion* covering);
  // A quick covering of a cap from its cell-union bound.
  void GetFastCovering(const SpherixCap& cap, std::vector<SpherixCellId>* covering);

 private:
  // Allocate only through NewCandidate() and free through DeleteCandidate(); a plain new would
  // leave no room for the child slots.
  struct Candidate {
    SpherixCell cell;
    bool is_terminal;
    int num_children;
    // 2^(2 level_step) child slots follow in the same allocation (none for a
    // terminal candidate).
    Candidate** children() {
      return reinterpret_cast<Candidate**>(reinterpret_cast<char*>(this) + sizeof(Candidate));
    }
  };
  // The slots begin sizeof(Candidate) bytes into the block, so that offset must suit a pointer.
  static_assert(sizeof(Candidate) % alignof(Candidate*) == 0, "child slots must be aligned");
  struct QueueEntry {
    int priority;
    Candidate* candidate;
    // std::priority_queue pops its largest entry, so AddCandidate() stores negated values to get
    // the coarsest cell first.
    bool operator<(const QueueEntry& o) const { return priority < o.priority; }
  };

  Candidate* NewCandidate(const SpherixCell& cell);
  static void DeleteCandidate(Candidate* candidate, bool delete_children);
  int ExpandChildren(Candidate* candidate, const SpherixCell& cell, int num_levels);
  void AddCandidate(Candidate* candidate);
  int AdjustLevel(int level) const;
  void AdjustCellLevels(std::vector<SpherixCellId>* cells) const;
  void CanonicalizeCovering(std::vector<SpherixCellId>* covering);
  void GetInitialCandidates();
  void GetCoveringInternal(const SpherixRegion& region);
  // Log2 of the slot count: steps 1, 2 and 3 give 4, 16 and 64 slots. It is also the field width
  // in the queue priority.
  int MaxChildrenShift() const { return 2 * level_step_; }

  int min_level_ = 0;
  int max_level_ = SpherixCellId::kMaxLevel;
  int level_step_ = 1;
  int max_cells_ = kDefaultMaxCells;
  // Points at the caller's region only while a search runs and is null otherwise.
  const SpherixRegion* region_ = nullptr;
  std::vector<SpherixCellId> result_;
  std::priority_queue<QueueEntry> queue_;
  int candidates_created_counter_ = 0;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_COVERER_H_
