// The records that pass from the result formatters to the response builder:
// one formatted place, or one formatted suggestion that may carry a place.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESULT_RECORDS_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESULT_RECORDS_H_

#include <memory>
#include <utility>

#include "offline/search/proto/search_internal_protos.sx.h"
#include "util/geometry/spherix_latlngrect.h"
#include "wireless/qestral/proto/place.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The messages have no move constructors: moving a record swaps them, so
// that handing a formatted record on copies nothing.
struct SearchResult {
  SearchResult() = default;
  SearchResult(SearchResult&& o) noexcept : bounds(o.bounds), score(o.score), debug_data(std::move(o.debug_data)) {
    place.Swap(&o.place);
  }
  SearchResult& operator=(SearchResult&& o) noexcept {
    place.Swap(&o.place);
    bounds = o.bounds;
    score = o.score;
    debug_data = std::move(o.debug_data);
    return *this;
  }
  SearchResult(const SearchResult&) = delete;
  SearchResult& operator=(const SearchResult&) = delete;

  vzd::TarvexPlaceProto place;
  // The area that frames this place; empty until a formatter sets it.
  SpherixLatLngRect bounds = SpherixLatLngRect::Empty();
  double score = 0;
  // Present only when the request asked for debug output.
  std::unique_ptr<PlaceDebugDataProto> debug_data;
};

struct SuggestResult {
  SuggestResult() = default;
  SuggestResult(SuggestResult&& o) noexcept
      : has_place(o.has_place), place_result(std::move(o.place_result)), debug_data(std::move(o.debug_data)) {
    entry.Swap(&o.entry);
  }
  SuggestResult& operator=(SuggestResult&& o) noexcept {
    entry.Swap(&o.entry);
    has_place = o.has_place;
    place_result = std::move(o.place_result);
    debug_data = std::move(o.debug_data);
    return *this;
  }
  SuggestResult(const SuggestResult&) = delete;
  SuggestResult& operator=(const SuggestResult&) = delete;

  vzd::SuggestionEntryProto entry;
  bool has_place = false;
  SearchResult place_result;  // meaningful only when has_place
  std::unique_ptr<PlaceDebugDataProto> debug_data;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESULT_RECORDS_H_
