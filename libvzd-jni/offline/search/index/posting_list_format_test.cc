/*
 * Checks the posting-list formats and the term value header against lists built by hand from the
 * set coder and against plain sorted vectors. The helpers make one format per kind of attachment,
 * write lists without going through the format under test, and read iterators back into vectors.
 * Many tests chain one-document lists, merge them and compare either the bytes or what an iterator
 * then returns. The damage cases expect one and the same status from merges, and failed skips and
 * stats from a cut list.
 */
#include "offline/search/index/posting_list_format.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/name_attachment.h"
#include "offline/search/index/prefix_varint.h"
#include "offline/search/index/rel_token_attachment.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

std::unique_ptr<PostingListFormat> EmptyFormat() {
  return MakeGammaHeaderPostingListFormat(MakeEmptyTokenAttachment());
}

std::unique_ptr<PostingListFormat> NameFormat(int bits) {
  HitRankEncodingProto_MinFixed params;
  // MakeMinFixedNameAttachment takes 0 to 30 bits; value() below relies on bits being in that
  // range.
  params.set_num_bits(bits);
  return MakeGammaHeaderPostingListFormat(MakeMinFixedNameAttachment(params).value());
}

std::unique_ptr<PostingListFormat> RelFormat() {
  return MakeGammaHeaderPostingListFormat(MakeRelTokenAttachment());
}

// A list of documents only, as the writers make it.
std::string ListOf(const std::vector<uint32_t>& docs) {
  BitEncoder e;
  EXPECT_TRUE(EncodeSet(docs, &e));
  std::string out;
  e.AppendTo(&out);
  return out;
}

// A relative-token list written from its triples.
struct Triple {
  // Gives value to count documents starting at first_rank. Ranks count from 0 here, unlike those
  // of the name attachment, so {0, 2, v} covers the first two documents of the list.
  uint32_t first_rank, count, value;
};
std::string RelListOf(const std::vector<uint32_t>& docs, const std::vector<Triple>& triples) {
  BitEncoder e;
  EXPECT_TRUE(EncodeSet(docs, &e));
  // The relative-token section works in whole bytes, so the set is padded with zero bits first.
  e.Write(0, e.BitsToByteBoundary());
  std::string out;
  e.AppendTo(&out);
  std::string bytes;
  for (const Triple& t : triples) {
    PrefixVarint::Append32(&bytes, t.first_rank);
    PrefixVarint::Append32(&bytes, t.count);
    PrefixVarint::Append32(&bytes, t.value);
  }
  // The byte length of the triples goes in front of them. A list without triples still carries the
  // length 0.
  PrefixVarint::Append32(&out, static_cast<uint32_t>(bytes.size()));
  return out + bytes;
}

// The iterator shares ownership of the block, so only the format has to be kept alive by the
// caller.
std::unique_ptr<TermDocIterator> IteratorOver(const PostingListFormat& format, ShardTile tile,
                                              const std::string& list) {
  return format.NewTermIterator(tile, std::make_shared<StringDataMemBlock>(list));
}

std::vector<LocalDocId> Docs(TermDocIterator* it) {
  std::vector<LocalDocId> out;
  // Reads from where the iterator stands, not from the start, and leaves it done.
  for (; !it->done(); it->Next()) out.push_back(LocalDocIdOf(it->doc_id()));
  return out;
}

DocumentProto_Token TokenWithRank(float rank) {
  DocumentProto_Token token;
  token.mutable_name_attachment()->set_hit_rank(rank);
  return token;
}

TEST(PostingListFormatTest, OneDocumentList) {
  auto format = EmptyFormat();
  std::string list;
  ASSERT_TRUE(format->EncodeSingleDoc(7, DocumentProto_Token(), &list));
  // EncodeSingleDoc writes its one-document set by hand, so it has to match what the general set
  // coder gives for {7}.
  EXPECT_EQ(list, ListOf({7}));
  auto it = IteratorOver(*format, MakeShardTile(2, 5), list);
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->doc_id(), MakeDocId(MakeShardTile(2, 5), 7));
  EXPECT_EQ(it->EstimatedCost(), 1u);
  EXPECT_EQ(it->DebugString(), "Interpolative");
  it->Next();
  EXPECT_TRUE(it->done());

  auto fixed = MakeFixedHeaderPostingListFormat(3, MakeEmptyTokenAttachment()).value();
  std::string small;
  // 10 does not fit in 3 bits, and the refusal must come before anything is appended.
  EXPECT_FALSE(fixed->EncodeSingleDoc(10, DocumentProto_Token(), &small));
  EXPECT_TRUE(small.empty());
  EXPECT_FALSE(MakeFixedHeaderPostingListFormat(33, MakeEmptyTokenAttachment()).ok());
}

