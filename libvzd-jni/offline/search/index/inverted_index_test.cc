/*
 * Exercises the inverted index on small files built in memory: lookups by term and prefix, the
 * direct walk of a term's documents, document rebuilding, statistics, refusal of damaged files,
 * and opening through a cache and a decryptor. Most tests give Open a list of postings and compare
 * the strings that Describe makes of the matches. Several compare two routes to one answer, such
 * as a used index against a fresh one, or the direct walk against the term iterators. Matches are
 * walked while the index they came from is still alive.
 */
#include "offline/search/index/inverted_index.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_util.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/simple_trie_writer.h"
#include "offline/search/index/testing/trie_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Match = InvertedIndex::Match;

// Not zero, so an answer that lost the shard part of its document ids would differ from the
// expected one.
constexpr uint16_t kShard = 2;

// name (hit ranks) with its prefix section, street with its prefix section,
// and a standalone section.
const std::vector<TestSection> kSections = {
    {"name", "", NAME_ATTACHMENT},
    {"name_prefix", "name", NO_ATTACHMENT},
    {"street", "", NO_ATTACHMENT},
    {"street_prefix", "street", NO_ATTACHMENT},
    {"alone", "", NO_ATTACHMENT},
};

// Every index opened here has six tiles, 0 to 5. A posting is the term, the tile, the section's
// position in kSections, the local document ids and, optionally, the hit ranks: {"main", 5, 2, {1,
// 9}} puts "main" into street of tile 5 for documents 1 and 9.
std::unique_ptr<InvertedIndex> Open(const std::vector<TestPosting>& postings) {
  return OpenTestIndex(kShard, BuildTestIndexFile(MakeTestDescriptor(kSections, 6), postings));
}

DocId Doc(TileId tile, LocalDocId local) { return MakeDocId(MakeShardTile(kShard, tile), local); }

