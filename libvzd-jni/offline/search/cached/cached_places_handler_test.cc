/*
 * Checks the saved places' matching, ordering, highlight lengths and index twins, and the feature
 * view of a place. Tests describe places as PlaceSpec values, which the fixture turns into a
 * handler over a real tokenizer, a fake feature source and, unless a test brings its own, an index
 * whose lookups fail. Text tests therefore leave out feature ids, while twin tests build a small
 * index and register features under the same document ids. A second fixture adds a viewport for
 * the tests in which scores decide the order.
 */
#include "offline/search/cached/cached_places_handler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/cached/cached_place_feature.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/positions.h"
#include "offline/search/query/testing/fake_features.h"
#include "quality/scoring/viewport/viewport.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr double kEarthRadiusMetres = 6371010.0;
constexpr double kDegreesPerMetre = 180.0 / M_PI / kEarthRadiusMetres;

// Filled by position in braces throughout the tests, so the order of the fields matters: name,
// address lines, alias, feature id, latitude, longitude.
struct PlaceSpec {
  std::string name;
  std::vector<std::string> address;
  int alias = -1;           // -1: not an alias
  uint64_t feature_id = 0;  // 0: none
  double lat = 0, lng = 0;
};

CachedPlaceProto MakePlace(const PlaceSpec& spec) {
  CachedPlaceProto place;
  place.set_name(spec.name);
  for (const std::string& line : spec.address) place.add_address_lines(line);
  // The fields for alias and id stay unset, rather than set to -1 or 0, because the handler asks
  // whether they are present.
  if (spec.alias >= 0) place.set_alias_type(spec.alias);
  if (spec.feature_id != 0) place.set_feature_id(spec.feature_id);
  place.set_latitude_degrees(spec.lat);
  place.set_longitude_degrees(spec.lng);
  return place;
}

// An index whose "fprint" section names one document per id (ids above
// 2250, which the lookup takes from their hexadecimal term).
std::unique_ptr<InvertedIndex> FprintIndex(const std::vector<std::pair<uint64_t, LocalDocId>>& ids) {
  std::vector<TestPosting> postings;
  for (const auto& id : ids) postings.push_back({HexFprintTerm(id.first), 0, 0, {id.second}});
  return OpenTestIndex(0, BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, 1), postings));
}

// Has to give the same id that the index lookup yields for this local document, or the handler
// would ask the feature source for a document nobody added.
DocId Doc(LocalDocId local) { return MakeDocId(MakeShardTile(0, 0), local); }

class CachedPlacesHandlerTest : public testing::Test {
 protected:
  // The handler borrows the fixture's tokenizer, index and features, and a test's local handler is
  // gone before these members are. Without an index argument, a match in Search or PlaceDetails on
  // a place with a feature id ends in an error.
  std::unique_ptr<CachedPlacesHandler> Handler(const std::vector<PlaceSpec>& specs,
                                               const InvertedIndex* index = nullptr) {
    auto places = std::make_unique<CachedPlacesProto>();
    for (const PlaceSpec& spec : specs) *places->add_places() = MakePlace(spec);
    return std::make_unique<CachedPlacesHandler>(std::move(places), tokenizer_.get(),
                                                 index != nullptr ? index : &no_index_, &features_);
  }
  // The form of query the tests give to Suggest: the text's byte length goes along as the last
  // argument.
  TokenizedQuery Typed(const std::string& text) const {
    return tokenizer_->Tokenize(text, true, static_cast<int32_t>(text.size()));
  }
  // Uses the same arguments as the handler's constructor does for names and addresses, so query
  // and entries are cut into tokens alike. Used with Search and ResolveWaypoints.
  TokenizedQuery Exact(const std::string& text) const { return tokenizer_->Tokenize(text, false, 0); }

  std::unique_ptr<Tokenizer> tokenizer_ = MakeFliskTokenizer();
  EmptyInvertedIndex no_index_;  // every lookup fails
  FakeFeatureSource features_;
};

// Keeps the order of the results, so comparing the names checks the ranking too.
std::vector<std::string> Names(const std::vector<CachedPlace>& places) {
  std::vector<std::string> names;
  for (const CachedPlace& p : places) names.push_back(p.place->name());
  return names;
}

