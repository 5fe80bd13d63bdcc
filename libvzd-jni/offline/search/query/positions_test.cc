#include "offline/search/query/positions.h"

#include <inttypes.h>
#include <stdio.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/multi_shard_inverted_index.h"
#include "offline/search/query/testing/region_search.h"
#include "shared/viewport/testing/recording_camera_generator.h"

namespace carmo_vzd_offline {
namespace search {
namespace {



TEST(FprintTermsTest, HexAboveTheSmallIdsAndTheHashedPair) {
  EXPECT_EQ(HexFprintTerm(2251), "8cb");
  EXPECT_EQ(HexFprintTerm(0x1f78a4f3d9b2a95cULL), "1f78a4f3d9b2a95c");
  EXPECT_EQ(HexFprintTerm(0), "0");
  EXPECT_EQ(HexFprintTerm(0xf0), "f0");
  EXPECT_EQ(HexFprintTerm(0xf), "f");
  EXPECT_EQ(HexFprintTerm(0x10), "10");
  EXPECT_EQ(HexFprintTerm(~0ULL), "ffffffffffffffff");
  // Every length, and digits on both sides of 9/a in every place.
  for (uint64_t pattern : {0x0123456789abcdefULL, 0x9a9a9a9a9a9a9a9aULL, 0xfedcba9876543210ULL, 1ULL, 0xaULL}) {
    for (int shift = 0; shift < 64; ++shift) {
      const uint64_t id = pattern >> shift;
      char expected[24];
      snprintf(expected, sizeof(expected), "%" PRIx64, id);
      EXPECT_EQ(HexFprintTerm(id), expected) << shift;
    }
  }
  // (2250 ^ K) mod 2251 = 311 = 0x137, then m = 3 gives 269 = 0x10d.
  EXPECT_EQ(HashedFprintTerms(2250), (std::vector<std::string>{"137", "10d"}));
  EXPECT_EQ(HashedFprintTerms(1000), (std::vector<std::string>{"18a", "285"}));
  // The fixture's model of the index's terms agrees.
  for (uint64_t id : {1000ULL, 2250ULL, 2251ULL, 0x123456789abcULL}) {
    std::vector<std::string> expected = HashedFprintTerms(id);
    if (id > 2250) expected.insert(expected.begin(), HexFprintTerm(id));
    EXPECT_EQ(FprintTerms(static_cast<int64_t>(id)), expected) << id;
  }
}

TEST(FindFeatureByIdTest, FindsEveryFeatureOfTheRegion) {
  auto opened = RegionSearch::Open();
  ASSERT_TRUE(opened.ok());
  RegionSearch& r = *opened;
  for (const RegionFeature& f : r.fixture->features()) {
    DocId doc = 99;
    ASSERT_TRUE(FindFeatureById(*r.index, r.features.get(), static_cast<uint64_t>(f.data.fprint()), &doc).ok());
    EXPECT_EQ(doc, f.doc_id) << f.data.fprint();
  }
  DocId doc = 99;
  ASSERT_TRUE(FindFeatureById(*r.index, r.features.get(), 0, &doc).ok());
  EXPECT_EQ(doc, 0u);
}

TEST(FindFeatureByIdTest, HashedCandidatesAreConfirmedByTheirId) {
  auto opened = RegionSearch::Open();
  ASSERT_TRUE(opened.ok());
  RegionSearch& r = *opened;
  // 5451020 has the hashed pair of the fixture's id 1000 and no hex term.
  ASSERT_EQ(HashedFprintTerms(5451020), HashedFprintTerms(1000));
  DocId doc = 99;
  ASSERT_TRUE(FindFeatureById(*r.index, r.features.get(), 5451020, &doc).ok());
  EXPECT_EQ(doc, 0u);
  // An id whose terms are all absent.
  doc = 99;
  ASSERT_TRUE(FindFeatureById(*r.index, r.features.get(), 0x7777777777ULL, &doc).ok());
  EXPECT_EQ(doc, 0u);
}

struct Lookup {
  int code;
  DocId doc;
  bool operator==(const Lookup& o) const { return code == o.code && doc == o.doc; }
};

std::ostream& operator<<(std::ostream& os, const Lookup& l) { return os << "code " << l.code << " doc " << l.doc; }

Lookup Find(const InvertedIndex& index, FeatureSource* features, uint64_t id) {
  DocId doc = 99;
  const common::Status status = FindFeatureById(index, features, id, &doc);
  return {status.code(), doc};
}

// The lookup that reads the term lists in place answers as the one through
// the term iterators, for every id of the region, ids near them and ids
// that only share their hashed terms.
TEST(FindFeatureByIdTest, DirectLookupAnswersAsTheTermIterators) {
  auto opened = RegionSearch::Open();
  ASSERT_TRUE(opened.ok());
  RegionSearch& r = *opened;
  const ThroughTermIterators general(r.index.get());
  std::vector<uint64_t> ids = {0, 1, 2250, 2251, 5451020, 0x7777777777ULL, ~0ULL};
  for (const RegionFeature& f : r.fixture->features()) {
    const uint64_t id = static_cast<uint64_t>(f.data.fprint());
    ids.insert(ids.end(), {id, id + 1, id - 1, id ^ (uint64_t{1} << 40), id + 2251 * 7});
  }
  int found = 0;
  for (int round = 0; round < 2; ++round) {
    for (uint64_t id : ids) {
      const Lookup expected = Find(general, r.features.get(), id);
      found += expected.doc != 0 ? 1 : 0;
      ASSERT_EQ(expected, Find(*r.index, r.features.get(), id)) << id;
    }
  }
  EXPECT_GE(found, 2 * static_cast<int>(r.fixture->features().size()));
}

// In an index whose term trie has several levels (small blocks), every id
// is found and ids beside them are not, as a map of the ids answers; twice,
// so that the second round passes the index blocks kept from the first.
TEST(FindFeatureByIdTest, DeepTermTriesAnswerAsAMap) {
  std::map<uint64_t, DocId> map;
  std::vector<TestPosting> postings;
  uint64_t id = 0x9e3779b97f4a7c15ULL;
  for (LocalDocId local = 1; local <= 3000; ++local) {
    id = id * 6364136223846793005ULL + 1442695040888963407ULL;
    // Above the ids whose terms are hashed, 3 to 16 digits long.
    const uint64_t term_id = 2251 + (id >> (local % 52));
    const TileId tile = static_cast<TileId>(local % 3);
    if (!map.emplace(term_id, MakeDocId(MakeShardTile(0, tile), local)).second) continue;
    postings.push_back({HexFprintTerm(term_id), tile, 0, {local}});
  }
  for (uint64_t trie_block : {64, 512}) {
    std::unique_ptr<InvertedIndex> index =
        OpenTestIndex(0, BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, 3), postings, trie_block));
    ASSERT_NE(nullptr, index);
    for (int round = 0; round < 2; ++round) {
      for (const auto& [key, doc] : map) {
        ASSERT_EQ((Lookup{0, doc}), Find(*index, nullptr, key)) << std::hex << key << " block " << trie_block;
        for (uint64_t beside : {key + 1, key - 1, key << 4, key >> 4 | (uint64_t{1} << 60)}) {
          const auto it = map.find(beside);
          if (beside <= 2250) continue;
          ASSERT_EQ((Lookup{0, it == map.end() ? 0 : it->second}), Find(*index, nullptr, beside))
              << std::hex << beside << " block " << trie_block;
        }
      }
    }
  }
}

// A term value that names a tile the descriptor lacks fails both lookups;
// the other terms of the file still answer.
TEST(FindFeatureByIdTest, DamagedTermValuesAreCodeTwoOnBothRoads) {
  const std::string file = BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, 3),
                                              {{HexFprintTerm(2251), 2, 0, {1}}, {HexFprintTerm(0xabcd), 0, 0, {4}}});
  std::unique_ptr<InvertedIndex> index =
      OpenTestIndex(0, WithOtherDescriptor(file, MakeTestDescriptor({{"fprint"}}, 1)));
  ASSERT_NE(nullptr, index);
  const ThroughTermIterators general(index.get());
  for (const InvertedIndex* i : {static_cast<const InvertedIndex*>(index.get()), static_cast<const InvertedIndex*>(&general)}) {
    EXPECT_EQ((Lookup{common::kUnknown, 0}), Find(*i, nullptr, 2251));
    EXPECT_EQ((Lookup{0, MakeDocId(MakeShardTile(0, 0), 4)}), Find(*i, nullptr, 0xabcd));
  }
}

