/*
 * Serves features and addresses by document id, opening the tile a document lives in and keeping
 * open tile sources in an LRU cache. A public call takes the mutex, tries the kept results, then
 * goes through GetTileSource, which on a miss maps the file and has the factory build a source
 * from its descriptor. Entries of the two recently-used tables are handed out only after TileOpen
 * has found their tile still open. The private helpers take no lock and rely on the caller holding
 * it.
 */
#include "offline/search/feature/feature_source_cache.h"

#include <string>
#include <utility>

#include "offline/search/feature/grouped_string_source.h"
#include "offline/search/feature/proto_feature.h"
#include "offline/search/index/length_suffixed_block.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

Status Damaged() { return Status(common::kUnknown, 0); }

}  // namespace

FeatureSourceFactory::FeatureSourceFactory(std::unique_ptr<StringSourceCache> string_source_cache)
    : string_source_cache_(std::move(string_source_cache)) {}

FeatureSourceFactory::~FeatureSourceFactory() = default;

StatusOr<std::unique_ptr<FeatureSource>> FeatureSourceFactory::Create(const common::KeyRecord* key_record,
                                                                      std::unique_ptr<common::Reader> reader) {
  std::string descriptor_bytes;
  // This must come before the reader is moved below. It gets the address of the unique_ptr, so the
  // string source receives whatever reader is left there.
  VZD_RETURN_IF_ERROR(ReadIndexFooter(&reader, &descriptor_bytes));
  FeatureSourceDescriptorProto descriptor;
  if (!descriptor.ParseFromString(descriptor_bytes)) return Damaged();
  if (!descriptor.format().has_message_feature_source()) return Damaged();
  const FeatureSourceDescriptorProto_Format_ProtoFeatureSource& format = descriptor.format().message_feature_source();

  FeatureDecoders decoders;
  VZD_ASSIGN_OR_RETURN(decoders.index_names, MakeIndexNameDecoder(format.index_names_encoding()));
  VZD_ASSIGN_OR_RETURN(decoders.polyline, MakePolylineDecoder(format.polyline_encoding()));
  VZD_ASSIGN_OR_RETURN(decoders.viewport, MakeViewportDecoder(format.viewport_encoding()));
  // Access points and conflated addresses are optional: without an encoding their decoder stays as
  // FeatureDecoders constructs it, and the tile still opens.
  if (format.has_access_points_encoding()) {
    VZD_ASSIGN_OR_RETURN(decoders.access_points, MakeAccessPointsDecoder(format.access_points_encoding()));
  }
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<AddressDecoder> address_decoder,
                       MakeAddressDecoder(format.formatted_address_encoding()));
  if (format.has_conflated_address_encoding()) {
    VZD_ASSIGN_OR_RETURN(decoders.conflated_address,
                         MakeConflatedAddressDecoder(format.conflated_address_encoding()));
  }
  // The factory keeps ownership of the string cache and passes a bare pointer, null when it was
  // built without one.
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<StringSource> strings,
                       MakeTileStringSource(format.string_source(), key_record, std::move(reader),
                                            string_source_cache_.get()));
  return MakeProtoFeatureSource(std::move(decoders), std::move(address_decoder), std::move(strings));
}

FeatureSourceCache::FeatureSourceCache(std::unique_ptr<FeatureSourceFactory> factory,
                                       std::unique_ptr<ShardTileLRUCache> cache,
                                       std::unique_ptr<ShardTileFileMapper> file_mapper)
    : factory_(std::move(factory)), cache_(std::move(cache)), file_mapper_(std::move(file_mapper)) {}

// Drops the tile sources while file_mapper_ and factory_ are still alive. Left to member
// destruction, file_mapper_ would go before cache_, since members are destroyed in reverse order
// of declaration.
FeatureSourceCache::~FeatureSourceCache() {
  {
    ::base::MutexLock lock(&mu_);
    last_tile_.reset();
    cache_->Clear();
  }
  last_feature_.reset();
  recent_features_.Clear();
  recent_addresses_.Clear();
}