// "section: doc doc ..." per match.
std::vector<std::string> Describe(std::vector<Match>* matches) {
  // Walks the iterators of the matches themselves, so a test that uses one afterwards resets it
  // first.
  std::vector<std::string> out;
  for (Match& m : *matches) {
    std::string line = m.section + ":";
    for (DocId d : AllDocs(m.iterator.get())) {
      // The mask drops the shard, which lies above the low 16 bits: shard 2, tile 5, document 9
      // prints as " 5/9".
      line += " " + std::to_string(ShardTileOf(d) & 0xffff) + "/" + std::to_string(LocalDocIdOf(d));
    }
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> Terms(const InvertedIndex& index, const std::string& term,
                               const std::vector<std::string>& sections = {}) {
  std::vector<Match> out;
  // Keeps a failed lookup apart from one without matches, which gives an empty vector.
  if (!index.GetTermIterators(term, sections, &out)) return {"<false>"};
  return Describe(&out);
}

std::vector<std::string> Prefixes(const InvertedIndex& index, const std::string& prefix,
                                  const std::vector<std::string>& sections = {}) {
  std::vector<Match> out;
  if (!index.GetPrefixIterators(prefix, sections, &out)) return {"<false>"};
  return Describe(&out);
}

// The postings are given out of order on purpose: the answer must still list sections by id, and
// tiles and documents in ascending order within each.
TEST(InvertedIndexTest, TermInTwoSectionsAndTwoTilesGivesSequences) {
  std::unique_ptr<InvertedIndex> index = Open({
      {"main", 5, 2, {1, 9}},
      {"main", 1, 0, {3, 7}},
      {"main", 5, 0, {2}},
      {"main", 1, 2, {4}},
      {"solo", 3, 2, {5}},
  });
  ASSERT_NE(nullptr, index);
  std::vector<Match> out;
  ASSERT_TRUE(index->GetTermIterators("main", {}, &out));
  ASSERT_EQ(2u, out.size());
  // Both sections have lists in tiles 1 and 5, so each match is a sequence over two iterators.
  EXPECT_EQ("SEQ(...)", out[0].iterator->DebugString());
  EXPECT_EQ("SEQ(...)", out[1].iterator->DebugString());
  EXPECT_EQ((std::vector<std::string>{"name: 1/3 1/7 5/2", "street: 1/4 5/1 5/9"}), Describe(&out));
  EXPECT_EQ(Doc(1, 3), [&] {
    // Describe has walked this iterator, and Reset brings it back to its first document.
    out[0].iterator->Reset();
    return out[0].iterator->doc_id();
  }());

  out.clear();
  ASSERT_TRUE(index->GetTermIterators("solo", {}, &out));
  ASSERT_EQ(1u, out.size());
  // "solo" lies in one tile only, so its iterator is handed out without a sequence around it.
  EXPECT_NE("SEQ(...)", out[0].iterator->DebugString());
  EXPECT_EQ((std::vector<std::string>{"street: 3/5"}), Describe(&out));

  // The unknown name "x" is ignored beside a known one. Alone, as in the next check, it selects
  // nothing instead of everything.
  EXPECT_EQ((std::vector<std::string>{"street: 1/4 5/1 5/9"}), Terms(*index, "main", {"street", "x"}));
  EXPECT_TRUE(Terms(*index, "main", {"x"}).empty());
  EXPECT_TRUE(Terms(*index, "mai").empty()) << "a prefix of a key only";
  EXPECT_TRUE(Terms(*index, "zzz").empty());
  EXPECT_TRUE(Terms(*index, "mainx").empty());
}

// No key here has prefix lists, so these lookups walk the extensions and merge their lists. The
// lists of "abc" {2, 5} and "abd" {3} in tile 0 become 2, 3, 5.
TEST(InvertedIndexTest, PrefixWalkMergesPerRootAndTile) {
  std::unique_ptr<InvertedIndex> index = Open({
      {"ab", 0, 2, {1}},
      {"abc", 0, 2, {2, 5}},
      {"abd", 0, 2, {3}},
      {"abd", 1, 2, {4}},
      {"abd", 0, 4, {9}},
      {"abd", 0, 0, {8}},
      {"b", 0, 2, {7}},
  });
  ASSERT_NE(nullptr, index);
  // The key equal to the prefix adds nothing; the standalone section is left out.
  EXPECT_EQ((std::vector<std::string>{"name: 0/8", "street: 0/2 0/3 0/5 1/4"}), Prefixes(*index, "ab"));
  EXPECT_EQ((std::vector<std::string>{"street: 0/2 0/3 0/5 1/4"}), Prefixes(*index, "ab", {"street"}));
  // For "a" the key "ab" is a strict extension too, so its document 0/1 joins the answer.
  EXPECT_EQ((std::vector<std::string>{"name: 0/8", "street: 0/1 0/2 0/3 0/5 1/4"}), Prefixes(*index, "a"));
  // The key exists but nothing extends it, so the prefix has no matches.
  EXPECT_TRUE(Prefixes(*index, "abd").empty());
  EXPECT_TRUE(Prefixes(*index, "x").empty());
  EXPECT_TRUE(Prefixes(*index, "ab", {"x"}).empty());
}

TEST(InvertedIndexTest, PrefixSectionsAnswerWithoutWalking) {
  // The prefix lists of "ab" say 6, which no extension holds: they are used
  // as they are.
  std::unique_ptr<InvertedIndex> index = Open({
      {"ab", 0, 2, {1}},
      {"ab", 0, 3, {2, 3, 6}},
      {"ab", 1, 3, {4}},
      {"abc", 0, 2, {2}},
      {"abd", 0, 2, {3}},
      {"abd", 1, 2, {4}},
  });
  ASSERT_NE(nullptr, index);
  EXPECT_EQ((std::vector<std::string>{"street: 0/2 0/3 0/6 1/4"}), Prefixes(*index, "ab"));
  // For "a" the key found is "ab", an extension: its own postings join.
  EXPECT_EQ((std::vector<std::string>{"street: 0/1 0/2 0/3 0/6 1/4"}), Prefixes(*index, "a"));
  // A prefix section cannot be asked for by name: the request is compared with its root, "street",
  // which was not named.
  EXPECT_TRUE(Prefixes(*index, "ab", {"street_prefix"}).empty());

  std::vector<Match> terms, prefixes;
  // Equal term and prefix take the branch with a single trie lookup. The term gets only the
  // postings of "ab" itself, the prefix only its prefix lists.
  ASSERT_TRUE(index->GetTermAndPrefixIterators("ab", "ab", {}, &terms, &prefixes));
  EXPECT_EQ((std::vector<std::string>{"street: 0/1"}), Describe(&terms));
  EXPECT_EQ((std::vector<std::string>{"street: 0/2 0/3 0/6 1/4"}), Describe(&prefixes));
  terms.clear();
  prefixes.clear();
  // Different keys take the other branch, with a separate lookup each, and must answer as the
  // separate calls do.
  ASSERT_TRUE(index->GetTermAndPrefixIterators("abc", "a", {}, &terms, &prefixes));
  EXPECT_EQ((std::vector<std::string>{"street: 0/2"}), Describe(&terms));
  EXPECT_EQ((std::vector<std::string>{"street: 0/1 0/2 0/3 0/6 1/4"}), Describe(&prefixes));
}

// Lookups remember where a value's lists lie: every answer of an index that
// has answered everything before is the answer of a fresh index.
TEST(InvertedIndexTest, RepeatedLookupsAnswerAsTheFirst) {
  const std::vector<TestPosting> postings = {
      {"ab", 0, 2, {1}},  {"ab", 0, 3, {2, 3, 6}}, {"ab", 1, 3, {4}}, {"abc", 0, 2, {2}},
      {"abd", 0, 2, {3}}, {"abd", 1, 2, {4}},      {"abd", 0, 0, {8}}, {"b", 5, 2, {7, 9}},
      // Walked key by key: "x" has no prefix lists.
      {"xa", 0, 2, {1}},  {"xb", 1, 2, {5}},       {"xb", 0, 0, {9}},
  };
  // The list mixes term and prefix lookups of the same keys, with and without sections, so that
  // something remembered for one request would show if it leaked into another.
  const struct {
    bool prefix;
    const char* key;
    std::vector<std::string> sections;
  } lookups[] = {
      {true, "a", {}},  {false, "ab", {}}, {true, "ab", {}},   {false, "abd", {"name"}}, {true, "ab", {"street"}},
      {false, "abd", {}}, {true, "abd", {}}, {false, "b", {}}, {true, "", {}},           {false, "abc", {}},
      {true, "x", {}},    {true, "x", {"street"}}, {true, "x", {"name"}}, {true, "x", {"street", "name"}},
  };
  const auto ask = [](const InvertedIndex& index, bool prefix, const std::string& key,
                      const std::vector<std::string>& sections) {
    return prefix ? Prefixes(index, key, sections) : Terms(index, key, sections);
  };
  std::unique_ptr<InvertedIndex> warm = Open(postings);
  ASSERT_NE(nullptr, warm);
  // The first round fills what the index remembers, and later rounds ask again for keys it has
  // already answered.
  for (int round = 0; round < 3; ++round) {
    for (const auto& l : lookups) {
      // Opened anew for every lookup, so the expected answer comes from an index that remembers
      // nothing.
      std::unique_ptr<InvertedIndex> fresh = Open(postings);
      const std::vector<std::string> expected = ask(*fresh, l.prefix, l.key, l.sections);
      EXPECT_EQ(ask(*warm, l.prefix, l.key, l.sections), expected) << round << " " << l.prefix << " " << l.key;
    }
  }
  // Walked unions are remembered per requested sections.
  EXPECT_EQ((std::vector<std::string>{"name: 0/9", "street: 0/1 1/5"}), Prefixes(*warm, "x"));
  // The union for "x" over all sections is already remembered, and must not be returned for the
  // narrower request.
  EXPECT_EQ((std::vector<std::string>{"street: 0/1 1/5"}), Prefixes(*warm, "x", {"street"}));
  EXPECT_EQ((std::vector<std::string>{"name: 0/9"}), Prefixes(*warm, "x", {"name"}));
  std::vector<Match> terms, prefixes;
  ASSERT_TRUE(warm->GetTermAndPrefixIterators("ab", "ab", {}, &terms, &prefixes));
  EXPECT_EQ((std::vector<std::string>{"street: 0/1"}), Describe(&terms));
  EXPECT_EQ((std::vector<std::string>{"street: 0/2 0/3 0/6 1/4"}), Describe(&prefixes));
}

// Document 4 of tile 1 is in name and street only. "oak" has it just in a prefix section, which is
// left out, and its standalone list holds document 5.
TEST(InvertedIndexTest, GetDocumentOrdersSectionsAndTokens) {
  std::unique_ptr<InvertedIndex> index = Open({
      {"main", 1, 0, {2, 4}, {0.3f, 0.8f}},
      {"main", 1, 2, {4}},
      {"ma", 1, 2, {4}},
      {"ma", 0, 2, {4}},
      {"oak", 1, 1, {4}},
      {"oak", 1, 4, {5}},
  });
  ASSERT_NE(nullptr, index);
  const DocumentProto doc = index->GetDocument(Doc(1, 4));
  ASSERT_EQ(2, doc.section_size());
  EXPECT_EQ("name", doc.section(0).name());
  EXPECT_EQ(NAME_ATTACHMENT, doc.section(0).attachment_type());
  ASSERT_EQ(1, doc.section(0).token_size());
  EXPECT_EQ("main", doc.section(0).token(0).text());
  EXPECT_TRUE(doc.section(0).token(0).has_name_attachment());
  // Document 4 is the second in its list, so it takes the second rank, 0.8. The comparison leaves
  // room for a rank that is not stored exactly.
  EXPECT_NEAR(0.8, doc.section(0).token(0).name_attachment().hit_rank(), 0.05);
  EXPECT_EQ("street", doc.section(1).name());
  // "ma" was posted after "main" but comes first, since tokens are ordered by text. Its posting in
  // tile 0 belongs to another document with the same local id.
  ASSERT_EQ(2, doc.section(1).token_size());
  EXPECT_EQ("ma", doc.section(1).token(0).text());
  EXPECT_EQ("main", doc.section(1).token(1).text());

  // The same tile and local id in another shard give an empty document.
  EXPECT_EQ(0, index->GetDocument(MakeDocId(MakeShardTile(kShard + 1, 1), 4)).section_size());
  // Document 3 is in no list of tile 1, so walking the whole trie finds no token for it.
  EXPECT_EQ(0, index->GetDocument(Doc(1, 3)).section_size());
}

TEST(InvertedIndexTest, StatisticsKeepTheFirstLargestAndSum) {
  InvertedIndexStats stats;
  const int64_t sizes[] = {5, 9, 9};
  const char* terms[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    InvertedIndexStatsProto_PostingList list;
    list.set_term(terms[i]);
    list.set_size_bytes(sizes[i]);
    // The first list has the most documents but the fewest bytes, so the two "largest" records
    // have to pick different lists.
    list.set_doc_count(i == 0 ? 4 : 1);
    list.set_attachment_bits(2);
    AddPostingListStats(&stats, "s", list);
  }
  ASSERT_EQ(1u, stats.sections.size());
  const InvertedIndexStatsProto_Section& s = stats.sections.at("s");
  EXPECT_EQ("s", s.name());
  EXPECT_EQ(3, s.posting_list_count());
  // "b" and "c" both have 9 bytes, and on a tie the earlier list stays.
  EXPECT_EQ("b", s.largest_by_size().term());
  EXPECT_EQ("a", s.largest_by_doc_count().term());
  // 5 + 9 + 9 bytes; the counts below are 4 + 1 + 1 documents and 3 times 2 attachment bits.
  EXPECT_EQ(23, s.total().size_bytes());
  EXPECT_EQ(6, s.total().doc_count());
  EXPECT_EQ(6, s.total().attachment_bits());
  EXPECT_EQ(23, stats.total.total().size_bytes());
  // The sum covers several terms, so it names none.
  EXPECT_FALSE(s.total().has_term());

  // Every list of an index, prefix sections included.
  std::unique_ptr<InvertedIndex> index = Open({
      {"ab", 0, 2, {1, 2, 3}},
      {"ab", 0, 3, {4}},
      {"b", 1, 2, {5}},
  });
  ASSERT_NE(nullptr, index);
  InvertedIndexStats all;
  index->AddStats(&all);
  ASSERT_EQ(2u, all.sections.size());
  EXPECT_EQ(2, all.sections.at("street").posting_list_count());
  // Three documents of "ab" and one of "b"; the list in street_prefix is counted under its own
  // name.
  EXPECT_EQ(4, all.sections.at("street").total().doc_count());
  EXPECT_EQ("ab", all.sections.at("street").largest_by_doc_count().term());
  EXPECT_EQ(1, all.sections.at("street_prefix").posting_list_count());
  EXPECT_EQ(3, all.total.posting_list_count());
}

// Builds a file from trie data and a serialized descriptor, in the order that OpenIndexFile
// expects: the data first, the descriptor as a length-suffixed block at the end.
std::string WithFooter(std::string data, const std::string& descriptor) {
  EXPECT_TRUE(AppendLengthSuffixedBlock(descriptor, &data).ok());
  return data;
}

std::string Serialized(const InvertedIndexDescriptorProto& d) { return d.SerializeAsString(); }

TEST(InvertedIndexTest, RefusesDamagedFiles) {
  // A trie without keys is enough here, because each of these files must be refused before any
  // lookup.
  const std::string trie = BuildBlockTrieFile({}, 8192);
  const InvertedIndexDescriptorProto good = MakeTestDescriptor(kSections, 2);
  InvertedIndexDescriptorProto no_trie = good;
  no_trie.clear_format();
  InvertedIndexDescriptorProto no_min_fixed = good;
  // Changed in the second tile, so a check of the first tile alone would miss it.
  no_min_fixed.mutable_tile(1)->clear_name_attachment_format();
  InvertedIndexDescriptorProto no_width = good;
  no_width.mutable_tile(0)->mutable_posting_list_format()->set_gamma_header(false);
  InvertedIndexDescriptorProto no_attachment = good;
  // Section 3 is a prefix section; the attachment type is required of those as well.
  no_attachment.mutable_section(3)->clear_attachment_type();
  InvertedIndexDescriptorProto simple = good;
  // Only the simple flag is added. Since "good" opens as a block trie, this case also relies on
  // simple_trie being tested first.
  simple.mutable_format()->set_simple_trie(true);
  // format { block_trie: true }, section { name: "a", attachment_type: 3 }
  const std::string type_three("\x0a\x02\x10\x01\x12\x05\x0a\x01\x61\x18\x03", 11);

  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"short file", "abc"},
      {"footer above the file", std::string("\x02\xff\xff\x00\x00", 5)},
      {"bad descriptor", WithFooter(trie, "\xff\xff")},
      {"no trie flag", WithFooter(trie, Serialized(no_trie))},
      {"attachment type 3", WithFooter(trie, type_three)},
      {"no attachment type", WithFooter(trie, Serialized(no_attachment))},
      {"no min_fixed", WithFooter(trie, Serialized(no_min_fixed))},
      {"gamma_header false without width", WithFooter(trie, Serialized(no_width))},
      {"block trie that does not load", WithFooter("\x01\x02", Serialized(good))},
      {"simple trie over no data", WithFooter("", Serialized(simple))},
  };
  for (const Case& c : cases) {
    auto index = MakeInvertedIndexFromReader(0, MakeStringReader(c.file));
    EXPECT_EQ(common::kUnknown, index.status().code()) << c.what;
    // Damage found in the file carries no logged code, whichever step refused it.
    EXPECT_EQ(0, index.status().logged_code()) << c.what;
  }
  // The unchanged descriptor over the same trie opens, so the refusals above come from the one
  // thing each case changed.
  EXPECT_TRUE(MakeInvertedIndexFromReader(0, MakeStringReader(WithFooter(trie, Serialized(good)))).ok());
}