// The shards are asked in order and the first with a document answers: the
// shards after it are not read, and a failing one fails the lookups that
// reach it.
TEST(FindFeatureByIdTest, TheFirstShardWithTheIdAnswers) {
  const auto shard = [](uint16_t number, std::vector<TestPosting> postings) {
    return OpenTestIndex(number, BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, 1), std::move(postings)));
  };
  std::vector<std::unique_ptr<InvertedIndex>> shards;
  shards.push_back(shard(0, {{HexFprintTerm(0xabcd), 0, 0, {4}}, {HexFprintTerm(0x1234), 0, 0, {6}}}));
  shards.push_back(shard(1, {{HexFprintTerm(0xabcd), 0, 0, {2}}, {HexFprintTerm(0x5678), 0, 0, {3}}}));
  shards.push_back(std::make_unique<EmptyInvertedIndex>());
  const std::unique_ptr<InvertedIndex> index = MakeMultiShardInvertedIndex(std::move(shards));
  EXPECT_EQ((Lookup{0, MakeDocId(MakeShardTile(0, 0), 4)}), Find(*index, nullptr, 0xabcd));
  EXPECT_EQ((Lookup{0, MakeDocId(MakeShardTile(0, 0), 6)}), Find(*index, nullptr, 0x1234));
  EXPECT_EQ((Lookup{0, MakeDocId(MakeShardTile(1, 0), 3)}), Find(*index, nullptr, 0x5678));
  EXPECT_EQ((Lookup{common::kUnknown, 0}), Find(*index, nullptr, 0x9999));
}

