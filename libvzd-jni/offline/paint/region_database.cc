/*
 * Keeps the list of regions and unassigned frustum records, plus one resources file per completed
 * region that gives each slot of its groups a frustum record. A region enters incomplete and
 * frustum records wait unassigned until OnRegionProcessed puts them into slots; deleting or
 * completing a region again sends displaced records back through RetireFrustum. A tile is served
 * by finding the best complete region, then the group and slot, then the record there. The entry
 * points take mutex_, and the helpers expect it held and the list loaded. Added regions and
 * records live in memory until Commit or another list write.
 */
#include "offline/paint/region_database.h"

#include <utility>

#include "offline/common/io/file_util.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/frustum_tile_index.h"
#include "offline/paint/stored_list.h"
#include "serix/io/coded_stream.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;
using common::StatusOr;

const char kRegionListFileName[] = "paint-regions.data";

namespace {

// Every resources message is inserted with weight 1, so this is a number of regions, not of bytes.
constexpr int kResourcesCacheUnits = 16;

Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }
Status NotFound() { return Status(common::kNotFound, 0); }

// Order counts: {4, 5} and {5, 4} are different frustums, and a list repeated within itself
// matches neither.
bool SameZoomList(const TileFrustumId& a, const TileFrustumId& b) {
  if (a.zoom_levels_size() != b.zoom_levels_size()) return false;
  for (int i = 0; i < a.zoom_levels_size(); ++i) {
    if (a.zoom_levels(i) != b.zoom_levels(i)) return false;
  }
  return true;
}

bool HasZoom(const TileFrustumId& frustum, int32_t zoom) {
  for (int32_t z : frustum.zoom_levels()) {
    if (z == zoom) return true;
  }
  return false;
}

// Whether a group read from data can be used in arithmetic: its root zoom
// keeps 2^zoom inside 64 bits and its sizes are positive.
bool UsableGroup(const TileFrustumGroup& group) {
  const int32_t zoom = group.frustum_id().root_tile().zoom();
  return zoom >= 0 && zoom <= FrustumTileIndex::kMaxZoom && group.width() >= 1 &&
         group.height() >= 1;
}

// The offset of `value` from `origin` on a grid of 2^zoom that wraps.
int64_t WrappedOffset(int64_t value, int64_t origin, int32_t zoom) {
  // Both values must lie in the grid. At zoom 4, value 0 seen from origin 15 gives -15 + 16 = 1,
  // the column just past the edge where the grid wraps.
  int64_t d = value - origin;
  if (d < 0) d += int64_t{1} << zoom;
  return d;
}

bool InGroup(const TileFrustumGroup& group, int64_t x, int64_t y, int64_t* slot) {
  // Slots run row by row. `slot` is written only on success, so callers may pass it uninitialized
  // and use it after true alone.
  if (x < 0 || x >= group.width() || y < 0 || y >= group.height()) return false;
  *slot = x + y * group.width();
  return true;
}

}  // namespace

// Shifts the tile up to the root zoom and takes its offset from the group's root. With root (4,
// 15, 3) and width 2, tile (6, 2, 13) becomes (0, 3) at zoom 4, offset (1, 0), slot 1. The first
// group that holds the tile wins, and the outputs stay untouched when none does.
bool TileInRegion(const carmo_util::TileCoordinateProto& tile, const OfflinePaintRegion& region,
                  int* group, int64_t* slot) {
  for (int k = 0; k < region.frustum_groups_size(); ++k) {
    const TileFrustumGroup& g = region.frustum_groups(k);
    // The zoom list decides before the position: a tile inside the group's area at a zoom the
    // frustum does not list has no slot.
    if (!UsableGroup(g) || !HasZoom(g.frustum_id(), tile.zoom())) continue;
    const carmo_util::TileCoordinateProto& root = g.frustum_id().root_tile();
    const int32_t d = tile.zoom() - root.zoom();
    // A tile above the root zoom lies in no group; shifts stay below 64.
    if (d < 0 || d > 31) continue;
    const int64_t x = WrappedOffset(int64_t{tile.x()} >> d, root.x(), root.zoom());
    const int64_t y = WrappedOffset(int64_t{tile.y()} >> d, root.y(), root.zoom());
    if (InGroup(g, x, y, slot)) {
      *group = k;
      return true;
    }
  }
  return false;
}

