/*
 * Checks the sequences that turn a list of saved places into formatted results one element at a
 * time. The fixture builds four places, one of them named "bad", and hands out formatters that log
 * each call into one shared list. Each test walks a sequence with Done, Value and Next, then
 * compares what it saw with that log. The log shows when formatting happens, and the place "bad"
 * shows that an error takes up one element without ending the walk.
 */
#include "offline/search/format/cached_place_sequences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace carmo_vzd_offline {
namespace search {
namespace {

// The real formatter, counting its calls and failing (code 5) for a place
// named "bad".
class CountingFormatter : public CachedPlacesResultFormatter {
 public:
  // The list is borrowed, not owned, so it must outlive the formatter. Here the fixture holds it.
  explicit CountingFormatter(std::vector<std::string>* calls) : calls_(calls) {}

  common::Status FormatSuggestion(const CachedPlace& cached, const std::string& language_tag,
                                  const std::string& country_code, SuggestResult* out) override {
    // The call is logged before the base method runs. The base then calls the virtual
    // FormatSearchResult, which lands in the override below, so one good suggestion logs "suggest
    // Gym de AT" and then "search Gym de AT".
    if (!Record("suggest", cached, language_tag, country_code)) return common::Status(common::kNotFound, 0);
    return CachedPlacesResultFormatter::FormatSuggestion(cached, language_tag, country_code, out);
  }
  common::Status FormatSearchResult(const CachedPlace& cached, const std::string& language_tag,
                                    const std::string& country_code, SearchResult* out) override {
    if (!Record("search", cached, language_tag, country_code)) return common::Status(common::kNotFound, 0);
    return CachedPlacesResultFormatter::FormatSearchResult(cached, language_tag, country_code, out);
  }
  common::Status FormatWaypoint(const CachedPlace& cached, const std::string& language_tag,
                                const std::string& country_code, WaypointResponseProto_Place* waypoint) override {
    if (!Record("waypoint", cached, language_tag, country_code)) return common::Status(common::kNotFound, 0);
    return CachedPlacesResultFormatter::FormatWaypoint(cached, language_tag, country_code, waypoint);
  }

 private:
  // Logs first and judges afterwards, so failed calls are counted too. Returns false for the
  // failing name.
  bool Record(const char* what, const CachedPlace& cached, const std::string& language_tag,
              const std::string& country_code) {
    calls_->push_back(std::string(what) + " " + cached.place->name() + " " + language_tag + " " + country_code);
    return cached.place->name() != "bad";
  }
  std::vector<std::string>* calls_;
};

class CachedPlaceSequencesTest : public testing::Test {
 protected:
  // places_size() is read after add_places, so it counts from 1: the first place gets id 0x11 and
  // latitude 11, the fourth 0x14 and 14. The name "Gym" comes twice under different ids, which
  // lets a test see that equal names are kept.
  CachedPlaceSequencesTest() {
    for (const char* name : {"Gym", "bad", "Gym", "Pool"}) {
      CachedPlaceProto* place = proto_.add_places();
      place->set_name(name);
      place->set_feature_id(0x10 + static_cast<uint64_t>(proto_.places_size()));
      place->set_latitude_degrees(10.0 + proto_.places_size());
      place->set_longitude_degrees(20.0);
    }
  }
  // Each entry points into proto_, so proto_ must stay unchanged while the list is in use. The
  // score grows with the position, giving 1.0, 1.1, 1.2 and 1.3.
  std::vector<CachedPlace> Places() const {
    std::vector<CachedPlace> places;
    for (const CachedPlaceProto& place : proto_.places()) {
      places.push_back({&place, 1.0 + places.size() / 10.0, 0, nullptr});
    }
    return places;
  }
  // Each call makes a new formatter, but all of them write to the same calls_. A test that formats
  // twice must clear the list in between if it wants to look at one pass.
  std::unique_ptr<CachedPlacesResultFormatter> Formatter() { return std::make_unique<CountingFormatter>(&calls_); }

