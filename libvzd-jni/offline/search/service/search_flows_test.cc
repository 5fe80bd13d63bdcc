// The requests of one generation over the stored region: typed positions,
// saved places, index searches and suggestions, details and waypoints.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/positions.h"
#include "offline/search/service/offline_search_entrypoint.h"
#include "offline/search/service/search_handler_impl.h"
#include "offline/search/service/testing/stored_region.h"
#include "shared/viewport/camera_generator_impl.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::Status;

// The real tokenizer, counting its calls and keeping the last arguments.
class RecordingTokenizer : public Tokenizer {
 public:
  // Forwards to the real tokenizer, so results are not changed by the recording. Tests read a
  // count of 0 as proof that a request was answered without any text search.
  TokenizedQuery Tokenize(const std::string& query, bool prefix_mode, int32_t cursor) const override {
    ++calls;
    last_query = query;
    last_prefix_mode = prefix_mode;
    last_cursor = cursor;
    return inner_->Tokenize(query, prefix_mode, cursor);
  }
  std::string Normalize(StringPiece text) const override { return inner_->Normalize(text); }

  // These are mutable because Tokenize is const in the interface and still has to record.
  mutable int calls = 0;
  mutable std::string last_query;
  mutable bool last_prefix_mode = false;
  mutable int32_t last_cursor = -1;

 private:
  std::unique_ptr<Tokenizer> inner_ = MakeFliskTokenizer();
};


// Holds all that a handler borrows, and the helpers that send it requests. SetUp creates the
// region but loads nothing, so a test can replace the region or pass saved places before it calls
// Load, which has to come before any helper that sends a request.
class SearchFlowsTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto region = StoredRegion::Create();
    ASSERT_TRUE(region.ok());
    region_ = std::move(region).value();
  }

  // Loads the region, with these saved places when given.
  void Load(const std::vector<CachedPlaceProto>& saved = {}) {
    // The saved places go into the region before its files are handed to the handler below, so
    // that they are part of what it loads. With none given this step is left out.
    if (!saved.empty()) {
      CachedPlacesProto places;
      for (const CachedPlaceProto& p : saved) places.add_places()->CopyFrom(p);
      ASSERT_TRUE(region_->processor()->ProcessCachedPlacesData(places.SerializeAsString()).ok());
    }
    // Each call makes a new handler. It gets plain pointers to members of the fixture, which
    // therefore have to outlive it.
    handler_ = std::make_unique<SearchHandlerImpl>(&tokenizer_, &cameras_, model_.get());
    ASSERT_TRUE(handler_->LoadShards(region_->SecureFiles(), region_->BulkFiles(), region_->descriptor()).ok());
    // Clears what loading may have counted, so that the tests count the calls of their own
    // requests.
    tokenizer_.calls = 0;
  }

  // The fixture's feature of that first name.
  const RegionFeature& Feature(const std::string& name) {
    // Names are compared whole and exactly. A missing name is recorded as a failure, and the first
    // feature is returned just so that the caller has something valid to refer to.
    for (const RegionFeature& f : region_->fixture().features()) {
      if (f.data.original_name(0).text() == name) return f;
    }
    ADD_FAILURE() << name;
    return region_->fixture().features().front();
  }
  std::string IdText(const std::string& name) {
    // The stored fingerprint is converted to unsigned, the type that the id text is written from.
    return vzd::FeatureIdText(static_cast<uint64_t>(Feature(name).data.fprint()));
  }

  // Searches with the camera over Springfield. A caller that passes no status expects success,
  // which SearchFrom checks.
  vzd::TarvexSearchResponseProto Search(const std::string& query, Status* status = nullptr,
                                        DebugDataProto* debug = nullptr) {
    return SearchFrom(query, SpringfieldCamera(), status, debug);
  }
  vzd::TarvexSearchResponseProto SearchFrom(const std::string& query, const carmo_shared::geom::Camera& camera,
                                            Status* status = nullptr, DebugDataProto* debug = nullptr) {
    vzd::TarvexSearchRequestProto request;
    request.set_query(query);
    *request.mutable_camera() = camera;
    vzd::TarvexSearchResponseProto response;
    Status s = handler_->Search(context_, request, &response, debug);
    // A failure counts against the test unless the caller asked for the status and so judges it
    // itself. The check comes before the status is moved out, as its message still reads the code.
    EXPECT_TRUE(s.ok() || status != nullptr) << query << " " << s.code();
    if (status != nullptr) *status = std::move(s);
    return response;
  }
  static std::vector<std::string> Titles(const vzd::TarvexSearchResponseProto& response) {
    std::vector<std::string> titles;
    for (const vzd::TarvexPlaceProto& p : response.places()) titles.push_back(p.title());
    return titles;
  }
  // Title and address lines of the first result, as "title | line | line".
  static std::string FirstCard(const vzd::TarvexSearchResponseProto& response) {
    // No result gives an empty card, so a comparison with an expected card fails plainly instead
    // of reading a place that is not there, and a test can expect "" for no result.
    if (response.places_size() == 0) return "";
    std::string card = response.places(0).title();
    for (const std::string& line : response.places(0).address_lines()) card += " | " + line;
    return card;
  }
  // The display texts of the suggestions for the query typed so far.
  std::vector<std::string> Suggestions(const std::string& typed) {
    // Sends no cursor, so the whole text counts as typed. Success is checked in here, which lets a
    // test call this just to show that a text does not fail.
    vzd::TarvexSuggestRequestProto request;
    request.set_query(typed);
    *request.mutable_camera() = SpringfieldCamera();
    vzd::TarvexSuggestResponseProto response;
    EXPECT_TRUE(handler_->Suggest(context_, request, &response, nullptr).ok()) << typed;
    std::vector<std::string> texts;
    for (const auto& e : response.suggestion_contents().suggestion_entries()) {
      texts.push_back(e.suggestion().display_text());
    }
    return texts;
  }

  // The handler is declared after the region, tokenizer, cameras and model. Members are destroyed
  // in reverse order, so it goes before the things it points to; keep that order when adding
  // members.
  std::unique_ptr<StoredRegion> region_;
  RecordingTokenizer tokenizer_;
  carmo_shared::viewport::CameraGeneratorImpl cameras_;
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model_ =
      carmo::quality::scoring::viewport::LoadCompactModel();
  std::unique_ptr<SearchHandlerImpl> handler_;
  // Has no locale and no location unless a test sets them, so by default the results are in
  // English.
  common::RequestContext context_;
};