TEST(InvertedIndexTest, TermValuesNamingUnknownTilesOrSectionsFailTheLookup) {
  std::string file = BuildTestIndexFile(MakeTestDescriptor(kSections, 6),
                                        {{"t", 5, 2, {1}}, {"u", 0, 4, {1}}, {"v", 0, 2, {1}}});
  std::string descriptor;
  // Takes the footer off and leaves the trie data in file, to be closed with another descriptor.
  ASSERT_TRUE(PopLengthSuffixedBlock(&file, &descriptor).ok());
  // Keeps sections 0 to 3 and tiles 0 and 1, so tile 5 of "t" and section 4 of "u" no longer
  // exist.
  InvertedIndexDescriptorProto fewer = MakeTestDescriptor(
      std::vector<TestSection>(kSections.begin(), kSections.begin() + 4), 2);
  std::unique_ptr<InvertedIndex> index = OpenTestIndex(kShard, WithFooter(file, Serialized(fewer)));
  // Opening succeeds because the values of the terms are not examined until a lookup reads them.
  ASSERT_NE(nullptr, index);
  EXPECT_EQ((std::vector<std::string>{"<false>"}), Terms(*index, "t"));
  EXPECT_EQ((std::vector<std::string>{"<false>"}), Terms(*index, "u"));
  // A value that names only known tiles and sections still answers, so the damage stays limited to
  // the terms that have it.
  EXPECT_EQ((std::vector<std::string>{"street: 0/1"}), Terms(*index, "v"));
}

