// A tile cache for tests: a list, most recent first, that counts its calls.
#ifndef VZD_RENDER_PHOTO_CORE_TESTING_FAKE_TILE_CACHE_H_
#define VZD_RENDER_PHOTO_CORE_TESTING_FAKE_TILE_CACHE_H_

#include <list>
#include <memory>
#include <utility>

#include "render/photo/core/tile_cache.h"
#include "render/photo/pano/tile.h"

namespace vzd_photo {
namespace core {

// Tests read `entries` and the counters directly. The list has no size limit, so a tile goes only
// when it is replaced, its photo is removed or the test erases it.
class FakeTileCache : public TileCache {
 public:
  pano::Tile* Find(const TileKey& key) override {
    // Counts misses as well as hits.
    ++finds;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      // Keys have only operator<, so two are equal when neither is less than the other.
      if (!(it->first < key) && !(key < it->first)) {
        // Relinks the node without moving the tile, so pointers handed out earlier stay valid.
        entries.splice(entries.begin(), entries, it);
        return entries.front().second.get();
      }
    }
    return nullptr;
  }
  pano::Tile* Insert(const TileKey& key, std::unique_ptr<pano::Tile> tile) override {
    ++inserts;
    // Destroys an old tile with this key, so pointers to it end here.
    entries.remove_if([&](const Entry& e) { return !(e.first < key) && !(key < e.first); });
    entries.emplace_front(key, std::move(tile));
    return entries.front().second.get();
  }
  void RemovePhoto(const api::PhotoId& photo_id) override {
    entries.remove_if([&](const Entry& e) { return SamePhoto(e.first.photo_id, photo_id); });
  }

  using Entry = std::pair<TileKey, std::unique_ptr<pano::Tile>>;
  std::list<Entry> entries;
  int finds = 0;
  int inserts = 0;
};

}  // namespace core
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_CORE_TESTING_FAKE_TILE_CACHE_H_
