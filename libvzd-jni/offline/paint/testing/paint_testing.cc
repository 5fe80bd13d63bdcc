#include "offline/paint/testing/paint_testing.h"

#include <fstream>

#include "offline/common/resource/resource_file_writer.h"
#include "offline/common/io/string_reader.h"
#include "offline/paint/frustum_database.h"
#include "offline/paint/frustum_streams.h"
#include "offline/paint/frustum_tile_index.h"
#include "serix/io/coded_stream.h"

namespace carmo_vzd_offline {
namespace paint {
namespace testing {

TileFrustumId Frustum(int zoom, int x, int y, const std::vector<int>& zooms) {
  TileFrustumId id;
  *id.mutable_root_tile() = Tile(zoom, x, y);
  for (int z : zooms) id.add_zoom_levels(z);
  return id;
}

carmo_util::TileCoordinateProto Tile(int zoom, int x, int y) {
  carmo_util::TileCoordinateProto tile;
  tile.set_zoom(zoom);
  tile.set_x(x);
  tile.set_y(y);
  return tile;
}

std::string Record(const std::string& bytes) {
  return common::resource_testing::Varint(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string DownloadForm(const OfflineTileFrustumHeader& header,
                         const std::vector<TileGroup>& groups) {
  std::string out = Record(header.SerializeAsString());
  for (const TileGroup& g : groups) out += Record(g.SerializeAsString());
  return out;
}

std::string CanonicalDownload(const TileFrustumId& frustum, int group_size,
                              const std::vector<std::string>& tiles) {
  const FrustumTileIndex index(frustum, group_size);
  OfflineTileFrustumHeader header;
  *header.mutable_frustum_id() = frustum;
  header.set_group_size(group_size);
  std::vector<TileGroup> groups;
  int previous = -1;
  int ordinal = 0;
  for (int g = 0; g < index.GroupCount(); ++g) {
    TileGroup group;
    bool data = false;
    for (int i = 0; i < index.GroupSize(g); ++i, ++ordinal) {
      group.add_tiles(tiles[ordinal]);
      data = data || !tiles[ordinal].empty();
    }
    if (!data) continue;
    if (g != previous + 1) group.set_group_index(g);
    previous = g;
    groups.push_back(group);
  }
  if (groups.empty()) {
    TileGroup group;
    for (int i = 0; i < index.GroupSize(0); ++i) group.add_tiles(std::string());
    groups.push_back(group);
  }
  groups.back().set_last_group(true);
  return DownloadForm(header, groups);
}

std::string StoreFrustum(const std::string& download, uint32_t max_tiles, uint32_t max_bytes,
                         bool* ok) {
  std::string stored;
  FrustumRegrouperFactory factory;
  {
    zentrik::serix::io::StringOutputStream out(&stored);
    FrustumOutputStream frustum(&factory, max_tiles, max_bytes, &out);
    {
      zentrik::serix::io::CodedOutputStream coded(&frustum);
      coded.WriteRaw(download.data(), static_cast<int>(download.size()));
    }
    *ok = frustum.FlushFrustum() && frustum.Finished() && frustum.status().ok();
  }
  return stored;
}

std::string RestoreDownload(const std::string& stored, bool* ok) {
  common::StringReader reader(std::make_unique<StringDataMemBlock>(stored));
  OfflineTileFrustumMetadata metadata;
  *ok = ReadStoredTrailer(reader, &metadata).ok();
  if (!*ok) return std::string();
  FrustumRegrouperFactory factory;
  zentrik::serix::io::ArrayInputStream source(stored.data(), static_cast<int>(stored.size()));
  FrustumInputStream input(&factory, metadata, &source);
  std::string out;
  char buffer[4096];
  for (;;) {
    const int n = input.Read(buffer, sizeof(buffer));
    if (n < 0) {
      *ok = false;
      return out;
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

ResourceFile WriteResourceFile(const std::string& dir, const std::string& name,
                               const ResourceResponseHeader& header, const std::string& payload) {
  const common::resource_testing::ResourceFile file =
      common::resource_testing::MakeResourceFile(header.SerializeAsString(), payload);
  ResourceFile out{dir + "/" + name, file.verification};
  std::ofstream(out.path, std::ios::binary) << file.file;
  return out;
}

ResourceResponseHeader FrustumHeader(const TileFrustumId& frustum, const std::string& delta_base) {
  ResourceResponseHeader header;
  header.mutable_paint_header()->set_resource_type(PaintResourceHeader::TILE_FRUSTUM);
  *header.mutable_paint_header()->mutable_frustum_id() = frustum;
  if (!delta_base.empty()) header.set_delta_base_id(delta_base);
  return header;
}

ResourceResponseHeader RegionHeader() {
  ResourceResponseHeader header;
  header.mutable_paint_header()->set_resource_type(PaintResourceHeader::REGION);
  return header;
}

ResourceResponseHeader ArchiveHeader(const PaintResourceArchive& archive) {
  ResourceResponseHeader header;
  header.mutable_paint_header()->set_resource_type(PaintResourceHeader::RESOURCE_ARCHIVE);
  *header.mutable_paint_header()->mutable_archive() = archive;
  return header;
}

}  // namespace testing
}  // namespace paint
}  // namespace carmo_vzd_offline
