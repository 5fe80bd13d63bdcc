/*
 * Searches for a covering by refining candidate cells, coarsest first, until the cell budget or
 * the level limits stop it. A quick covering of the region's bounding cap supplies the starting
 * cells; AddCandidate() then sends each one to result_, to queue_ or to deletion. GetCellUnion()
 * normalises the result, and GetCovering() splits it again to respect the minimum level and step.
 * The private steps share region_, queue_ and result_, so one object can work on only one region
 * at a time.
 */
#include "util/geometry/spherix_coverer.h"

#include <algorithm>
#include <new>

SpherixRegionCoverer::~SpherixRegionCoverer() {
  while (!queue_.empty()) {
    DeleteCandidate(queue_.top().candidate, true);
    queue_.pop();
  }
}

void SpherixRegionCoverer::SetMinLevel(int level) {
  min_level_ = std::max(0, std::min(SpherixCellId::kMaxLevel, level));
}

void SpherixRegionCoverer::SetMaxLevel(int level) {
  max_level_ = std::max(0, std::min(SpherixCellId::kMaxLevel, level));
}

// A step of 3 already means 64 child slots per candidate. The rounding in
// SpherixCellUnion::Denormalize() also needs a step that divides 30.
void SpherixRegionCoverer::SetLevelStep(int step) { level_step_ = std::max(1, std::min(3, step)); }

// Returns null when the region misses the cell. Below min_level_ a candidate is not terminal even
// if the region contains it, because it must still be subdivided. With max level 5 and step 2, a
// cell at level 4 is terminal since 4 + 2 exceeds 5.
SpherixRegionCoverer::Candidate* SpherixRegionCoverer::NewCandidate(const SpherixCell& cell) {
  if (!region_->MayIntersect(cell)) return nullptr;
  bool is_terminal = false;
  if (cell.level() >= min_level_) {
    // The containment test only when the level does not already decide.
    if (cell.level() + level_step_ > max_level_ || region_->Contains(cell)) is_terminal = true;
  }
  size_t slots = is_terminal ? 0 : (size_t{1} << MaxChildrenShift());
  size_t size = sizeof(Candidate) + slots * sizeof(Candidate*);
  void* memory = ::operator new(size);
  // Built in place at the front of the raw block, so DeleteCandidate() has to pair an explicit
  // destructor call with operator delete.
  Candidate* candidate = new (memory) Candidate;
  candidate->cell = cell;
  candidate->is_terminal = is_terminal;
  candidate->num_children = 0;
  ++candidates_created_counter_;
  return candidate;
}

// Pass false once the children have been handed to AddCandidate(), which may already have freed
// them.
void SpherixRegionCoverer::DeleteCandidate(Candidate* candidate, bool delete_children) {
  if (delete_children) {
    for (int i = 0; i < candidate->num_children; ++i) DeleteCandidate(candidate->children()[i], true);
  }
  candidate->~Candidate();
  ::operator delete(candidate);
}

// Stores only the descendants num_levels down and returns how many of them are terminal. Cells in
// between are just tested against the region, so a miss prunes the whole branch.
int SpherixRegionCoverer::ExpandChildren(Candidate* candidate, const SpherixCell& cell,
                                         int num_levels) {
  num_levels--;
  SpherixCell child_cells[4];
  cell.Subdivide(child_cells);
  int num_terminals = 0;
  for (int i = 0; i < 4; ++i) {
    if (num_levels > 0) {
      if (region_->MayIntersect(child_cells[i])) {
        num_terminals += ExpandChildren(candidate, child_cells[i], num_levels);
      }
      continue;
    }
    Candidate* child = NewCandidate(child_cells[i]);
    if (child != nullptr) {
      candidate->children()[candidate->num_children++] = child;
      if (child->is_terminal) ++num_terminals;
    }
  }
  return num_terminals;
}

// Takes ownership of the candidate: it is freed here or kept in the queue. Null is accepted, so
// the result of NewCandidate() can be passed straight in.
void SpherixRegionCoverer::AddCandidate(Candidate* candidate) {
  if (candidate == nullptr) return;
  if (candidate->is_terminal) {
    result_.push_back(candidate->cell.id());
    DeleteCandidate(candidate, true);
    return;
  }
  // One level at a time until min_level_ is reached, then whole steps: with minimum 3 and step 2
  // the levels run 2, 3, 5, 7.
  int num_levels = (candidate->cell.level() < min_level_) ? 1 : level_step_;
  int num_terminals = ExpandChildren(candidate, candidate->cell, num_levels);
  // The cell may pass MayIntersect() while none of its descendants do; it then adds nothing.
  if (candidate->num_children == 0) {
    DeleteCandidate(candidate, false);
  } else if (num_terminals == (1 << MaxChildrenShift()) && candidate->cell.level() >= min_level_) {
    // The parent replaces its children in the result.
    candidate->is_terminal = true;
    AddCandidate(candidate);
  } else {
    int shift = MaxChildrenShift();
    // Negated because the queue pops the largest value: coarse cells come first, then those with
    // few children, then few terminals. With step 1, level 2 with 4 children and 3 terminals gives
    // -51 and goes before level 3 with 2 children and 1 terminal, at -57.
    int priority = -((((candidate->cell.level() << shift) + candidate->num_children) << shift) +
                     num_terminals);
    queue_.push(QueueEntry{priority, candidate});
  }
}

