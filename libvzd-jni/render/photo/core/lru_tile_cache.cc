/*
 * Owns tiles in a recency list and finds them through a sorted index of list iterators, which stay
 * valid when nodes move. Insert evicts nothing to make room, so the cache can exceed its capacity
 * until Trim runs.
 */
#include "render/photo/core/lru_tile_cache.h"

namespace vzd_photo {
namespace core {

pano::Tile* LruTileCache::Find(const TileKey& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  list_.splice(list_.begin(), list_, it->second);
  return it->second->second.get();
}

pano::Tile* LruTileCache::Insert(const TileKey& key, std::unique_ptr<pano::Tile> tile) {
  const auto it = index_.find(key);
  if (it != index_.end()) {
    // Replacing a key destroys its old tile, so raw pointers handed out for it die here.
    list_.erase(it->second);
    index_.erase(it);
  }
  list_.emplace_front(key, std::move(tile));
  index_.emplace(key, list_.begin());
  return list_.front().second.get();
}

void LruTileCache::RemovePhoto(const api::PhotoId& photo_id) {
  ForEach([&](const TileKey& key, pano::Tile*) { return !SamePhoto(key.photo_id, photo_id); });
}

void LruTileCache::Trim() {
  while (list_.size() > capacity_) {
    index_.erase(list_.back().first);
    list_.pop_back();
  }
}

void LruTileCache::ForEach(const std::function<bool(const TileKey&, pano::Tile*)>& visit) {
  for (auto it = index_.begin(); it != index_.end();) {
    if (visit(it->first, it->second->second.get())) {
      ++it;
    } else {
      // The list node goes first, while the index entry still holds its iterator.
      list_.erase(it->second);
      it = index_.erase(it);
    }
  }
}

}  // namespace core
}  // namespace vzd_photo
