/*
 * Keeps file names and encryption entries in vectors indexed by shard and tile number, and opens a
 * tile from them. AddShard checks that the numbering has no gaps and that both vectors match in
 * length; OpenTile relies on that and checks only the file names' range. The reader it returns is
 * plain, wrapped in a decryptor, or left encrypted with its entry beside it.
 */
#include "offline/search/index/shard_tile_file_mapper.h"

#include "offline/common/encryption/encrypted_reader.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

}  // namespace

ShardTileFileMapper::ShardTileFileMapper()
    : decryptor_factory_(std::make_unique<common::DecryptorFactory>()) {}

common::Status ShardTileFileMapper::AddShard(uint16_t shard,
                                             std::unique_ptr<common::FileManager> file_manager,
                                             const ShardDescriptorProto& descriptor,
                                             std::vector<TileFileEntry> entries) {
  if (shard != shards_.size() || file_manager == nullptr ||
      entries.size() != static_cast<size_t>(descriptor.feature_source_tile_size())) {
    return Damaged();
  }
  // Filled aside and appended last, so that a bad tile halfway leaves shards_ unchanged.
  Shard added;
  for (const ShardDescriptorProto_FeatureSourceTile& tile : descriptor.feature_source_tile()) {
    // The names come from downloaded data and become paths.
    if (tile.file_name_size() != 1 || !common::IsSafePathComponent(tile.file_name(0))) {
      return Damaged();
    }
    added.file_names.push_back(tile.file_name(0));
  }
  added.file_manager = std::move(file_manager);
  added.entries = std::move(entries);
  shards_.push_back(std::move(added));
  return common::Status();
}

common::StatusOr<ShardTileFileMapper::OpenedTile> ShardTileFileMapper::OpenTile(ShardTile tile) {
  // 0x00020005 is tile 5 of shard 2.
  const size_t shard = tile >> 16;
  const size_t tile_id = tile & 0xFFFF;
  if (shard >= shards_.size() || tile_id >= shards_[shard].file_names.size()) return Damaged();
  Shard& s = shards_[shard];
  std::unique_ptr<common::Reader> reader = s.file_manager->OpenReader(s.file_names[tile_id]);
  if (reader == nullptr) return Damaged();
  const TileFileEntry& entry = s.entries[tile_id];
  // The entry's address survives later AddShard calls: when shards_ grows, a Shard is moved and
  // its entries keep their storage.
  if (entry.group_decryption) return OpenedTile{std::move(reader), &entry};
  // An empty key or the type kKeyRecordNone means that the file is read as it is.
  if (!entry.key.key.empty() && entry.key.type != common::kKeyRecordNone) {
    VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Decryptor> decryptor,
                         decryptor_factory_->CreateDecryptor(entry.key));
    reader = common::MakeEncryptedReader(std::move(decryptor), std::move(reader));
  }
  return OpenedTile{std::move(reader), nullptr};
}

}  // namespace search
}  // namespace carmo_vzd_offline
