/*
 * Numbers the tiles of a frustum and converts between tile coordinates, groups and positions.
 * Tiles get consecutive ordinals, level after level in zoom-list order and along the cell curve
 * within a level. The level starts are counted first, since appending groups checks against the
 * total tile count. Groups are kept as runs of equal size, which the lookups search by group or by
 * ordinal. An unsupported frustum ends up with no levels and thus no groups, and lookups then
 * report failure through -1, a null pointer or false.
 */
#include "offline/paint/frustum_tile_index.h"

#include <algorithm>

#include "util/geometry/spherix_cellid.h"

namespace carmo_vzd_offline {
namespace paint {

namespace {

// The zoom is checked before it is used as a shift count. At zoom 3 the grid is 8 tiles wide, so x
// and y run from 0 to 7.
bool RootInGrid(const carmo_util::TileCoordinateProto& root) {
  if (root.zoom() < 0 || root.zoom() > FrustumTileIndex::kMaxZoom) return false;
  const int64_t side = int64_t{1} << root.zoom();
  return root.x() >= 0 && root.x() < side && root.y() >= 0 && root.y() < side;
}

// Whether the zoom list goes on with `zoom` as a counted level.
bool CountsLevel(int32_t root_zoom, int32_t zoom) {
  return zoom >= root_zoom && zoom <= FrustumTileIndex::kMaxZoom &&
         zoom - root_zoom <= FrustumTileIndex::kMaxLevelDifference;
}

}  // namespace

// A zoom below the root's ends the list, whatever follows it: with root zoom 3, {3, 2, 9} counts
// zoom 3 alone. Repeated zooms are refused, as one tile would then have two ordinals. An empty
// list is supported and has no tiles.
bool FrustumTileIndex::IsSupported(const TileFrustumId& frustum) {
  const carmo_util::TileCoordinateProto& root = frustum.root_tile();
  if (!RootInGrid(root)) return false;
  int64_t total = 0;
  uint32_t seen = 0;  // bit d: level difference d counted already
  for (int32_t zoom : frustum.zoom_levels()) {
    if (zoom < root.zoom()) break;  // the list ends here by definition
    if (!CountsLevel(root.zoom(), zoom)) return false;
    // CountsLevel has bounded the difference by now, which keeps this shift and the one for the
    // total within range.
    const uint32_t bit = uint32_t{1} << (zoom - root.zoom());
    if ((seen & bit) != 0) return false;
    seen |= bit;
    total += int64_t{1} << (2 * (zoom - root.zoom()));
    // Tested inside the loop, so the sum stops growing as soon as it passes the limit.
    if (total > kMaxTiles) return false;
  }
  return true;
}

// Leaves one entry more than there are levels, the last being the total. Root zoom 3 with {3, 4}
// gives [0, 1, 5]; an unsupported frustum gives [0].
void FrustumTileIndex::CountLevels() {
  level_starts_.clear();
  const carmo_util::TileCoordinateProto& root = frustum_.root_tile();
  int64_t t = 0;
  if (IsSupported(frustum_)) {
    for (int32_t zoom : frustum_.zoom_levels()) {
      if (zoom < root.zoom()) break;
      level_starts_.push_back(static_cast<int32_t>(t));
      t += int64_t{1} << (2 * (zoom - root.zoom()));
    }
  }
  level_starts_.push_back(static_cast<int32_t>(t));
}

FrustumTileIndex::FrustumTileIndex(const TileFrustumId& frustum, int32_t group_size)
    : frustum_(frustum) {
  CountLevels();
  // The levels stay counted, but without groups no tile can be located.
  if (group_size < 1) return;
  for (size_t k = 0; k + 1 < level_starts_.size(); ++k) {
    const int32_t tiles = level_starts_[k + 1] - level_starts_[k];
    // Groups never cross a level, so each level ends with its own smaller remainder: 1, 4 and 16
    // tiles in groups of 3 become 1, then 3 and 1, then five of 3 and 1.
    AppendGroups(group_size, tiles / group_size);
    if (tiles % group_size != 0) AppendGroups(tiles % group_size, 1);
  }
}

bool FrustumTileIndex::AppendGroups(int32_t size, int32_t count) {
  // Appending no groups is a successful no-op, which the constructor relies on for levels smaller
  // than a group; a size below 1 is refused even then.
  if (size < 1 || count < 1) return size >= 1;
  // Computed in 64 bits and before anything changes, so a refused call leaves the index as it was
  // and the 32-bit sums below cannot overflow.
  if (int64_t{grouped_tiles_} + int64_t{size} * count > TileCount()) return false;
  // Neighbours of equal size merge even across a level border, so a run says nothing about levels.
  // Groups of 1, 2 and 2 tiles make two runs.
  if (!runs_.empty() && runs_.back().size == size) {
    runs_.back().count += count;
  } else {
    runs_.push_back(Run{group_count_, grouped_tiles_, size, count});
  }
  group_count_ += count;
  grouped_tiles_ += size * count;
  return true;
}

const FrustumTileIndex::Run* FrustumTileIndex::RunOfGroup(int32_t group) const {
  if (group < 0 || group >= group_count_) return nullptr;
  // Finds the first run starting after the group; the one before it holds the group. The first run
  // starts at group 0, so there is one to step back to.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), group,
                             [](int32_t g, const Run& r) { return g < r.first_group; });
  return &*(it - 1);
}

int32_t FrustumTileIndex::GroupSize(int32_t group) const {
  const Run* run = RunOfGroup(group);
  return run == nullptr ? -1 : run->size;
}

int32_t FrustumTileIndex::GroupStart(int32_t group) const {
  // One past the last group is accepted and gives the end of the grouped tiles, so a group's end
  // can be asked for as the start of the next.
  if (group == group_count_) return grouped_tiles_;
  const Run* run = RunOfGroup(group);
  return run == nullptr ? -1 : run->first_tile + (group - run->first_group) * run->size;
}

int32_t FrustumTileIndex::LevelOfOrdinal(int32_t ordinal) const {
  // With starts [0, 1, 5], ordinal 3 stops at the 5 and yields level 1. Ordinal 5 is the total,
  // finds nothing greater and yields -1.
  auto it = std::upper_bound(level_starts_.begin(), level_starts_.end(), ordinal);
  if (it == level_starts_.end() || it == level_starts_.begin()) return -1;
  return static_cast<int32_t>(it - level_starts_.begin()) - 1;
}

int32_t FrustumTileIndex::ZoomOfLevel(int32_t level) const {
  if (level < 0 || static_cast<size_t>(level) + 1 >= level_starts_.size()) return -1;
  // Counted levels are a prefix of the zoom list, so a level number is also the index into that
  // list.
  return frustum_.zoom_levels(level);
}

bool FrustumTileIndex::LocateTile(const carmo_util::TileCoordinateProto& tile, int32_t* group,
                                  int32_t* position) const {
  const auto& zooms = frustum_.zoom_levels();
  int k = 0;
  while (k < zooms.size() && zooms.Get(k) != tile.zoom()) ++k;
  // The zoom may stand in the list behind the entry that ended it; such a level has no start and
  // no tiles.
  if (k == zooms.size() || static_cast<size_t>(k) + 1 >= level_starts_.size()) return false;
  const carmo_util::TileCoordinateProto& root = frustum_.root_tile();
  const int d = tile.zoom() - root.zoom();
  const int64_t side = int64_t{1} << d;
  // The root's corner at the tile's zoom is subtracted, leaving a column inside the root's square.
  // For root x 1 and d = 1 the columns 2 and 3 become 0 and 1.
  const int64_t i = int64_t{tile.x()} - (int64_t{root.x()} << d);
  const int64_t j = int64_t{tile.y()} - (int64_t{root.y()} << d);
  if (i < 0 || i >= side || j < 0 || j >= side) return false;
  // A leaf cell id on face 0 is twice the position on the curve plus 1; the shift drops that
  // marker bit. TileAt undoes exactly this, so both must change together.
  const int64_t h = static_cast<int64_t>(
      SpherixCellId::FromFaceIJ(0, static_cast<int>(i), static_cast<int>(j)).id() >> 1);
  const int64_t ordinal = level_starts_[k] + h;
  // Groups may cover fewer tiles than the levels have; a tile beyond them belongs to no group.
  if (ordinal >= grouped_tiles_) return false;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), ordinal,
                             [](int64_t o, const Run& r) { return o < r.first_tile; });
  if (it == runs_.begin()) return false;
  const Run& run = *(it - 1);
  // For groups of 1, 2 and 2 tiles, ordinal 3 lies in the run starting at tile 1 and group 1:
  // offset 2 gives group 2, position 0.
  const int64_t offset = ordinal - run.first_tile;
  *group = run.first_group + static_cast<int32_t>(offset / run.size);
  *position = static_cast<int32_t>(offset % run.size);
  return true;
}