TEST(PostingListFormatTest, IteratorsAgainstASortedVector) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(11);
  auto format = EmptyFormat();
  for (int round = 0; round < 40; ++round) {
    std::set<uint32_t> model;
    uint32_t at = 1 + rng() % 10;
    const int size = 1 + static_cast<int>(rng() % 500);
    for (int k = 0; k < size; ++k) {
      model.insert(at);
      // Two steps out of three are 1, which builds runs, and the others jump by 1 to 400, which
      // leaves gaps, so the set coder meets both shapes.
      at += rng() % 3 == 0 ? 1 + rng() % 400 : 1;
    }
    const std::vector<uint32_t> docs(model.begin(), model.end());
    const ShardTile tile = MakeShardTile(1, 5);
    auto it = IteratorOver(*format, tile, ListOf(docs));
    EXPECT_EQ(it->EstimatedCost(), docs.size());
    // Moves off the first document so that the clone shows it starts from the beginning and not
    // from here.
    it->Next();
    auto clone = it->CloneTerm();
    EXPECT_EQ(Docs(clone.get()), docs);
    it->Reset();
    while (!it->done()) {
      const LocalDocId here = LocalDocIdOf(it->doc_id());
      // The target lies 0 to 599 ahead. A step of 0 checks that skipping to the current document
      // stays on it.
      const uint32_t target = here + rng() % 600;
      it->SkipTo(MakeDocId(tile, target));
      // The model's answer is the first document not below the target: with 3, 8 and 12 and a
      // target of 5 it is 8, and with a target of 13 the iterator must be done.
      auto expect = std::lower_bound(docs.begin(), docs.end(), std::max(target, here));
      if (expect == docs.end()) {
        ASSERT_TRUE(it->done());
      } else {
        ASSERT_EQ(LocalDocIdOf(it->doc_id()), *expect);
      }
    }
  }
}

TEST(PostingListFormatTest, SkipToOtherTiles) {
  auto format = EmptyFormat();
  const std::string list = ListOf({3, 8, 12});
  auto it = IteratorOver(*format, MakeShardTile(0, 5), list);
  // LocalDocId 100 is above every document in the list, but the tile is lower, so the iterator
  // must stay on 3.
  it->SkipTo(MakeDocId(MakeShardTile(0, 4), 100));
  EXPECT_EQ(LocalDocIdOf(it->doc_id()), 3u);
  // A higher tile ends the iterator even though LocalDocId 1 is below all its documents.
  it->SkipTo(MakeDocId(MakeShardTile(0, 6), 1));
  EXPECT_TRUE(it->done());
  it->SkipTo(MakeDocId(MakeShardTile(0, 5), 8));  // done stays done
  EXPECT_TRUE(it->done());
  // The skip to the higher tile only marked the iterator as done; Reset has to bring back the
  // whole list.
  it->Reset();
  EXPECT_EQ(Docs(it.get()), (std::vector<LocalDocId>{3, 8, 12}));
}

