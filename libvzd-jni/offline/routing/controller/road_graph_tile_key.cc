#include "offline/routing/controller/road_graph_tile_key.h"

#include "base/port/mutex.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

base::Mutex& KeyMutex() {
  static base::Mutex* mutex = new base::Mutex;
  return *mutex;
}

std::string& Key() {
  static std::string* key = new std::string;
  return *key;
}

}  // namespace

void SetRoadGraphTileKey(const std::string& key) {
  base::MutexLock lock(&KeyMutex());
  Key() = key;
}

std::string RoadGraphTileKey() {
  base::MutexLock lock(&KeyMutex());
  return Key();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
