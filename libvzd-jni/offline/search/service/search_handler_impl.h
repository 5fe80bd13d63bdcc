// SearchHandlerImpl: one generation of the offline search index, built by
// LoadShards from the index descriptor over the shards it names as active.
// The request operations read it; the entrypoint swaps whole generations.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_IMPL_H_
#define VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_IMPL_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/caching_reader.h"
#include "offline/search/cached/cached_places_handler.h"
#include "offline/search/feature/feature_source_cache.h"
#include "offline/search/feature/string_source.h"
#include "offline/search/format/response_builder.h"
#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/scored_assignments_filter.h"
#include "offline/search/query/scorer.h"
#include "offline/search/service/search_handler.h"
#include "quality/scoring/viewport/viewport.h"

namespace carmo_vzd_offline {
namespace search {

// File blocks of all shards of a generation share this many bytes.
constexpr int64_t kShardBlockCacheBytes = 4194304;
// Decoded strings of all feature-source tiles share this many bytes.
constexpr int64_t kFeatureStringCacheBytes = 2097152;

class SearchHandlerImpl : public LoadableSearchHandler {
 public:
  // All three are borrowed and outlive the handler; the model may be null.
  SearchHandlerImpl(Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera_generator,
                    const carmo::quality::scoring::viewport::CompactModel* viewport_model);
  ~SearchHandlerImpl() override;
  SearchHandlerImpl(const SearchHandlerImpl&) = delete;
  SearchHandlerImpl& operator=(const SearchHandlerImpl&) = delete;

  // Shards that fail to open are left out and recorded, the others keep
  // dense numbers from 0, and the result is (2, 0) once all were tried.
  // Broken bookkeeping (a key that cannot be found, an unencrypted index or
  // tile, a tile without metadata, a descriptor that does not list exactly
  // one file) ends the load at once with its error.
  common::Status LoadShards(std::unique_ptr<common::FileManager> secure,
                            std::unique_ptr<common::FileManager> bulk,
                            const IndexDescriptorProto& descriptor) override;

  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override;
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override;
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override;
  // The place at the request's position; (2, 0) for a position off the earth
  // (IsValidPosition), with the response untouched.
  common::Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override;
  common::Status ResolveWaypoints(const common::RequestContext& context, const WaypointRequestProto& waypoint,
                                  WaypointResponseProto* response, DebugDataProto* debug) override;

  // An empty index before LoadShards.
  const InvertedIndex& inverted_index() const override;
  // Null before LoadShards.
  FeatureSource* feature_source() override;

  // What the last LoadShards recorded about shards it left out, and the
  // saved places it could not read; these texts also go to the debug log.
  const std::vector<std::string>& load_messages() const { return load_messages_; }
  // The generation's number of each loaded shard to its version.
  const std::map<uint16_t, uint64_t>& shard_versions() const { return shard_versions_; }
  // Null when no places are saved (or they could not be read).
  const CachedPlacesHandler* cached_places_handler() const { return cached_places_handler_.get(); }
  // The caches of the generation, for inspection; null before LoadShards.
  common::CachingReaderCache* block_cache() { return block_cache_.get(); }
  StringSourceCache* string_source_cache() { return string_source_cache_; }
  ShardTileLRUCache* tile_cache() { return tile_cache_; }

  // What the request's locale makes of the results' language.
  struct LanguageContext {
    std::string language;
    std::string region;
    const common::RequestContext* context = nullptr;
  };

 private:
  // What the saved places and the index offer a search or a waypoint.
  struct Candidates {
    bool has_saved_places = false;
    std::vector<CachedPlace> saved_places;
    // Null when the index adds nothing.
    std::unique_ptr<ScoredAssignmentIterator> index_results;
  };

  // What a feature id names: a feature of the index, else a saved place.
  struct FoundById {
    DocId doc = 0;  // 0 when the index holds no feature of the id
    std::unique_ptr<CachedPlace> saved;  // looked up only without a feature
  };

