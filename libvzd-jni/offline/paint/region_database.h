// The regions of one account: "paint-regions.data" lists every known region
// with the resource key that delivered it and the frustum records no complete
// region holds; every complete region has a resources file that names the
// frustum file of each of its frustum slots. Files live under the first
// storage root; the second serves the sizes of frustum files.
#ifndef VZD_OFFLINE_PAINT_REGION_DATABASE_H_
#define VZD_OFFLINE_PAINT_REGION_DATABASE_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/common/statusor.h"
#include "offline/paint/proto/paint_protos.sx.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace paint {

extern const char kRegionListFileName[];

class PaintRegionDatabase {
 public:
  // The most frustum slots one region may have: regions from data beyond it
  // are refused.
  static constexpr int64_t kMaxRegionSlots = int64_t{1} << 20;

  // Whether data may describe this region: every group's frustum supported
  // by the tile index, its width and height in [1, 2^root zoom], and at most
  // kMaxRegionSlots slots in all.
  static bool IsSupportedRegion(const OfflinePaintRegion& region);

  // All borrowed; `sys` serves the whole-file reads and writes under a's base.
  PaintRegionDatabase(common::FileManager* a, common::FileManager* b, common::Syscalls& sys);
  PaintRegionDatabase(const PaintRegionDatabase&) = delete;
  PaintRegionDatabase& operator=(const PaintRegionDatabase&) = delete;
  virtual ~PaintRegionDatabase();

  virtual common::Status AddRegion(const std::string& resource_key,
                                   common::ResourceInputStream* input);
  // Completes the region and returns the bytes of its frustum files.
  virtual common::StatusOr<int64_t> OnRegionProcessed(const std::string& region_id,
                                                      const std::vector<std::string>& keys);
  virtual common::Status DeleteResources(const std::vector<std::string>& keys);
  virtual common::Status DeleteRegion(const std::string& region_id);
  // Not held by a complete region: code 5, logged code 0.
  virtual common::StatusOr<OfflinePaintFrustumResource> FindFrustumForTile(
      const carmo_util::TileCoordinateProto& tile);
  virtual common::StatusOr<OfflinePaintFrustumResource> FindFrustumResource(
      const std::string& key, const TileFrustumId& frustum);
  // Those of `keys` that fill a slot of a complete region.
  common::StatusOr<std::set<std::string>> FrustumKeysInUse(const std::vector<std::string>& keys);
  virtual common::Status AddUnassignedFrustum(const OfflinePaintFrustumResource& record);
  virtual common::Status Commit();
  virtual void Clear();
  // True when the list file did not parse.
  virtual bool LoadFailed();
  virtual common::StatusOr<bool> IsEmpty();

 private:
  using Resources = OfflinePaintRegionResources;
  using KeyMap = std::map<std::string, OfflinePaintFrustumResource>;

  // Puts back, when destroyed before Keep, the unassigned records and the
  // `complete` flags of the entries listed (presence included).
  struct ListUndo {
    struct Flag {
      int entry;
      bool present;
      bool complete;
    };
    explicit ListUndo(OfflinePaintRegionList* list) : list_(list) {}
    ListUndo(const ListUndo&) = delete;
    ListUndo& operator=(const ListUndo&) = delete;
    ~ListUndo();
    void Keep() { list_ = nullptr; }

    zentrik::serix::RepeatedPtrField<OfflinePaintFrustumResource> unassigned;
    std::vector<Flag> flags;

   private:
    OfflinePaintRegionList* list_;
  };

  common::Status EnsureLoaded();
  common::Status WriteList(const OfflinePaintRegionList& list);
  bool ResourcesExist(const std::string& region_id, const std::string& name);
  common::Status LoadRegionResources(const std::string& region_id, bool create);
  // Runs `use` on the cached resources of the region (pinned meanwhile);
  // `missing_code` when they are not cached.
  common::Status WithResources(const std::string& region_id, int missing_code,
                               const std::function<common::Status(const Resources&)>& use);
  common::Status CollectSharedFrustums(const OfflinePaintRegion& region,
                                       const std::set<std::string>& wanted, KeyMap* found);
  // Appends `record` to list's unassigned frustums unless a complete region
  // of `list` still uses it; `changed` stands in for the cached resources of
  // its region when given.
  common::Status RetireFrustum(const OfflinePaintFrustumResource& record,
                               OfflinePaintRegionList* list, const Resources* changed);
  int BestRegionForTile(const carmo_util::TileCoordinateProto& tile) const;
  common::Status RemoveRegionEntry(int index, OfflinePaintRegionList* list);

  common::FileManager* a_;
  common::FileManager* b_;
  common::Syscalls& sys_;
  base::Mutex mutex_;
  bool loaded_ = false;
  bool load_failed_ = false;
  OfflinePaintRegionList list_;
  SimpleLRUCache<std::string, Resources> resources_cache_;
};

// Geometry of frustum groups, exposed for the tests.
// The group and slot of a region holding `tile`; false when none does.
bool TileInRegion(const carmo_util::TileCoordinateProto& tile, const OfflinePaintRegion& region,
                  int* group, int64_t* slot);
bool FrustumInRegion(const OfflinePaintRegion& region, const TileFrustumId& frustum, int* group,
                     int64_t* slot);
// The intersection of two groups of one root zoom and zoom list, no wrap.
bool OverlapFrustumGroups(const TileFrustumGroup& a, const TileFrustumGroup& b, int64_t* x0,
                          int64_t* y0, int64_t* width, int64_t* height);
bool RegionsOverlap(const OfflinePaintRegion& a, const OfflinePaintRegion& b);

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_REGION_DATABASE_H_