// Makes a saved place without a feature id; tests that need one set it afterwards.
CachedPlaceProto SavedPlace(const std::string& name, const std::vector<std::string>& address, double lat,
                            double lng, int alias_type = -1) {
  CachedPlaceProto place;
  place.set_name(name);
  for (const std::string& line : address) place.add_address_lines(line);
  place.set_latitude_degrees(lat);
  place.set_longitude_degrees(lng);
  // Type 0 is a real type, used for the home alias below, so it has to be written. A negative
  // number leaves the field unset.
  if (alias_type >= 0) place.set_alias_type(alias_type);
  return place;
}

TEST_F(SearchFlowsTest, TypedPositionIsTheOnlyResultAndNeverReachesTheIndex) {
  Load();
  DebugDataProto debug;
  const vzd::TarvexSearchResponseProto response = Search("39.8, -89.65", nullptr, &debug);
  ASSERT_EQ(1, response.places_size());
  EXPECT_DOUBLE_EQ(39.8, response.places(0).location().lat_degrees());
  EXPECT_DOUBLE_EQ(-89.65, response.places(0).location().lng_degrees());
  // Checks that the field is present as well as false, since a missing field would read as false
  // too.
  EXPECT_TRUE(response.has_has_more_results());
  EXPECT_FALSE(response.has_more_results());
  // The camera of the response is the one of its single place, compared byte for byte.
  EXPECT_EQ(response.places(0).camera().SerializeAsString(), response.camera().SerializeAsString());
  EXPECT_TRUE(response.has_camera());
  ASSERT_EQ(1, debug.place_size());
  EXPECT_TRUE(debug.place(0).from_parsed_location());
  // The position is recognised before the query is tokenized, so no call means that neither the
  // saved places nor the index were asked.
  EXPECT_EQ(0, tokenizer_.calls);
}

TEST_F(SearchFlowsTest, IndexSearchFindsTheRegionsPlaces) {
  Load();
  // The e7 fields hold degrees times ten million: 398000000 is 39.8 and -896500000 is -89.65,
  // which puts the device in Springfield.
  context_.mutable_location()->mutable_lat_lng()->set_latitude_e7(398000000);
  context_.mutable_location()->mutable_lat_lng()->set_longitude_e7(-896500000);
  const vzd::TarvexSearchResponseProto springfield = Search("springfield");
  ASSERT_GE(springfield.places_size(), 1);
  EXPECT_EQ(IdText("Springfield"), springfield.places(0).feature_id());
  EXPECT_TRUE(springfield.has_camera());
  EXPECT_EQ(IdText("Shelbyville"), Search("shelbyville").places(0).feature_id());
  // Words that the index does not know give an empty answer with success, as Search checks the
  // status here.
  EXPECT_EQ(0, Search("qqqq").places_size());
  // One call for each of the three searches: a text is tokenized once even though the saved places
  // and the index may both use the tokens.
  EXPECT_EQ(3, tokenizer_.calls);
  EXPECT_FALSE(tokenizer_.last_prefix_mode);
}

