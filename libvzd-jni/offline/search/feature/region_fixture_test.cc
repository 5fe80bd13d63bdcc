/*
 * Reads a generated region back through the feature source cache and the inverted indexes and
 * compares the results with the model the fixture keeps of it. The suite shares one fixture, and
 * the tests open their own caches and indexes on its files. Documents are named by shard, tile and
 * local id, and index expectations are grouped by shard because each shard has its own index.
 * Further tests cover wrong tile keys, fprint terms and writing the downloads as resource files.
 */
#include "offline/search/feature/testing/region_fixture.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/file_util.h"
#include "offline/common/resource/resource_input_stream.h"
#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/query_tokenizer.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Degrees to radians, as the model's centres are in degrees and the features answer in radians.
constexpr double kRad = 0.017453292519943295;

// The region is made once for the suite and shared, so a test must not change it in a way that
// others could notice.
class RegionFixtureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = RegionFixture::Create();
    ASSERT_TRUE(made.ok());
    // The static raw pointer takes over ownership until TearDownTestSuite deletes it. When
    // creation fails, the assertion above returns first and the pointer stays null.
    fixture_ = std::move(made).value().release();
  }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  static RegionFixture* fixture_;
};

RegionFixture* RegionFixtureTest::fixture_ = nullptr;

TEST_F(RegionFixtureTest, EveryFeatureReadsBackAsItsModel) {
  // A lower bound, so that an empty or shrunken region cannot pass the loop below by having
  // nothing to compare.
  ASSERT_GE(fixture_->features().size(), 20u);
  auto cache = fixture_->MakeFeatureSourceCache();
  ASSERT_TRUE(cache.ok());
  // Collects the types seen, so the check after the loop can tell that the region covers all four
  // expected ones.
  std::set<uint32_t> types;
  for (const RegionFeature& model : fixture_->features()) {
    const FeatureDataProto& d = model.data;
    auto read = cache.value()->GetFeature(model.doc_id);
    ASSERT_TRUE(read.ok()) << model.doc_id;
    // Refers into `read`, which lives until the end of this round of the loop.
    const Feature& f = *read.value();
    types.insert(f.GetFeatureType());
    EXPECT_EQ(model.doc_id, f.GetDocId());
    EXPECT_EQ(d.fprint(), f.GetFprint());
    EXPECT_EQ(d.feature_type(), f.GetFeatureType());
    // Floats are widened before scaling, in the same order as the feature does it, since the
    // points are compared exactly.
    EXPECT_EQ(SpherixLatLng(static_cast<double>(d.center().lat()) * kRad, static_cast<double>(d.center().lng()) * kRad),
              f.GetCenter());
    EXPECT_TRUE(f.GetViewport().Contains(f.GetCenter()));
    // The region's viewports are 0.002 degrees high. A tolerance is needed because the edges come
    // from rounded units.
    EXPECT_NEAR(0.002 * kRad, f.GetViewport().lat().GetLength(), 1e-9);
    ASSERT_EQ(d.original_name_size(), f.GetOriginalNameCount());
    for (int i = 0; i < d.original_name_size(); ++i) {
      EXPECT_EQ(d.original_name(i).text(), f.GetOriginalName(i).first);
    }
    // A model without a score must read as the default 0.71, not as the message's own default.
    EXPECT_EQ(d.has_score() ? static_cast<double>(d.score()) : 0.71, f.GetScore());
    EXPECT_EQ(d.label(), f.GetLabel());
    EXPECT_EQ(static_cast<size_t>(d.number_range_size()), f.GetNumberRanges().size());
    // The region's number ranges refer back to the feature that carries them.
    for (const NumberRange& r : f.GetNumberRanges()) EXPECT_EQ(model.doc_id, r.doc_id);
    EXPECT_EQ(d.has_polyline(), f.GetPolyline() != nullptr);
    if (d.has_polyline()) {
      EXPECT_EQ(3, f.GetPolyline()->num_vertices());
    }
    EXPECT_EQ(d.has_conflated_address() ? 2u : 0u, f.GetConflatedAddresses().size());
    // One and not zero in the second case: a feature without coded access points answers with its
    // centre.
    EXPECT_EQ(d.has_access_points() ? 2u : 1u, f.GetAccessPoints().size());
    const PlacesheetDetails details = f.GetPlacesheetDetails();
    EXPECT_EQ(d.placesheet_details().has_rating_tenths() ? d.placesheet_details().rating_tenths() / 10.0f : -1.0f,
              details.rating);
    // An empty prefix matches every key, so the result is empty only if the feature has no index
    // names.
    auto names = f.GetIndexNames({"", true});
    ASSERT_TRUE(names.ok());
    EXPECT_FALSE(names.value().empty());
    // Each word of the first name, folded as a query token, finds name 0.
    std::string word;
    // The added space ends the last word: "Main Street " yields "Main" and then "Street". Each
    // space ends a word, so the names are expected to have single spaces.
    for (char c : d.original_name(0).text() + " ") {
      if (c != ' ') {
        word.push_back(c);
        continue;
      }
      // Index names are keyed by folded words, so the raw spelling would not be found by an exact
      // lookup.
      word = NormalizeQueryToken(word, false);
      auto found = f.GetIndexNames({word, false});
      ASSERT_TRUE(found.ok());
      ASSERT_FALSE(found.value().empty()) << word;
      EXPECT_EQ(0u, found.value()[0].first) << word;
      word.clear();
    }
    auto addresses = cache.value()->GetAddresses(model.doc_id);
    ASSERT_TRUE(addresses.ok()) << model.doc_id;
    // Each feature of the region has exactly one address; the next line relies on it when it takes
    // element 0.
    ASSERT_EQ(1u, addresses.value()->size()) << model.doc_id;
    EXPECT_FALSE((*addresses.value())[0].terms.empty());
  }
  EXPECT_TRUE(types.count(0x11) && types.count(9) && types.count(0x31) && types.count(0xB1));
}