  CachedPlacesProto proto_;
  std::vector<std::string> calls_;
};

TEST_F(CachedPlaceSequencesTest, ContainersWalkTheirListOnce) {
  const std::vector<CachedPlace> places = Places();
  ContainerSequenceIterator borrowed(places);
  // This walk gets a temporary list, while the one above gets a named list that lives until the
  // end of the test.
  OwningContainerSequenceIterator owning(Places());
  for (SequenceIterator<CachedPlace>* walk :
       {static_cast<SequenceIterator<CachedPlace>*>(&borrowed), static_cast<SequenceIterator<CachedPlace>*>(&owning)}) {
    std::vector<std::string> names;
    for (; !walk->Done(); walk->Next()) names.push_back(walk->Value().place->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Gym", "bad", "Gym", "Pool"}));
    walk->Next();  // past the end it stays there
    EXPECT_TRUE(walk->Done());
    EXPECT_TRUE(walk->ok());
  }
  const std::vector<CachedPlace> none;
  EXPECT_TRUE(ContainerSequenceIterator(none).Done());
  EXPECT_TRUE(OwningContainerSequenceIterator({}).Done());
}

TEST_F(CachedPlaceSequencesTest, SuggestionsAreFormattedLazilyAndNotDeduplicated) {
  auto results = MakeSuggestResults(Places(), Formatter(), "de", "AT", true);
  // Only the first place is formatted at construction (with its place).
  EXPECT_EQ(calls_, (std::vector<std::string>{"suggest Gym de AT", "search Gym de AT"}));
  std::vector<std::string> seen;
  for (; !results->Done(); results->Next()) {
    const common::StatusOr<SuggestResult>& element = results->Value();
    if (!element.ok()) {
      seen.push_back("error " + std::to_string(element.status().code()));
      continue;
    }
    seen.push_back(element->entry.suggestion().secondary_text());
    ASSERT_NE(element->debug_data, nullptr);
    EXPECT_EQ(element->debug_data->text(), "cached_" + element->entry.suggestion().secondary_text());
    ASSERT_TRUE(element->has_place);
    ASSERT_NE(element->place_result.debug_data, nullptr);
  }
  // Equal lines both stay; the error is passed on in its place.
  EXPECT_EQ(seen, (std::vector<std::string>{"Gym", "error 5", "Gym", "Pool"}));
  // "bad" stops at its suggest call and never reaches the search step, so it adds one entry where
  // the others add two.
  EXPECT_EQ(calls_.size(), 4u + 3u);  // each good suggestion also formats its place
}

TEST_F(CachedPlaceSequencesTest, SearchResultsCarryScoresAndBounds) {
  for (bool debug : {false, true}) {
    // Without this, front() below would still show the first pass.
    calls_.clear();
    auto results = MakeSearchResults(Places(), Formatter(), "en", "US", debug);
    std::vector<double> scores;
    for (; !results->Done(); results->Next()) {
      const common::StatusOr<SearchResult>& element = results->Value();
      // The skipped error is the place with score 1.1, which is why that score is absent from the
      // expected list.
      if (!element.ok()) continue;
      scores.push_back(element->score);
      EXPECT_EQ(element->debug_data != nullptr, debug);
      // A rectangle made from a single point still counts as non-empty.
      EXPECT_FALSE(element->bounds.IsEmpty());
      if (debug) {
        EXPECT_EQ(element->debug_data->text(), "cached_" + element->place.title());
      }
    }
    EXPECT_EQ(scores, (std::vector<double>{1.0, 1.2, 1.3}));
    EXPECT_EQ(calls_.front(), "search Gym en US");
  }
}

TEST_F(CachedPlaceSequencesTest, WaypointsCarryTheirIds) {
  auto results = MakeWaypointResults(Places(), Formatter(), "fr", "FR");
  std::vector<std::string> ids;
  for (; !results->Done(); results->Next()) {
    // The error element keeps its position, so the ids on either side of it still line up with
    // their places; 0x12 belongs to "bad".
    ids.push_back(results->Value().ok() ? results->Value()->place_id() : "error");
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"0x0:0x11", "error", "0x0:0x13", "0x0:0x14"}));
  EXPECT_EQ(calls_.back(), "waypoint Pool fr FR");
  // No places: done at once, nothing formatted.
  calls_.clear();
  EXPECT_TRUE(MakeWaypointResults({}, Formatter(), "fr", "FR")->Done());
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
