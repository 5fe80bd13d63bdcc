// Result sequences over the saved places that matched a request: the same
// lazily formatted sequences as over index matches, without de-duplication
// (the saved places are few and each is shown).
#ifndef VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACE_SEQUENCES_H_
#define VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACE_SEQUENCES_H_

#include <memory>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/cached/cached_places_handler.h"
#include "offline/search/format/cached_places_result_formatter.h"
#include "offline/search/format/result_records.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/proto/search_api_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

// Walks a list that outlives it.
class ContainerSequenceIterator : public SequenceIterator<CachedPlace> {
 public:
  explicit ContainerSequenceIterator(const std::vector<CachedPlace>& places)
      : current_(places.begin()), end_(places.end()) {}

  // Stays at the end once there.
  void Next() override {
    if (current_ != end_) ++current_;
  }
  bool Done() const override { return current_ == end_; }
  const CachedPlace& Value() const override { return *current_; }
  bool ok() const override { return true; }

 private:
  std::vector<CachedPlace>::const_iterator current_;
  std::vector<CachedPlace>::const_iterator end_;
};

// Owns the list it walks.
class OwningContainerSequenceIterator : public SequenceIterator<CachedPlace> {
 public:
  explicit OwningContainerSequenceIterator(std::vector<CachedPlace> places)
      : places_(std::move(places)), walk_(places_) {}
  OwningContainerSequenceIterator(const OwningContainerSequenceIterator&) = delete;
  OwningContainerSequenceIterator& operator=(const OwningContainerSequenceIterator&) = delete;

  void Next() override { walk_.Next(); }
  bool Done() const override { return walk_.Done(); }
  const CachedPlace& Value() const override { return walk_.Value(); }
  bool ok() const override { return walk_.ok(); }

 private:
  const std::vector<CachedPlace> places_;
  ContainerSequenceIterator walk_;
};

// The sequences of one request over its saved places; each owns its
// arguments.
std::unique_ptr<SequenceIterator<common::StatusOr<SuggestResult>>> MakeSuggestResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code, bool debug);
std::unique_ptr<SequenceIterator<common::StatusOr<SearchResult>>> MakeSearchResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code, bool debug);
std::unique_ptr<SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>> MakeWaypointResults(
    std::vector<CachedPlace> places, std::unique_ptr<CachedPlacesResultFormatter> formatter, std::string language_tag,
    std::string country_code);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACE_SEQUENCES_H_
