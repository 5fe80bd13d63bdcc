// Test-only builders of the tile store's inputs: frustum ids, download forms
// (the canonical form the server sends), and downloaded resource files.
#ifndef VZD_OFFLINE_PAINT_TESTING_PAINT_TESTING_H_
#define VZD_OFFLINE_PAINT_TESTING_PAINT_TESTING_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/paint/proto/paint_protos.sx.h"

namespace carmo_vzd_offline {
namespace paint {
namespace testing {

TileFrustumId Frustum(int zoom, int x, int y, const std::vector<int>& zooms);
carmo_util::TileCoordinateProto Tile(int zoom, int x, int y);
std::string Record(const std::string& bytes);  // varint length + bytes
// The header record and a record per group, as given.
std::string DownloadForm(const OfflineTileFrustumHeader& header,
                         const std::vector<TileGroup>& groups);
// The canonical download form of a frustum whose tile `o` (in ordinal order)
// has payload `tiles[o]`: fixed groups of `group_size`, all-empty groups
// skipped, group_index only where a group does not follow the previous
// record's, the last record flagged; an all-empty frustum is group 0 alone.
std::string CanonicalDownload(const TileFrustumId& frustum, int group_size,
                              const std::vector<std::string>& tiles);

// The stored form of a download form, written through FrustumOutputStream
// with the given limits; `ok` false when any step failed.
std::string StoreFrustum(const std::string& download, uint32_t max_tiles, uint32_t max_bytes,
                         bool* ok);
// The download form read back from a stored form; `ok` false on a failure.
std::string RestoreDownload(const std::string& stored, bool* ok);

struct ResourceFile {
  std::string path;
  std::string verification;
};
// Writes a downloaded resource file of `header` and `payload` (stored plain)
// under `dir` and returns its path and verification info.
ResourceFile WriteResourceFile(const std::string& dir, const std::string& name,
                               const ResourceResponseHeader& header, const std::string& payload);
ResourceResponseHeader FrustumHeader(const TileFrustumId& frustum,
                                     const std::string& delta_base = std::string());
ResourceResponseHeader RegionHeader();
ResourceResponseHeader ArchiveHeader(const PaintResourceArchive& archive);

}  // namespace testing
}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_TESTING_PAINT_TESTING_H_