// Places a frustum by its root rather than by one of its tiles. Zoom and zoom list must be equal,
// so a frustum over the same ground with other zooms does not fit the slot.
bool FrustumInRegion(const OfflinePaintRegion& region, const TileFrustumId& frustum, int* group,
                     int64_t* slot) {
  for (int k = 0; k < region.frustum_groups_size(); ++k) {
    const TileFrustumGroup& g = region.frustum_groups(k);
    const carmo_util::TileCoordinateProto& root = g.frustum_id().root_tile();
    if (!UsableGroup(g) || root.zoom() != frustum.root_tile().zoom() ||
        !SameZoomList(g.frustum_id(), frustum)) {
      continue;
    }
    const int64_t dx = WrappedOffset(frustum.root_tile().x(), root.x(), root.zoom());
    const int64_t dy = WrappedOffset(frustum.root_tile().y(), root.y(), root.zoom());
    if (InGroup(g, dx, dy, slot)) {
      *group = k;
      return true;
    }
  }
  return false;
}

// Intersects the two groups as rectangles of root tiles, in grid coordinates rather than slot
// offsets. Columns 2 to 4 and 4 to 8 give x0 = 4 and width 1. Groups that merely touch do not
// overlap, and the outputs are written only on true.
bool OverlapFrustumGroups(const TileFrustumGroup& a, const TileFrustumGroup& b, int64_t* x0,
                          int64_t* y0, int64_t* width, int64_t* height) {
  const carmo_util::TileCoordinateProto& ra = a.frustum_id().root_tile();
  const carmo_util::TileCoordinateProto& rb = b.frustum_id().root_tile();
  if (ra.zoom() != rb.zoom() || !SameZoomList(a.frustum_id(), b.frustum_id())) return false;
  const int64_t left = std::max<int64_t>(ra.x(), rb.x());
  const int64_t top = std::max<int64_t>(ra.y(), rb.y());
  // The sums are made in 64 bits because a root coordinate plus a width may exceed 32.
  const int64_t right = std::min<int64_t>(int64_t{ra.x()} + a.width(), int64_t{rb.x()} + b.width());
  const int64_t bottom =
      std::min<int64_t>(int64_t{ra.y()} + a.height(), int64_t{rb.y()} + b.height());
  if (left >= right || top >= bottom) return false;
  *x0 = left;
  *y0 = top;
  *width = right - left;
  *height = bottom - top;
  return true;
}

// Groups with different zoom lists are never compared by area, so two regions can cover the same
// ground and still not overlap here.
bool RegionsOverlap(const OfflinePaintRegion& a, const OfflinePaintRegion& b) {
  int64_t x0, y0, w, h;
  for (const TileFrustumGroup& ga : a.frustum_groups()) {
    for (const TileFrustumGroup& gb : b.frustum_groups()) {
      if (OverlapFrustumGroups(ga, gb, &x0, &y0, &w, &h)) return true;
    }
  }
  return false;
}

// Bounds the geometry before anything is sized by it: OnRegionProcessed creates one record for
// every slot counted here.
bool PaintRegionDatabase::IsSupportedRegion(const OfflinePaintRegion& region) {
  int64_t slots = 0;
  for (const TileFrustumGroup& g : region.frustum_groups()) {
    if (!FrustumTileIndex::IsSupported(g.frustum_id())) return false;
    const int64_t side = int64_t{1} << g.frustum_id().root_tile().zoom();
    if (g.width() < 1 || g.width() > side || g.height() < 1 || g.height() > side) return false;
    slots += int64_t{g.width()} * g.height();
    // Tested after each group, so a long list of groups is refused as soon as it passes the limit
    // instead of being summed to the end.
    if (slots > kMaxRegionSlots) return false;
  }
  return true;
}

PaintRegionDatabase::PaintRegionDatabase(common::FileManager* a, common::FileManager* b,
                                         common::Syscalls& sys)
    : a_(a), b_(b), sys_(sys), resources_cache_(kResourcesCacheUnits) {}

