#include "offline/search/format/result_sequences.h"

namespace carmo_vzd_offline {
namespace search {

SearchResult NewSearchResult(bool debug) {
  SearchResult result;
  if (debug) result.debug_data.reset(new PlaceDebugDataProto());
  return result;
}

SuggestResult NewSuggestResult(bool debug) {
  SuggestResult result;
  result.place_result = NewSearchResult(debug);
  if (debug) result.debug_data.reset(new PlaceDebugDataProto());
  return result;
}

std::string SuggestionDedupKey(const SuggestResult& result) {
  const vzd::SuggestionProto& suggestion = result.entry.suggestion();
  std::string key = suggestion.secondary_text();
  if (suggestion.has_tertiary_text()) key += " " + suggestion.tertiary_text();
  return key;
}

std::unique_ptr<SequenceIterator<common::StatusOr<SuggestResult>>> MakeSuggestResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code, bool debug) {
  using Transform = TransformSequenceIterator<SuggestFormatter<ResultFormatter>, ScoredAssignment>;
  auto formatted = std::make_unique<Transform>(
      std::move(matches),
      SuggestFormatter<ResultFormatter>(std::move(formatter), std::move(language_tag), std::move(country_code), debug));
  return std::make_unique<DedupingIterator<SuggestResult>>(std::move(formatted), &SuggestionDedupKey);
}

std::unique_ptr<SequenceIterator<common::StatusOr<SearchResult>>> MakeSearchResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code, bool debug) {
  using Transform = TransformSequenceIterator<SearchFormatter<ResultFormatter>, ScoredAssignment>;
  return std::make_unique<Transform>(
      std::move(matches),
      SearchFormatter<ResultFormatter>(std::move(formatter), std::move(language_tag), std::move(country_code), debug));
}

std::unique_ptr<SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>> MakeWaypointResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code) {
  using Transform = TransformSequenceIterator<WaypointFormatter<ResultFormatter>, ScoredAssignment>;
  return std::make_unique<Transform>(
      std::move(matches),
      WaypointFormatter<ResultFormatter>(std::move(formatter), std::move(language_tag), std::move(country_code)));
}

}  // namespace search
}  // namespace carmo_vzd_offline
