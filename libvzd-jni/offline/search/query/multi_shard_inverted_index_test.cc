/*
 * Checks that several shards behind one index answer like a single index. Small shards are built
 * in memory from posting lists, joined, and read back as iterators, as term-docs walks and as
 * documents. Walks are compared both with literal results and with the same index read through its
 * iterators. An EmptyInvertedIndex serves as the shard that answers false, which the tests keep
 * apart from a term that is merely absent.
 */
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
  // A posting list is given as term, tile, section id and local documents: {"t", 1, 0, {2}} puts
  // "t" into section 0 ("b") of tile 1 for document 2, that is Doc(0, 1, 2).
  shards.push_back(OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"b"}, {"b_prefix", "b"}}, 2),
                            {{"t", 0, 0, {4}}, {"t", 1, 0, {2}}, {"tx", 0, 0, {5}}})));
  shards.push_back(OpenTestIndex(
      1, BuildTestIndexFile(MakeTestDescriptor({{"b"}, {"a"}, {"b_prefix", "b"}}, 2),
                            {{"t", 0, 0, {1}}, {"t", 0, 1, {3}}, {"ty", 1, 0, {6}}})));
  // The extra shard takes position 2, so it is asked after both good shards.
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
  // "b" occurs in both shards and is therefore a sequence. Its documents come in shard, then tile
  // order, although the local ids fall: 4, 2, 1.
  EXPECT_EQ("SEQ(...)", out[1].iterator->DebugString());
  EXPECT_EQ((std::vector<DocId>{Doc(0, 0, 4), Doc(0, 1, 2), Doc(1, 0, 1)}),
            AllDocs(out[1].iterator.get()));

  out.clear();
  ASSERT_TRUE(index->GetPrefixIterators("t", {"b"}, &out));
  ASSERT_EQ(1u, out.size());
  // The prefix "t" finds the postings of "tx" (5) and "ty" (6), but not those of the term "t"
  // itself.
  EXPECT_EQ((std::vector<DocId>{Doc(0, 0, 5), Doc(1, 1, 6)}), AllDocs(out[0].iterator.get()));

  std::vector<Match> terms, prefixes;
  ASSERT_TRUE(index->GetTermAndPrefixIterators("t", "t", {"a", "b"}, &terms, &prefixes));
  EXPECT_EQ(2u, terms.size());
  // "tx" and "ty" are posted only in "b", so asking for "a" as well adds no prefix match.
  ASSERT_EQ(1u, prefixes.size());
  EXPECT_EQ("b", prefixes[0].section);
}

TEST(MultiShardInvertedIndexTest, AShardThatFailsFailsTheLookup) {
  // The failing shard comes last, when the first two have already delivered matches. The empty
  // outputs below thus show that nothing is handed out early.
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
  // With two shards, 2 is the first number out of range, so this checks the edge of the bound and
  // the line above a number well past it.
  EXPECT_EQ(0, index->GetDocument(Doc(2, 0, 1)).section_size());

  InvertedIndexStats stats;
  index->AddStats(&stats);
  // Each shard has three posting lists, six together. Only "t" in section 1 of the second shard
  // belongs to "a", which leaves five for "b".
  EXPECT_EQ(6, stats.total.posting_list_count());
  EXPECT_EQ(5, stats.sections.at("b").posting_list_count());
}

// A shard read through its term iterators, owned.
class IteratorShard : public ThroughTermIterators {
 public:
  // The base is initialised before index_, so index.get() is read before the move empties the
  // parameter. The pointer stays good because the move hands over ownership, not the object.
  explicit IteratorShard(std::unique_ptr<InvertedIndex> index)
      : ThroughTermIterators(index.get()), index_(std::move(index)) {}

 private:
  std::unique_ptr<InvertedIndex> index_;
};

// More shards than a walk holds inline, some read in place, some through
// their iterators and one without the term: the walk joins them in shard
// order as the joined iterators do; a failing shard fails it.
TEST(MultiShardInvertedIndexTest, TermDocsJoinShardsInOrder) {
  const auto shards = [](bool failing) {
    std::vector<std::unique_ptr<InvertedIndex>> out;
    for (uint16_t shard = 0; shard < 7; ++shard) {
      // Shard 3 holds only "u", so a walk for "t" has to step over it: the expected list goes from
      // 2:1/9 straight to 4:0/5.
      const std::string term = shard == 3 ? "u" : "t";
      // In "b", shard n has document n + 1 in tile 0 and documents 2 and 9 in tile 1; document 4
      // of tile 1 is in "a". Shard 2 thus reads 2:0/3, 2:1/2, 2:1/9.
      std::unique_ptr<InvertedIndex> index = OpenTestIndex(
          shard, BuildTestIndexFile(MakeTestDescriptor({{"a"}, {"b"}}, 2),
                                    {{term, 0, 1, {1u + shard}}, {term, 1, 1, {2, 9}}, {term, 1, 0, {4}}}));
      if (shard % 2 == 1) index = std::make_unique<IteratorShard>(std::move(index));
      out.push_back(std::move(index));
    }
    if (failing) out.push_back(std::make_unique<EmptyInvertedIndex>());
    return MakeMultiShardInvertedIndex(std::move(out));
  };
  std::unique_ptr<InvertedIndex> index = shards(false);
  // Reads the same joined index through its term iterators and so gives the reference that the
  // direct GetTermDocs walk must equal.
  const ThroughTermIterators general(index.get());
  const std::vector<DocId> targets = {Doc(0, 1, 3), Doc(2, 0, 1), Doc(4, 1, 9), Doc(5, 0, 7), Doc(6, 1, 10)};
  EXPECT_EQ(TermDocsWalk(general, "t", "b", targets), TermDocsWalk(*index, "t", "b", targets));
  EXPECT_EQ(TermDocsWalk(general, "t", "a", targets), TermDocsWalk(*index, "t", "a", targets));
  // Entries read shard:tile/local, with shard 0 left out. A skip lands on the first document at or
  // after its target: 5:0/7 lies behind 5:0/6 and gives 5:1/2, while 6:1/10 lies behind the last
  // document and gives done.
  EXPECT_EQ((std::vector<std::string>{"0/1",   "1/2",   "1/9",   "1:0/2", "1:1/2", "1:1/9", "2:0/3", "2:1/2",
                                      "2:1/9", "4:0/5", "4:1/2", "4:1/9", "5:0/6", "5:1/2", "5:1/9", "6:0/7",
                                      "6:1/2", "6:1/9", "skip 1/3: 1/9", "skip 2:0/1: 2:0/3", "skip 4:1/9: 4:1/9",
                                      "skip 5:0/7: 5:1/2", "skip 6:1/10: done"}),
            TermDocsWalk(*index, "t", "b", targets));
  EXPECT_EQ((std::vector<std::string>{"<false>"}), TermDocsWalk(*shards(true), "t", "b", {}));
}

