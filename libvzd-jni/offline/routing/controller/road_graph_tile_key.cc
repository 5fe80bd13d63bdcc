#include "offline/routing/controller/road_graph_tile_key.h"

#include "base/port/mutex.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

base::Mutex& KeyMutex() {
  static base::Mutex* mutex = new base::Mutex;
  return *mutex;
}

#ifndef ORV_ROAD_GRAPH_TILE_KEY
#define ORV_ROAD_GRAPH_TILE_KEY ""
#endif

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The build's key: 16 bytes from 32 hexadecimal digits, else none.
std::string BuildKey() {
  const std::string hex = ORV_ROAD_GRAPH_TILE_KEY;
  std::string key;
  if (hex.size() != 32) return key;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::string();
    key.push_back(static_cast<char>(high * 16 + low));
  }
  return key;
}

std::string& Key() {
  static std::string* key = new std::string(BuildKey());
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