TEST(PostingListFormatTest, SkipAndStatsAgreeWithReading) {
  std::vector<uint32_t> docs;
  for (uint32_t k = 0; k < 70; ++k) docs.push_back(1 + 3 * k);  // a prefixed top part
  std::vector<std::unique_ptr<PostingListFormat>> formats;
  formats.push_back(EmptyFormat());
  formats.push_back(NameFormat(3));
  formats.push_back(RelFormat());
  for (const auto& format : formats) {
    // Only the first format has an empty attachment.
    const bool has_section = format != formats[0];
    std::string lists;
    // Each call appends a whole list, so lists holds 70 of them back to back, each closed to its
    // own byte.
    for (uint32_t doc : docs) ASSERT_TRUE(format->EncodeSingleDoc(doc, TokenWithRank(0.8f), &lists));
    const std::string merged = MergePostingLists(*format, lists).value();
    // The extra byte shows that the skip and the stats stop at the end of the list and not at the
    // end of the buffer.
    const std::string data = merged + "\x7F";
    const char* end = format->SkipPostingList(data.data(), data.data() + data.size());
    EXPECT_EQ(end, data.data() + merged.size());
    auto it = IteratorOver(*format, 0, merged);
    EXPECT_EQ(Docs(it.get()), docs);

    InvertedIndexStatsProto_PostingList stats;
    ASSERT_TRUE(format->FillStats(data.data(), data.data() + data.size(), &stats));
    EXPECT_EQ(stats.size_bytes(), static_cast<int64_t>(merged.size()));
    EXPECT_EQ(stats.doc_count(), 70);
    BitEncoder set_only;
    ASSERT_TRUE(EncodeSet(docs, &set_only));
    const int64_t set_bits = static_cast<int64_t>(set_only.size_in_bits());
    // The relation format's section is not empty even though these tokens carry no relation
    // values.
    EXPECT_EQ(stats.attachment_bits() > 0, has_section);
    // Set and section together must end within the last byte. With 17 bits the size is 3 bytes,
    // and 17 is at most 24 and more than 16.
    EXPECT_LE(stats.attachment_bits() + set_bits, 8 * stats.size_bytes());
    EXPECT_GT(stats.attachment_bits() + set_bits, 8 * stats.size_bytes() - 8);
  }
}

TEST(PostingListFormatTest, MergeJoinsRunsAndKeepsASingleList) {
  auto format = EmptyFormat();
  // Document 3 is in both lists and must come out once, closing the gap between them: the result
  // is a run of 4 from 1 and a run of 1 at 10.
  const std::string merged = MergePostingLists(*format, ListOf({1, 2, 3}) + ListOf({3, 4, 10})).value();
  BitEncoder runs;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 4}, {10, 1}}, &runs).ok());
  std::string expected;
  runs.AppendTo(&expected);
  EXPECT_EQ(merged, expected);
  EXPECT_EQ(merged, ListOf({1, 2, 3, 4, 10}));

  const std::string single = ListOf({5, 6});
  EXPECT_EQ(MergePostingLists(*format, single).value(), single);
  // The merger is empty after Finish and takes a new group.
  auto merger = format->NewMerger();
  EXPECT_TRUE(merger->IsEmpty());
  const std::string list = ListOf({9});
  ASSERT_TRUE(merger->Add(list.data(), list.data() + list.size()).ok());
  EXPECT_FALSE(merger->IsEmpty());
  std::string out;
  ASSERT_TRUE(merger->Finish(&out).ok());
  EXPECT_TRUE(merger->IsEmpty());
  EXPECT_EQ(out, list);
}