TEST_F(RegionFixtureTest, AddressesFollowTheirParents) {
  auto cache = fixture_->MakeFeatureSourceCache().value();
  const DocId tower = MakeDocId(MakeShardTile(0, 0), 4);
  const DocId suite = MakeDocId(MakeShardTile(0, 0), 5);
  EXPECT_EQ(tower, cache->GetAddressParent(suite).value());
  // The chain runs from local id 5 to 4 to 2, all within tile (0, 0).
  EXPECT_EQ(MakeDocId(MakeShardTile(0, 0), 2), cache->GetAddressParent(tower).value());
  // No parent is doc id 0 with an ok status, not an error.
  EXPECT_EQ(0u, cache->GetAddressParent(MakeDocId(MakeShardTile(0, 0), 1)).value());
  // The name over "12 Main Street" over the street's town, shown whether
  // matched or not; the alternative form is the same.
  const std::vector<DecodedAddress> own = *cache->GetAddresses(tower).value();
  // The even positions are checked below: name, number, street and town. The size check must be
  // fatal, as later lines index up to 6.
  ASSERT_EQ(7u, own[0].terms.size());
  EXPECT_EQ("Central Tower", own[0].terms[0].value.get<AddressTerm::Literal>()->text);
  EXPECT_TRUE(own[0].terms[0].value.get<AddressTerm::Literal>()->flag_b);
  EXPECT_EQ("12", own[0].terms[2].value.get<AddressTerm::Literal>()->text);
  // Street and town are references to other documents, not text; the name and the number are
  // literals.
  EXPECT_EQ(MakeDocId(MakeShardTile(0, 0), 2), own[0].terms[4].value.get<AddressTerm::Reference>()->doc_id);
  EXPECT_TRUE(own[0].terms[4].value.get<AddressTerm::Reference>()->flag_b);
  EXPECT_EQ(MakeDocId(MakeShardTile(0, 0), 1), own[0].terms[6].value.get<AddressTerm::Reference>()->doc_id);
  const std::vector<DecodedAddress> alt = *cache->GetAlternativeAddresses(tower).value();
  EXPECT_EQ("Central Tower", alt[0].terms[0].value.get<AddressTerm::Literal>()->text);
  // The legacy tile and the tile encrypted whole read the same way.
  EXPECT_EQ(MakeDocId(MakeShardTile(1, 0), 2), cache->GetAddressParent(MakeDocId(MakeShardTile(1, 0), 4)).value());
  EXPECT_EQ(MakeDocId(MakeShardTile(0, 1), 1), cache->GetAddressParent(MakeDocId(MakeShardTile(0, 1), 3)).value());
}