TEST_F(SearchFlowsTest, SavedPlacesComeFirstOrAloneWhenDefinitive) {
  // The first place has alias type 0, the home alias, and the second type 2. The second shares its
  // name with the town, so that one query matches both sources.
  Load({SavedPlace("Home", {"Central Tower"}, 39.8012, -89.6508, 0),
        SavedPlace("Springfield", {"Gym Lane"}, 39.81, -89.64, 2)});
  // The home alias by its address answers alone.
  const vzd::TarvexSearchResponseProto home = Search("central tower");
  // The match is definitive, so FindCandidates returns before it searches the index, although the
  // index has a Central Tower as well.
  ASSERT_EQ(1, home.places_size());
  EXPECT_EQ("Home", home.places(0).title());
  // An alias of another type by its name goes before the index results.
  const vzd::TarvexSearchResponseProto both = Search("springfield");
  ASSERT_GE(both.places_size(), 2);
  EXPECT_EQ("Springfield", both.places(0).title());
  // The saved place was made without a feature id, which tells it apart from the town of the same
  // name that follows it.
  EXPECT_FALSE(both.places(0).has_feature_id());
  EXPECT_EQ(IdText("Springfield"), both.places(1).feature_id());
}

TEST_F(SearchFlowsTest, SavedPlaceMatchedByNameWithNothingInTheIndexAnswersNothing) {
  Load({SavedPlace("Quiet Gym", {"Nowhere Lane"}, 39.81, -89.64, 2)});
  // The match by name is not definitive, so the index is searched too. It finds nothing, and
  // FindCandidates then returns empty candidates without the saved place.
  EXPECT_EQ(0, Search("quiet gym").places_size());
}