PaintRegionDatabase::~PaintRegionDatabase() { resources_cache_.Clear(); }

// A read error leaves loaded_ false, so the next call tries again. A list that was read but does
// not parse is remembered and answered with 1032 until Clear, which keeps it from being
// overwritten by an empty one.
Status PaintRegionDatabase::EnsureLoaded() {
  if (loaded_) return load_failed_ ? Error(1032) : Status();
  resources_cache_.Clear();
  bool parsed = true;
  VZD_RETURN_IF_ERROR(ReadStoredList(*a_, sys_, kRegionListFileName, &list_, &parsed));
  loaded_ = true;
  load_failed_ = !parsed;
  if (!parsed) return Error(1032);
  return Status();
}

Status PaintRegionDatabase::WriteList(const OfflinePaintRegionList& list) {
  return WriteStoredList(*a_, sys_, kRegionListFileName, list);
}

// A cached entry answers without a file-system call. Lookup pins what it returns, so the entry
// must be released even though only its presence matters.
bool PaintRegionDatabase::ResourcesExist(const std::string& region_id, const std::string& name) {
  if (Resources* cached = resources_cache_.Lookup(region_id)) {
    resources_cache_.Release(region_id, cached);
    return true;
  }
  return a_->Exists(name);
}

// Brings the region's resources into the cache; callers then read them through WithResources. With
// `create`, a missing file gives a message holding just the id, as needed for a first completion.
// Without it, a missing file is an error.
Status PaintRegionDatabase::LoadRegionResources(const std::string& region_id, bool create) {
  if (Resources* cached = resources_cache_.Lookup(region_id)) {
    resources_cache_.Release(region_id, cached);
    return Status();
  }
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(region_id));
  auto resources = std::make_unique<Resources>();
  if (create && !a_->Exists(name)) {
    resources->set_region_id(region_id);
  } else {
    std::string bytes;
    VZD_RETURN_IF_ERROR(common::ReadFileToString(sys_, a_->Resolve(name), &bytes));
    if (!resources->ParseFromString(bytes)) return Error(1038);
  }
  // The cache owns the message from here on.
  resources_cache_.Insert(region_id, resources.release(), 1);
  return Status();
}

// Keeps the entry pinned while `use` runs, so the reference is valid inside the callback and must
// not be kept after it. `missing_code` lets the caller tell which lookup found nothing.
Status PaintRegionDatabase::WithResources(
    const std::string& region_id, int missing_code,
    const std::function<Status(const Resources&)>& use) {
  Resources* cached = resources_cache_.Lookup(region_id);
  if (cached == nullptr) return Error(missing_code);
  Status status = use(*cached);
  resources_cache_.Release(region_id, cached);
  return status;
}