// The direct walk of one term's documents against the term iterators, over
// tries of one, two and many levels, values of one list to more than fit
// inline, prefix and unknown sections, and repeated lookups.
TEST(TermDocsTest, WalksWhatTheTermIteratorsWalk) {
  std::vector<TestPosting> postings = {
      {"ab", 0, 2, {1, 5}}, {"ab", 1, 2, {2}}, {"ab", 3, 2, {7, 8, 9}}, {"ab", 1, 3, {4}}, {"ab", 0, 0, {3}, {0.5f}},
      {"one", 4, 4, {6}},   {"abc", 2, 2, {1}}, {"x", 0, 1, {2}},       {"x", 1, 3, {1}},
  };
  // "many" gets twelve lists, two sections in each of six tiles, which makes its value long and
  // puts lists of another section beside those asked for.
  for (TileId tile = 0; tile < 6; ++tile) {
    postings.push_back({"many", tile, 2, {1u + tile, 40u + tile}});
    postings.push_back({"many", tile, 4, {2u + tile}});
  }
  // Filler keys enlarge the trie, so that the smaller block sizes split it into more blocks.
  for (int i = 0; i < 40; ++i) postings.push_back({"filler" + std::to_string(i), static_cast<TileId>(i % 6), 2, {1}});
  // Includes a beginning of keys ("a"), a term that is absent ("zz") and the empty term.
  const std::vector<std::string> terms = {"ab", "abc", "one", "many", "x", "a", "filler7", "zz", ""};
  const std::vector<std::string> sections = {"name", "name_prefix", "street", "street_prefix", "alone", "missing"};
  // In ascending order, from a lower shard to a higher one, with 3/8 twice because a skip to the
  // current document has to stay there, and 3/10 just past the last document of its tile.
  const std::vector<DocId> targets = {MakeDocId(MakeShardTile(1, 5), 9), Doc(0, 0), Doc(0, 5), Doc(0, 6), Doc(1, 3),
                                      Doc(3, 8), Doc(3, 8), Doc(3, 10), Doc(4, 1), Doc(5, 41), Doc(5, 46),
                                      MakeDocId(MakeShardTile(3, 0), 1)};
  for (uint64_t block_size : {1, 64, 8192}) {
    std::unique_ptr<InvertedIndex> index =
        OpenTestIndex(kShard, BuildTestIndexFile(MakeTestDescriptor(kSections, 6), postings, block_size));
    ASSERT_NE(nullptr, index) << block_size;
    // The reference: it reaches the documents through the term iterators, while the index itself
    // is walked through GetTermDocs.
    const ThroughTermIterators general(index.get());
    // The second round asks again for values whose list places were already worked out.
    for (int round = 0; round < 2; ++round) {
      for (const std::string& term : terms) {
        for (const std::string& section : sections) {
          ASSERT_EQ(TermDocsWalk(general, term, section, targets), TermDocsWalk(*index, term, section, targets))
              << term << " in " << section << " block " << block_size << " round " << round;
        }
      }
    }
    // First the full walk, then where each skip lands. 0/6 is past the last document of tile 0 and
    // moves on to 1/2; 1/3 crosses tile 2, which has no list, to 3/7; everything from 3/10 on is
    // done.
    EXPECT_EQ((std::vector<std::string>{"2:0/1", "2:0/5", "2:1/2", "2:3/7", "2:3/8", "2:3/9", "skip 1:5/9: 2:0/1",
                                        "skip 2:0/0: 2:0/1", "skip 2:0/5: 2:0/5", "skip 2:0/6: 2:1/2",
                                        "skip 2:1/3: 2:3/7", "skip 2:3/8: 2:3/8", "skip 2:3/8: 2:3/8",
                                        "skip 2:3/10: done", "skip 2:4/1: done", "skip 2:5/41: done",
                                        "skip 2:5/46: done", "skip 3:0/1: done"}),
              TermDocsWalk(*index, "ab", "street", targets));
    // The lists of the standalone section for the same term must not appear in the walk of street.
    EXPECT_EQ((std::vector<std::string>{"2:0/1", "2:0/40", "2:1/2", "2:1/41", "2:2/3", "2:2/42", "2:3/4", "2:3/43",
                                        "2:4/5", "2:4/44", "2:5/6", "2:5/45"}),
              TermDocsWalk(*index, "many", "street", {}));
    // "x" does have a list in name_prefix, but a prefix section counts as absent for a term walk.
    EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(*index, "x", "name_prefix", {}));
    EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(*index, "ab", "missing", {}));
  }
  // Values that name tiles or sections the descriptor lacks fail as there.
  const std::string file = BuildTestIndexFile(MakeTestDescriptor(kSections, 6),
                                              {{"t", 5, 2, {1}}, {"u", 0, 4, {1}}, {"v", 0, 2, {1}}});
  std::unique_ptr<InvertedIndex> damaged = OpenTestIndex(
      kShard, WithOtherDescriptor(file, MakeTestDescriptor(
                                            std::vector<TestSection>(kSections.begin(), kSections.begin() + 4), 2)));
  ASSERT_NE(nullptr, damaged);
  const ThroughTermIterators general(damaged.get());
  for (const char* term : {"t", "u", "v"}) {
    for (const char* section : {"street", "missing"}) {
      EXPECT_EQ(TermDocsWalk(general, term, section, targets), TermDocsWalk(*damaged, term, section, targets))
          << term << " " << section;
    }
  }
  // The value is parsed before the section is looked up, so damage is reported even for a section
  // that does not exist.
  EXPECT_EQ((std::vector<std::string>{"<false>"}), TermDocsWalk(*damaged, "u", "missing", {}));
}