TEST_F(SearchFlowsTest, SuggestTokenizesUpToTheCursor) {
  Load();
  const struct {
    const char* query;
    int cursor;  // -1: none
    // The cursor that the tokenizer should receive, in bytes. It differs from the request's cursor
    // when a character takes more than one byte or the cursor lies past the end.
    int32_t bytes;
  } cases[] = {
      {"ab", -1, 2},
      // The second character takes two bytes.
      {"l\xc3\xa4ke road", 3, 4},
      {"lake", 0, 0},
      {"lake", 9, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    vzd::TarvexSuggestRequestProto request;
    request.set_query(c.query);
    // Leaving the field unset is a case of its own: it stands for the whole query, whereas a
    // cursor of 0 stands for nothing typed.
    if (c.cursor >= 0) request.set_cursor_position(c.cursor);
    vzd::TarvexSuggestResponseProto response;
    ASSERT_TRUE(handler_->Suggest(context_, request, &response, nullptr).ok());
    EXPECT_TRUE(tokenizer_.last_prefix_mode);
    // The tokenizer gets the full query, with the part after the cursor still in it.
    EXPECT_EQ(c.query, tokenizer_.last_query);
    EXPECT_EQ(c.bytes, tokenizer_.last_cursor);
    // The contents are present even when there is nothing to suggest.
    EXPECT_TRUE(response.has_suggestion_contents());
  }
}

TEST_F(SearchFlowsTest, SuggestionsOfSavedPlacesAndTheIndex) {
  // Matches "lake" by the start of its name and has neither address lines nor an alias type.
  Load({SavedPlace("Lakehouse", {}, 39.41, -88.81)});
  vzd::TarvexSuggestRequestProto request;
  request.set_query("lake");
  *request.mutable_camera() = SpringfieldCamera();
  vzd::TarvexSuggestResponseProto response;
  ASSERT_TRUE(handler_->Suggest(context_, request, &response, nullptr).ok());
  const vzd::SuggestionContentsProto& contents = response.suggestion_contents();
  // Saved places and index results are joined, so there is room for both, within the limit of ten
  // that the next check repeats.
  ASSERT_GE(contents.suggestion_entries_size(), 2);
  EXPECT_LE(contents.suggestion_entries_size(), 10);
  EXPECT_EQ(3345, contents.suggestion_entries(0).suggestion().display_text_terms(0).value_3());
}

TEST_F(SearchFlowsTest, AtMostTenSuggestions) {
  // Twelve kiosk names, each in all four tiles.
  auto region = StoredRegion::Create(12);
  // This region replaces the one from SetUp and has to be in place before Load, which hands its
  // files to the handler.
  ASSERT_TRUE(region.ok());
  region_ = std::move(region).value();
  Load();
  vzd::TarvexSuggestRequestProto request;
  request.set_query("kiosk");
  *request.mutable_camera() = SpringfieldCamera();
  vzd::TarvexSuggestResponseProto all;
  ASSERT_TRUE(handler_->Suggest(context_, request, &all, nullptr).ok());
  // Twelve names match and ten are kept, the limit of a response.
  EXPECT_EQ(10, all.suggestion_contents().suggestion_entries_size());
  request.set_query("xaab");
  vzd::TarvexSuggestResponseProto one;
  ASSERT_TRUE(handler_->Suggest(context_, request, &one, nullptr).ok());
  // The kiosk is stored in four tiles but is suggested once, so the copies must be merged before
  // the response is built.
  ASSERT_EQ(1, one.suggestion_contents().suggestion_entries_size());
  EXPECT_EQ("Kiosk xaab", one.suggestion_contents().suggestion_entries(0).suggestion().secondary_text());
}

// What a user reads: titles over address lines, whichever words matched;
// folded accents; a non-Latin name and its Latin spelling; house numbers.
TEST_F(SearchFlowsTest, ResultsShowTheirNamesAndAddresses) {
  // The language is worked out for each request from the context's locale, so this counts for all
  // the searches below.
  context_.set_locale("en-US");
  Load();
  const struct {
    const char* query;
    const char* card;
  } cases[] = {
      {"springfield", "Springfield"},
      {"main street", "Main Street | Springfield"},
      {"central tower", "Central Tower | 12 Main Street | Springfield"},
      {"central tower 12 main street", "Central Tower | 12 Main Street | Springfield"},
      {"5 oak avenue", "5 Oak Avenue"},
      {"oak avenue 5", "5 Oak Avenue"},
      {"café noël", "Café Noël | 120 Elm Street | Springfield"},
      {"CAFE NOEL", "Café Noël | 120 Elm Street | Springfield"},
      {"пекарня хлеб", "Пекарня Хлеб | Springfield"},
      {"pekarnya khleb", "Пекарня Хлеб | Springfield"},
  };
  // The first result alone is compared, so a place that is found but not ranked first fails its
  // case.
  for (const auto& c : cases) {
    EXPECT_EQ(c.card, FirstCard(Search(c.query))) << c.query;
  }
}

TEST_F(SearchFlowsTest, SuggestionsReadAsTheirPlaces) {
  Load();
  // Completion from the first letters.
  for (const char* typed : {"spr", "spri", "SPRIN"}) {
    const std::vector<std::string> texts = Suggestions(typed);
    // Stops the test here when there is nothing, because the next check reads the first text.
    ASSERT_FALSE(texts.empty()) << typed;
    EXPECT_EQ("Springfield", texts[0]) << typed;
  }
  // Each place of a shared word has a text of its own.
  const std::vector<std::string> lake = Suggestions("lake");
  // A set drops equal texts, so equal sizes mean that no text occurs twice.
  EXPECT_EQ(std::set<std::string>(lake.begin(), lake.end()).size(), lake.size());
  for (const std::string& text : lake) EXPECT_NE(text.find("Lake"), std::string::npos) << text;
  EXPECT_GE(lake.size(), 3u);
}

// Two towns of a region of the test's own, each with a High Street.
class TownRegionTest : public SearchFlowsTest {
 public:
  // Latitude and longitude of the towns' centres. They lie 0.3 degrees of latitude apart, far more
  // than the streets and houses do from their own town.
  static constexpr double kAshford[2] = {51.15, 0.87};
  static constexpr double kBrookfield[2] = {51.45, 0.40};

  // Takes the place of the base SetUp, so the stored region of the other tests is not created. It
  // ends with Load, and tests of this class need not call it.
  void SetUp() override {
    RegionBuilder b;
    const DocId ashford = b.Locality(kAshford[0], kAshford[1], {"Ashford"});
    // The pairs are ranges of house numbers. Number 12 falls in a range of this street, while 500
    // falls in neither, which the house number test relies on.
    const DocId high = b.Street(51.151, 0.871, "High Street", "High St", ashford, {{1, 99}, {2, 100}});
    const DocId station = b.Street(51.148, 0.868, "Station Road", "Station Rd", ashford, {{1, 49}});
    b.House(51.1512, 0.8712, "12", high);
    b.House(51.1482, 0.8682, "20", station);
    // The hospital has a street and a number of its own and the library just a town, so their
    // addresses differ in length.
    b.Place(51.1495, 0.8695, 0x11A, {"Ashford Hospital"}, "hospital", ashford, high, "40");
    b.Place(51.1505, 0.8705, 0x11B, {"Ashford Library"}, "library", ashford);
    // Ashford's features are added before the tile changes and Brookfield's after it.
    b.SetTile(1, 0);
    const DocId brookfield = b.Locality(kBrookfield[0], kBrookfield[1], {"Brookfield"});
    // The same street name as in Ashford, with a house 12 of its own below, so a number and a
    // street alone do not tell which town is meant.
    const DocId other_high = b.Street(51.451, 0.401, "High Street", "High St", brookfield, {{1, 59}});
    const DocId mill = b.Street(51.449, 0.399, "Mill Lane", "Mill Ln", brookfield, {{1, 29}});
    b.House(51.4512, 0.4012, "12", other_high);
    b.House(51.4492, 0.3992, "7", mill);
    // The builder is asked once, after all the features, whether any of them failed.
    ASSERT_TRUE(b.ok());
    auto region = StoredRegion::Create(std::move(b.features()));
    ASSERT_TRUE(region.ok());
    region_ = std::move(region).value();
    context_.set_locale("en-GB");
    Load();
  }

  // Searches with the camera over Ashford. It takes the status itself, so that a failure is
  // reported with the query and its code and the response can still be looked at.
  vzd::TarvexSearchResponseProto InAshford(const std::string& query) {
    Status status;
    vzd::TarvexSearchResponseProto response = SearchFrom(query, CameraOver(kAshford[0], kAshford[1]), &status);
    EXPECT_TRUE(status.ok()) << query << ": error " << status.code();
    return response;
  }
};

// Before C++17 a static constexpr array that is used by address needs a definition outside its
// class. Later standards accept the line as a redundant redeclaration.
constexpr double TownRegionTest::kAshford[2];
constexpr double TownRegionTest::kBrookfield[2];

TEST_F(TownRegionTest, HouseNumbersFindTheirHouse) {
  const struct {
    const char* query;
    const char* card;
    double lat;  // of the first result
  } cases[] = {
      {"12 high street", "12 High Street | Ashford", 51.1512},
      {"high street 12", "12 High Street | Ashford", 51.1512},
      {"12 high street ashford", "12 High Street | Ashford", 51.1512},
      {"12 high street brookfield", "12 High Street | Brookfield", 51.4512},
      {"7 mill lane", "7 Mill Lane | Brookfield", 51.4492},
      {"20 station road ashford", "20 Station Road | Ashford", 51.1482},
      {"ashford hospital 40 high street", "Ashford Hospital | 40 High Street | Ashford", 51.1495},
  };
  // With no town in the query the house near the camera wins, so "12 high street" gives the one in
  // Ashford. Naming Brookfield leads to the other house 12 although the camera stays where it is.
  for (const auto& c : cases) {
    const vzd::TarvexSearchResponseProto response = InAshford(c.query);
    EXPECT_EQ(c.card, FirstCard(response)) << c.query;
    // A missing result has already failed the card check above, and reading the first place of an
    // empty list has to be avoided.
    if (response.places_size() > 0) {
      // The tolerance is smaller than the distance between a house and its street: house 12 is at
      // 51.1512 and High Street at 51.151, which is 0.0002 apart. Landing on the street instead of
      // the house would fail.
      EXPECT_NEAR(c.lat, response.places(0).location().lat_degrees(), 1e-4) << c.query;
    }
  }
  // A number no range holds: no house, and no failure.
  EXPECT_EQ("", FirstCard(InAshford("500 high street")));
}

// Whatever two words of the region (or numbers) are typed, in either order,
// searched or being typed, the answer is never a failure.
TEST_F(TownRegionTest, NoQueryOfTheRegionsWordsFails) {
  const std::vector<std::string> words = {"12",   "7",       "500",     "high",    "street",  "station",
                                          "road", "mill",    "lane",    "ashford", "brookfield",
                                          "hospital", "library", "40", "st"};
  // Counts the searches that found something, for the check after the loops.
  int answered = 0;
  // Fifteen words give 15 times 14, or 210, ordered pairs. Each is searched as it is and with the
  // town added, which makes 420 searches and as many suggestion requests.
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      if (a == b) continue;
      // The second form puts a town at the end, which repeats the word when the pair already has
      // it.
      for (const std::string& query : {a + " " + b, a + " " + b + " ashford"}) {
        Status status;
        const vzd::TarvexSearchResponseProto response =
            SearchFrom(query, CameraOver(kAshford[0], kAshford[1]), &status);
        EXPECT_TRUE(status.ok()) << query << ": error " << status.code();
        // An empty answer is allowed here; just a failed status counts against the code.
        answered += response.places_size() > 0 ? 1 : 0;
        // Typed so far, cut inside its last word.
        Suggestions(query.substr(0, query.size() - 1));
      }
    }
  }
  // Without this the test would pass even if every search came back empty.
  EXPECT_GT(answered, 20);
}