TEST(MatchTokenListsTest, WalksTheListsInOrder) {
  auto list = [](std::vector<std::string> texts) {
    TokenizedQuery q;
    // The offsets can all be 0, since the matching reads nothing but the token text.
    for (std::string& t : texts) q.tokens.push_back({0, 0, std::move(t), ""});
    return q;
  };
  const TokenizedQuery name = list({"cafe", "central"}), empty = list({}), address = list({"main", "st"});
  struct Case {
    std::vector<std::string> query;
    std::vector<const TokenizedQuery*> lists;
    bool prefix;
    bool matches;
  } cases[] = {
      {{"cafe", "central"}, {&name}, false, true},
      {{"cafe"}, {&name}, false, false},                                     // exact needs every token
      {{"cafe"}, {&name}, true, true},                                       // a prefix may stop short
      {{"cafe", "centr"}, {&name}, true, true},                              // the last token a prefix
      {{"caf", "central"}, {&name}, true, false},                            // only the last one
      {{"cafe", "centr"}, {&name}, false, false},                            // never in exact mode
      {{"cafe", "central", "main"}, {&name, &empty, &address}, true, true},  // empty lists skipped
      {{"cafe", "central", "main", "st"}, {&name, &empty, &address}, false, true},
      {{"cafe", "central", "main", "st", "x"}, {&name, &address}, true, false},  // more than there are
      {{"central"}, {&name}, true, false},                                       // from the start
      {{"cafe", ""}, {&name}, true, true},                                       // empty text is a prefix of all
      {{}, {&name}, true, true},
      {{}, {&empty}, false, true},
  };
  // With "cafe central main" in prefix mode the lists hold four tokens; the third query token
  // equals "main", and the walk returns true on reaching "st" with the query used up.
  for (const Case& c : cases) {
    const TokenizedQuery query = list(c.query);
    EXPECT_EQ(MatchTokenLists(query.tokens, c.lists, c.prefix), c.matches)
        << testing::PrintToString(c.query) << " prefix " << c.prefix;
  }
}