// Draining a term's sequence of lists by runs gives the documents a walk
// gives, from its start and from wherever a skip left it.
TEST(InvertedIndexTest, DrainedRunsAreTheRemainingDocuments) {
  std::vector<TestPosting> postings = {{"ab", 0, 2, {1, 2, 3, 7, 9, 10}}, {"ab", 3, 2, {4, 5, 6, 200, 201}},
                                       {"ab", 5, 2, {1}}};
  std::vector<LocalDocId> dense;
  // After each multiple of 7 the step is 5: 1 to 7, then 12 to 14, 19 to 21 and so on. The list
  // thus has many short runs with gaps between them.
  for (LocalDocId d = 1; d < 3000; d += (d % 7 == 0 ? 5 : 1)) dense.push_back(d);
  postings.push_back({"ab", 4, 2, dense});
  std::unique_ptr<InvertedIndex> index = Open(postings);
  ASSERT_NE(nullptr, index);
  std::vector<Match> matches;
  ASSERT_TRUE(index->GetTermIterators("ab", {"street"}, &matches));
  ASSERT_EQ(1u, matches.size());
  // The plain walk is the reference for every drain below.
  const std::vector<DocId> all = AllDocs(matches[0].iterator.get());
  // Covers the start, the middle of a run (0/3), a gap between runs (0/8), the last id of a run
  // (3/6), the first of a tile (4/1), a gap deep inside the long list (4/1500, which moves on to
  // 1503), the last document (5/1), and a target past the end, where nothing may be drained.
  for (DocId target : {DocId{0}, Doc(0, 3), Doc(0, 8), Doc(3, 6), Doc(4, 1), Doc(4, 1500), Doc(5, 1), Doc(5, 2)}) {
    // Each target gets its own clone, so one drain does not affect the next.
    std::unique_ptr<DocIterator> it = matches[0].iterator->Clone();
    it->SkipTo(target);
    std::vector<DocId> drained;
    it->DrainRuns([&drained](DocId first, uint64_t count) {
      // A run covers the ids from first to first + count - 1, and an empty run must not be
      // reported.
      EXPECT_GT(count, 0u);
      for (uint64_t k = 0; k < count; ++k) drained.push_back(first + k);
    });
    EXPECT_TRUE(it->done());
    // The walk is in ascending order, so the documents from the target on are a tail of it, found
    // by binary search.
    const std::vector<DocId> expected(std::lower_bound(all.begin(), all.end(), target), all.end());
    EXPECT_EQ(expected, drained) << ShardTileOf(target) << "/" << LocalDocIdOf(target);
  }
}