// The town is among the results, beside the places named after it.
TEST_F(TownRegionTest, ATownsNameFindsTheTown) {
  // Both the town and the library named after it have to be there, in any order.
  const std::vector<std::string> here = Titles(InAshford("ashford"));
  EXPECT_NE(std::find(here.begin(), here.end(), "Ashford"), here.end());
  EXPECT_NE(std::find(here.begin(), here.end(), "Ashford Library"), here.end());
  const std::vector<std::string> there = Titles(InAshford("brookfield"));
  // Brookfield has to come first although the camera is over Ashford.
  ASSERT_FALSE(there.empty());
  EXPECT_EQ("Brookfield", there[0]);
}

TEST_F(SearchFlowsTest, PlaceDetailsById) {
  Load({SavedPlace("Saved Spot", {"Gym Lane"}, 39.81, -89.64)});
  const auto details = [this](const std::string& id, const std::string& query, Status* status) {
    vzd::TarvexPlaceDetailsRequestProto request;
    // Set even when the text is empty, so "" reaches the parser as an id that is present but
    // unreadable. The case without an id builds its own request further down.
    request.set_feature_id(id);
    if (!query.empty()) request.set_query(query);
    vzd::TarvexPlaceDetailsResponseProto response;
    *status = handler_->PlaceDetails(context_, request, &response);
    return response;
  };
  Status status;
  // Found in the index: no search.
  vzd::TarvexPlaceDetailsResponseProto found = details(IdText("Springfield"), "shelbyville", &status);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(IdText("Springfield"), found.place().feature_id());
  // The query names another town and was not tokenized, so the id alone decided the answer.
  EXPECT_EQ(0, tokenizer_.calls);

  // Found nowhere: an empty place, and the query is not run.
  vzd::TarvexPlaceDetailsResponseProto nowhere = details("0x0:0x999999", "springfield", &status);
  ASSERT_TRUE(status.ok());
  // LookupPlaceById reports such an id as handled. The response may still have a place, since one
  // is made before the lookup, but it has nothing to show.
  EXPECT_FALSE(nowhere.has_place() && nowhere.place().has_title());
  EXPECT_EQ(0, tokenizer_.calls);

  // A place that gets no details card of its own is found by its query.
  vzd::TarvexPlaceDetailsResponseProto refused = details(IdText("Central Tower"), "central tower", &status);
  ASSERT_TRUE(status.ok());
  // The feature is in the index but the formatter does not show it, so the lookup answers false
  // and the query is searched. The place that comes back is the one with the requested id.
  EXPECT_EQ(IdText("Central Tower"), refused.place().feature_id());
  EXPECT_EQ(1, tokenizer_.calls);
  // Without a query it stays empty.
  vzd::TarvexPlaceDetailsResponseProto no_query = details(IdText("Central Tower"), "", &status);
  ASSERT_TRUE(status.ok());
  // With no query to go on to, the request ends in success and the place keeps no id.
  EXPECT_FALSE(no_query.place().has_feature_id());

  // A typed position as the query, with id 0 or without an id.
  for (const char* none : std::vector<const char*>{"0x0:0x0", nullptr}) {
    // Both rounds lead to id 0: the first reads it from the text, the second leaves the field
    // unset. The lookup then answers false and the query is tried as a position.
    vzd::TarvexPlaceDetailsRequestProto request;
    if (none != nullptr) request.set_feature_id(none);
    request.set_query("39.8, -89.65");
    vzd::TarvexPlaceDetailsResponseProto position;
    ASSERT_TRUE(handler_->PlaceDetails(context_, request, &position).ok());
    EXPECT_DOUBLE_EQ(39.8, position.place().location().lat_degrees());
  }

  // These do not read as ids, so the request fails before its query is looked at, though
  // "springfield" would have been found.
  for (const char* bad : {"", "12", "x:1", "1:"}) {
    details(bad, "springfield", &status);
    EXPECT_EQ(common::kUnknown, status.code()) << bad;
    EXPECT_EQ(0, status.logged_code()) << bad;
  }
}

