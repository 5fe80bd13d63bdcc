// Test-only: a small region of two shards written to a temporary directory
// as the search stores it, for end-to-end tests of feature reads, queries
// and the search service.
//
// Each shard has an index file (made from a download by the wire-to-disk
// stream) and two feature-source tiles (downloads grouped by the grouping
// stream): shard 0 tile 0 zipko blocks, plain; shard 0 tile 1 zlib with a
// string format, encrypted whole; shard 1 tile 0 zlib, legacy (groups
// encrypted one by one); shard 1 tile 1 zipko with a string format.
//
// The index holds what a downloaded region holds: names (folded, lower
// case) in "geo", "full_name_geo", "rel_geo", "street", "street_stem",
// "cat"; house numbers in "num", "range" (decade wildcards) and, for the
// house-number readings, "rel_num" with the street names a house or place
// lies on in "rel_street" and "rel_street_stem"; "tag", "fprint" (the id in
// hexadecimal above 2250 and the hashed pair) and "spherix" (the cell
// tokens of the centre at levels 0 to 14). The name and house-number
// sections have prefix sections ("<section>_prefix") holding, for every key
// of one to three bytes that begins longer keys, the union of those keys'
// postings. Address lines show their names whether the query matched them
// or not.
//
// The fixed region (Create with a count) has about twenty-five features:
// localities, streets with number ranges, distances and polylines, houses,
// a place of type 0x11 with premises of type 9 whose address parent it is,
// postal-code areas, categorised places with phones and ratings, an
// accented and a Cyrillic name. A test may instead pass features of its own
// made with RegionBuilder.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_TESTING_REGION_FIXTURE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_TESTING_REGION_FIXTURE_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/common/statusor.h"
#include "offline/search/feature/feature_source_cache.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/index/shard_tile_file_mapper.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "shared/common/geom/camera.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct RegionTerm {
  std::string section;
  std::string term;
  // Name sections: the hit rank written for the document.
  float hit_rank = 1.0f;
  // Relation sections: the related local documents of the same tile.
  std::vector<LocalDocId> related;
};

struct RegionFeature {
  DocId doc_id;
  FeatureDataProto data;
  std::vector<RegionTerm> terms;
};

// Builds the features of a region with the index terms, names and address
// lines of their kind. Each feature takes the next local document number of
// the current tile; the town or street a feature names must be one added
// before in the same tile (relations and address references are local).
class RegionBuilder {
 public:
  // Where the following features go (shard 0 tile 0 at the start).
  void SetTile(uint16_t shard, TileId tile);

  // A feature with only names, ids and cell terms. fprint 0 takes one made
  // of shard, tile and local number (distinct below 100 features a tile),
  // -1 one of another range (for generated places).
  RegionFeature& Add(uint32_t type, double lat, double lng, const std::vector<std::string>& names,
                     int64_t fprint = 0);

  // A town (type 0x21), found by each word of its names.
  DocId Locality(double lat, double lng, const std::vector<std::string>& names);
  // A street (type 0xB1) of a town (0: none), shown as "<name>" over the
  // town's name, with `short_name` as its alias. Each range lists house
  // numbers at the start and the end of the 250 m street.
  DocId Street(double lat, double lng, const std::string& name, const std::string& short_name, DocId town,
               const std::vector<std::vector<int32_t>>& ranges);
  // A house (type 9) of that number on the street, shown "<number> <street>"
  // over the street's town and found by the number beside the street's name.
  DocId House(double lat, double lng, const std::string& number, DocId street);
  // A place of that type and category in a town (0: none), found by each
  // word of its names and by each name whole; shown over the town, or with
  // a street over "<number> <street>" and the street's town.
  DocId Place(double lat, double lng, uint32_t type, const std::vector<std::string>& names,
              const std::string& category, DocId town, DocId street = 0, const std::string& number = "");