TEST_F(CachedPlacesHandlerTest, SuggestCoversTheTypedPartOfTheName) {
  // The name has 12 bytes and is no alias, so a query must start with "cafe" or a part of it.
  const auto handler = Handler({{"Cafe Central", {"Herrengasse 14", "Wien"}}});
  struct Case {
    std::string query;
    int32_t matched_length;
  } cases[] = {
      {"caf", 3},                                         // one token: head 0, gap 0
      {"cafe centr", 10},                                 // head 4, gap 1, typed 5
      {"CAFE CENTR", 10},                                 // tokens are normalised
      {"cafe central", 12}, {"cafe central herren", 12},  // into the address: the whole name
      {"cafe  centr", 10},                                // the name's gap counts, not the query's
  };
  // For "cafe central herren" the query has three tokens and the name two, which gives the whole
  // 12 bytes. The doubled blank in the query does not count, because the gap is measured between
  // the name's own tokens.
  for (const Case& c : cases) {
    auto got = handler->Suggest(Typed(c.query), nullptr);
    ASSERT_TRUE(got.ok()) << c.query;
    ASSERT_EQ(got->size(), 1u) << c.query;
    EXPECT_EQ((*got)[0].matched_length, c.matched_length) << c.query;
    EXPECT_EQ((*got)[0].score, 1.0) << c.query;
    EXPECT_EQ((*got)[0].indexed_feature, nullptr) << c.query;
  }
  // "central" is the second word of the name, and a match has to begin at the first.
  auto none = handler->Suggest(Typed("central"), nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(CachedPlacesHandlerTest, FoldedTokensFallBackToTheTypedText) {
  // Tokens fold full-width letters, the name's normalisation only lowers
  // case: the typed full-width text is compared then, and a plain query
  // that matches through folding covers the whole name.
  const std::string name = "\xEF\xBC\xA3\xEF\xBD\x81\xEF\xBD\x86\xEF\xBD\x85";  // "Ｃａｆｅ"
  // Each of the four letters takes three bytes, 12 in all.
  const auto handler = Handler({{name, {}}});
  struct Case {
    std::string query;
    int32_t matched_length;
  } cases[] = {
      {"\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x86", 9},  // "ｃａｆ"
      {"caf", 12},
  };
  // The first query's folded token is no prefix of the full-width name, but its three typed
  // letters are, hence 9 bytes. For plain "caf" neither the token nor the typed text fits, so the
  // result is the whole name.
  for (const Case& c : cases) {
    auto got = handler->Suggest(Typed(c.query), nullptr);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got->size(), 1u) << c.query;
    EXPECT_EQ((*got)[0].matched_length, c.matched_length) << c.query;
  }
}

TEST_F(CachedPlacesHandlerTest, AShortNameGivesItsWholeLength) {
  // The name has fewer tokens than the query, or an earlier token differs
  // from the name's while the alias address matches.
  const auto handler = Handler({{"Cafe", {"Central Street"}}, {"Work", {"Cafe Way"}, 1}});
  auto got = handler->Suggest(Typed("cafe cen"), nullptr);
  ASSERT_TRUE(got.ok());
  // "cafe" matches the first name and "cen" begins its address. The alias is out, since "cen" does
  // not begin "way".
  ASSERT_EQ(Names(*got), std::vector<std::string>{"Cafe"});
  EXPECT_EQ((*got)[0].matched_length, 4);
  got = handler->Suggest(Typed("cafe w"), nullptr);
  ASSERT_TRUE(got.ok());
  // Here the first place fails, as "w" does not begin "central", while the alias matches by its
  // address alone. Its name has one token against two in the query, so the whole 4 bytes of "Work"
  // are given.
  ASSERT_EQ(Names(*got), std::vector<std::string>{"Work"});
  EXPECT_EQ((*got)[0].matched_length, 4);
}

TEST_F(CachedPlacesHandlerTest, ANameAloneMatchesInSuggestNotInSearch) {
  const auto handler = Handler({{"Cafe Central", {"Herrengasse 14"}}, {"Bakery", {}}});
  auto suggested = handler->Suggest(Typed("cafe central"), nullptr);
  ASSERT_TRUE(suggested.ok());
  EXPECT_EQ(Names(*suggested), std::vector<std::string>{"Cafe Central"});
  // The query stops before the address tokens, which exact mode does not accept, and the place has
  // no alias that would let its name stand alone.
  auto searched = handler->Search(Exact("cafe central"), nullptr);
  ASSERT_TRUE(searched.ok());
  EXPECT_TRUE(searched->places.empty());
  EXPECT_FALSE(searched->definitive);
  // Name and address together, or a name without address, match in full.
  for (const char* query : {"cafe central herrengasse 14", "bakery"}) {
    searched = handler->Search(Exact(query), nullptr);
    ASSERT_TRUE(searched.ok());
    ASSERT_EQ(searched->places.size(), 1u) << query;
    // A full match is definitive even for a place that is no alias.
    EXPECT_TRUE(searched->definitive) << query;
    EXPECT_EQ(searched->places[0].score, 1.0);
    EXPECT_EQ(searched->places[0].matched_length, static_cast<int32_t>(searched->places[0].place->name().size()));
  }
}

TEST_F(CachedPlacesHandlerTest, AnEmptyQueryFindsNothing) {
  const auto handler = Handler({{"Cafe", {}}, {"Home", {"Main St"}, 0}});
  const TokenizedQuery empty = Exact("  ");
  ASSERT_TRUE(empty.tokens.empty());
  // Prefix mode would accept both places for a query without tokens; the early return in Suggest
  // prevents that.
  auto suggested = handler->Suggest(empty, nullptr);
  ASSERT_TRUE(suggested.ok());
  EXPECT_TRUE(suggested->empty());
  // Both entry points are run, since waypoints must give the same answers as Search.
  for (bool waypoints : {false, true}) {
    auto got = waypoints ? handler->ResolveWaypoints(empty, nullptr) : handler->Search(empty, nullptr);
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE(got->places.empty());
    EXPECT_FALSE(got->definitive);
  }
}

TEST_F(CachedPlacesHandlerTest, AHomeAliasIsDefinitiveByItsAddressOrItsName) {
  // The order is part of the test. "5 elm road" fits the address of Gym, the address of Home and
  // the name of the last place, and the first full match ends the search, so Gym wins although
  // Home is a home alias.
  const auto handler = Handler(
      {{"Gym", {"5 Elm Road"}, 2}, {"Home", {"5 Elm Road"}, 0}, {"Office", {"1 Main St"}, 1}, {"5 Elm Road", {}, 2}});
  struct Case {
    std::string query;
    std::string found;
  } cases[] = {
      {"5 elm road", "Gym"},  // the first alias whose address it is
      {"home", "Home"},       // a home alias by its name alone
      {"office", "Office"},   // and a work alias
      {"home 5 elm road", "Home"},
  };
  for (const Case& c : cases) {
    // "home" and "office" leave out the address and are no full matches; they are definitive
    // because their alias types are 0 and 1.
    for (bool waypoints : {false, true}) {
      auto got =
          waypoints ? handler->ResolveWaypoints(Exact(c.query), nullptr) : handler->Search(Exact(c.query), nullptr);
      ASSERT_TRUE(got.ok()) << c.query;
      EXPECT_EQ(Names(got->places), std::vector<std::string>{c.found}) << c.query;
      EXPECT_TRUE(got->definitive) << c.query;
    }
  }
}

TEST_F(CachedPlacesHandlerTest, AnOtherAliasByNameIsKeptUntilAFullMatch) {
  // Alias types 2 and 5 are neither home nor work, and the plain place has no address, so its name
  // alone is a full match.
  const PlaceSpec gym{"Gym", {"3 Oak Ave"}, 2}, club{"Gym", {"9 Pine St"}, 5}, plain{"Gym", {}};
  const auto aliases = Handler({gym, club});
  auto got = aliases->Search(Exact("gym"), nullptr);
  ASSERT_TRUE(got.ok());
  // Both aliases match by name alone, which leaves the answer open for the index.
  EXPECT_EQ(got->places.size(), 2u);
  EXPECT_FALSE(got->definitive);

  const auto with_plain = Handler({gym, club, plain});
  got = with_plain->Search(Exact("gym"), nullptr);
  ASSERT_TRUE(got.ok());
  // The plain place comes last, yet its full match removes the two aliases found before it.
  ASSERT_EQ(got->places.size(), 1u);
  // All three places are called "Gym"; the missing alias type shows which one was kept.
  EXPECT_FALSE(got->places[0].place->has_alias_type());
  EXPECT_TRUE(got->definitive);
}

TEST(CachedPlaceBeforeTest, HomeAndWorkThenAliasesThenScore) {
  // Alias 0 is home, 1 is work and 7 any other alias; the last place has none.
  const CachedPlaceProto home = MakePlace({"h", {}, 0}), work = MakePlace({"w", {}, 1}),
                         other_alias = MakePlace({"o", {}, 7}), plain = MakePlace({"p", {}});
  struct Case {
    const CachedPlaceProto* a;
    double a_score;
    const CachedPlaceProto* b;
    double b_score;
    bool before;
  } cases[] = {
      {&home, 1.0, &plain, 9.0, true},       {&plain, 9.0, &work, 1.0, false}, {&other_alias, 1.0, &plain, 9.0, true},
      {&work, 1.0, &other_alias, 9.0, true}, {&home, 2.0, &work, 1.0, true},   {&home, 1.0, &work, 2.0, false},
      {&plain, 2.0, &plain, 2.0, false},     {&plain, 2.0, &plain, NAN, true}, {&plain, NAN, &plain, 2.0, false},
      {&plain, NAN, &plain, NAN, false},
  };
  // Home and work share a tier, so their scores decide in both directions. Equal scores, and NaN
  // against NaN, must give false, or the ordering would not be valid for std::sort.
  for (const Case& c : cases) {
    EXPECT_EQ(CachedPlaceBefore({c.a, c.a_score, 0, nullptr}, {c.b, c.b_score, 0, nullptr}), c.before)
        << c.a->name() << c.a_score << " " << c.b->name() << c.b_score;
  }
}

class CachedPlacesViewportTest : public CachedPlacesHandlerTest {
 protected:
  // Declared before viewport_, whose initialiser takes the raw pointer: members are built in the
  // order of declaration and destroyed in reverse.
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model_ =
      carmo::quality::scoring::viewport::LoadCompactModel();
  // A 0.01-degree square around (48.2, 16.37).
  carmo::quality::scoring::viewport::Viewport viewport_{
      model_.get(), SpherixLatLngRect::FromCenterSize(SpherixLatLng::FromDegrees(48.2, 16.37),
                                                      SpherixLatLng::FromDegrees(0.01, 0.01))};
};

TEST_F(CachedPlacesViewportTest, SuggestKeepsTheTwoBestOfEqualAliasStatus) {
  // Inside, near and far from the viewport.
  const std::vector<PlaceSpec> specs = {
      {"Cafe Far", {}, -1, 0, 40.0, 3.0}, {"Cafe In", {}, -1, 0, 48.2, 16.37}, {"Cafe Near", {}, -1, 0, 48.3, 16.5}};
  const auto handler = Handler(specs);
  std::vector<double> scores;
  // Repeats the handler's own formula, 1.0 plus the viewport score, so the results can be compared
  // for exact equality further down.
  for (const PlaceSpec& spec : specs) {
    const CachedPlaceProto place = MakePlace(spec);
    scores.push_back(1.0 + viewport_.Score(CachedPlaceFeature(&place)));
  }
  // The model ranks the far place last; the other two in its own order.
  ASSERT_LT(scores[0], std::min(scores[1], scores[2]));
  // With equal scores the order after std::sort would be unspecified and the expected names could
  // not be given.
  ASSERT_NE(scores[1], scores[2]);
  // The candidates are places 1 and 2, whose indices add up to 3, so 3 - best is the other one.
  const size_t best = scores[1] > scores[2] ? 1 : 2, second = 3 - best;
  auto got = handler->Suggest(Typed("caf"), &viewport_);
  ASSERT_TRUE(got.ok());
  // All three names begin with "caf"; the lowest score falls to the limit of two.
  EXPECT_EQ(Names(*got), (std::vector<std::string>{specs[best].name, specs[second].name}));
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0].score, scores[best]);
  EXPECT_EQ((*got)[1].score, scores[second]);

  // An alias comes first whatever its score, home and work before others.
  const auto aliases =
      Handler({specs[0], specs[1], {"Cafe Alias", {}, 4, 0, 40.0, 3.0}, {"Cafe Work", {}, 1, 0, 40.0, 3.0}});
  got = aliases->Suggest(Typed("cafe"), &viewport_);
  ASSERT_TRUE(got.ok());
  // Both aliases lie where Cafe Far does, and still they take the two slots ahead of the plain
  // places, even the one inside the viewport.
  EXPECT_EQ(Names(*got), (std::vector<std::string>{"Cafe Work", "Cafe Alias"}));
}