TEST(InvertedIndexTest, ReadsASimpleTrieFile) {
  // The piece gives the section before the tile, the other way round from a TestPosting: section 2
  // is street, in tile 1.
  std::vector<TermValuePiece> pieces = {{EncodeTestPostingList(NO_ATTACHMENT, {3, 4}, {}), 2, 1}};
  std::string value;
  EncodeTermValue(pieces, &value);
  ASSERT_FALSE(value.empty());
  InvertedIndexDescriptorProto descriptor = MakeTestDescriptor(kSections, 2);
  descriptor.mutable_format()->set_simple_trie(true);
  std::unique_ptr<InvertedIndex> index = OpenTestIndex(
      kShard, WithFooter(WriteSimpleTrie({{"oak", value}, {"ash", value}}), Serialized(descriptor)));
  ASSERT_NE(nullptr, index);
  EXPECT_EQ((std::vector<std::string>{"street: 1/3 1/4"}), Terms(*index, "oak"));
  // "oa" is only the beginning of a key, so this kind of trie must also report the leftover
  // suffix.
  EXPECT_TRUE(Terms(*index, "oa").empty());
  // The direct walk has to give the same documents over a simple trie as over a block trie.
  EXPECT_EQ((std::vector<std::string>{"2:1/3", "2:1/4"}), TermDocsWalk(*index, "oak", "street", {}));
  EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(*index, "oa", "street", {}));
}

