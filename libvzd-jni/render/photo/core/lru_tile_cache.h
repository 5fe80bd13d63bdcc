// The renderer's tile cache: least recently used first out, trimmed by the
// renderer after each frame.
#ifndef VZD_RENDER_PHOTO_CORE_LRU_TILE_CACHE_H_
#define VZD_RENDER_PHOTO_CORE_LRU_TILE_CACHE_H_

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "render/photo/core/tile_cache.h"
#include "render/photo/pano/tile.h"

namespace vzd_photo {
namespace core {

class LruTileCache : public TileCache {
 public:
  explicit LruTileCache(size_t capacity) : capacity_(capacity) {}
  LruTileCache(const LruTileCache&) = delete;
  LruTileCache& operator=(const LruTileCache&) = delete;

  pano::Tile* Find(const TileKey& key) override;
  pano::Tile* Insert(const TileKey& key, std::unique_ptr<pano::Tile> tile) override;
  void RemovePhoto(const api::PhotoId& photo_id) override;

  // Destroys least recently used tiles down to the capacity.
  void Trim();
  void set_capacity(size_t capacity) { capacity_ = capacity; }
  size_t size() const { return list_.size(); }
  // Visits every entry in key order; the visitor returns false to remove it.
  void ForEach(const std::function<bool(const TileKey&, pano::Tile*)>& visit);

 private:
  using Entry = std::pair<TileKey, std::unique_ptr<pano::Tile>>;
  std::list<Entry> list_;  // most recent first
  std::map<TileKey, std::list<Entry>::iterator> index_;
  size_t capacity_;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_CORE_LRU_TILE_CACHE_H_