TEST_F(CachedPlacesViewportTest, SearchSortsWhatIsNotDefinitiveAndScoresWithTheViewport) {
  // Both are aliases of other types and match by name alone, so neither ends the search. The one
  // at the centre of the viewport stands second here and has to come out first.
  const auto handler = Handler({{"Gym", {"3 Oak Ave"}, 2, 0, 40.0, 3.0}, {"Gym", {"9 Pine St"}, 3, 0, 48.2, 16.37}});
  auto got = handler->Search(Exact("gym"), &viewport_);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->places.size(), 2u);
  EXPECT_FALSE(got->definitive);
  // The names are equal, so the address line tells the two apart.
  EXPECT_EQ(got->places[0].place->address_lines(0), "9 Pine St");
  EXPECT_EQ(got->places[0].score, 1.0 + viewport_.Score(CachedPlaceFeature(got->places[0].place)));
  EXPECT_GT(got->places[0].score, got->places[1].score);
}

TEST_F(CachedPlacesHandlerTest, AnIndexTwinWithinFiftyMetresIsAttached) {
  constexpr uint64_t kNear = 0x5001, kFar = 0x5002;
  // Each id names its own local document, 1 for the near twin and 2 for the far one.
  const std::unique_ptr<InvertedIndex> index = FprintIndex({{kNear, 1}, {kFar, 2}});
  ASSERT_NE(index, nullptr);
  // 49 m to the north of the saved place, just under the limit; the next feature is moved by 50 m,
  // which no longer counts because the limit itself is excluded.
  features_.Add(Doc(1))->center = SpherixLatLng::FromDegrees(10.0 + 49 * kDegreesPerMetre, 20.0);
  features_.Add(Doc(2))->center = SpherixLatLng::FromDegrees(10.0 + 50 * kDegreesPerMetre, 20.0);
  const auto handler =
      Handler({{"Near", {}, -1, kNear, 10.0, 20.0}, {"Far", {}, -1, kFar, 10.0, 20.0}, {"None", {}, -1, 0, 10, 20}},
              index.get());
  struct Case {
    std::string name;
    uint64_t id;
    DocId twin;  // 0: none
  } cases[] = {{"near", kNear, Doc(1)}, {"far", kFar, 0}, {"none", 0, 0}};
  // The third place has no feature id, and PlaceDetails(0) finds it because an unset id reads as
  // 0.
  for (const Case& c : cases) {
    auto searched = handler->Search(Exact(c.name), nullptr);
    ASSERT_TRUE(searched.ok()) << c.name;
    ASSERT_EQ(searched->places.size(), 1u) << c.name;
    const std::shared_ptr<const Feature>& twin = searched->places[0].indexed_feature;
    // A missing twin is compared as document 0, the value the handler itself takes for not found.
    EXPECT_EQ(twin != nullptr ? twin->GetDocId() : 0, c.twin) << c.name;
    auto details = handler->PlaceDetails(c.id);
    ASSERT_TRUE(details.ok()) << c.name;
    ASSERT_NE(*details, nullptr) << c.name;
    // The same pointer, not just an equal place: both results refer to the handler's own data.
    EXPECT_EQ((*details)->place, searched->places[0].place) << c.name;
    EXPECT_EQ((*details)->score, 1.0);
    EXPECT_EQ((*details)->matched_length, static_cast<int32_t>(c.name.size()));
    EXPECT_EQ((*details)->indexed_feature != nullptr ? (*details)->indexed_feature->GetDocId() : 0, c.twin);
  }
  // The far twin really lies 50 m away, the near one below it.
  const SpherixLatLng place = SpherixLatLng::FromDegrees(10.0, 20.0);
  // If rounding put this distance a hair below 50, the far place would have a twin and the table
  // above would not hold.
  EXPECT_GE(features_.GetFeature(Doc(2)).value()->GetCenter().GetDistance(place).radians() * kEarthRadiusMetres, 50.0);
}