  bool loaded() const { return query_builder_ != nullptr; }
  // The view the saved places are scored in; null without camera or model.
  std::unique_ptr<Viewport> CameraViewport(const carmo_shared::geom::Camera* camera);
  // The query of `tokens` over the candidate areas of the camera and the
  // device, ranked by `scorer`.
  common::StatusOr<std::unique_ptr<ScoredAssignmentIterator>> RunIndexQuery(
      const LanguageContext& language, const std::vector<QueryToken>& tokens,
      const carmo_shared::geom::Camera* camera, const SpherixLatLngRect& device, Scorer* scorer, bool suggest);
  // Saved places that answer alone, or saved places and index results, or
  // nothing when the index has no result.
  common::StatusOr<Candidates> FindCandidates(const LanguageContext& language,
                                              const vzd::TarvexSearchRequestProto& request, bool for_waypoints);
  // The saved places of `found`, then its index results, chained; `make`
  // turns either into results, given the formatter of its kind.
  template <typename T, typename Make>
  std::unique_ptr<SequenceIterator<common::StatusOr<T>>> SavedThenIndexed(Candidates found, const Make& make);
  // The saved places, then the index results, formatted as search results.
  common::StatusOr<std::unique_ptr<SequenceIterator<common::StatusOr<SearchResult>>>> SearchResults(
      const LanguageContext& language, const vzd::TarvexSearchRequestProto& request, bool debug);
  common::StatusOr<FoundById> FindById(uint64_t id);
  // False for id 0; otherwise true, with the place of the id in the index
  // (when it may be shown) or among the saved places, or nothing.
  common::StatusOr<bool> LookupPlaceById(uint64_t id, const LanguageContext& language,
                                         vzd::TarvexPlaceProto* place);
  // Frees the generation in the order that keeps every borrower alive.
  void Clear();
  // Opens one active shard as number `shard`: kept, its index appended to
  // `indexes`, or left out with a recorded message. An error ends the load.
  common::Status LoadShard(const IndexDescriptorProto& descriptor, const IndexDescriptorProto_Shard& entry,
                           uint16_t shard, ShardTileFileMapper* tiles,
                           std::vector<std::unique_ptr<InvertedIndex>>* indexes);
  // The saved places in the secure root; (2, 0) when they cannot be read.
  common::Status LoadCachedPlaces(const std::string& path);

  std::unique_ptr<common::FileManager> secure_;
  std::unique_ptr<common::FileManager> bulk_;
  std::unique_ptr<common::CachingReaderCache> block_cache_;
  std::unique_ptr<InvertedIndex> inverted_index_;
  std::unique_ptr<FeatureSourceCache> feature_source_;
  std::unique_ptr<ScoredAssignmentsFilter> scored_assignments_filter_;
  std::unique_ptr<QueryBuilder> query_builder_;
  std::unique_ptr<ScorerFactory> scorer_factory_;
  std::unique_ptr<ResponseBuilder> response_builder_;
  // Null when no places are saved.
  std::unique_ptr<CachedPlacesHandler> cached_places_handler_;
  std::map<uint16_t, uint64_t> shard_versions_;

  // Inside feature_source_, which owns them.
  StringSourceCache* string_source_cache_ = nullptr;
  ShardTileLRUCache* tile_cache_ = nullptr;

  Tokenizer* tokenizer_;
  carmo_shared::viewport::CameraGenerator* camera_generator_;
  carmo::quality::scoring::viewport::ModelViewportMaker viewport_maker_;
  std::vector<std::string> load_messages_;
};

// A new, empty SearchHandlerImpl; matches SearchHandlerFactory.
std::unique_ptr<LoadableSearchHandler> NewSearchHandlerImpl(
    Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera_generator,
    const carmo::quality::scoring::viewport::CompactModel* viewport_model);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_IMPL_H_
