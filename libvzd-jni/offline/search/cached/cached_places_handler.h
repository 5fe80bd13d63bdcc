// The user's saved places (home, work and labelled places among them),
// searched by their names and addresses next to the downloaded index. A
// saved place that also exists in the index carries that feature along, so
// that its result can show the feature's details.
#ifndef VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACES_HANDLER_H_
#define VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACES_HANDLER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/query/query_token.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/scorer.h"

namespace carmo_vzd_offline {
namespace search {

// One matched saved place.
struct CachedPlace {
  // Points into the handler's places; valid while the handler lives.
  const CachedPlaceProto* place = nullptr;
  double score = 0;
  // Bytes of the name that the query covers, for highlighting.
  int32_t matched_length = 0;
  // The same place in the index, or null.
  std::shared_ptr<const Feature> indexed_feature;
};

struct CachedPlaceMatches {
  std::vector<CachedPlace> places;
  // The places answer the request alone; the index is not searched.
  bool definitive = false;
};

// An alias place (alias_type set) is home (0) or work (1).
bool IsHomeOrWorkAlias(const CachedPlaceProto& place);

// Home and work first, then the other aliases, then the higher score.
bool CachedPlaceBefore(const CachedPlace& a, const CachedPlace& b);

// Whether the query tokens walk the tokens of the lists in order, empty lists
// skipped. In prefix mode the last query token may be a prefix of its list
// token, and the query may stop short of the lists' end.
bool MatchTokenLists(const std::vector<QueryToken>& query, const std::vector<const TokenizedQuery*>& lists,
                     bool prefix_mode);

// Immutable after construction; callers hold the search service's lock.
class CachedPlacesHandler {
 public:
  // The places are owned (null: none); the tokenizer, index and feature
  // source are borrowed and outlive the handler.
  CachedPlacesHandler(std::unique_ptr<const CachedPlacesProto> places, const Tokenizer* tokenizer,
                      const InvertedIndex* index, FeatureSource* features);
  virtual ~CachedPlacesHandler();
  CachedPlacesHandler(const CachedPlacesHandler&) = delete;
  CachedPlacesHandler& operator=(const CachedPlacesHandler&) = delete;

  // Places whose name and address the query begins, at most two, without
  // their index twins. The viewport may be null.
  virtual common::StatusOr<std::vector<CachedPlace>> Suggest(const TokenizedQuery& query,
                                                             const Viewport* viewport) const;
  // Places whose name and address the query spells out whole (an alias also
  // by its address alone or its name alone).
  virtual common::StatusOr<CachedPlaceMatches> Search(const TokenizedQuery& query, const Viewport* viewport) const;
  // The same matching for the waypoints of directions.
  virtual common::StatusOr<CachedPlaceMatches> ResolveWaypoints(const TokenizedQuery& query,
                                                                const Viewport* viewport) const;
  // The first place with the id (a place without one has id 0); null when
  // there is none.
  virtual common::StatusOr<std::unique_ptr<CachedPlace>> PlaceDetails(uint64_t feature_id) const;

  const CachedPlacesProto& places() const { return *places_; }

 private:
  // The tokens of place i; entry i always describes place i.
  struct Entry {
    TokenizedQuery name;
    TokenizedQuery address;  // the address lines joined by blanks
    bool has_alias = false;
  };

  bool MatchEntry(const std::vector<QueryToken>& query, const Entry& entry, bool exact) const;
  int32_t MatchedLength(const TokenizedQuery& query, const Entry& entry, const CachedPlaceProto& place) const;
  double Score(const CachedPlaceProto& place, const Viewport* viewport) const;
  common::StatusOr<std::shared_ptr<const Feature>> ResolveIndexedFeature(const CachedPlaceProto& place) const;

  const std::unique_ptr<const CachedPlacesProto> places_;
  const Tokenizer* tokenizer_;
  const InvertedIndex* index_;
  FeatureSource* features_;
  std::vector<Entry> entries_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACES_HANDLER_H_
