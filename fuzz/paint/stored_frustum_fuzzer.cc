// A stored frustum file from outside: its trailer, and the stored group of
// every tile the trailer's index names at the start of a group, read through
// the frustum database as a tile fetch reads them.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/string_reader.h"
#include "offline/paint/frustum_database.h"

using namespace carmo_vzd_offline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = FuzzRoot("paint_stored_frustum");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(root + "/F", std::ios::binary | std::ios::trunc) << bytes;
  common::PosixFileManager files(root);
  paint::PaintFrustumDatabase db(&files, false);
  paint::OfflinePaintFrustumResource record;
  record.set_file_name("F");

  common::StringReader reader(std::make_unique<StringDataMemBlock>(bytes));
  paint::OfflineTileFrustumMetadata metadata;
  std::vector<carmo_util::TileCoordinateProto> tiles(1);
  if (paint::ReadStoredTrailer(reader, &metadata).ok()) {
    const paint::FrustumTileIndex index =
        metadata.group_tile_counts_size() == 0
            ? paint::FrustumTileIndex(metadata.frustum_id(), metadata.group_size())
            : paint::FrustumTileIndex(metadata.frustum_id(), metadata.group_tile_counts());
    for (int32_t g = 0; g < index.GroupCount() && g < 16; ++g) {
      carmo_util::TileCoordinateProto tile;
      if (index.TileAt(g, 0, &tile)) tiles.push_back(tile);
    }
  }
  for (const auto& tile : tiles) {
    std::vector<paint::TileEntry> entries;
    (void)db.LoadTileGroup(record, tile, &entries);
  }
  return 0;
}