  // A feature added before (an empty one, and ok() false, for another id).
  RegionFeature& Get(DocId doc);
  // False once a feature named a town or street of another tile (or none).
  bool ok() const { return ok_; }
  std::vector<RegionFeature>& features() { return features_; }

 private:
  LocalDocId Local(DocId doc);

  std::vector<RegionFeature> features_;
  std::map<ShardTile, LocalDocId> last_local_;
  RegionFeature none_;
  ShardTile tile_ = 0;
  bool ok_ = true;
};

enum class TileStorage { kPlain, kEncryptedWhole, kLegacy };

struct RegionTile {
  uint16_t shard;
  TileId tile;
  int32_t compression;
  bool string_format;
  TileStorage storage;
};

// A download the stored files were made from: the index of a shard (tile
// -1) or one feature-source tile.
struct RegionDownload {
  std::string name;
  uint16_t shard;
  int tile;
  std::string payload;
};

class RegionFixture {
 public:
  static constexpr uint16_t kShards = 2;
  static constexpr int kTilesPerShard = 2;
  static constexpr int64_t kStringCacheUnits = 2097152;
  // The longest key whose prefix postings the index carries.
  static constexpr size_t kMaxPrefixKeyBytes = 3;

  // Writes every file into a fresh temporary directory. Each tile may get
  // that many more places of type 0x112 (category "cafe") after its own
  // features, named "Kiosk x<abc>" (the letters a-j for the digits of
  // i mod 1000: "xbcd" for 123) and spread beside its town.
  static common::StatusOr<std::unique_ptr<RegionFixture>> Create(int extra_places_per_tile = 0);
  // A region of these features instead (each tile's local numbers dense
  // from 1, as RegionBuilder makes them).
  static common::StatusOr<std::unique_ptr<RegionFixture>> Create(std::vector<RegionFeature> features);

  const std::vector<RegionFeature>& features() const { return features_; }
  const RegionFeature* Find(DocId doc_id) const;
  static const std::vector<RegionTile>& Tiles();
  // Both shards use this descriptor.
  static InvertedIndexDescriptorProto IndexDescriptor();
  // The key of the tile encrypted whole, and of the legacy tile.
  static common::KeyRecord WholeFileKey();
  static common::KeyRecord LegacyKey();

  // The directory of a shard: "index", "tile0", "tile1".
  std::string ShardPath(uint16_t shard) const;
  std::unique_ptr<common::FileManager> ShardFiles(uint16_t shard) const;
  static ShardDescriptorProto ShardDescriptor();
  std::vector<TileFileEntry> TileEntries(uint16_t shard) const;

  common::StatusOr<std::unique_ptr<InvertedIndex>> OpenIndex(uint16_t shard) const;
  common::StatusOr<std::unique_ptr<ShardTileFileMapper>> MakeTileFileMapper() const;
  // Over the mapper, with a 70-tile cache and a string cache of
  // kStringCacheUnits.
  common::StatusOr<std::unique_ptr<FeatureSourceCache>> MakeFeatureSourceCache() const;

  const std::vector<RegionDownload>& downloads() const { return downloads_; }
  // Each download as a resource file of that name in `files`, with the
  // header that `header` gives it (its checksum filled in).
  common::Status WriteDownloadedResources(
      common::FileManager* files, const std::function<ResourceResponseHeader(const RegionDownload&)>& header) const;

 private:
  RegionFixture() = default;
  common::Status WriteFiles();

  common::testing_support::ScopedTempDir dir_;
  std::vector<RegionFeature> features_;
  std::vector<RegionDownload> downloads_;
};

// A 1024 x 768 view from 5 km above Springfield (39.80, -89.65), or above
// another point.
carmo_shared::geom::Camera SpringfieldCamera();
carmo_shared::geom::Camera CameraOver(double lat, double lng);

// The "fprint" terms of a feature id: its hexadecimal form above 2250, then
// the hashed pair (or the single hashed term).
std::vector<std::string> FprintTerms(int64_t id);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_TESTING_REGION_FIXTURE_H_
