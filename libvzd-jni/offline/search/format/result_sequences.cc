/*
 * Turns a request's scored matches into formatted suggestions, places or waypoints, one element at
 * a time. Places and waypoints go through a plain transform, one element per match, while
 * suggestions go through DedupedSuggestions, which drops a match whose key has been given before.
 * There the formatter works on a match in three steps: the lines that make up the key, then the
 * display text, then the place, with a draft passed along. Each sequence owns its matches and
 * formatter, and a failed match yields an error element after which Next() can go on.
 */
#include "offline/search/format/result_sequences.h"

#include <utility>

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

void ClearSuggestResult(bool debug, SuggestResult* result) {
  result->entry.Clear();
  result->has_place = false;
  SearchResult& place = result->place_result;
  place.place.Clear();
  place.bounds = SpherixLatLngRect::Empty();
  place.score = 0;
  // Both pointers may be null here even with debug on, since moving a record out leaves them null.
  // A debug record left over is dropped when debug is off and emptied when it is on.
  for (std::unique_ptr<PlaceDebugDataProto>* record : {&result->debug_data, &place.debug_data}) {
    if (!debug) {
      record->reset();
    } else if (*record == nullptr) {
      record->reset(new PlaceDebugDataProto());
    } else {
      (*record)->Clear();
    }
  }
}

std::string SuggestionDedupKey(const SuggestResult& result) {
  const vzd::SuggestionProto& suggestion = result.entry.suggestion();
  std::string key = suggestion.secondary_text();
  // A third line that is set but empty still adds the blank, giving "Main St " rather than "Main
  // St".
  if (suggestion.has_tertiary_text()) key += " " + suggestion.tertiary_text();
  return key;
}

DedupedSuggestions::DedupedSuggestions(std::unique_ptr<SequenceIterator<ScoredAssignment>> matches,
                                       std::unique_ptr<ResultFormatter> formatter, std::string language_tag,
                                       std::string country_code, bool debug, KeyFunction key)
    : matches_(std::move(matches)),
      formatter_(std::move(formatter)),
      language_tag_(std::move(language_tag)),
      country_code_(std::move(country_code)),
      debug_(debug),
      key_(key) {
  Format();
}

void DedupedSuggestions::Next() {
  matches_->Next();
  Format();
}

void DedupedSuggestions::Format() {
  // With current_ empty, MutableValue() returns null once the matches run out; Value() may only be
  // called while Done() is false.
  current_.reset();
  for (; !matches_->Done(); matches_->Next()) {
    const ScoredAssignment& match = matches_->Value();
    // One record is cleared and used again (whatever its last use left in
    // it, a moved-out result included), so that a run of equal lines
    // allocates its messages once.
    if (spare_.has_value()) {
      ClearSuggestResult(debug_, &*spare_);
    } else {
      spare_.emplace(NewSuggestResult(debug_));
    }
    SuggestResult& result = *spare_;
    // The draft is new for each match and is handed to all three of its steps, so nothing in it
    // passes from a skipped match to the next.
    SuggestionDraft draft;
    common::Status status = formatter_->FormatSuggestionLines(match, language_tag_, country_code_, &draft, &result);
    if (!status.ok()) {
      current_.emplace(std::move(status));
      return;
    }
    std::string key = key_(result);
    if (seen_.count(key) != 0) continue;
    status = formatter_->FormatSuggestionText(match, language_tag_, country_code_, &draft, &result);
    if (status.ok()) status = formatter_->FormatSuggestionPlace(match, language_tag_, country_code_, &draft, &result);
    if (!status.ok()) {
      current_.emplace(std::move(status));
      return;
    }
    // The key is stored only after all three steps succeed: if a match with the line "Oak Rd"
    // fails at its place, the next match with that line is still formatted and given. The result
    // is moved out last, because key_ has to read its entry first.
    seen_.insert(std::move(key));
    current_.emplace(std::move(result));
    return;
  }
}

std::unique_ptr<SequenceIterator<common::StatusOr<SuggestResult>>> MakeSuggestResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code, bool debug) {
  return std::make_unique<DedupedSuggestions>(std::move(matches), std::move(formatter), std::move(language_tag),
                                              std::move(country_code), debug, &SuggestionDedupKey);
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
