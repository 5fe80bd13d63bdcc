// The merged lists of a prefix walked key by key, remembered by prefix and
// requested sections: a coarse cell's prefix has thousands of keys, and the
// requests over one area walk the same prefixes again. The index file does
// not change under its reader. The bytes held (keys and lists) stay within a
// bound: a union larger than the bound is not kept, and one that does not
// fit beside the others replaces them all.
#ifndef VZD_OFFLINE_SEARCH_INDEX_PREFIX_UNIONS_H_
#define VZD_OFFLINE_SEARCH_INDEX_PREFIX_UNIONS_H_

#include <stddef.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "offline/search/index/index_ids.h"
#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace search {

// One merged posting list of a match: its section, tile and bytes.
struct MergedList {
  SectionId section;
  TileId tile;
  std::shared_ptr<MemBlock> block;
};

class PrefixUnions {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{4} << 20;

  explicit PrefixUnions(size_t max_bytes = kDefaultMaxBytes) : max_bytes_(max_bytes) {}

  bool Find(const std::string& key, std::vector<MergedList>* out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = unions_.find(key);
    if (found == unions_.end()) return false;
    *out = found->second;
    return true;
  }

  void Remember(const std::string& key, const std::vector<MergedList>& lists) {
    size_t bytes = key.size();
    for (const MergedList& l : lists) bytes += l.block->length();
    if (bytes > max_bytes_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (unions_.count(key) != 0) return;
    if (held_ + bytes > max_bytes_) {
      unions_.clear();
      held_ = 0;
    }
    unions_[key] = lists;
    held_ += bytes;
  }

  // The bytes of the keys and lists held.
  size_t held_bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }

 private:
  const size_t max_bytes_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::vector<MergedList>> unions_;
  size_t held_ = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_PREFIX_UNIONS_H_