TEST_F(RegionFixtureTest, EveryTermFindsItsDocumentsThroughTheIndex) {
  const InvertedIndexDescriptorProto descriptor = RegionFixture::IndexDescriptor();
  const MinFixedHitRankCoder coder =
      MinFixedHitRankCoder::Create(descriptor.tile(0).name_attachment_format().min_fixed()).value();
  // Keyed by shard, section and term. The shard is the top 16 bits of the doc id, which is what
  // the shift by 48 takes.
  std::map<std::tuple<uint16_t, std::string, std::string>, std::vector<DocId>> expected;
  std::set<std::string> sections;
  for (const RegionFeature& f : fixture_->features()) {
    for (const RegionTerm& t : f.terms) {
      std::vector<DocId>& docs = expected[{static_cast<uint16_t>(f.doc_id >> 48), t.section, t.term}];
      // A feature may list the same term twice in a section. Comparing with the last entry is
      // enough, since all terms of one feature are visited together.
      if (docs.empty() || docs.back() != f.doc_id) docs.push_back(f.doc_id);
      sections.insert(t.section);
    }
  }
  // Every section but the prefix sections holds terms of the features.
  size_t roots = 0;
  // A section with a linked section is a prefix section. It gets its keys from the section it
  // links to, so no feature lists terms for it.
  for (const auto& section : descriptor.section()) roots += section.linked_section().empty() ? 1 : 0;
  EXPECT_EQ(roots, sections.size());
  std::vector<std::unique_ptr<InvertedIndex>> indexes;
  for (uint16_t shard = 0; shard < RegionFixture::kShards; ++shard) {
    auto index = fixture_->OpenIndex(shard);
    ASSERT_TRUE(index.ok());
    indexes.push_back(std::move(index).value());
  }
  for (const auto& entry : expected) {
    const uint16_t shard = std::get<0>(entry.first);
    const std::string& section = std::get<1>(entry.first);
    const std::string& term = std::get<2>(entry.first);
    std::vector<InvertedIndex::Match> matches;
    ASSERT_TRUE(indexes[shard]->GetTermIterators(term, {section}, &matches)) << section << " " << term;
    // One section was asked for, so a term that is there gives one match.
    ASSERT_EQ(1u, matches.size()) << section << " " << term;
    EXPECT_EQ(section, matches[0].section);
    // Compares the order as well, so the fixture has to list its features in the order in which
    // the iterator yields documents.
    EXPECT_EQ(entry.second, AllDocs(matches[0].iterator.get())) << section << " " << term;
    std::vector<InvertedIndex::Match> other_shard;
    // 1 - shard names the other one of two shards, so this line depends on there being two. The
    // call must succeed even if the term is absent there, and any documents found must belong to
    // that shard.
    ASSERT_TRUE(indexes[1 - shard]->GetTermIterators(term, {section}, &other_shard));
    for (const auto& m : other_shard) {
      for (DocId doc : AllDocs(m.iterator.get())) EXPECT_EQ(1 - shard, static_cast<int>(doc >> 48));
    }
  }
  // Attachments: the hit rank of a name section and the related documents
  // of a relation section.
  std::vector<InvertedIndex::Match> street;
  ASSERT_TRUE(indexes[0]->GetTermIterators("main", {"street_stem"}, &street));
  ASSERT_EQ(1u, street.size());
  DocumentProto_Token token;
  // Read without advancing: the new iterator must already stand on its first document.
  street[0].iterator->GetToken(&token);
  // The rank went through the coder when the index was written, so the expected 0.9 takes the same
  // rounding.
  EXPECT_EQ(coder.Decode(coder.Code(0.9f)), token.name_attachment().hit_rank());
  std::vector<InvertedIndex::Match> rel;
  ASSERT_TRUE(indexes[1]->GetTermIterators("shelbyville", {"rel_geo"}, &rel));
  ASSERT_EQ(1u, rel.size());
  rel[0].iterator->GetToken(&token);
  EXPECT_EQ(1, token.rel_attachment().value_size());
  EXPECT_EQ(1u, token.rel_attachment().value(0));
}