// Adds to `found` the wanted records that complete regions hold where they overlap `region`. A
// region that cannot be read does not stop the walk: the first error is kept and the remaining
// regions are still searched. If several regions hold a key, the first in list order supplies the
// record.
Status PaintRegionDatabase::CollectSharedFrustums(const OfflinePaintRegion& region,
                                                  const std::set<std::string>& wanted,
                                                  KeyMap* found) {
  Status first;
  auto remember = [&first](Status status) {
    if (first.ok() && !status.ok()) first = std::move(status);
  };
  for (const OfflinePaintRegionListEntry& entry : list_.entries()) {
    if (!entry.complete()) continue;
    const std::string& id = entry.region().region_id();
    // The file is named and looked for only where it could serve: a missing
    // one is remembered, and both callers disregard what is remembered, so a
    // region apart from this one costs no file-system call. An id that names
    // no file (the empty one, the only key FileNameForKey refuses) still ends
    // the walk wherever it is.
    if (id.empty()) return Error(1010);
    if (!RegionsOverlap(region, entry.region())) continue;
    VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(id));
    if (!ResourcesExist(id, name)) {
      remember(Error(1029));
      continue;
    }
    Status loaded = LoadRegionResources(id, false);
    if (!loaded.ok()) {
      remember(std::move(loaded));
      continue;
    }
    remember(WithResources(id, 1029, [&](const Resources& resources) {
      Status status;
      // A differing group count is noted but the search goes on, since each stored group carries
      // its own geometry.
      if (resources.group_resources_size() != entry.region().frustum_groups_size()) {
        status = Error(1058);
      }
      int64_t x0, y0, w, h;
      for (const TileFrustumGroup& g : region.frustum_groups()) {
        for (const OfflinePaintFrustumGroupResources& r : resources.group_resources()) {
          const TileFrustumGroup& rg = r.frustum_group();
          if (!OverlapFrustumGroups(rg, g, &x0, &y0, &w, &h)) continue;
          // The overlap is in grid coordinates and slots are relative to the stored group. With
          // its root at x = 2, width 3 and x0 = 4, left is 2, and row 1 gives slot 2 + 1 * 3 = 5.
          const int64_t left = x0 - rg.frustum_id().root_tile().x();
          const int64_t top = y0 - rg.frustum_id().root_tile().y();
          // Every slot visited is distinct and below the slot count, or
          // ends the walk: the work is bounded by the stored slots.
          for (int64_t y = top; y < top + h; ++y) {
            for (int64_t x = left; x < left + w; ++x) {
              const int64_t slot = x + y * rg.width();
              if (slot < 0 || slot >= r.frustums_size()) {
                // A count mismatch noted earlier takes precedence over the slot error.
                return status.ok() ? Error(1033) : std::move(status);
              }
              const OfflinePaintFrustumResource& record = r.frustums(static_cast<int>(slot));
              if (wanted.count(record.resource_key()) != 0) {
                found->emplace(record.resource_key(), record);
              }
            }
          }
        }
      }
      return status;
    }));
  }
  return first;
}

// Picks the complete region with the highest version that contains the tile, or -1. Only strictly
// lower versions are skipped, so among equals the later entry wins: versions 3, 5 and 5 that all
// contain the tile give index 2.
int PaintRegionDatabase::BestRegionForTile(const carmo_util::TileCoordinateProto& tile) const {
  int best = -1;
  for (int e = 0; e < list_.entries_size(); ++e) {
    const OfflinePaintRegionListEntry& entry = list_.entries(e);
    if (!entry.complete()) continue;
    // The comparison is unsigned, so a negative version ranks above the positive ones.
    if (best >= 0 && static_cast<uint64_t>(entry.region().version()) <
                         static_cast<uint64_t>(list_.entries(best).region().version())) {
      continue;
    }
    int group;
    int64_t slot;
    if (TileInRegion(tile, entry.region(), &group, &slot)) best = e;
  }
  return best;
}

// Called for a record that has lost its slot. If a complete region in `list` still holds the same
// key, nothing changes; otherwise the record becomes unassigned, where DeleteResources can find
// it. The caller must already have updated the complete flags. `changed` is the new content of a
// region whose cached copy is still the old one.
Status PaintRegionDatabase::RetireFrustum(const OfflinePaintFrustumResource& record,
                                          OfflinePaintRegionList* list, const Resources* changed) {
  for (const OfflinePaintRegionListEntry& entry : list->entries()) {
    if (!entry.complete()) continue;
    int k;
    int64_t s;
    // The geometry gives the one slot to look at, so a region that cannot hold this frustum costs
    // no read.
    if (!FrustumInRegion(entry.region(), record.frustum_id(), &k, &s)) continue;
    bool in_use = false;
    auto check = [&](const Resources& resources) -> Status {
      if (k >= resources.group_resources_size()) return Error(1040);
      const OfflinePaintFrustumGroupResources& r = resources.group_resources(k);
      if (s >= r.frustums_size()) return Error(1041);
      in_use = r.frustums(static_cast<int>(s)).resource_key() == record.resource_key();
      return Status();
    };
    const std::string& id = entry.region().region_id();
    // The cache would answer with the content from before the completion, in which the record
    // always seems in use.
    if (changed != nullptr && changed->region_id() == id) {
      VZD_RETURN_IF_ERROR(check(*changed));
    } else {
      VZD_RETURN_IF_ERROR(LoadRegionResources(id, false));
      VZD_RETURN_IF_ERROR(WithResources(id, 1039, check));
    }
    if (in_use) return Status();
  }
  *list->add_unassigned_frustums() = record;
  return Status();
}

