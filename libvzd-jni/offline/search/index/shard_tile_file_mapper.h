// ShardTileFileMapper: for every shard of a region, the directory and file
// of each feature-source tile and how the file is encrypted. Shards are
// registered in order; a ShardTile (shard << 16 | TileId) opens its file.
#ifndef VZD_OFFLINE_SEARCH_INDEX_SHARD_TILE_FILE_MAPPER_H_
#define VZD_OFFLINE_SEARCH_INDEX_SHARD_TILE_FILE_MAPPER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/key_record.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct TileFileEntry {
  common::KeyRecord key;
  // The tile's string source decrypts it group by group, not the mapper.
  bool group_decryption = false;
};

class ShardTileFileMapper {
 public:
  struct OpenedTile {
    std::unique_ptr<common::Reader> reader;
    // The tile's entry when it is decrypted group by group, else null; it
    // lives as long as the mapper.
    const TileFileEntry* entry;
  };

  ShardTileFileMapper();
  virtual ~ShardTileFileMapper() = default;

  // Code 2, adding nothing, for a shard number other than the count so far,
  // a count of entries other than the descriptor's tiles, or a tile without
  // exactly one file name that is one safe path component.
  common::Status AddShard(uint16_t shard, std::unique_ptr<common::FileManager> file_manager,
                          const ShardDescriptorProto& descriptor, std::vector<TileFileEntry> entries);

  // Code 2 for an unknown shard or tile and a file that does not open;
  // errors of the decryptor factory are passed on.
  virtual common::StatusOr<OpenedTile> OpenTile(ShardTile tile);

  size_t shard_count() const { return shards_.size(); }

 private:
  struct Shard {
    std::unique_ptr<common::FileManager> file_manager;
    std::vector<std::string> file_names;  // by TileId
    std::vector<TileFileEntry> entries;   // by TileId
  };

  std::vector<Shard> shards_;
  std::unique_ptr<common::DecryptorFactory> decryptor_factory_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_SHARD_TILE_FILE_MAPPER_H_