TEST(PostingListFormatTest, NameMergesKeepTheLargerCode) {
  // With 3 bits a name code is 0 for none or 1 to 8.
  auto format = NameFormat(3);
  std::string lists;
  // Document 4: code 2 in one list, code 6 in another; document 9: code 0,
  // then a code; document 1: none.
  ASSERT_TRUE(format->EncodeSingleDoc(4, TokenWithRank(0.6f), &lists));
  // Document 9 first comes without a code and later with one, so the merge must not let the first
  // list's lack of a code win.
  ASSERT_TRUE(format->EncodeSingleDoc(9, TokenWithRank(0.3f), &lists));
  ASSERT_TRUE(format->EncodeSingleDoc(1, TokenWithRank(0.1f), &lists));
  ASSERT_TRUE(format->EncodeSingleDoc(4, TokenWithRank(0.81f), &lists));
  ASSERT_TRUE(format->EncodeSingleDoc(9, TokenWithRank(0.7f), &lists));
  const std::string merged = MergePostingLists(*format, lists).value();

  HitRankEncodingProto_MinFixed params;
  params.set_num_bits(3);
  const MinFixedHitRankCoder coder = MinFixedHitRankCoder::Create(params).value();
  auto it = IteratorOver(*format, 0, merged);
  std::vector<std::pair<LocalDocId, float>> seen;
  for (; !it->done(); it->Next()) {
    DocumentProto_Token token;
    it->GetToken(&token);
    seen.emplace_back(LocalDocIdOf(it->doc_id()), token.name_attachment().hit_rank());
  }
  // Document 1 has no code, and 0.5104 is what GetToken gives for it. The others must equal the
  // decoded code, not the rank that was put in, because coding rounds it.
  const std::vector<std::pair<LocalDocId, float>> expected = {
      {1, 0.5104f}, {4, coder.Decode(coder.Code(0.81f))}, {9, coder.Decode(coder.Code(0.7f))}};
  EXPECT_EQ(seen, expected);

  // Only the coded documents are stored: ranks {2, 3} and two codes.
  BitEncoder e;
  ASSERT_TRUE(EncodeSet({1, 4, 9}, &e));
  e.Write(1, 1);
  // Ranks count from 1 here: 4 and 9 are the second and third of {1, 4, 9}.
  ASSERT_TRUE(EncodeSet({2, 3}, &e));
  // Code 0 is never stored, so codes are written one lower: a code of 6 is written as 5 in 3 bits.
  e.Write(coder.Code(0.81f) - 1, 3);
  e.Write(coder.Code(0.7f) - 1, 3);
  std::string bytes;
  e.AppendTo(&bytes);
  EXPECT_EQ(HexBytes(merged), HexBytes(bytes));

  // Lists without codes merge into a one-bit section.
  std::string plain;
  ASSERT_TRUE(format->EncodeSingleDoc(2, TokenWithRank(0.1f), &plain));
  ASSERT_TRUE(format->EncodeSingleDoc(3, DocumentProto_Token(), &plain));
  BitEncoder flat;
  ASSERT_TRUE(EncodeSet({2, 3}, &flat));
  // The whole section is the flag bit 0, with no rank set behind it.
  flat.Write(0, 1);
  std::string flat_bytes;
  flat.AppendTo(&flat_bytes);
  EXPECT_EQ(MergePostingLists(*format, plain).value(), flat_bytes);
}