// Parses and checks the region without the lock, then appends it in memory. Nothing is written
// until Commit or another list write.
Status PaintRegionDatabase::AddRegion(const std::string& resource_key,
                                      common::ResourceInputStream* input) {
  OfflinePaintRegion region;
  bool parsed;
  {
    zentrik::serix::io::CodedInputStream coded(input);
    // The whole payload must be the region: one cut inside a field is refused.
    parsed = region.ParseFromCodedStream(&coded) && coded.ConsumedEntireMessage();
  }
  // A broken stream also makes the parse fail, so its own status is reported before the payload is
  // blamed.
  VZD_RETURN_IF_ERROR(input->status());
  // Geometry from the download is checked before any use.
  if (!parsed || !IsSupportedRegion(region)) return Error(1027);
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  for (const OfflinePaintRegionListEntry& entry : list_.entries()) {
    // Importing a key again succeeds and leaves the existing entry alone, including its complete
    // flag.
    if (entry.resource_key() == resource_key) return Status();
  }
  OfflinePaintRegionListEntry* entry = list_.add_entries();
  *entry->mutable_region() = std::move(region);
  entry->set_resource_key(resource_key);
  // Tile lookups pass over the region until OnRegionProcessed has filled its slots.
  entry->set_complete(false);
  return Status();
}