// An index whose one answer is scripted.
class ScriptedIndex : public EmptyInvertedIndex {
 public:
  ScriptedIndex(bool ok, std::vector<std::string> sections) : ok_(ok), sections_(std::move(sections)) {}
  bool GetTermIterators(const std::string&, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    EXPECT_EQ(sections, std::vector<std::string>{"fprint"});
    for (const std::string& s : sections_) out->push_back({s, nullptr});
    return ok_;
  }

 private:
  bool ok_;
  std::vector<std::string> sections_;
};

TEST(FindFeatureByIdTest, DamagedLookupsAreCodeTwo) {
  const ScriptedIndex failing(false, {});
  const ScriptedIndex other_section(true, {"geo"});
  const ScriptedIndex two_matches(true, {"fprint", "fprint"});
  for (const ScriptedIndex* index : {&failing, &other_section, &two_matches}) {
    for (uint64_t id : {1000ULL, 5000ULL}) {
      DocId doc = 99;
      common::Status status = FindFeatureById(*index, nullptr, id, &doc);
      EXPECT_EQ(status.code(), common::kUnknown);
      EXPECT_EQ(status.logged_code(), 0);
    }
  }
}

struct LatLngCase {
  const char* text;
  bool accepted;
  double lat;
  double lng;
};

TEST(ParseLatLngTest, FormsAndRefusals) {
  const double paris_lat = 48 + 51 / 60.0 + 29.6 / 3600.0, paris_lng = 2 + 17 / 60.0 + 40.2 / 3600.0;
  const LatLngCase cases[] = {
      {"48\xC2\xB0" "51'29.6\xE2\x80\xB3N 2\xC2\xB0" "17'40.2\xE2\x80\xB3" "E", true, paris_lat, paris_lng},
      {"E 2.2945, N 48.8582", true, 48.8582, 2.2945},
      {"48.8582, 2.2945", true, 48.8582, 2.2945},
      {"(48.8582) / (2.2945)", true, 48.8582, 2.2945},
      {"-33.8, 151.2", true, -33.8, 151.2},
      {"33.8 S 151.2 W", true, -33.8, -151.2},
      {"10 30 N, 20 15 E", true, 10.5, 20.25},
      {"10\xC2\xB0" "60' N, 20 E", true, 11.0, 20.0},
      {"10\xC2\xB0" "61' N, 20 E", false, 0, 0},
      {"12 34", false, 0, 0},
      {"12-34", false, 0, 0},
      {"12/34", false, 0, 0},
      {"1 2/3", false, 0, 0},
      {"12.5", false, 0, 0},
      {"95.0, 10.0", false, 0, 0},
      {"10 N 20 N", false, 0, 0},
      {"10 E 20 W", false, 0, 0},
      {"10, 180 30 0", false, 0, 0},  // longitude beyond 180
      {"10, 181", false, 0, 0},
      {"10, 99999999999", false, 0, 0},  // not a 32-bit integer: no form
      {"main street", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const LatLngCase& c : cases) {
    double lat = -1, lng = -1;
    EXPECT_EQ(ParseLatLng(c.text, &lat, &lng), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_NEAR(lat, c.lat, 1e-12) << c.text;
      EXPECT_NEAR(lng, c.lng, 1e-12) << c.text;
    } else {
      EXPECT_EQ(lat, -1) << c.text;
    }
  }
}

TEST(FormatLatLngDmsTest, DegreesMinutesAndTenthsOfSeconds) {
  EXPECT_EQ(FormatLatLngDms(48.858222, 2.2945), "48\xC2\xB0" "51'29.6\"N 2\xC2\xB0" "17'40.2\"E");
  EXPECT_EQ(FormatLatLngDms(-0.5, -0.5), "0\xC2\xB0" "30'00.0\"S 0\xC2\xB0" "30'00.0\"W");
  // 59.96 seconds round up into the next minute rather than printing 60.0.
  EXPECT_EQ(FormatLatLngDms(10 + 59.96 / 3600.0, 0), "10\xC2\xB0" "01'00.0\"N 0\xC2\xB0" "00'00.0\"E");
}

// The poles and the antimeridian are the last points; the next double past
// each, and every number that is no angle, is refused.
TEST(IsValidPositionTest, ThePolesAndTheAntimeridianAreTheLastPoints) {
  EXPECT_TRUE(IsValidPosition(90, 180));
  EXPECT_TRUE(IsValidPosition(-90, -180));
  EXPECT_TRUE(IsValidPosition(0, 0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double refused[][2] = {
      {std::nextafter(90.0, 100.0), 0}, {std::nextafter(-90.0, -100.0), 0}, {0, std::nextafter(180.0, 200.0)},
      {0, std::nextafter(-180.0, -200.0)}, {nan, 0}, {0, nan}, {inf, 0}, {-inf, 0}, {0, inf}, {0, -inf},
      {1e308, 0}, {0, -1e308}, {3.4e38, 0}, {1e9, 0}};
  for (const auto& c : refused) EXPECT_FALSE(IsValidPosition(c[0], c[1])) << c[0] << " " << c[1];
}

// At the last points every part of the text is a whole number of degrees.
TEST(FormatLatLngDmsTest, TheLastPointsPrintWholeDegrees) {
  EXPECT_EQ(FormatLatLngDms(90, 180), "90\xC2\xB0" "00'00.0\"N 180\xC2\xB0" "00'00.0\"E");
  EXPECT_EQ(FormatLatLngDms(-90, -180), "90\xC2\xB0" "00'00.0\"S 180\xC2\xB0" "00'00.0\"W");
  // Just inside, the tenths round up to the whole degree.
  EXPECT_EQ(FormatLatLngDms(std::nextafter(90.0, 0.0), std::nextafter(-180.0, 0.0)),
            "90\xC2\xB0" "00'00.0\"N 180\xC2\xB0" "00'00.0\"W");
}

using carmo_shared::viewport::RecordingCameraGenerator;

TEST(PositionResultTest, FillsTheSinglePlaceWithAFramingCamera) {
  EXPECT_EQ(kPositionMarginRadians, 0.0075 * 0.017453292519943295);
  RecordingCameraGenerator generator;
  carmo_shared::geom::Camera viewport;
  viewport.mutable_location()->set_lat_degrees(1);
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(TryBuildPositionResult("-0.5, -0.5", &generator, &viewport, &place));
  EXPECT_EQ(place.location().lat_degrees(), -0.5);
  EXPECT_EQ(place.location().lng_degrees(), -0.5);
  EXPECT_EQ(place.title(), FormatLatLngDms(-0.5, -0.5));
  EXPECT_EQ(place.map_label().title(), place.title());
  EXPECT_TRUE(place.flag_16());
  EXPECT_TRUE(place.flag_17());
  EXPECT_EQ(place.camera().location().altitude_meters(), 123);
  EXPECT_EQ(generator.current_, &viewport);
  ASSERT_EQ(generator.viewports_.size(), 1u);
  const SpherixLatLngRect& rect = generator.viewports_[0];
  const double centre = -0.5 * 0.017453292519943295;
  EXPECT_EQ(rect.lat_lo(), centre - kPositionMarginRadians);
  EXPECT_EQ(rect.lat_hi(), centre + kPositionMarginRadians);
  EXPECT_EQ(rect.lng().lo(), centre - kPositionMarginRadians);
  EXPECT_EQ(rect.lng().hi(), centre + kPositionMarginRadians);

  vzd::TarvexPlaceProto untouched;
  EXPECT_FALSE(TryBuildPositionResult("12 34", &generator, nullptr, &untouched));
  EXPECT_EQ(untouched.SerializeAsString(), "");
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
