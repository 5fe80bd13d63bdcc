// A whole stored tile store from outside: the input is split at "\n--\n"
// into "paint-regions.data", "paint-resources.data", the resources file of
// region "r" and frustum file "F" (plain); then tiles, resources and a
// region completion are asked of a client over it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/offline_paint_client.h"

using namespace carmo_vzd_offline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = FuzzRoot("paint_store");
  std::filesystem::remove_all(root + "/a");
  std::filesystem::remove_all(root + "/b");
  std::filesystem::create_directories(root + "/a");
  std::filesystem::create_directories(root + "/b");
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string names[] = {root + "/a/" + paint::kRegionListFileName,
                               root + "/a/" + paint::kResourceListFileName,
                               root + "/a/" + paint::KeyText("r"), root + "/b/F"};
  size_t at = 0;
  for (const std::string& name : names) {
    const size_t end = std::min(input.find("\n--\n", at), input.size());
    std::ofstream(name, std::ios::binary) << input.substr(at, end - at);
    at = std::min(end + 4, input.size());
  }
  paint::OfflinePaintClient client(std::make_unique<common::PosixFileManager>(root + "/a"),
                                   std::make_unique<common::PosixFileManager>(root + "/b"),
                                   common::DefaultSyscalls(), 64, 1 << 16);
  for (int zoom = 3; zoom <= 6; ++zoom) {
    for (int v = 0; v < 4; ++v) {
      carmo_util::TileCoordinateProto tile;
      tile.set_zoom(zoom);
      tile.set_x(v);
      tile.set_y(v / 2);
      (void)client.FetchTile(tile);
    }
  }
  // Outside the grid of its zoom a tile is held by no region, though the
  // wrapping of a group's columns would take it for a tile inside: every
  // tile of zoom 4 moved by a whole turn, and the farthest column.
  for (int32_t at = 0; at <= 2 * 256; ++at) {
    carmo_util::TileCoordinateProto tile;
    tile.set_zoom(4);
    tile.set_x(at == 2 * 256 ? INT32_MIN : at % 16 - (at < 256 ? 16 : 0));
    tile.set_y(at / 16 % 16 - (at < 256 ? 0 : 16));
    const common::StatusOr<std::unique_ptr<std::string>> outside = client.FetchTile(tile);
    if (!outside.ok() || *outside != nullptr) __builtin_trap();
  }
  (void)client.archive_database()->FetchResource("colors", "");
  (void)client.archive_database()->HasResource("colors", "style");
  (void)client.OnRegionProcessed("r", {"k", "f"});
  (void)client.IsEmpty();
  return 0;
}