TEST_F(CachedPlacesHandlerTest, LookupErrorsEndTheOperation) {
  constexpr uint64_t kMissing = 0x6000;
  // The id is found in this index but its document is not in the feature source, a different
  // failure from that of no_index_, whose lookups fail themselves.
  const std::unique_ptr<InvertedIndex> index = FprintIndex({{kMissing, 7}});  // no feature 7 in the source
  const std::vector<PlaceSpec> specs = {{"Plain", {}}, {"Listed", {}, -1, kMissing}, {"Alias", {"x"}, 2, kMissing}};
  // The casts give both pointers one type, which the braced list needs.
  for (const InvertedIndex* failing : {static_cast<const InvertedIndex*>(&no_index_), static_cast<const InvertedIndex*>(index.get())}) {
    const auto handler = Handler(specs, failing);
    // A place without feature id never asks the index.
    EXPECT_TRUE(handler->Search(Exact("plain"), nullptr).ok());
    // "alias" matches by name alone and would not be definitive, but its twin is resolved before
    // that is decided, so the error comes back all the same.
    for (const char* query : {"listed", "alias"}) {
      auto got = handler->Search(Exact(query), nullptr);
      ASSERT_FALSE(got.ok()) << query;
      EXPECT_EQ(got.status().code(), common::kUnknown);
      EXPECT_FALSE(handler->ResolveWaypoints(Exact(query), nullptr).ok()) << query;
    }
    // Finds "Listed", the first place with the id, and passes on the error instead of a place
    // without its twin.
    auto details = handler->PlaceDetails(kMissing);
    ASSERT_FALSE(details.ok());
    EXPECT_EQ(details.status().code(), common::kUnknown);
    // Suggestions carry no twin and never look one up.
    auto suggested = handler->Suggest(Typed("listed"), nullptr);
    ASSERT_TRUE(suggested.ok());
    EXPECT_EQ(suggested->size(), 1u);
  }
}