StatusOr<FeatureSource*> FeatureSourceCache::GetTileSource(DocId doc_id) {
  const ShardTile key = ShardTileOf(doc_id);
  if (FeatureSource* last = LastTile(key)) return last;
  if (std::shared_ptr<FeatureSource>* cached = cache_->Lookup(key)) {
    // Copied before Release, because the pin from Lookup is what keeps the cached pointer usable;
    // last_tile_ then shares ownership by itself.
    last_tile_ = *cached;
    last_tile_key_ = key;
    cache_->Release(key, cached);
    return last_tile_.get();
  }
  // Both error returns come before last_tile_ or the cache is written, so a failed open leaves the
  // former tile in place.
  VZD_ASSIGN_OR_RETURN(ShardTileFileMapper::OpenedTile tile, file_mapper_->OpenTile(key));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<FeatureSource> created,
                       factory_->Create(tile.entry != nullptr ? &tile.entry->key : nullptr, std::move(tile.reader)));
  // The cache owns a heap-allocated shared_ptr. Evicting it drops one reference, and the source
  // lives on while last_tile_ holds another.
  auto* stored = new std::shared_ptr<FeatureSource>(std::move(created));
  last_tile_ = *stored;
  last_tile_key_ = key;
  // Each tile costs one unit of the 70. InsertPinned leaves a pin that Release must undo, or the
  // entry could not be evicted.
  cache_->InsertPinned(key, stored, 1);
  cache_->Release(key, stored);
  return last_tile_.get();
}

// Never opens a file. On a miss it changes nothing, and callers fall through to GetTileSource.
bool FeatureSourceCache::TileOpen(DocId doc_id) {
  const ShardTile key = ShardTileOf(doc_id);
  if (LastTile(key) != nullptr) return true;
  std::shared_ptr<FeatureSource>* cached = cache_->Lookup(key);
  if (cached == nullptr) return false;
  last_tile_ = *cached;
  last_tile_key_ = key;
  cache_->Release(key, cached);
  return true;
}

StatusOr<std::shared_ptr<const Feature>> FeatureSourceCache::GetFeature(DocId doc_id) {
  ::base::MutexLock lock(&mu_);
  // This shortcut does not look at the tiles, so it answers even when address calls have since
  // moved on to others.
  if (last_feature_ != nullptr && last_feature_->GetDocId() == doc_id) return last_feature_;
  // A recent feature of a tile still open is the one its source would give
  // again; looking the tile up keeps the tiles' order of use as it was.
  if (std::shared_ptr<const Feature>* recent = recent_features_.Find(doc_id)) {
    if (TileOpen(doc_id)) {
      last_feature_ = *recent;
      return last_feature_;
    }
  }
  VZD_ASSIGN_OR_RETURN(FeatureSource * source, GetTileSource(doc_id));
  // A refused document returns here, before Put, so the next call asks the source again.
  VZD_ASSIGN_OR_RETURN(last_feature_, source->GetFeature(doc_id));
  recent_features_.Put(doc_id, last_feature_);
  return last_feature_;
}

StatusOr<SharedAddresses> FeatureSourceCache::CachedAddresses(DocId doc_id, bool alternative) {
  ::base::MutexLock lock(&mu_);
  // The flag is part of the key, so a document's two lists are kept apart in a table of 2 * 256 =
  // 512 entries.
  const AddressKey key(doc_id, alternative);
  if (SharedAddresses* recent = recent_addresses_.Find(key)) {
    if (TileOpen(doc_id)) return *recent;
  }
  VZD_ASSIGN_OR_RETURN(FeatureSource * source, GetTileSource(doc_id));
  StatusOr<SharedAddresses> decoded =
      alternative ? source->GetAlternativeAddresses(doc_id) : source->GetAddresses(doc_id);
  if (decoded.ok()) recent_addresses_.Put(key, *decoded);
  return decoded;
}

StatusOr<SharedAddresses> FeatureSourceCache::GetAddresses(DocId doc_id) {
  return CachedAddresses(doc_id, false);
}

StatusOr<SharedAddresses> FeatureSourceCache::GetAlternativeAddresses(DocId doc_id) {
  return CachedAddresses(doc_id, true);
}

StatusOr<DocId> FeatureSourceCache::GetAddressParent(DocId doc_id) {
  ::base::MutexLock lock(&mu_);
  VZD_ASSIGN_OR_RETURN(FeatureSource * source, GetTileSource(doc_id));
  return source->GetAddressParent(doc_id);
}

}  // namespace search
}  // namespace carmo_vzd_offline
