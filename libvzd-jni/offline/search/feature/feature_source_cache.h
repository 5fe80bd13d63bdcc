// Feature sources over the feature-source tiles of one index generation:
// the factory that opens a tile file (its data area, then the serialized
// FeatureSourceDescriptorProto, then its length in 4 bytes), and the cache
// that keeps the 70 most recently used tile sources open.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_FEATURE_SOURCE_CACHE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_FEATURE_SOURCE_CACHE_H_

#include <stdint.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/feature/recently_used.h"
#include "offline/search/feature/string_source.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/shard_tile_file_mapper.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace search {

// Tile sources open at once.
constexpr int64_t kFeatureSourceCacheTiles = 70;

class FeatureSourceFactory {
 public:
  // The cache of decoded strings, may be null (no string caching).
  explicit FeatureSourceFactory(std::unique_ptr<StringSourceCache> string_source_cache);
  virtual ~FeatureSourceFactory();

  // The source of one tile file. `key_record` is the tile's key when its
  // groups are encrypted one by one, else null. Code 2 for a descriptor
  // that does not parse, has no message_feature_source, or whose encodings
  // the decoders refuse; errors of the footer reader and the string sources
  // are passed on.
  virtual common::StatusOr<std::unique_ptr<FeatureSource>> Create(const common::KeyRecord* key_record,
                                                                  std::unique_ptr<common::Reader> reader);

 private:
  std::unique_ptr<StringSourceCache> string_source_cache_;
};

// Open tile sources by ShardTile, one unit each.
class ShardTileLRUCache : public SimpleLRUCache<ShardTile, std::shared_ptr<FeatureSource>> {
 public:
  ShardTileLRUCache() : SimpleLRUCache(kFeatureSourceCacheTiles, -1) {}
};

// Every operation holds the mutex for its whole duration. A failed tile
// open caches nothing. GetFeature remembers the feature it returned last
// and returns that object again for the same DocId; it also keeps the
// kRecentFeatures features it used most recently, which it returns again
// while their tile stays open: a request reads each candidate's feature
// several times, in turn with the others. It keeps the decoded addresses
// of as many documents the same way.
class FeatureSourceCache : public FeatureSource {
 public:
  FeatureSourceCache(std::unique_ptr<FeatureSourceFactory> factory, std::unique_ptr<ShardTileLRUCache> cache,
                     std::unique_ptr<ShardTileFileMapper> file_mapper);
  ~FeatureSourceCache() override;

  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) override;
  common::StatusOr<SharedAddresses> GetAddresses(DocId doc_id) override;
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) override;
  common::StatusOr<DocId> GetAddressParent(DocId doc_id) override;

 private:
  // Valid while the mutex is held.
  common::StatusOr<FeatureSource*> GetTileSource(DocId doc_id);
  // Whether the document's tile is open, which makes it the most recent.
  bool TileOpen(DocId doc_id);
  common::StatusOr<SharedAddresses> CachedAddresses(DocId doc_id, bool alternative);

  // A document's addresses or alternative addresses.
  using AddressKey = std::pair<DocId, bool>;
  struct AddressKeyHash {
    size_t operator()(const AddressKey& k) const { return std::hash<DocId>()(k.first * 2 + (k.second ? 1 : 0)); }
  };

  // The source of the tile, when it is the one used last.
  FeatureSource* LastTile(ShardTile key) const {
    return last_tile_ != nullptr && last_tile_key_ == key ? last_tile_.get() : nullptr;
  }

  ::base::Mutex mu_;
  std::unique_ptr<FeatureSourceFactory> factory_;
  std::unique_ptr<ShardTileLRUCache> cache_;
  std::unique_ptr<ShardTileFileMapper> file_mapper_;
  // The tile source looked up or opened last: the most recent in the cache,
  // which has no idle limit and is used only under the mutex, so it stays
  // open until another tile is used, and looking it up again would change
  // nothing. A request reads its candidates tile by tile.
  ShardTile last_tile_key_ = 0;
  std::shared_ptr<FeatureSource> last_tile_;
  std::shared_ptr<const Feature> last_feature_;
  static constexpr size_t kRecentFeatures = 256;
  RecentlyUsed<DocId, std::shared_ptr<const Feature>> recent_features_{kRecentFeatures};
  RecentlyUsed<AddressKey, SharedAddresses, AddressKeyHash> recent_addresses_{2 * kRecentFeatures};
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_FEATURE_SOURCE_CACHE_H_