TEST_F(CachedPlacesHandlerTest, PlaceDetailsTakesTheFirstPlaceWithTheId) {
  // An index without these ids: the lookups succeed and find nothing.
  const std::unique_ptr<InvertedIndex> index = FprintIndex({{0x9999, 3}});
  // The second and third place share an id, so the expected result depends on their order.
  const auto handler = Handler({{"No id", {}}, {"First", {}, -1, 0x42}, {"Second", {}, -1, 0x42}}, index.get());
  auto got = handler->PlaceDetails(0x42);
  ASSERT_TRUE(got.ok());
  ASSERT_NE(*got, nullptr);
  EXPECT_EQ((*got)->place->name(), "First");
  // The result points at the stored place with index 1 and is no copy.
  EXPECT_EQ((*got)->place, &handler->places().places(1));
  got = handler->PlaceDetails(0x43);
  ASSERT_TRUE(got.ok());
  // An unknown id is no error: the status is ok and the pointer null.
  EXPECT_EQ(*got, nullptr);
  // A place without id answers for id 0, and has no twin to look up.
  got = handler->PlaceDetails(0);
  ASSERT_TRUE(got.ok());
  ASSERT_NE(*got, nullptr);
  EXPECT_EQ((*got)->place->name(), "No id");
  EXPECT_EQ((*got)->indexed_feature, nullptr);
}