int32_t FrustumTileIndex::ZoomAt(int32_t group, int32_t position) const {
  const int32_t size = GroupSize(group);
  if (size == -1 || position < 0 || position >= size) return -1;
  return ZoomOfLevel(LevelOfOrdinal(GroupStart(group) + position));
}

// The inverse of LocateTile; `out` is written only once all checks have passed.
bool FrustumTileIndex::TileAt(int32_t group, int32_t position,
                              carmo_util::TileCoordinateProto* out) const {
  const int32_t size = GroupSize(group);
  if (size == -1 || position < 0 || position >= size) return false;
  const int32_t ordinal = GroupStart(group) + position;
  const int32_t k = LevelOfOrdinal(ordinal);
  if (k == -1) return false;
  const carmo_util::TileCoordinateProto& root = frustum_.root_tile();
  const int32_t zoom = frustum_.zoom_levels(k);
  const int d = zoom - root.zoom();
  const int64_t local = int64_t{ordinal} - level_starts_[k];
  if (local < 0 || local >= (int64_t{1} << (2 * d))) return false;
  int i = 0;
  int j = 0;
  // Rebuilds the leaf id from the position within the level, marker bit included, and takes the
  // column and row from it.
  SpherixCellId(static_cast<uint64_t>(local) * 2 + 1).ToFaceIJ(&i, &j);
  out->set_zoom(zoom);
  out->set_x(static_cast<int32_t>(i + (int64_t{root.x()} << d)));
  out->set_y(static_cast<int32_t>(j + (int64_t{root.y()} << d)));
  return true;
}

}  // namespace paint
}  // namespace carmo_vzd_offline
