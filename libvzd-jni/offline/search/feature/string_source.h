// Strings of a stored table handed out by number, and a cache of decoded
// strings shared by the sources of one index generation.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_STRING_SOURCE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_STRING_SOURCE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>

#include "base/port/mutex.h"
#include "offline/common/statusor.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace search {

class StringSource {
 public:
  virtual ~StringSource() = default;
  virtual common::StatusOr<std::string> GetString(uint32_t index) = 0;
};

// Costs are string bytes; a string longer than the capacity is never kept.
class StringSourceCache {
 public:
  explicit StringSourceCache(int64_t capacity);
  StringSourceCache(const StringSourceCache&) = delete;
  StringSourceCache& operator=(const StringSourceCache&) = delete;
  virtual ~StringSourceCache();

  int64_t capacity() const { return cache_.max_units(); }
  uint32_t NextSourceId();
  // On a hit replaces *out by the cached string; on a miss leaves it alone.
  bool Lookup(uint32_t source_id, uint32_t index, std::string* out);
  void Insert(uint32_t source_id, uint32_t index, std::string value);

 private:
  ::base::Mutex mutex_;
  uint32_t next_source_id_ = 0;
  ::SimpleLRUCache<std::pair<uint32_t, uint32_t>, std::string> cache_;
};

// Puts the cache in front of inner; a null cache is code 2.
common::StatusOr<std::unique_ptr<StringSource>> MakeCachingStringSource(std::unique_ptr<StringSource> inner,
                                                                      StringSourceCache* cache);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_STRING_SOURCE_H_
