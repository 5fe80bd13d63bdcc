#include "offline/search/query/multi_shard_inverted_index.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/testing/index_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Match = InvertedIndex::Match;

// Shard 0 has the term in "b"; shard 1 in "b" and "a" (named in that order,
// so SectionId order is not name order).
std::unique_ptr<InvertedIndex> TwoShards(std::unique_ptr<InvertedIndex> extra = nullptr) {
  std::vector<std::unique_ptr<InvertedIndex>> shards;
  shards.push_back(OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"b"}, {"b_prefix", "b"}}, 2),
                            {{"t", 0, 0, {4}}, {"t", 1, 0, {2}}, {"tx", 0, 0, {5}}})));
  shards.push_back(OpenTestIndex(
      1, BuildTestIndexFile(MakeTestDescriptor({{"b"}, {"a"}, {"b_prefix", "b"}}, 2),
                            {{"t", 0, 0, {1}}, {"t", 0, 1, {3}}, {"ty", 1, 0, {6}}})));
  if (extra != nullptr) shards.push_back(std::move(extra));
  return MakeMultiShardInvertedIndex(std::move(shards));
}

DocId Doc(uint16_t shard, TileId tile, LocalDocId local) {
  return MakeDocId(MakeShardTile(shard, tile), local);
}

TEST(MultiShardInvertedIndexTest, JoinsShardsPerSectionName) {
  std::unique_ptr<InvertedIndex> index = TwoShards();
  std::vector<Match> out;
  ASSERT_TRUE(index->GetTermIterators("t", {}, &out));
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ("a", out[0].section);
  EXPECT_EQ((std::vector<DocId>{Doc(1, 0, 3)}), AllDocs(out[0].iterator.get()));
  EXPECT_EQ("b", out[1].section);
  EXPECT_EQ("SEQ(...)", out[1].iterator->DebugString());
  EXPECT_EQ((std::vector<DocId>{Doc(0, 0, 4), Doc(0, 1, 2), Doc(1, 0, 1)}),
            AllDocs(out[1].iterator.get()));

  out.clear();
  ASSERT_TRUE(index->GetPrefixIterators("t", {"b"}, &out));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ((std::vector<DocId>{Doc(0, 0, 5), Doc(1, 1, 6)}), AllDocs(out[0].iterator.get()));

  std::vector<Match> terms, prefixes;
  ASSERT_TRUE(index->GetTermAndPrefixIterators("t", "t", {"a", "b"}, &terms, &prefixes));
  EXPECT_EQ(2u, terms.size());
  ASSERT_EQ(1u, prefixes.size());
  EXPECT_EQ("b", prefixes[0].section);
}

TEST(MultiShardInvertedIndexTest, AShardThatFailsFailsTheLookup) {
  std::unique_ptr<InvertedIndex> index = TwoShards(std::make_unique<EmptyInvertedIndex>());
  std::vector<Match> out, more;
  EXPECT_FALSE(index->GetTermIterators("t", {}, &out));
  EXPECT_FALSE(index->GetPrefixIterators("t", {}, &out));
  EXPECT_FALSE(index->GetTermAndPrefixIterators("t", "t", {}, &out, &more));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(more.empty());
}

TEST(MultiShardInvertedIndexTest, DocumentsByShardAndStatisticsOfAll) {
  std::unique_ptr<InvertedIndex> index = TwoShards();
  const DocumentProto doc = index->GetDocument(Doc(1, 0, 3));
  ASSERT_EQ(1, doc.section_size());
  EXPECT_EQ("a", doc.section(0).name());
  EXPECT_EQ("t", doc.section(0).token(0).text());
  EXPECT_EQ(1, index->GetDocument(Doc(0, 1, 2)).section_size());
  EXPECT_EQ(0, index->GetDocument(Doc(3, 0, 3)).section_size());
  EXPECT_EQ(0, index->GetDocument(Doc(2, 0, 1)).section_size());

  InvertedIndexStats stats;
  index->AddStats(&stats);
  EXPECT_EQ(6, stats.total.posting_list_count());
  EXPECT_EQ(5, stats.sections.at("b").posting_list_count());
}

TEST(MultiShardInvertedIndexTest, NoShardsAnswerNothing) {
  std::unique_ptr<InvertedIndex> index = MakeMultiShardInvertedIndex({});
  std::vector<Match> out, more;
  EXPECT_TRUE(index->GetTermIterators("t", {}, &out));
  EXPECT_TRUE(index->GetPrefixIterators("t", {}, &out));
  EXPECT_TRUE(index->GetTermAndPrefixIterators("t", "t", {}, &out, &more));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(0, index->GetDocument(Doc(0, 0, 1)).section_size());
  InvertedIndexStats stats;
  index->AddStats(&stats);
  EXPECT_TRUE(stats.sections.empty());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