// Completes a region: chooses its entry, gathers the frustum records named by `keys`, fills every
// slot, updates the list, retires the replaced records and writes both files. It returns the
// summed size of the frustum files. Keys without a frustum record, such as the region's own, are
// passed over. On an error the list in memory is as before.
StatusOr<int64_t> PaintRegionDatabase::OnRegionProcessed(const std::string& region_id,
                                                         const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  const std::set<std::string> wanted(keys.begin(), keys.end());
  int chosen = -1;
  for (int e = 0; e < list_.entries_size(); ++e) {
    const OfflinePaintRegionListEntry& entry = list_.entries(e);
    if (entry.region().region_id() == region_id && wanted.count(entry.resource_key()) != 0) {
      // The loop goes on after a match, so of several entries with this id and a wanted key the
      // last one is completed.
      chosen = e;
    }
  }
  if (chosen < 0) return Error(1028);
  const OfflinePaintRegion& region = list_.entries(chosen).region();
  // The entry may come from the list file rather than from AddRegion, so its geometry is checked
  // again before slots are created from it.
  if (!IsSupportedRegion(region)) return Error(1027);

  KeyMap found;
  CollectSharedFrustums(region, wanted, &found);  // misses show as unfilled slots
  for (const OfflinePaintFrustumResource& record : list_.unassigned_frustums()) {
    if (wanted.count(record.resource_key()) == 0) continue;
    // For a key that no complete region supplied, this creates an empty record, which the merge
    // then fills.
    OfflinePaintFrustumResource& into = found[record.resource_key()];
    // A record that a complete region already holds as it is, is not merged
    // into itself: its zoom list would double and the frustum would lie in no
    // region. That happens when a completion wrote the region's resources
    // file and then failed to write the list, which still has the record
    // unassigned.
    if (into.SerializeAsString() == record.SerializeAsString()) continue;
    into.MergeFrom(record);
  }

  VZD_RETURN_IF_ERROR(LoadRegionResources(region_id, true));
  // Everything is built on copies: memory changes only once both files are
  // written.
  Resources resources;
  VZD_RETURN_IF_ERROR(WithResources(region_id, 1029, [&](const Resources& cached) {
    resources = cached;
    return Status();
  }));
  // The previous slots are taken out so that the new ones start empty and the old records can be
  // retired once the list is updated.
  zentrik::serix::RepeatedPtrField<OfflinePaintFrustumGroupResources> old_slots;
  old_slots.Swap(resources.mutable_group_resources());
  if (resources.region_id().empty()) resources.set_region_id(region_id);
  int64_t expected = 0;
  for (const TileFrustumGroup& g : region.frustum_groups()) {
    OfflinePaintFrustumGroupResources* r = resources.add_group_resources();
    *r->mutable_frustum_group() = g;
    const int64_t slots = int64_t{g.width()} * g.height();
    // Empty records make every slot addressable by index before it is filled: a group of 2 by 3
    // gets six.
    for (int64_t s = 0; s < slots; ++s) r->add_frustums();
    expected += slots;
  }
  int64_t filled = 0;
  for (const std::string& key : wanted) {
    auto it = found.find(key);
    if (it == found.end()) continue;
    int k;
    int64_t s;
    if (!FrustumInRegion(region, it->second.frustum_id(), &k, &s)) return Error(1034);
    if (k >= resources.group_resources_size()) return Error(1035);
    OfflinePaintFrustumGroupResources* r = resources.mutable_group_resources(k);
    if (s >= r->frustums_size()) return Error(1036);
    r->mutable_frustums(static_cast<int>(s))->MergeFrom(it->second);
    ++filled;
  }
  // Refuses a region with frustums missing. A 2 by 2 group with three records found gives 3
  // against 4, and nothing has been written yet.
  if (filled != expected) return Error(1037);

  int64_t total = 0;
  for (const OfflinePaintFrustumGroupResources& r : resources.group_resources()) {
    for (const OfflinePaintFrustumResource& record : r.frustums()) {
      // The name comes from stored data and is about to be resolved under a root, so it must be a
      // single path component.
      if (!common::IsSafePathComponent(record.file_name())) return Error(1021);
      VZD_ASSIGN_OR_RETURN(const int64_t size, b_->FileSize(record.file_name()));
      total += size;
    }
  }

  // The list changes in place, and changes back unless both files are
  // written: what it takes aside is this region's flags and the unassigned
  // records, never the other regions' entries.
  ListUndo undo(&list_);
  {
    zentrik::serix::RepeatedPtrField<OfflinePaintFrustumResource>* unassigned =
        list_.mutable_unassigned_frustums();
    // The old records move into `undo` whole, and those this region does not take are copied back.
    unassigned->Swap(&undo.unassigned);
    for (const OfflinePaintFrustumResource& record : undo.unassigned) {
      if (wanted.count(record.resource_key()) == 0) *unassigned->Add() = record;
    }
  }
  for (int e = 0; e < list_.entries_size(); ++e) {
    OfflinePaintRegionListEntry* entry = list_.mutable_entries(e);
    if (entry->region().region_id() != region_id) continue;
    // Presence is saved apart from the value so that a flag that was never set is cleared again,
    // not written as false.
    undo.flags.push_back({e, entry->has_complete(), entry->complete()});
    // Other entries with the same id become incomplete, because the id names one resources file
    // and that file now describes the chosen entry.
    entry->set_complete(e == chosen);
  }
  // Runs after the flags are set, since RetireFrustum looks at complete regions only. A record
  // that is also in the new slots is found there and stays assigned.
  for (const OfflinePaintFrustumGroupResources& r : old_slots) {
    for (const OfflinePaintFrustumResource& record : r.frustums()) {
      VZD_RETURN_IF_ERROR(RetireFrustum(record, &list_, &resources));
    }
  }

  // The resources file first: no list names a complete region without it.
  if (resources.region_id().empty()) return Error(1046);
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(region_id));
  VZD_RETURN_IF_ERROR(WriteStoredList(*a_, sys_, name, resources));
  VZD_RETURN_IF_ERROR(WriteList(list_));
  // Both files are written, so the changes to the list must now survive the end of this scope.
  undo.Keep();
  // Replaces the copy cached before the completion. Doing so earlier would let a failed write
  // leave memory ahead of the disk.
  resources_cache_.Insert(region_id, new Resources(std::move(resources)), 1);
  return total;
}

// Restores the records by swapping and the flags by index. The indexes hold because no entry is
// added or removed while the undo is alive.
PaintRegionDatabase::ListUndo::~ListUndo() {
  if (list_ == nullptr) return;
  list_->mutable_unassigned_frustums()->Swap(&unassigned);
  for (const Flag& flag : flags) {
    OfflinePaintRegionListEntry* entry = list_->mutable_entries(flag.entry);
    if (flag.present) {
      entry->set_complete(flag.complete);
    } else {
      entry->clear_complete();
    }
  }
}