TEST_F(SearchFlowsTest, PlaceDetailsOfASavedPlace) {
  CachedPlaceProto saved = SavedPlace("Saved Spot", {"Gym Lane"}, 39.81, -89.64);
  // The index has no feature of this id, so FindById goes on to the saved places.
  saved.set_feature_id(0x77);
  Load({saved});
  vzd::TarvexPlaceDetailsRequestProto request;
  // The id goes out as text and has to read back as the same number for the saved place to be
  // found.
  request.set_feature_id(vzd::FeatureIdText(0x77));
  vzd::TarvexPlaceDetailsResponseProto response;
  ASSERT_TRUE(handler_->PlaceDetails(context_, request, &response).ok());
  EXPECT_EQ("Saved Spot", response.place().title());
}

TEST_F(SearchFlowsTest, LocationDetailsAlwaysSucceeds) {
  Load();
  vzd::TarvexLocationDetailsRequestProto request;
  vzd::TarvexLocationDetailsResponseProto at_origin;
  // The request is still empty here, so its location reads as 0, 0, which is a valid position.
  ASSERT_TRUE(handler_->LocationDetails(request, &at_origin).ok());
  // The coordinate is written into the answer although it equals the default of the field.
  EXPECT_TRUE(at_origin.place().location().has_lat_degrees());
  EXPECT_EQ(0.0, at_origin.place().location().lat_degrees());
  EXPECT_FALSE(at_origin.place().title().empty());

  request.mutable_location()->set_lat_degrees(39.8);
  request.mutable_location()->set_lng_degrees(-89.65);
  *request.mutable_camera() = SpringfieldCamera();
  vzd::TarvexLocationDetailsResponseProto placed;
  ASSERT_TRUE(handler_->LocationDetails(request, &placed).ok());
  EXPECT_EQ(39.8, placed.place().location().lat_degrees());
  EXPECT_TRUE(placed.place().has_camera());
}