TEST(SequenceDocIteratorTest, ConcatenatesSkipsAndClones) {
  std::unique_ptr<InvertedIndex> index = Open({
      {"t", 0, 2, {1, 5}},
      {"t", 2, 2, {3}},
      {"t", 4, 2, {2, 8}},
  });
  ASSERT_NE(nullptr, index);
  std::vector<Match> out;
  ASSERT_TRUE(index->GetTermIterators("t", {}, &out));
  ASSERT_EQ(1u, out.size());
  TermDocIterator* seq = out[0].iterator.get();
  // The sum over the three lists: 2 + 1 + 2 documents.
  EXPECT_EQ(5u, seq->EstimatedCost());
  // Past the last document of tile 0, so the sequence has to move on to its next list, in tile 2.
  seq->SkipTo(Doc(0, 6));
  ASSERT_FALSE(seq->done());
  EXPECT_EQ(Doc(2, 3), seq->doc_id());
  // Lands inside the third list, between its documents 2 and 8.
  seq->SkipTo(Doc(4, 3));
  EXPECT_EQ(Doc(4, 8), seq->doc_id());
  seq->SkipTo(Doc(5, 0));
  EXPECT_TRUE(seq->done());
  // Cloned after the original has run out; the clone still gives all five documents.
  std::unique_ptr<TermDocIterator> clone = seq->CloneTerm();
  EXPECT_EQ("SEQ(...)", clone->DebugString());
  EXPECT_EQ((std::vector<DocId>{Doc(0, 1), Doc(0, 5), Doc(2, 3), Doc(4, 2), Doc(4, 8)}),
            AllDocs(clone.get()));

  // A sequence without parts is done from the start, and a name given to it replaces the usual
  // debug text.
  std::unique_ptr<TermDocIterator> none = MakeSequenceDocIterator({}, "named");
  EXPECT_TRUE(none->done());
  EXPECT_EQ("named", none->DebugString());
  EXPECT_EQ(0u, none->EstimatedCost());
}