// Moves the last entry into the gap, so the order changes: removing B from A, B, C, D leaves A, D,
// C. The resources file is deleted only when no complete entry shares the id.
Status PaintRegionDatabase::RemoveRegionEntry(int index, OfflinePaintRegionList* list) {
  // A copy, because the entry it comes from is swapped away and removed below.
  const std::string id = list->entries(index).region().region_id();
  auto* entries = list->mutable_entries();
  if (index != entries->size() - 1) {
    std::swap(*entries->Mutable(index), *entries->Mutable(entries->size() - 1));
  }
  entries->RemoveLast();
  for (const OfflinePaintRegionListEntry& entry : list->entries()) {
    if (entry.region().region_id() == id && entry.complete()) return Status();
  }
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(id));
  if (a_->Exists(name) && !a_->DeleteFile(name)) return Error(1045);
  // Without this, ResourcesExist would go on answering from the cache for a deleted file.
  resources_cache_.Remove(id);
  return Status();
}

// Works on a copy of the list, so a refused key or a failed write leaves list_ unchanged. Keys
// found among the unassigned records are dealt with first; what remains in `doomed` is looked up
// as regions.
Status PaintRegionDatabase::DeleteResources(const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  std::set<std::string> doomed(keys.begin(), keys.end());
  OfflinePaintRegionList list;
  for (const OfflinePaintRegionListEntry& entry : list_.entries()) *list.add_entries() = entry;
  for (const OfflinePaintFrustumResource& record : list_.unassigned_frustums()) {
    if (doomed.erase(record.resource_key()) == 0) *list.add_unassigned_frustums() = record;
  }
  for (const std::string& key : doomed) {
    for (int e = 0; e < list.entries_size(); ++e) {
      if (list.entries(e).resource_key() != key) continue;
      // A complete region must go through DeleteRegion first, which hands its frustum records back
      // before the entry disappears.
      if (list.entries(e).complete()) return Error(1030);
      VZD_RETURN_IF_ERROR(RemoveRegionEntry(e, &list));
      // The entry now at this index is a different one, moved there by the removal. Stopping is
      // right because AddRegion keeps resource keys unique.
      break;
    }
  }
  VZD_RETURN_IF_ERROR(WriteList(list));
  list_ = std::move(list);
  return Status();
}

// Takes the region out of service and makes its frustum records unassigned unless another complete
// region holds them. The entry and the resources file remain until DeleteResources. An unknown id
// succeeds without a write.
Status PaintRegionDatabase::DeleteRegion(const std::string& region_id) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  OfflinePaintRegionList list = list_;
  bool any = false;
  for (int e = 0; e < list.entries_size(); ++e) {
    OfflinePaintRegionListEntry* entry = list.mutable_entries(e);
    if (entry->region().region_id() != region_id) continue;
    entry->set_complete(false);
    any = true;
  }
  if (!any) return Status();
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(region_id));
  // A region that was never completed may have no resources file, and then there is nothing to
  // retire.
  if (ResourcesExist(region_id, name)) {
    VZD_RETURN_IF_ERROR(LoadRegionResources(region_id, false));
    Resources resources;
    VZD_RETURN_IF_ERROR(WithResources(region_id, 1029, [&](const Resources& cached) {
      // Copied because retiring a record loads other regions into the same small cache, which
      // could evict this one.
      resources = cached;
      return Status();
    }));
    // Retired against the list in which the region is no longer complete.
    for (const OfflinePaintFrustumGroupResources& r : resources.group_resources()) {
      for (const OfflinePaintFrustumResource& record : r.frustums()) {
        VZD_RETURN_IF_ERROR(RetireFrustum(record, &list, nullptr));
      }
    }
  }
  VZD_RETURN_IF_ERROR(WriteList(list));
  list_ = std::move(list);
  return Status();
}