// Rounds down to the grid: with minimum 1 and step 3, level 6 becomes 4. Levels at or below the
// minimum pass unchanged.
int SpherixRegionCoverer::AdjustLevel(int level) const {
  if (level_step_ > 1 && level > min_level_) {
    level -= (level - min_level_) % level_step_;
  }
  return level;
}

// Expects sorted input. Coarsening can make neighbours equal or nested, so those are dropped in
// place, but siblings are not merged because their parent could fall off the grid.
void SpherixRegionCoverer::AdjustCellLevels(std::vector<SpherixCellId>* cells) const {
  if (level_step_ == 1) return;
  size_t out = 0;
  for (SpherixCellId id : *cells) {
    int level = id.level();
    int new_level = AdjustLevel(level);
    if (new_level != level) id = id.parent(new_level);
    if (out > 0 && (*cells)[out - 1].contains(id)) continue;
    while (out > 0 && id.contains((*cells)[out - 1])) --out;
    (*cells)[out++] = id;
  }
  cells->resize(out);
}

void SpherixRegionCoverer::GetInitialCandidates() {
  // A quick covering of the bounding cap skips the refinement of coarse levels.
  SpherixRegionCoverer tmp;
  // The helper keeps step 1 and minimum 0, so its cells may be off this object's grid until
  // AdjustCellLevels() runs.
  tmp.SetMaxLevel(max_level_);
  tmp.SetMaxCells(std::min(4, max_cells_));
  std::vector<SpherixCellId> cells;
  tmp.GetFastCovering(region_->GetCapBound(), &cells);
  AdjustCellLevels(&cells);
  for (SpherixCellId id : cells) AddCandidate(NewCandidate(SpherixCell(id)));
}

void SpherixRegionCoverer::GetCoveringInternal(const SpherixRegion& region) {
  region_ = &region;
  candidates_created_counter_ = 0;
  GetInitialCandidates();
  while (!queue_.empty()) {
    Candidate* candidate = queue_.top().candidate;
    queue_.pop();
    // The popped candidate is no longer counted. With a budget of 8, 3 results and 2 queued, 3
    // children still fit but 4 do not, and the cell itself is kept. A single child does not raise
    // the count, and levels below the minimum are refined whatever the budget.
    if (candidate->cell.level() < min_level_ || candidate->num_children == 1 ||
        static_cast<int>(result_.size() + queue_.size()) + candidate->num_children <= max_cells_) {
      for (int i = 0; i < candidate->num_children; ++i) AddCandidate(candidate->children()[i]);
      // The children now belong to AddCandidate(), so only the parent's block is freed.
      DeleteCandidate(candidate, false);
    } else {
      candidate->is_terminal = true;
      AddCandidate(candidate);
    }
  }
  while (!queue_.empty()) {
    DeleteCandidate(queue_.top().candidate, true);
    queue_.pop();
  }
  region_ = nullptr;
}

void SpherixRegionCoverer::GetCovering(const SpherixRegion& region,
                                       std::vector<SpherixCellId>* covering) {
  SpherixCellUnion tmp;
  GetCellUnion(region, &tmp);
  // Normalising may have merged cells above the minimum level or off the grid. Splitting them
  // again can make this list longer than the union.
  tmp.Denormalize(min_level_, level_step_, covering);
}

void SpherixRegionCoverer::GetCellUnion(const SpherixRegion& region, SpherixCellUnion* covering) {
  GetCoveringInternal(region);
  // Also empties result_, which the next call relies on because the search only appends to it.
  covering->InitSwap(&result_);
}

void SpherixRegionCoverer::GetFastCovering(const SpherixCap& cap,
                                           std::vector<SpherixCellId>* covering) {
  cap.GetCellUnionBound(covering);
  CanonicalizeCovering(covering);
}

void SpherixRegionCoverer::CanonicalizeCovering(std::vector<SpherixCellId>* covering) {
  if (max_level_ < SpherixCellId::kMaxLevel || level_step_ > 1) {
    for (SpherixCellId& id : *covering) {
      int level = id.level();
      int new_level = AdjustLevel(std::min(level, max_level_));
      if (new_level != level) id = id.parent(new_level);
    }
  }
  SpherixCellUnion::Normalize(covering);
  // Each pass replaces the neighbouring pair with the deepest common ancestor, losing the least
  // precision. Normalize() then drops at least one cell, so the loop ends.
  while (static_cast<int>(covering->size()) > max_cells_) {
    int best_index = -1, best_level = -1;
    for (size_t i = 0; i + 1 < covering->size(); ++i) {
      int level = SpherixCellId::GetCommonAncestorLevel((*covering)[i], (*covering)[i + 1]);
      level = AdjustLevel(level);
      if (level > best_level) {
        best_level = level;
        best_index = static_cast<int>(i);
      }
    }
    // Stops with more than max_cells_ cells when any further merge would go above the minimum
    // level. It also ends the loop when no pair is left, before best_index is used.
    if (best_level < min_level_) break;
    (*covering)[best_index] = (*covering)[best_index].parent(best_level);
    SpherixCellUnion::Normalize(covering);
  }
  if (min_level_ > 0 || level_step_ > 1) {
    SpherixCellUnion result;
    // Moved out first, because Denormalize() clears its output before reading the cells.
    result.InitRawSwap(covering);
    result.Denormalize(min_level_, level_step_, covering);
  }
}