// Short prefixes read the postings the index carries for them, longer ones
// walk the keys; both give the documents of every longer term.
TEST_F(RegionFixtureTest, PrefixLookupsFindEveryLongerTerm) {
  const InvertedIndexDescriptorProto descriptor = RegionFixture::IndexDescriptor();
  std::set<std::string> prefixed;
  for (const auto& section : descriptor.section()) {
    // The linked section is the one that can be searched by prefix, so its name is collected, not
    // the prefix section's own.
    if (!section.linked_section().empty()) prefixed.insert(section.linked_section());
  }
  EXPECT_TRUE(prefixed.count("geo") && prefixed.count("street") && prefixed.count("rel_num"));
  EXPECT_FALSE(prefixed.count("spherix") || prefixed.count("range"));
  // (shard, section, prefix) -> the documents of the terms that extend it.
  std::map<std::tuple<uint16_t, std::string, std::string>, std::set<DocId>> expected;
  for (const RegionFeature& f : fixture_->features()) {
    for (const RegionTerm& t : f.terms) {
      if (!prefixed.count(t.section)) continue;
      // Stops before the full length: "main" gives "m", "ma" and "mai". Cuts are made by bytes,
      // matching the byte limit on short keys.
      for (size_t n = 1; n < t.term.size(); ++n) {
        expected[{static_cast<uint16_t>(f.doc_id >> 48), t.section, t.term.substr(0, n)}].insert(f.doc_id);
      }
    }
  }
  std::vector<std::unique_ptr<InvertedIndex>> indexes;
  for (uint16_t shard = 0; shard < RegionFixture::kShards; ++shard) indexes.push_back(fixture_->OpenIndex(shard).value());
  size_t short_keys = 0;
  for (const auto& entry : expected) {
    const std::string& section = std::get<1>(entry.first);
    const std::string& prefix = std::get<2>(entry.first);
    std::vector<InvertedIndex::Match> matches;
    ASSERT_TRUE(indexes[std::get<0>(entry.first)]->GetPrefixIterators(prefix, {section}, &matches));
    ASSERT_EQ(1u, matches.size()) << section << " " << prefix;
    const std::vector<DocId> docs = AllDocs(matches[0].iterator.get());
    EXPECT_EQ(std::vector<DocId>(entry.second.begin(), entry.second.end()), docs) << section << " " << prefix;
    // Counts the prefixes short enough to have postings of their own, so the check after the loop
    // proves that this way of lookup was really used.
    short_keys += prefix.size() <= RegionFixture::kMaxPrefixKeyBytes ? 1 : 0;
  }
  EXPECT_GT(short_keys, 20u);
  // A short key is no term of its own.
  std::vector<InvertedIndex::Match> exact;
  // The lookup succeeds but has no match: prefix postings must not leak into exact searches.
  ASSERT_TRUE(indexes[0]->GetTermIterators("spr", {"geo"}, &exact));
  EXPECT_TRUE(exact.empty());
}

