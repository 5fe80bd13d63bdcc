/*
 * Serves block reads from a shared cache: ReadBlock looks the range up, reads it from the inner
 * reader on a miss and inserts it pinned, then wraps the entry in a view whose destructor gives
 * the pin back. Read takes the same path and copies the bytes out. The cache's mutex guards the
 * lookups, insertions and releases as well as the counter that numbers the readers.
 */
#include "offline/common/io/caching_reader.h"

#include <string.h>

namespace carmo_vzd_offline {
namespace common {

// Views a cached block and holds its entry pinned until destroyed.
class CachingReaderMemBlock : public MemBlock {
 public:
  CachingReaderMemBlock(CachingReaderCache* cache, MemBlock* cached, const CachedBlockKey& key)
      : MemBlock(cached->data(), cached->length()), cache_(cache), cached_(cached), key_(key) {}
  ~CachingReaderMemBlock() override {
    base::MutexLock lock(&cache_->mu_);
    // Balances the one Lookup or InsertPinned behind this view, so key and pointer must be the
    // same as in that call.
    cache_->cache_.Release(key_, cached_, /*count_as_use=*/true);
  }

 private:
  CachingReaderCache* cache_;
  MemBlock* cached_;
  CachedBlockKey key_;
};

CachingReaderCache::~CachingReaderCache() {
  base::MutexLock lock(&mu_);
  cache_.Clear();
}

int64_t CachingReaderCache::total_bytes() {
  base::MutexLock lock(&mu_);
  return cache_.total_units();
}

int64_t CachingReaderCache::pinned_bytes() {
  base::MutexLock lock(&mu_);
  return cache_.pinned_units();
}

size_t CachingReaderCache::entries() {
  base::MutexLock lock(&mu_);
  return cache_.size();
}

CachingReader::CachingReader(CachingReaderCache* cache, std::unique_ptr<Reader> inner)
    : cache_(cache), inner_(std::move(inner)) {
  base::MutexLock lock(&cache_->mu_);
  // The id keeps equal ranges of different readers apart in the shared cache.
  reader_id_ = cache_->next_reader_id_++;
}

std::unique_ptr<MemBlock> CachingReader::ReadBlock(int64_t offset, int64_t length) {
  const CachedBlockKey key{reader_id_, static_cast<uint64_t>(offset), static_cast<uint64_t>(length)};
  base::MutexLock lock(&cache_->mu_);
  MemBlock* cached = cache_->cache_.Lookup(key);
  if (cached == nullptr) {
    std::unique_ptr<MemBlock> block = inner_->ReadBlock(offset, length);
    // A failed inner read leaves no entry, so the next call tries again.
    if (block == nullptr) return nullptr;
    // Replaces any stale or deferred entry of the key; evicts down to capacity.
    cached = cache_->cache_.InsertPinned(key, block.release(), length);
  }
  return std::make_unique<CachingReaderMemBlock>(cache_, cached, key);
}

Status CachingReader::Read(int64_t offset, int64_t length, void* buffer) {
  std::unique_ptr<MemBlock> block = ReadBlock(offset, length);
  if (block == nullptr) return Status(kUnknown, 11);
  if (static_cast<int64_t>(block->length()) != length) return Status(kUnknown, 12);
  // Checked after the block read, so a null buffer fails even for length 0.
  if (buffer == nullptr) return Status(kUnknown, 0);
  if (length > 0) memcpy(buffer, block->data(), static_cast<size_t>(length));
  return Status();
}

}  // namespace common
}  // namespace carmo_vzd_offline
