/*
 * Builds one generation of the offline search index and tears it down again. LoadShards first
 * drops what was held, then opens each active shard through LoadShard, and only afterwards wires
 * the query, scoring and response objects over the combined index and feature source. Those
 * objects hold raw pointers into one another and into the caches and file managers, so creation
 * runs from the files upward and Clear runs the opposite way. Problems confined to one shard or to
 * the saved places are collected in load_messages_ while loading goes on; other errors return at
 * once.
 */
#include "offline/search/service/search_handler_impl.h"

#include <utility>

#include "base/logging.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/query/multi_shard_inverted_index.h"
#include "ovra/strings/path.h"
#include "ovra/strings/stringprintf.h"

namespace carmo_vzd_offline {
namespace search {

using common::KeyRecord;
using common::Status;
using common::StatusOr;

namespace {

Status Failure() { return Status(common::kUnknown, 0); }

// A shard name from the stored descriptor names a file below the bulk root:
// every '/'-separated part is one safe path component.
bool IsSafeRelativePath(const std::string& path) {
  // For "a/b" the first pass checks "a" and moves start to 2; the second finds no further slash,
  // checks "b" and accepts. The part after the last slash is checked before success is returned,
  // and "a//b" also submits an empty part.
  size_t start = 0;
  while (true) {
    const size_t end = path.find('/', start);
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!common::IsSafePathComponent(part)) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// The key of a file that must be stored encrypted; (2, 0) when it is not.
StatusOr<KeyRecord> EncryptedFileKey(const std::string& file, const IndexDescriptorProto& descriptor) {
  StatusOr<KeyRecord> key = GetResourceKey(file, descriptor);
  if (!key.ok()) return key;
  if (!HasEncryptionKey(*key)) return Failure();
  return key;
}

// The separator depends on the text gathered so far, not on the position: "a" and "b" give "a, b",
// while an empty first message leaves no leading comma.
std::string JoinMessages(const std::vector<std::string>& messages) {
  std::string joined;
  for (const std::string& m : messages) {
    if (!joined.empty()) joined += ", ";
    joined += m;
  }
  return joined;
}

}  // namespace

SearchHandlerImpl::SearchHandlerImpl(Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera_generator,
                                     const carmo::quality::scoring::viewport::CompactModel* viewport_model)
    : tokenizer_(tokenizer),
      camera_generator_(camera_generator),
      viewport_maker_(viewport_model) {}

// Explicit clearing matters here: viewport_maker_ is declared after scorer_factory_, so default
// member destruction would remove it first, although the factory was given its address.
SearchHandlerImpl::~SearchHandlerImpl() { Clear(); }

// Users go before what they use: the saved places and query objects, then the feature source and
// index, then the block cache, and the file managers last. load_messages_ is not touched, so
// LoadShards empties it separately.
void SearchHandlerImpl::Clear() {
  shard_versions_.clear();
  cached_places_handler_.reset();
  response_builder_.reset();
  scorer_factory_.reset();
  query_builder_.reset();
  scored_assignments_filter_.reset();
  string_source_cache_ = nullptr;
  tile_cache_ = nullptr;
  feature_source_.reset();
  inverted_index_.reset();
  // Its destructor empties it under its mutex; no block is held any more.
  block_cache_.reset();
  bulk_.reset();
  secure_.reset();
}

// The shared empty index is created once and never deleted, so that reference stays valid for
// good. A reference to a loaded index lasts only until the next Clear.
const InvertedIndex& SearchHandlerImpl::inverted_index() const {
  static const InvertedIndex* const kEmpty = new EmptyInvertedIndex();
  return inverted_index_ != nullptr ? *inverted_index_ : *kEmpty;
}

FeatureSource* SearchHandlerImpl::feature_source() { return feature_source_.get(); }

Status SearchHandlerImpl::LoadShards(std::unique_ptr<common::FileManager> secure,
                                     std::unique_ptr<common::FileManager> bulk,
                                     const IndexDescriptorProto& descriptor) {
  Clear();
  load_messages_.clear();
  secure_ = std::move(secure);
  bulk_ = std::move(bulk);
  // The previous generation is already gone at this point, so a null manager leaves the handler
  // empty rather than still serving the old shards.
  if (secure_ == nullptr || bulk_ == nullptr) return Failure();
  block_cache_ = std::make_unique<common::CachingReaderCache>(kShardBlockCacheBytes);
  auto string_cache = std::make_unique<StringSourceCache>(kFeatureStringCacheBytes);
  auto tiles = std::make_unique<ShardTileFileMapper>();

  std::vector<std::unique_ptr<InvertedIndex>> indexes;
  for (const IndexDescriptorProto_Shard& entry : descriptor.shard()) {
    if (!entry.active()) continue;
    // Shard numbers are the high 16 bits of every DocId.
    if (indexes.size() > 0xFFFF) return Failure();
    // The number handed out is the count of shards kept so far, so a left-out shard uses none up:
    // if the second of three fails, the first and third become 0 and 1. An error returned here
    // comes before query_builder_ is set, so loaded() stays false.
    VZD_RETURN_IF_ERROR(
        LoadShard(descriptor, entry, static_cast<uint16_t>(indexes.size()), tiles.get(), &indexes));
  }

  inverted_index_ = MakeMultiShardInvertedIndex(std::move(indexes));
  // The raw pointers are taken before ownership moves into the feature source below; afterwards
  // the local unique_ptrs are null.
  string_source_cache_ = string_cache.get();
  auto tile_cache = std::make_unique<ShardTileLRUCache>();
  tile_cache_ = tile_cache.get();
  feature_source_ = std::make_unique<FeatureSourceCache>(
      std::make_unique<FeatureSourceFactory>(std::move(string_cache)), std::move(tile_cache), std::move(tiles));
  scored_assignments_filter_ = MakeScoredAssignmentsFilter(feature_source_.get(), &shard_versions_);
  query_builder_ = MakeQueryBuilder(inverted_index_.get(), feature_source_.get());
  scorer_factory_ = MakeHitRankScorerFactory(feature_source_.get(), &viewport_maker_);
  response_builder_ = std::make_unique<ResponseBuilderImpl>(camera_generator_);

  // This runs last because the saved places handler is given the index and the feature source
  // built above. A failed read is only recorded, and the index stays usable.
  if (descriptor.has_cached_places_path()) {
    Status places = LoadCachedPlaces(descriptor.cached_places_path());
    if (!places.ok()) load_messages_.push_back(places.error());
  }

  // A failure here still leaves a fully wired generation that can serve the shards that did load.
  if (load_messages_.empty()) return Status();
  LOG(INFO) << JoinMessages(load_messages_);
  return Failure();
}

Status SearchHandlerImpl::LoadShard(const IndexDescriptorProto& descriptor, const IndexDescriptorProto_Shard& entry,
                                    uint16_t shard, ShardTileFileMapper* tiles,
                                    std::vector<std::unique_ptr<InvertedIndex>>* indexes) {
  const std::string& name = entry.name();
  StatusOr<KeyRecord> shard_key = GetResourceKey(entry.resource_id(), descriptor);
  // Only a missing entry for the resource id leads to a second lookup by shard name; any other key
  // error ends the load.
  if (!shard_key.ok() && shard_key.status().code() == common::kNotFound) {
    shard_key = GetResourceKey(name, descriptor);
  }
  if (!shard_key.ok()) return std::move(shard_key).status();

  // A rejected name takes the same route as an unreadable descriptor: the shard is recorded and
  // skipped, and no file is opened.
  StatusOr<ShardDescriptorProto> read =
      IsSafeRelativePath(name) ? ReadShardDescriptor(name, *bulk_, *shard_key) : StatusOr<ShardDescriptorProto>(Failure());
  if (!read.ok()) {
    load_messages_.push_back(StringFormat("Failed to read shard descriptor: %s with error %s", name.c_str(),
                                          read.status().error().c_str()));
    return Status();
  }
  const ShardDescriptorProto& shard_descriptor = *read;
  std::unique_ptr<common::FileManager> shard_files = bulk_->NewSubManager(PathDirname(name).ToString());
  if (shard_files == nullptr) return Failure();

  const ShardDescriptorProto_InvertedIndex& index_entry = shard_descriptor.inverted_index();
  if (index_entry.file_name_size() != 1) return Failure();
  StatusOr<KeyRecord> index_key = EncryptedFileKey(index_entry.file_name(0), descriptor);
  if (!index_key.ok()) return std::move(index_key).status();
  StatusOr<std::unique_ptr<InvertedIndex>> index =
      MakeInvertedIndex(shard, index_entry, shard_files.get(), *index_key, block_cache_.get());
  if (!index.ok()) {
    load_messages_.push_back(
        StringFormat("Inverted Index for %s failed: %s", name.c_str(), index.status().error().c_str()));
    return Status();
  }

  // Entries carry no file name, so their order must match the tiles in the shard descriptor that
  // AddShard receives with them.
  std::vector<TileFileEntry> tile_entries;
  for (const ShardDescriptorProto_FeatureSourceTile& tile : shard_descriptor.feature_source_tile()) {
    if (tile.file_name_size() != 1) return Failure();
    StatusOr<KeyRecord> tile_key = EncryptedFileKey(tile.file_name(0), descriptor);
    if (!tile_key.ok()) return std::move(tile_key).status();
    const ResourceMetadata* metadata = FindResource(tile.file_name(0), descriptor);
    if (metadata == nullptr) return Failure();
    TileFileEntry tile_entry;
    tile_entry.key = std::move(tile_key).value();
    tile_entry.group_decryption = metadata->legacy_grouping();
    tile_entries.push_back(std::move(tile_entry));
  }
  Status added = tiles->AddShard(shard, std::move(shard_files), shard_descriptor, std::move(tile_entries));
  if (!added.ok()) {
    load_messages_.push_back(
        StringFormat("Add feature sources for %s failed: %s", name.c_str(), added.error().c_str()));
    return Status();
  }

  // Registration waits until both index and tiles have succeeded, which keeps each index's
  // position in the vector equal to its shard number.
  indexes->push_back(std::move(index).value());
  shard_versions_[shard] = static_cast<uint64_t>(entry.shard_version());
  return Status();
}

Status SearchHandlerImpl::LoadCachedPlaces(const std::string& path) {
  StatusOr<std::string> bytes = ReadWholeFile(path, *secure_, common::MakeEmptyKeyRecord());
  if (!bytes.ok()) return std::move(bytes).status();
  // The handler member is set only after parsing succeeds, so it stays null on every failure.
  auto places = std::make_unique<CachedPlacesProto>();
  if (!places->ParseFromString(*bytes)) return Failure();
  cached_places_handler_ = std::make_unique<CachedPlacesHandler>(std::move(places), tokenizer_,
                                                                 inverted_index_.get(), feature_source_.get());
  return Status();
}

std::unique_ptr<LoadableSearchHandler> NewSearchHandlerImpl(
    Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera_generator,
    const carmo::quality::scoring::viewport::CompactModel* viewport_model) {
  return std::make_unique<SearchHandlerImpl>(tokenizer, camera_generator, viewport_model);
}

}  // namespace search
}  // namespace carmo_vzd_offline