// Counts the readers asked for.
class CountingFileManager : public common::PosixFileManager {
 public:
  using PosixFileManager::PosixFileManager;
  std::unique_ptr<common::Reader> OpenReader(const std::string& path) override {
    // Counted before the attempt, so an open that fails is counted as well.
    ++opened;
    return PosixFileManager::OpenReader(path);
  }
  int opened = 0;
};

TEST(MakeInvertedIndexTest, RefusesUnsafeFileNamesBeforeOpening) {
  common::testing_support::ScopedTempDir dir;
  CountingFileManager files(dir.path());
  // The last name is built with its length because a plain literal would end at the zero byte and
  // turn into the ordinary name "a".
  const std::string unsafe[] = {"", ".", "..", "a/b", std::string("a\0b", 3)};
  for (const std::string& name : unsafe) {
    ShardDescriptorProto_InvertedIndex entry;
    entry.add_file_name(name);
    auto index = MakeInvertedIndex(0, entry, &files, common::MakeEmptyKeyRecord(), nullptr);
    EXPECT_EQ(common::kUnknown, index.status().code()) << name;
  }
  // An entry without file names is refused in the same way, before file_name(0) is read.
  ShardDescriptorProto_InvertedIndex none;
  EXPECT_EQ(common::kUnknown,
            MakeInvertedIndex(0, none, &files, common::MakeEmptyKeyRecord(), nullptr).status().code());
  // The status alone would not show that the names were refused early, as a failed open gives the
  // same code. The count does.
  EXPECT_EQ(0, files.opened);

  ShardDescriptorProto_InvertedIndex missing;
  missing.add_file_name("missing.idx");
  EXPECT_EQ(common::kUnknown,
            MakeInvertedIndex(0, missing, &files, common::MakeEmptyKeyRecord(), nullptr).status().code());
  // An acceptable name does reach the file manager, and there the missing file is what fails.
  EXPECT_EQ(1, files.opened);
}

TEST(MakeInvertedIndexTest, OpensThroughTheCacheAndTheDecryptor) {
  common::testing_support::ScopedTempDir dir;
  CountingFileManager files(dir.path());
  const std::string file =
      BuildTestIndexFile(MakeTestDescriptor(kSections, 2), {{"oak", 1, 2, {3}}, {"ash", 0, 2, {1}}});
  ASSERT_TRUE(common::WriteFile(common::DefaultSyscalls(), dir.Join("plain.idx"), file.data(), file.size()).ok());

  common::CachingReaderCache cache(1 << 20);
  {
    ShardDescriptorProto_InvertedIndex entry;
    entry.add_file_name("plain.idx");
    // This file does not exist. The index opens all the same, because only the first name is used.
    entry.add_file_name("ignored.idx");
    auto index = MakeInvertedIndex(kShard, entry, &files, common::MakeEmptyKeyRecord(), &cache);
    ASSERT_TRUE(index.ok());
    EXPECT_EQ((std::vector<std::string>{"street: 1/3"}), Terms(**index, "oak"));
    // Shows that the reads went through the cache, which the right answer alone would not prove.
    EXPECT_GT(cache.entries(), 0u);
  }

  const common::KeyRecord key = common::MakeKeyRecord(std::string(16, '\x5a'), 1, 0).value();
  const std::string encrypted = EncryptCtrForTest(key, file);
  ASSERT_FALSE(encrypted.empty());
  ASSERT_TRUE(common::WriteFile(common::DefaultSyscalls(), dir.Join("secret.idx"), encrypted.data(),
                                encrypted.size()).ok());
  ShardDescriptorProto_InvertedIndex entry;
  entry.add_file_name("secret.idx");
  // The same index content as the plain file, now behind the decryptor and without a cache, so it
  // must give the same answer.
  auto index = MakeInvertedIndex(kShard, entry, &files, key, nullptr);
  ASSERT_TRUE(index.ok());
  EXPECT_EQ((std::vector<std::string>{"street: 1/3"}), Terms(**index, "oak"));
  // Read as plain bytes the file does not open.
  EXPECT_FALSE(MakeInvertedIndex(kShard, entry, &files, common::MakeEmptyKeyRecord(), nullptr).ok());

  common::KeyRecord bad = key;
  // A type that the decryptor factory does not accept; its error is passed on and the index is not
  // opened.
  bad.type = 7;
  EXPECT_EQ(common::kUnknown, MakeInvertedIndex(kShard, entry, &files, bad, nullptr).status().code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