StatusOr<OfflinePaintFrustumResource> PaintRegionDatabase::FindFrustumForTile(
    const carmo_util::TileCoordinateProto& tile) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  const int best = BestRegionForTile(tile);
  // No region for the tile is reported as not found, distinct from the numbered errors for a
  // region whose resources are unusable.
  if (best < 0) return NotFound();
  const OfflinePaintRegion& region = list_.entries(best).region();
  int k;
  int64_t s;
  // The result needs no check: BestRegionForTile chose this region by the same test, which is
  // repeated to obtain the group and slot.
  TileInRegion(tile, region, &k, &s);
  VZD_RETURN_IF_ERROR(LoadRegionResources(region.region_id(), false));
  OfflinePaintFrustumResource out;
  VZD_RETURN_IF_ERROR(WithResources(region.region_id(), 1039, [&](const Resources& resources) {
    // The indexes come from the list and the groups from a separate file, so they are checked
    // against what that file really holds.
    if (k >= resources.group_resources_size()) return Error(1040);
    const OfflinePaintFrustumGroupResources& r = resources.group_resources(k);
    if (s >= r.frustums_size()) return Error(1041);
    out = r.frustums(static_cast<int>(s));
    return Status();
  }));
  return out;
}

// Unassigned records are matched by key alone. For the rest, a region made of just this frustum
// limits the search to complete regions that overlap it, so unrelated resources files are not
// read.
StatusOr<OfflinePaintFrustumResource> PaintRegionDatabase::FindFrustumResource(
    const std::string& key, const TileFrustumId& frustum) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  for (const OfflinePaintFrustumResource& record : list_.unassigned_frustums()) {
    if (record.resource_key() == key) return record;
  }
  OfflinePaintRegion region;
  TileFrustumGroup* group = region.add_frustum_groups();
  *group->mutable_frustum_id() = frustum;
  group->set_width(1);
  group->set_height(1);
  KeyMap found;
  CollectSharedFrustums(region, {key}, &found);  // a miss is the answer
  auto it = found.find(key);
  if (it == found.end()) return NotFound();
  return it->second;
}

// Reads every complete region's resources and fails if one cannot be read. Passing over it could
// report a key as unused while that region still depends on its file.
StatusOr<std::set<std::string>> PaintRegionDatabase::FrustumKeysInUse(
    const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  const std::set<std::string> asked(keys.begin(), keys.end());
  std::set<std::string> in_use;
  for (const OfflinePaintRegionListEntry& entry : list_.entries()) {
    if (!entry.complete()) continue;
    const std::string& id = entry.region().region_id();
    VZD_RETURN_IF_ERROR(LoadRegionResources(id, false));
    VZD_RETURN_IF_ERROR(WithResources(id, 1039, [&](const Resources& resources) {
      for (const OfflinePaintFrustumGroupResources& r : resources.group_resources()) {
        for (const OfflinePaintFrustumResource& record : r.frustums()) {
          if (asked.count(record.resource_key()) != 0) in_use.insert(record.resource_key());
        }
      }
      return Status();
    }));
  }
  return in_use;
}

// Changes memory alone; the record reaches the disk with the next list write.
Status PaintRegionDatabase::AddUnassignedFrustum(const OfflinePaintFrustumResource& record) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  *list_.add_unassigned_frustums() = record;
  return Status();
}

Status PaintRegionDatabase::Commit() {
  base::MutexLock lock(&mutex_);
  // Loading first means that a list which could not be read or parsed is not replaced by the empty
  // one in memory.
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  return WriteList(list_);
}

// Touches no file. Marking the list as loaded makes the empty state final instead of having it
// read again, and clears a remembered parse failure.
void PaintRegionDatabase::Clear() {
  base::MutexLock lock(&mutex_);
  loaded_ = true;
  load_failed_ = false;
  resources_cache_.Clear();
  list_.Clear();
}

bool PaintRegionDatabase::LoadFailed() {
  base::MutexLock lock(&mutex_);
  // The status is dropped on purpose: a read error does not set load_failed_, so it is not
  // mistaken for a list that does not parse.
  EnsureLoaded();
  return load_failed_;
}

StatusOr<bool> PaintRegionDatabase::IsEmpty() {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  // Incomplete regions and unassigned frustums count as content, so a store with an unfinished
  // download is not empty.
  return list_.entries_size() == 0 && list_.unassigned_frustums_size() == 0;
}

}  // namespace paint
}  // namespace carmo_vzd_offline
