// CachingReader: a Reader whose blocks come through a byte-bounded LRU cache
// shared by many readers. Blocks are handed out without copying; a block that
// a caller holds stays pinned in the cache and is never evicted.
//
//   CachingReaderCache cache(4 << 20);
//   CachingReader reader(&cache, std::move(file_reader));
//   std::unique_ptr<MemBlock> block = reader.ReadBlock(offset, length);
//
// The cache's mutex is held during the inner read of a miss, so the reader
// under a CachingReader must not read through the same cache.
#ifndef VZD_OFFLINE_COMMON_IO_CACHING_READER_H_
#define VZD_OFFLINE_COMMON_IO_CACHING_READER_H_

#include <stdint.h>

#include <memory>

#include "base/port/mutex.h"
#include "offline/common/io/reader.h"
#include "util/cache/simple_lru_cache.h"

namespace carmo_vzd_offline {
namespace common {

// (reader id, offset, length) of a cached block.
struct CachedBlockKey {
  uint64_t reader_id = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
  bool operator==(const CachedBlockKey& o) const {
    return reader_id == o.reader_id && offset == o.offset && length == o.length;
  }
};

struct CachedBlockKeyHash {
  size_t operator()(const CachedBlockKey& k) const {
    return static_cast<size_t>(util::cache::internal::HashUint64Triple(k.length, k.offset, k.reader_id));
  }
};

class CachingReaderCache {
 public:
  // Bounds the bytes kept, counted by the requested lengths.
  explicit CachingReaderCache(int64_t capacity_bytes) : cache_(capacity_bytes) {}
  CachingReaderCache(const CachingReaderCache&) = delete;
  CachingReaderCache& operator=(const CachingReaderCache&) = delete;
  // Every block handed out must have been destroyed before.
  ~CachingReaderCache();

  int64_t capacity_bytes() const { return cache_.max_units(); }
  int64_t total_bytes();
  int64_t pinned_bytes();
  size_t entries();

 private:
  friend class CachingReader;
  friend class CachingReaderMemBlock;
  using Cache = SimpleLRUCache<CachedBlockKey, MemBlock, CachedBlockKeyHash>;

  base::Mutex mu_;
  uint64_t next_reader_id_ = 0;
  Cache cache_;
};

class CachingReader : public Reader {
 public:
  // `cache` is not owned and must outlive every block this reader hands out.
  CachingReader(CachingReaderCache* cache, std::unique_ptr<Reader> inner);

  Status Read(int64_t offset, int64_t length, void* buffer) override;
  // The inner reader decides whether the range is valid.
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  int64_t Size() override { return inner_->Size(); }

 private:
  CachingReaderCache* cache_;
  std::unique_ptr<Reader> inner_;
  uint64_t reader_id_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_CACHING_READER_H_