TEST_F(RegionFixtureTest, AWrongTileKeyFailsWithoutNamingTheKey) {
  // Runs once for a legacy tile and once for a tile encrypted whole.
  for (const bool legacy : {true, false}) {
    auto mapper = std::make_unique<ShardTileFileMapper>();
    for (uint16_t shard = 0; shard < RegionFixture::kShards; ++shard) {
      // A copy, so the wrong key set below does not reach the fixture the other tests share.
      std::vector<TileFileEntry> entries = fixture_->TileEntries(shard);
      for (TileFileEntry& e : entries) {
        // Entries without a key stay as they are. Sixteen equal letters are easy to look for in an
        // error text.
        if (!e.key.key.empty()) e.key.key = std::string(16, 'k');
      }
      // Adding the shard succeeds with the wrong key; the failure is expected only when a feature
      // is read.
      ASSERT_TRUE(mapper->AddShard(shard, fixture_->ShardFiles(shard), RegionFixture::ShardDescriptor(), entries).ok());
    }
    FeatureSourceCache cache(std::make_unique<FeatureSourceFactory>(nullptr), std::make_unique<ShardTileLRUCache>(),
                             std::move(mapper));
    // Tile (1, 0) is the legacy one, tile (0, 1) the one encrypted whole.
    const DocId doc = legacy ? MakeDocId(MakeShardTile(1, 0), 1) : MakeDocId(MakeShardTile(0, 1), 1);
    auto feature = cache.GetFeature(doc);
    ASSERT_FALSE(feature.ok()) << legacy;
    // The error text may hold neither the wrong key used here nor the region's legacy key, and the
    // stack trace is searched for the wrong key as well.
    EXPECT_EQ(std::string::npos, feature.status().error().find(std::string(16, 'k'))) << legacy;
    EXPECT_EQ(std::string::npos, feature.status().error().find(RegionFixture::LegacyKey().key)) << legacy;
    EXPECT_EQ(std::string::npos, feature.status().stacktrace().find(std::string(16, 'k'))) << legacy;
  }
}

TEST_F(RegionFixtureTest, FprintTermsOfLargeAndSmallIds) {
  // The first term is the whole id in hex without a prefix.
  EXPECT_EQ("1234500004", FprintTerms(0x1234500004).front());
  EXPECT_EQ(3u, FprintTerms(0x1234500004).size());
  const std::vector<std::string> small = FprintTerms(1000);
  ASSERT_EQ(2u, small.size());
  // 1000 is 0x3e8, three hex digits, so no term can be longer than that.
  for (const std::string& t : small) EXPECT_LE(t.size(), 3u);
}

TEST_F(RegionFixtureTest, DownloadsWriteAsResourcesThatReadBack) {
  const std::string path = fixture_->ShardPath(0) + "/../resources";
  // A second file manager, one level up, is needed to create the directory before `files` works
  // inside it.
  common::PosixFileManager root(fixture_->ShardPath(0) + "/..");
  ASSERT_TRUE(root.CreateDirectories("resources").ok());
  common::PosixFileManager files(path);
  ASSERT_TRUE(fixture_->WriteDownloadedResources(&files, [](const RegionDownload& d) {
                                ResourceResponseHeader header;
                                // The shard is stored in the header of each resource and read back
                                // below, which shows that header and payload stay together.
                                header.mutable_search_header()->set_shard_value(d.shard);
                                return header;
                              }).ok());
  ASSERT_EQ(6u, fixture_->downloads().size());
  for (const RegionDownload& d : fixture_->downloads()) {
    std::string verification;
    ASSERT_TRUE(common::ReadFileToString(common::DefaultSyscalls(), path + "/" + d.name + ".verification",
                                         &verification).ok());
    // The verification data is kept in a file beside the resource and has to be read first, as the
    // stream takes it when it is opened.
    common::ResourceInputStream stream(path + "/" + d.name, "", verification);
    ASSERT_TRUE(stream.status().ok()) << d.name;
    EXPECT_EQ(d.shard, stream.header().search_header().shard_value());
    std::string payload;
    const void* data;
    int size;
    while (stream.Next(&data, &size)) payload.append(static_cast<const char*>(data), static_cast<size_t>(size));
    // Checked again after the loop, because Next returns false at the end of the data and on an
    // error alike.
    EXPECT_TRUE(stream.status().ok()) << d.name;
    EXPECT_EQ(d.payload, payload) << d.name;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
