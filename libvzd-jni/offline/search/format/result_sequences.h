// Lazily formatted result sequences over a match sequence: each element is
// formatted when the sequence reaches it (the first at construction), and a
// failure becomes that element's error rather than the end of the sequence.
// The formatter adapters take any formatter with the FormatSuggestion,
// FormatSearchResult and FormatWaypoint operations for the source's items.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESULT_SEQUENCES_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESULT_SEQUENCES_H_

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "offline/common/statusor.h"
#include "offline/search/format/result_formatter.h"
#include "offline/search/format/result_records.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/query/assignment.h"

namespace carmo_vzd_offline {
namespace search {

// A search record before formatting: empty place, empty bounds, and a debug
// record when asked for.
SearchResult NewSearchResult(bool debug);
// A suggestion record before formatting; with `debug` both it and its place
// get a debug record.
SuggestResult NewSuggestResult(bool debug);
// Makes `result` what NewSuggestResult(debug) returns, keeping what its
// messages have allocated.
void ClearSuggestResult(bool debug, SuggestResult* result);

// What the three adapters share: the owned formatter and the request's
// display language and reference country.
template <typename Formatter>
class FormatterAdapter {
 protected:
  FormatterAdapter(std::unique_ptr<Formatter> formatter, std::string language_tag, std::string country_code)
      : formatter_(std::move(formatter)),
        language_tag_(std::move(language_tag)),
        country_code_(std::move(country_code)) {}

  std::unique_ptr<Formatter> formatter_;
  std::string language_tag_;
  std::string country_code_;
};

template <typename Formatter>
class SuggestFormatter : private FormatterAdapter<Formatter> {
 public:
  using Result = SuggestResult;
  SuggestFormatter(std::unique_ptr<Formatter> formatter, std::string language_tag, std::string country_code,
                   bool debug)
      : FormatterAdapter<Formatter>(std::move(formatter), std::move(language_tag), std::move(country_code)),
        debug_(debug) {}

  template <typename Item>
  common::StatusOr<SuggestResult> operator()(const Item& item) {
    SuggestResult result = NewSuggestResult(debug_);
    VZD_RETURN_IF_ERROR(this->formatter_->FormatSuggestion(item, this->language_tag_, this->country_code_, &result));
    return result;
  }

 private:
  bool debug_;
};

template <typename Formatter>
class SearchFormatter : private FormatterAdapter<Formatter> {
 public:
  using Result = SearchResult;
  SearchFormatter(std::unique_ptr<Formatter> formatter, std::string language_tag, std::string country_code,
                  bool debug)
      : FormatterAdapter<Formatter>(std::move(formatter), std::move(language_tag), std::move(country_code)),
        debug_(debug) {}

  template <typename Item>
  common::StatusOr<SearchResult> operator()(const Item& item) {
    SearchResult result = NewSearchResult(debug_);
    VZD_RETURN_IF_ERROR(
        this->formatter_->FormatSearchResult(item, this->language_tag_, this->country_code_, &result));
    return result;
  }

 private:
  bool debug_;
};

template <typename Formatter>
class WaypointFormatter : private FormatterAdapter<Formatter> {
 public:
  using Result = WaypointResponseProto_Place;
  WaypointFormatter(std::unique_ptr<Formatter> formatter, std::string language_tag, std::string country_code)
      : FormatterAdapter<Formatter>(std::move(formatter), std::move(language_tag), std::move(country_code)) {}

  template <typename Item>
  common::StatusOr<WaypointResponseProto_Place> operator()(const Item& item) {
    WaypointResponseProto_Place result;
    VZD_RETURN_IF_ERROR(this->formatter_->FormatWaypoint(item, this->language_tag_, this->country_code_, &result));
    return result;
  }
};

// The source's items through a formatter adapter, one at a time.
template <typename Formatter, typename T>
class TransformSequenceIterator : public SequenceIterator<common::StatusOr<typename Formatter::Result>> {
 public:
  using Element = common::StatusOr<typename Formatter::Result>;

  TransformSequenceIterator(std::unique_ptr<SequenceIterator<T>> source, Formatter formatter)
      : source_(std::move(source)), formatter_(std::move(formatter)) {
    Format();
  }

  void Next() override {
    source_->Next();
    Format();
  }
  bool Done() const override { return source_->Done(); }
  const Element& Value() const override { return *current_; }
  Element* MutableValue() override { return current_ ? &*current_ : nullptr; }
  bool ok() const override { return source_->ok(); }

 private:
  void Format() {
    current_.reset();
    if (!source_->Done()) current_.emplace(formatter_(source_->Value()));
  }

  std::unique_ptr<SequenceIterator<T>> source_;
  Formatter formatter_;
  std::optional<Element> current_;
};

// The suggestions of the matches without those whose key came before;
// errors pass. A suggestion's lines are formatted first, and its display
// text and place only when its key is new.
class DedupedSuggestions : public SequenceIterator<common::StatusOr<SuggestResult>> {
 public:
  using KeyFunction = std::string (*)(const SuggestResult&);

  DedupedSuggestions(std::unique_ptr<SequenceIterator<ScoredAssignment>> matches,
                     std::unique_ptr<ResultFormatter> formatter, std::string language_tag, std::string country_code,
                     bool debug, KeyFunction key);

  void Next() override;
  bool Done() const override { return matches_->Done(); }
  const common::StatusOr<SuggestResult>& Value() const override { return *current_; }
  common::StatusOr<SuggestResult>* MutableValue() override { return current_ ? &*current_ : nullptr; }
  bool ok() const override { return matches_->ok(); }

 private:
  // Formats the first match from the current one on that is not skipped.
  void Format();

  std::unique_ptr<SequenceIterator<ScoredAssignment>> matches_;
  std::unique_ptr<ResultFormatter> formatter_;
  std::string language_tag_;
  std::string country_code_;
  bool debug_;
  KeyFunction key_;
  std::unordered_set<std::string> seen_;
  std::optional<SuggestResult> spare_;
  std::optional<common::StatusOr<SuggestResult>> current_;
};

// What tells suggestions apart on screen: the second line, a blank and the
// third line when there is one.
std::string SuggestionDedupKey(const SuggestResult& result);

// The sequences of one request over its matches; each owns its arguments.
std::unique_ptr<SequenceIterator<common::StatusOr<SuggestResult>>> MakeSuggestResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code, bool debug);
std::unique_ptr<SequenceIterator<common::StatusOr<SearchResult>>> MakeSearchResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code, bool debug);
std::unique_ptr<SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>> MakeWaypointResults(
    std::unique_ptr<SequenceIterator<ScoredAssignment>> matches, std::unique_ptr<ResultFormatter> formatter,
    std::string language_tag, std::string country_code);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESULT_SEQUENCES_H_