// One shard of an index at a time, as a lookup that stops at the first
// shard with an answer reads it.
class ShardOf : public ThroughTermIterators {
 public:
  // The index is borrowed and must outlive this object. Only GetTermDocs is narrowed to the one
  // shard.
  ShardOf(const InvertedIndex* index, size_t shard) : ThroughTermIterators(index), index_(index), shard_(shard) {}
  bool GetTermDocs(const std::string& term, const std::string& section, TermDocs* out) const override {
    return index_->GetShardTermDocs(shard_, term, section, out);
  }

 private:
  const InvertedIndex* index_;
  size_t shard_;
};

TEST(MultiShardInvertedIndexTest, ShardTermDocsAreEachShardsOwnLists) {
  std::unique_ptr<InvertedIndex> index = TwoShards();
  ASSERT_EQ(2u, index->term_docs_shards());
  EXPECT_EQ((std::vector<std::string>{"0/4", "1/2"}), TermDocsWalk(ShardOf(index.get(), 0), "t", "b", {}));
  EXPECT_EQ((std::vector<std::string>{"1:0/1"}), TermDocsWalk(ShardOf(index.get(), 1), "t", "b", {}));
  // Shard 0 has no section "a". The lookup still returns true, which the walk shows as <absent>
  // and not as <false>.
  EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(ShardOf(index.get(), 0), "t", "a", {}));
  EXPECT_EQ((std::vector<std::string>{"1:0/3"}), TermDocsWalk(ShardOf(index.get(), 1), "t", "a", {}));
  // Shard 2 does not exist here and reads like a shard without the term, so a caller may run past
  // the last shard without an error.
  EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(ShardOf(index.get(), 2), "t", "b", {}));

  // A failing shard fails only its own lookup.
  std::unique_ptr<InvertedIndex> failing = TwoShards(std::make_unique<EmptyInvertedIndex>());
  ASSERT_EQ(3u, failing->term_docs_shards());
  // Only the shard asked for is consulted, so shard 1 answers although GetTermDocs over all shards
  // would return false.
  EXPECT_EQ((std::vector<std::string>{"1:0/1"}), TermDocsWalk(ShardOf(failing.get(), 1), "t", "b", {}));
  EXPECT_EQ((std::vector<std::string>{"<false>"}), TermDocsWalk(ShardOf(failing.get(), 2), "t", "b", {}));

  // A single index is one shard.
  std::unique_ptr<InvertedIndex> single =
      OpenTestIndex(0, BuildTestIndexFile(MakeTestDescriptor({{"b"}}, 1), {{"t", 0, 0, {4, 7}}}));
  ASSERT_EQ(1u, single->term_docs_shards());
  // For an index that is not split, shard 0 must equal the whole index, and any later shard is
  // absent.
  EXPECT_EQ(TermDocsWalk(*single, "t", "b", {}), TermDocsWalk(ShardOf(single.get(), 0), "t", "b", {}));
  EXPECT_EQ((std::vector<std::string>{"0/4", "0/7"}), TermDocsWalk(ShardOf(single.get(), 0), "t", "b", {}));
  EXPECT_EQ((std::vector<std::string>{"<absent>"}), TermDocsWalk(ShardOf(single.get(), 1), "t", "b", {}));
}

TEST(MultiShardInvertedIndexTest, NoShardsAnswerNothing) {
  std::unique_ptr<InvertedIndex> index = MakeMultiShardInvertedIndex({});
  std::vector<Match> out, more;
  // Having no shards means that nothing is found, not that the lookup failed, hence true with
  // empty outputs.
  EXPECT_TRUE(index->GetTermIterators("t", {}, &out));
  EXPECT_TRUE(index->GetPrefixIterators("t", {}, &out));
  EXPECT_TRUE(index->GetTermAndPrefixIterators("t", "t", {}, &out, &more));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(more.empty());
  // Even shard number 0 is out of range here, so the document comes back empty.
  EXPECT_EQ(0, index->GetDocument(Doc(0, 0, 1)).section_size());
  InvertedIndexStats stats;
  index->AddStats(&stats);
  EXPECT_TRUE(stats.sections.empty());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
