// FrustumTileIndex numbers the tiles of one frustum, level by level in the
// order of its zoom list and along the Hilbert curve inside a level, and cuts
// the numbering into groups that never cross a level: fixed-size groups (the
// download form) or given tile counts (the stored form). Groups are held as
// runs of equal size, so a frustum of 2^22 tiles in groups of one costs a run
// per level, not an entry per group.
#ifndef VZD_OFFLINE_PAINT_FRUSTUM_TILE_INDEX_H_
#define VZD_OFFLINE_PAINT_FRUSTUM_TILE_INDEX_H_

#include <stdint.h>

#include <iterator>
#include <utility>
#include <vector>

#include "offline/common/proto/offline_api_protos.sx.h"
#include "shared/common/geom/tile_coordinate.sx.h"

namespace carmo_vzd_offline {
namespace paint {

class FrustumTileIndex {
 public:
  // The largest zoom whose tile coordinates the index handles, the largest
  // level difference below the root, and the most tiles of one frustum (the
  // work and memory a frustum from outside data may cost).
  static constexpr int32_t kMaxZoom = 30;
  static constexpr int32_t kMaxLevelDifference = 15;
  static constexpr int64_t kMaxTiles = int64_t{1} << 22;

  // Whether data may describe this frustum: a root tile inside the grid of
  // its zoom, and distinct counted levels within the limits above. The index of any
  // other frustum is empty.
  static bool IsSupported(const TileFrustumId& frustum);

  // Groups of `group_size` tiles inside each level; no groups when the size
  // is below 1.
  FrustumTileIndex(const TileFrustumId& frustum, int32_t group_size);
  // One group per count, up to the first count below 1 or beyond the tiles;
  // `tile_counts` is any range of int32 (a vector, a message's repeated field).
  template <typename Counts, typename = decltype(std::begin(std::declval<const Counts&>()))>
  FrustumTileIndex(const TileFrustumId& frustum, const Counts& tile_counts) : frustum_(frustum) {
    CountLevels();
    for (int32_t c : tile_counts) {
      if (!AppendGroups(c, 1)) break;
    }
  }

  bool LocateTile(const carmo_util::TileCoordinateProto& tile, int32_t* group,
                  int32_t* position) const;
  bool TileAt(int32_t group, int32_t position, carmo_util::TileCoordinateProto* out) const;
  // The zoom of TileAt's coordinate, -1 where TileAt yields none.
  int32_t ZoomAt(int32_t group, int32_t position) const;
  int32_t GroupCount() const { return group_count_; }
  // -1 for a group that does not exist.
  int32_t GroupSize(int32_t group) const;
  // The ordinal of the group's first tile; for GroupCount() the ordinal just
  // after the last grouped tile; -1 for any other group.
  int32_t GroupStart(int32_t group) const;
  // The level of a tile ordinal, -1 beyond the tiles.
  int32_t LevelOfOrdinal(int32_t ordinal) const;
  // The zoom of a counted level, -1 for any other.
  int32_t ZoomOfLevel(int32_t level) const;
  int32_t TileCount() const { return level_starts_.back(); }

  const std::vector<int32_t>& level_starts() const { return level_starts_; }
  // Runs of equal-sized groups held; a measure of the index's memory.
  size_t RunCount() const { return runs_.size(); }

 private:
  // `count` consecutive groups of `size` tiles, from group `first_group` and
  // tile ordinal `first_tile` on.
  struct Run {
    int32_t first_group;
    int32_t first_tile;
    int32_t size;
    int32_t count;
  };

  void CountLevels();
  // Appends `count` groups of `size` tiles after the grouped ones; false, and
  // nothing appended, when the size is below 1 or they would pass the tiles.
  bool AppendGroups(int32_t size, int32_t count);
  // The run holding `group`, or nullptr.
  const Run* RunOfGroup(int32_t group) const;

  TileFrustumId frustum_;
  std::vector<int32_t> level_starts_;
  std::vector<Run> runs_;
  int32_t group_count_ = 0;
  int32_t grouped_tiles_ = 0;
};

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_FRUSTUM_TILE_INDEX_H_
