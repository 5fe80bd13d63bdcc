/*
 * Puts a shared cache in front of a string source. Each wrapped source draws its own id from the
 * cache, so equal indexes of different sources do not collide under the key (source id, index).
 * The cache is borrowed and must outlive the sources that use it.
 */
#include "offline/search/feature/string_source.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

StringSourceCache::StringSourceCache(int64_t capacity) : cache_(capacity) {}

StringSourceCache::~StringSourceCache() {
  ::base::MutexLock lock(&mutex_);
  cache_.Clear();
}

uint32_t StringSourceCache::NextSourceId() {
  ::base::MutexLock lock(&mutex_);
  return next_source_id_++;
}

bool StringSourceCache::Lookup(uint32_t source_id, uint32_t index, std::string* out) {
  ::base::MutexLock lock(&mutex_);
  const std::pair<uint32_t, uint32_t> key(source_id, index);
  std::string* value = cache_.Lookup(key);
  if (value == nullptr) return false;
  *out = *value;
  // Comes after the copy, since the entry may be evicted once it is released.
  cache_.Release(key, value);
  return true;
}

void StringSourceCache::Insert(uint32_t source_id, uint32_t index, std::string value) {
  ::base::MutexLock lock(&mutex_);
  // Taken before the move below, which leaves `value` unspecified. Capacity is counted in string
  // bytes.
  const int64_t units = static_cast<int64_t>(value.size());
  cache_.Insert(std::make_pair(source_id, index), new std::string(std::move(value)), units);
}

namespace {

class CachingStringSource : public StringSource {
 public:
  CachingStringSource(uint32_t source_id, std::unique_ptr<StringSource> inner, StringSourceCache* cache)
      : source_id_(source_id), inner_(std::move(inner)), cache_(cache) {}

  StatusOr<std::string> GetString(uint32_t index) override {
    std::string cached;
    if (cache_->Lookup(source_id_, index, &cached)) return cached;
    // Two callers that miss the same string at once may therefore both read and insert it.
    StatusOr<std::string> read = inner_->GetString(index);  // outside the cache's lock
    // Errors are not kept, so the next call tries the inner source again.
    if (read.ok()) cache_->Insert(source_id_, index, read.value());
    return read;
  }

 private:
  uint32_t source_id_;
  std::unique_ptr<StringSource> inner_;
  StringSourceCache* cache_;
};

}  // namespace

StatusOr<std::unique_ptr<StringSource>> MakeCachingStringSource(std::unique_ptr<StringSource> inner,
                                                               StringSourceCache* cache) {
  if (cache == nullptr) return Status(common::kUnknown, 0);
  uint32_t id = cache->NextSourceId();
  return std::unique_ptr<StringSource>(new CachingStringSource(id, std::move(inner), cache));
}

}  // namespace search
}  // namespace carmo_vzd_offline
