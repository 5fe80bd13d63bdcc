/*
 * Moves or copies elements from a sequence into a response until the limit, an element holding an
 * error or the end stops it. Each builder checks an element's status before it touches the value,
 * and EndOf turns the sequence's final state into a status. Search and suggest share
 * AppendSearchResult, which stores a place and collects its bounds for a later GenerateCamera
 * call, and they use Lent and Put to avoid copies where the sequence permits. Place details and
 * waypoints copy what they take. The camera generator pointer is the only member the builders
 * share.
 */
#include "offline/search/format/response_builder.h"

#include <utility>
#include <vector>

namespace carmo_vzd_offline {
namespace search {
namespace {

template <typename T>
common::Status EndOf(const SequenceIterator<T>& sequence) {
  // Reaching the end does not by itself mean success, so ok() decides between OK and the error.
  return sequence.ok() ? common::Status() : common::Status(common::kUnknown, 0);
}

// The sequence's current result when the sequence lends it, else null. The
// builder is done with each result before Next(), so a lent one gives up
// its messages to the response instead of having them copied.
template <typename T>
T* Lent(SequenceIterator<common::StatusOr<T>>* sequence) {
  common::StatusOr<T>* value = sequence->MutableValue();
  // The first dereference reaches the StatusOr and the second its value, so the caller must
  // already have found the current element ok.
  return value != nullptr ? &**value : nullptr;
}

// `*out` becomes `value`, which is taken over when `lent` (the same message,
// writable) is given.
template <typename M>
void Put(const M& value, M* lent, M* out) {
  if (lent != nullptr) {
    *out = std::move(*lent);
  } else {
    *out = value;
  }
}

void AppendSearchResult(const SearchResult& result, SearchResult* lent, vzd::TarvexSearchResponseProto* response,
                        DebugDataProto* debug_log, std::vector<SpherixLatLngRect>* rectangles) {
  Put(result.place, lent != nullptr ? &lent->place : nullptr, response->add_places());
  if (debug_log != nullptr && result.debug_data != nullptr) {
    // `lent` is the same object as `result`, so its debug_data is non-null here as well.
    Put(*result.debug_data, lent != nullptr ? lent->debug_data.get() : nullptr, debug_log->add_place());
  }
  rectangles->push_back(result.bounds);
}

}  // namespace

common::Status ResponseBuilderImpl::BuildSuggestResponse(
    const vzd::TarvexSuggestRequestProto& request, int32_t max_entries,
    SequenceIterator<common::StatusOr<SuggestResult>>* suggestions, vzd::TarvexSuggestResponseProto* response,
    DebugDataProto* debug_log) {
  vzd::SuggestionContentsProto* contents = response->mutable_suggestion_contents();
  const carmo_shared::geom::Camera* current = request.has_camera() ? &request.camera() : nullptr;
  // The limit is tested before the sequence is asked anything: with max_entries 0 the result is OK
  // even for a sequence that ended on damaged data.
  while (contents->suggestion_entries_size() < max_entries) {
    if (suggestions->Done()) return EndOf(*suggestions);
    const common::StatusOr<SuggestResult>& element = suggestions->Value();
    if (!element.ok()) return common::CopyStatus(element.status());
    SuggestResult* lent = Lent(suggestions);
    vzd::SuggestionEntryProto* entry = contents->add_suggestion_entries();
    // This assignment replaces the whole entry, so it has to come before search_response is filled
    // in below.
    Put(element->entry, lent != nullptr ? &lent->entry : nullptr, entry);
    if (debug_log != nullptr && element->debug_data != nullptr) {
      Put(*element->debug_data, lent != nullptr ? lent->debug_data.get() : nullptr, debug_log->add_place());
    }
    if (element->has_place) {
      vzd::TarvexSearchResponseProto* place_response = entry->mutable_search_response();
      std::vector<SpherixLatLngRect> rectangles;
      // The null log keeps the place's own debug record out, so a suggestion adds at most one
      // record. The fresh vector makes the camera frame this place alone.
      AppendSearchResult(element->place_result, lent != nullptr ? &lent->place_result : nullptr, place_response,
                         nullptr, &rectangles);
      *place_response->mutable_camera() = camera_generator_->GenerateCamera(rectangles, current);
      place_response->set_has_more_results(false);
      place_response->set_has_other_pages(false);
    }
    // The sequence formats the element it moves to: past the last entry
    // shown that would be work thrown away.
    if (contents->suggestion_entries_size() >= max_entries) break;
    suggestions->Next();
  }
  return common::Status();
}

common::Status ResponseBuilderImpl::BuildSearchResponse(const vzd::TarvexSearchRequestProto& request,
                                                        SequenceIterator<common::StatusOr<SearchResult>>* results,
                                                        vzd::TarvexSearchResponseProto* response,
                                                        DebugDataProto* debug_log) {
  const int32_t offset = request.result_offset();
  // An offset past the end just runs out: offset 10 over 5 results stops after 5 steps, and the
  // page stays empty.
  for (int32_t skipped = 0; skipped < offset && !results->Done(); ++skipped) results->Next();
  std::vector<SpherixLatLngRect> rectangles;
  while (response->places_size() < request.max_results() && !results->Done()) {
    const common::StatusOr<SearchResult>& element = results->Value();
    if (!element.ok()) return common::CopyStatus(element.status());
    AppendSearchResult(*element, Lent(results), response, debug_log, &rectangles);
    results->Next();
  }
  if (!rectangles.empty()) {
    *response->mutable_camera() =
        camera_generator_->GenerateCamera(rectangles, request.has_camera() ? &request.camera() : nullptr);
  }
  // Next() has already run after the last place taken, so Done() tells whether another follows.
  // With 5 results and a limit of 3 the sequence now stands on the fourth.
  const bool more = !results->Done();
  response->set_has_more_results(more);
  response->set_has_other_pages(more || offset > 0);
  const int32_t returned = response->places_size();
  // True once at least two results are known, counting skipped ones: offset 2 with one place
  // returned qualifies, offset 0 with one place does not.
  if ((offset <= 0 && returned >= 2) || (offset >= 1 && returned >= 1)) {
    response->set_kind_15(vzd::TarvexSearchResponseProto_Kind15(1));
  }
  return EndOf(*results);
}

common::Status ResponseBuilderImpl::BuildPlaceDetailsResponse(
    SequenceIterator<common::StatusOr<SearchResult>>* results, const std::string& place_id,
    vzd::TarvexPlaceDetailsResponseProto* response) {
  for (; !results->Done(); results->Next()) {
    const common::StatusOr<SearchResult>& element = results->Value();
    if (!element.ok()) return common::CopyStatus(element.status());
    // The whole id text must match. An error met earlier in the sequence ends the lookup even if a
    // later element would match.
    if (element->place.feature_id() == place_id) {
      *response->mutable_place() = element->place;
      return common::Status();
    }
  }
  return EndOf(*results);
}

common::Status ResponseBuilderImpl::BuildWaypointResponse(
    int32_t max_places, SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>* places,
    const std::string& place_id, WaypointResponseProto* response) {
  // Next() runs before the limit is tested again, so a limit of 2 over three places ends standing
  // on the third. A match by id returns without moving on.
  for (; response->places_size() < max_places; places->Next()) {
    if (places->Done()) return EndOf(*places);
    const common::StatusOr<WaypointResponseProto_Place>& element = places->Value();
    if (!element.ok()) return common::CopyStatus(element.status());
    if (place_id.empty()) {
      *response->add_places() = *element;
    } else if (element->place_id() == place_id) {
      *response->add_places() = *element;
      return common::Status();
    }
  }
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