TEST_F(CachedPlacesHandlerTest, NoPlacesAtAll) {
  // Built directly, since the fixture's Handler always passes a places object. The failing index
  // does no harm here, as there is no place to look up.
  CachedPlacesHandler handler(nullptr, tokenizer_.get(), &no_index_, &features_);
  EXPECT_EQ(handler.places().places_size(), 0);
  auto got = handler.Suggest(Typed("a"), nullptr);
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(got->empty());
  auto details = handler.PlaceDetails(0);
  ASSERT_TRUE(details.ok());
  // Id 0 finds a place without an id, but here there are no places at all.
  EXPECT_EQ(*details, nullptr);
}

TEST(CachedPlaceFeatureTest, AnswersFromThePlaceAndEmptyOtherwise) {
  const CachedPlaceProto place = MakePlace({"Home", {"1 Main St"}, 0, 0xabc, 45.0, -90.0});
  // The feature borrows the place, so the place is declared first and outlives it.
  const CachedPlaceFeature feature(&place);
  EXPECT_EQ(feature.GetDocId(), 0u);
  EXPECT_EQ(feature.GetFprint(), 0xabc);
  EXPECT_EQ(feature.GetFeatureType(), 9u);
  // The same product that the conversion computes, so the positions can be compared exactly.
  const SpherixLatLng at(45.0 * 0.017453292519943295, -90.0 * 0.017453292519943295);
  EXPECT_EQ(feature.GetCenter(), at);
  EXPECT_EQ(feature.GetViewport(), SpherixLatLngRect::FromPoint(at));
  EXPECT_EQ(feature.GetFprintTerm(), "0x0:0xabc");
  EXPECT_EQ(feature.GetScore(), 0.0);
  EXPECT_EQ(feature.GetOriginalName(0), (std::pair<std::string, std::string>()));
  EXPECT_EQ(feature.GetOriginalNameCount(), 0);
  auto names = feature.GetIndexNames(IndexNameQuery());
  ASSERT_FALSE(names.ok());
  EXPECT_EQ(names.status().code(), common::kUnknown);
  EXPECT_EQ(names.status().error(), "");
  EXPECT_TRUE(feature.GetNumberRanges().empty());
  EXPECT_TRUE(feature.GetConflatedAddresses().empty());
  EXPECT_EQ(feature.GetPolyline(), nullptr);
  // These values come from a default PlacesheetDetails; 4294967295 is the largest unsigned 32-bit
  // number.
  const PlacesheetDetails details = feature.GetPlacesheetDetails();
  EXPECT_EQ(details.rating, -1.0f);
  EXPECT_EQ(details.count, 0u);
  EXPECT_EQ(details.details_code, 4294967295u);
  EXPECT_TRUE(details.data.empty() && details.text.empty() && details.phones.empty());
  EXPECT_TRUE(feature.GetAccessPoints().empty());
  EXPECT_EQ(feature.GetLabel(), "");
  // A 64-bit id beyond the signed range reads back in two's complement.
  const CachedPlaceProto big = MakePlace({"x", {}, -1, 0xffffffffffffff00ULL});
  // 0xffffffffffffff00 is 2^64 - 256, so the signed reading is -256, while the id text below keeps
  // the unsigned digits.
  EXPECT_EQ(CachedPlaceFeature(&big).GetFprint(), -256);
  EXPECT_EQ(CachedPlaceFeature(&big).GetFprintTerm(), "0x0:0xffffffffffffff00");
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