TEST(PostingListFormatTest, RelationSectionsAndRenumberedMerges) {
  auto format = RelFormat();
  DocumentProto_Token token;
  token.mutable_rel_attachment()->add_value(7);
  token.mutable_rel_attachment()->add_value(9);
  std::string single;
  ASSERT_TRUE(format->EncodeSingleDoc(1, token, &single));
  // 03 holds the count 1 and document 1, one bit each, plus padding. 06 is the length of the
  // triples, which follow as rank 0, count 1, value 7 and rank 0, count 1, value 9.
  EXPECT_EQ(HexBytes(single), "03 06 00 01 07 00 01 09");
  DocumentProto_Token back;
  IteratorOver(*format, 0, single)->GetToken(&back);
  EXPECT_EQ(back.SerializeAsString(), token.SerializeAsString());

  const uint32_t v = 300;
  struct Case {
    const char* name;
    std::vector<uint32_t> second;
    std::vector<uint32_t> merged_docs;
    std::vector<Triple> merged_triples;
  };
  // In both cases the first list gives v to document 10 and the second to its only document, and
  // 20 moves from rank 1 to rank 2. Documents 10 and 11 touch, so one triple covers ranks 0 and 1.
  // With 10 and 15 the ranks are neighbours too, but the documents are not, and the triples stay
  // apart.
  const Case cases[] = {
      {"touching", {11}, {10, 11, 20}, {{0, 2, v}}},
      {"apart", {15}, {10, 15, 20}, {{0, 1, v}, {1, 1, v}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lists =
        RelListOf({10, 20}, {{0, 1, v}}) + RelListOf(c.second, {{0, 1, v}});
    const std::string merged = MergePostingLists(*format, lists).value();
    EXPECT_EQ(HexBytes(merged), HexBytes(RelListOf(c.merged_docs, c.merged_triples)));
    auto it = IteratorOver(*format, 0, merged);
    std::vector<size_t> value_counts;
    for (; !it->done(); it->Next()) {
      DocumentProto_Token t;
      it->GetToken(&t);
      value_counts.push_back(t.has_rel_attachment() ? t.rel_attachment().value_size() : 0);
    }
    // Document 20 had no value before the merge and must not pick one up when its rank changes.
    EXPECT_EQ(value_counts, (std::vector<size_t>{1, 1, 0}));
  }
}

TEST(PostingListFormatTest, DamagedListsFailMergesSkipsAndStats) {
  const std::string rel_past = RelListOf({10, 20}, {{1, 2, 5}});  // ranks 1..2 of 2 documents
  const std::string good = ListOf({3, 4, 5, 9, 20});
  struct Case {
    const char* name;
    std::string data;
    bool rel;
  };
  // Where sound data comes first, the single-list shortcut does not apply and the damage is met
  // later on. Zero bytes never finish a gamma code, which needs a one bit, and the last case
  // announces 5 bytes of triples with fewer behind.
  const Case cases[] = {
      {"relation ranks past the documents", rel_past + RelListOf({4}, {}), true},
      {"truncated list", good + good.substr(0, 1), false},
      {"no one bit", good + std::string(5, '\0'), false},
      {"empty", "", false},
      {"relation length past the end", ListOf({2}) + "\x05\x00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto format = c.rel ? RelFormat() : EmptyFormat();
    const auto merged = MergePostingLists(*format, c.data);
    ASSERT_FALSE(merged.ok());
    EXPECT_EQ(merged.status().code(), 2);
    EXPECT_EQ(merged.status().logged_code(), 0);
  }
  auto format = EmptyFormat();
  // Two bytes end inside the set, before any attachment section.
  const std::string cut = good.substr(0, 2);
  EXPECT_EQ(format->SkipPostingList(cut.data(), cut.data() + cut.size()), nullptr);
  InvertedIndexStatsProto_PostingList stats;
  EXPECT_FALSE(format->FillStats(cut.data(), cut.data() + cut.size(), &stats));
  // A failed FillStats must not have set any field.
  EXPECT_FALSE(stats.has_size_bytes());
  // An iterator over a damaged list ends instead of reading past its block.
  auto it = IteratorOver(*format, 0, std::string(3, '\0'));
  // The block holds no one bit, so even the count cannot be read and the iterator is done from the
  // start.
  EXPECT_TRUE(it->done());
}

TEST(TermValueTest, HeaderRoundTripsAndLookups) {
  // The pieces come in mixed order on purpose. Sorted by tile and section they are D, A, B, C, so
  // the header holds the tile set {1, 4, 8} and the section sets {1}, {1, 6} and {3}, each value
  // one above its id.
  std::vector<TermValuePiece> pieces = {
      {"C", 2, 7}, {"A", 0, 3}, {"B", 5, 3}, {"D", 0, 0},
  };
  std::string value;
  EncodeTermValue(pieces, &value);
  ASSERT_FALSE(value.empty());
  std::vector<TileSection> pairs;
  const char* after = DecodeTermValueHeader(value.data(), value.data() + value.size(), &pairs);
  ASSERT_NE(after, nullptr);
  // The returned position must be the first byte of the first list.
  EXPECT_EQ(std::string(after, static_cast<const char*>(value.data() + value.size())), "DABC");
  std::vector<std::pair<int, int>> flat;
  for (const TileSection& p : pairs) flat.emplace_back(p.tile, p.section);
  EXPECT_EQ(flat, (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {3, 5}, {7, 2}}));
  EXPECT_TRUE(TermValueHeaderContains(value.data(), value.data() + value.size(),
                                      [](TileId t, SectionId s) { return t == 3 && s == 5; }));
  // Tile 3 is stored as 4, so this would match if the walk passed on stored values instead of ids.
  EXPECT_FALSE(TermValueHeaderContains(value.data(), value.data() + value.size(),
                                       [](TileId t, SectionId) { return t == 4; }));

  // Starts out filled, to show that a refusal also clears what out held before.
  std::string refused = "x";
  // The same tile and section twice cannot be coded, since a set holds each value once.
  EncodeTermValue({{"A", 1, 1}, {"B", 1, 1}}, &refused);
  EXPECT_TRUE(refused.empty());
  EncodeTermValue({{"A", -1, 1}}, &refused);
  EXPECT_TRUE(refused.empty());
  // One byte cuts the header short, so null is returned.
  EXPECT_EQ(DecodeTermValueHeader(value.data(), value.data() + 1, &pairs), nullptr);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