// A position off the earth is refused as (2, 0) with the response untouched;
// the last points are answered with their place.
TEST_F(SearchFlowsTest, LocationDetailsOfAPositionOffTheEarthFails) {
  Load();
  // NaN compares false with everything, so a check written to look for values out of range would
  // let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The nextafter values are the nearest doubles beyond 90 and -180, so the limits have to be
  // exact, without a tolerance. The others are not finite or far off the scale.
  const double refused[][2] = {{nan, 0}, {inf, 0}, {1e308, 0}, {1e9, 0}, {std::nextafter(90.0, 91.0), 0},
                               {0, nan}, {0, -inf}, {0, std::nextafter(-180.0, -181.0)}};
  for (const auto& c : refused) {
    vzd::TarvexLocationDetailsRequestProto request;
    request.mutable_location()->set_lat_degrees(c[0]);
    request.mutable_location()->set_lng_degrees(c[1]);
    *request.mutable_camera() = SpringfieldCamera();
    vzd::TarvexLocationDetailsResponseProto response;
    const Status status = handler_->LocationDetails(request, &response);
    EXPECT_EQ(common::kUnknown, status.code()) << c[0] << " " << c[1];
    EXPECT_EQ(0, status.logged_code());
    // An empty serialization means that no field was set, not even an empty place. This holds
    // because the position is checked before the place is made.
    EXPECT_EQ("", response.SerializeAsString());
  }
  for (const double lat : {90.0, -90.0}) {
    vzd::TarvexLocationDetailsRequestProto request;
    request.mutable_location()->set_lat_degrees(lat);
    // Gives longitude -180 at latitude 90 and 180 at latitude -90, so the two rounds cover both
    // ends of both ranges.
    request.mutable_location()->set_lng_degrees(-lat * 2);
    vzd::TarvexLocationDetailsResponseProto response;
    ASSERT_TRUE(handler_->LocationDetails(request, &response).ok());
    vzd::TarvexPlaceProto expected;
    // Built directly with the same function and no camera, as the request has none, so the answer
    // must match it byte for byte.
    BuildPositionResult(&cameras_, nullptr, &expected, lat, -lat * 2);
    EXPECT_EQ(expected.SerializeAsString(), response.place().SerializeAsString());
  }
}

class WaypointFlowsTest : public SearchFlowsTest {
 public:
  WaypointResponseProto Resolve(const std::string& id, const std::string& query, Status* status) {
    WaypointRequestProto waypoint;
    // An empty argument leaves the field unset, unlike in the place details test, where an empty
    // id is sent and refused.
    if (!id.empty()) waypoint.set_place_id(id);
    if (!query.empty()) {
      waypoint.mutable_query()->set_text(query);
      *waypoint.mutable_query()->mutable_camera() = SpringfieldCamera();
    }
    WaypointResponseProto response;
    *status = handler_->ResolveWaypoints(context_, waypoint, &response, nullptr);
    return response;
  }
};

TEST_F(WaypointFlowsTest, ByIdThenByText) {
  Load();
  Status status;
  WaypointResponseProto by_id = Resolve(IdText("Springfield"), "shelbyville", &status);
  ASSERT_TRUE(status.ok());
  ASSERT_EQ(1, by_id.places_size());
  EXPECT_EQ(IdText("Springfield"), by_id.places(0).place_id());
  // The text would have led to another town, but the feature was shown by its id and no search was
  // run.
  EXPECT_EQ(0, tokenizer_.calls);

  // An id the index has no place for is looked for among the query's
  // results, and only it is taken.
  WaypointResponseProto unknown_id = Resolve("0x0:0x999999", "springfield", &status);
  ASSERT_TRUE(status.ok());
  // The towns found by the text have other ids, so the answer is empty but not a failure.
  EXPECT_EQ(0, unknown_id.places_size());
  EXPECT_EQ(1, tokenizer_.calls);

  WaypointResponseProto by_text = Resolve("", "lake", &status);
  ASSERT_TRUE(status.ok());
  // Without an id there is nothing to narrow the results to, so several candidates come back for
  // the user to choose from.
  EXPECT_GE(by_text.places_size(), 2);

  WaypointResponseProto position = Resolve("", "39.8, -89.65", &status);
  ASSERT_TRUE(status.ok());
  ASSERT_EQ(1, position.places_size());
  EXPECT_DOUBLE_EQ(39.8, position.places(0).position().lat_degrees());
  EXPECT_DOUBLE_EQ(-89.65, position.places(0).position().lng_degrees());
  // The name is the title made for the position, as the coordinates have no place of their own.
  EXPECT_FALSE(position.places(0).name().empty());
}

