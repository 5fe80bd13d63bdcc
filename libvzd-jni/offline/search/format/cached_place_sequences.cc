/*
 * Builds the suggestion, search and waypoint sequences over a request's saved places. Each
 * function moves the places into an owning iterator and the formatter, language tag and country
 * code into an adapter, then joins the two in a transform. The functions differ in the adapter,
 * and with it the result type.
 */
#include "offline/search/format/cached_place_sequences.h"

#include <utility>

#include "offline/search/format/result_sequences.h"

namespace carmo_vzd_offline {
namespace search {

std::unique_ptr<SequenceIterator<common::StatusOr<SuggestResult>>> MakeSuggestResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code, bool debug) {
  using Adapter = SuggestFormatter<CachedPlacesResultFormatter>;
  // The source must own its list: a plain ContainerSequenceIterator would point into places, which
  // is gone once this function returns.
  return std::make_unique<TransformSequenceIterator<Adapter, CachedPlace>>(
      std::make_unique<OwningContainerSequenceIterator>(std::move(places)),
      Adapter(std::move(formatter), std::move(language_tag), std::move(country_code), debug));
}

std::unique_ptr<SequenceIterator<common::StatusOr<SearchResult>>> MakeSearchResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code, bool debug) {
  using Adapter = SearchFormatter<CachedPlacesResultFormatter>;
  return std::make_unique<TransformSequenceIterator<Adapter, CachedPlace>>(
      std::make_unique<OwningContainerSequenceIterator>(std::move(places)),
      Adapter(std::move(formatter), std::move(language_tag), std::move(country_code), debug));
}

// Takes no debug flag, unlike the other two, because the waypoint adapter is built without one.
std::unique_ptr<SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>> MakeWaypointResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code) {
  using Adapter = WaypointFormatter<CachedPlacesResultFormatter>;
  return std::make_unique<TransformSequenceIterator<Adapter, CachedPlace>>(
      std::make_unique<OwningContainerSequenceIterator>(std::move(places)),
      Adapter(std::move(formatter), std::move(language_tag), std::move(country_code)));
}

}  // namespace search
}  // namespace carmo_vzd_offline