TEST_F(WaypointFlowsTest, AtMostOnePlaceForAnIdAndTenForAText) {
  // Twelve name matches among the saved places come before the index's.
  std::vector<CachedPlaceProto> saved;
  // The places share one name and differ in address and latitude, which runs from 39.80 to 39.91,
  // so that they count as twelve different places.
  for (int i = 0; i < 12; ++i) {
    CachedPlaceProto p = SavedPlace("Springfield", {"Lane " + std::to_string(i)}, 39.8 + i * 0.01, -89.6, 2);
    // The ids run from 0x500 to 0x50b.
    p.set_feature_id(0x500 + i);
    saved.push_back(p);
  }
  Load(saved);
  Status status;
  WaypointResponseProto by_text = Resolve("", "springfield", &status);
  ASSERT_TRUE(status.ok());
  // Twelve saved places and the index results compete for the ten places that a text may resolve
  // to.
  EXPECT_EQ(10, by_text.places_size());

  // The id of the fifth saved place, which the index does not have.
  tokenizer_.calls = 0;
  WaypointResponseProto saved_id = Resolve(vzd::FeatureIdText(0x504), "springfield", &status);
  ASSERT_TRUE(status.ok());
  ASSERT_EQ(1, saved_id.places_size());
  EXPECT_EQ(vzd::FeatureIdText(0x504), saved_id.places(0).place_id());
  // The saved place is formatted from its id, so the text, which fits all twelve, is not searched.
  EXPECT_EQ(0, tokenizer_.calls);

  // A place whose id gets no waypoint of its own is taken from the results
  // of the text, alone.
  WaypointResponseProto refused = Resolve(IdText("Central Tower"), "central tower", &status);
  ASSERT_TRUE(status.ok());
  // The limit is 1 when an id was given, however many results the text has.
  ASSERT_EQ(1, refused.places_size());
  EXPECT_EQ(IdText("Central Tower"), refused.places(0).place_id());
  // This one call belongs to the search for the tower, as the request before it made none.
  EXPECT_EQ(1, tokenizer_.calls);
}

// The waypoints of a directions request, through the entrypoint: by text,
// by an id, and a text the region does not know.
TEST_F(WaypointFlowsTest, DirectionsWaypointsThroughTheEntrypoint) {
  // The entrypoint makes a handler of its own through the factory, so Load is not needed, and the
  // fixture's tokenizer does not count these requests.
  OfflineSearchEntrypoint entrypoint(NewSearchHandlerImpl);
  ASSERT_TRUE(entrypoint.LoadIndex(region_->SecureFiles(), region_->BulkFiles(), region_->descriptor()).ok());
  vzd::directions::TarvexDirectionsRequestProto request;
  vzd::directions::DirectionsRequest* directions = request.mutable_directions_request();
  *directions->mutable_camera() = SpringfieldCamera();
  // The three waypoints are answered in the order in which they are added here, and the checks
  // below go by that index.
  directions->add_waypoint_queries()->set_query("shelbyville");
  carmo_tarvex::directions::WaypointQuery* by_id = directions->add_waypoint_queries();
  by_id->set_feature_id(IdText("Springfield"));
  directions->add_waypoint_queries()->set_query("qqqq");
  vzd::directions::TarvexDirectionsResponseProto response;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(entrypoint.ResolveWaypoints(context_, request, &response, &internal).ok());
  const auto& results = response.directions_response().directions().waypoint_results();
  // A waypoint that is not found keeps its entry, so the results still line up with the queries.
  ASSERT_EQ(3, results.size());
  // Checks just that something was found, and the next line checks where, since a text may fit
  // more than one place. The id below has to resolve as found.
  EXPECT_NE(carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_NOT_FOUND, results.Get(0).resolution_status());
  EXPECT_NEAR(39.40, results.Get(0).waypoint_location().waypoint_query().lat_lng().lat_degrees(), 0.01);
  EXPECT_EQ(carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_FOUND, results.Get(1).resolution_status());
  EXPECT_NEAR(39.80, results.Get(1).waypoint_location().waypoint_query().lat_lng().lat_degrees(), 0.01);
  // The unknown text is reported in its own result; the request as a whole has succeeded and the
  // other two waypoints are resolved.
  EXPECT_EQ(carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_NOT_FOUND, results.Get(2).resolution_status());
}

TEST_F(WaypointFlowsTest, WithoutIdAndQueryOrWithABadIdFails) {
  Load();
  Status status;
  // The first pair has neither id nor text. The second has a good text, but its id does not read
  // as one and fails the request before the text is tried.
  for (const auto& c : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"bad", "springfield"}}) {
    Resolve(c.first, c.second, &status);
    EXPECT_EQ(common::kUnknown, status.code()) << c.first;
    EXPECT_EQ(0, status.logged_code()) << c.first;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
