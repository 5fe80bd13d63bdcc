/*
 * Builds index files in memory and checks them byte by byte or by reading them back. OpenFile goes
 * below the index to the descriptor and the trie, while OpenTestIndex gives an index on which
 * terms are looked up as a search would. Together the tests pin down the order of lists in a term
 * value, the point at which errors surface, how blobs are stored and recorded, and that an empty
 * file and one with many terms can be opened.
 */
#include "offline/search/index/inverted_index_builder.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/trie_files.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

InvertedIndexDescriptorProto Descriptor() {
  return MakeTestDescriptor({{"s0"}, {"s1"}, {"s2"}}, 4);
}

// The file's descriptor and its trie.
struct Opened {
  InvertedIndexDescriptorProto descriptor;
  std::unique_ptr<BlockTrie> trie;
};

// The footer is read first, through the reader that is then handed over to the trie. EXPECT is
// used because a gtest ASSERT needs a function returning void, so a failure here does not stop the
// test; a caller that uses the trie checks it for null.
Opened OpenFile(const std::string& file) {
  Opened o;
  std::unique_ptr<common::Reader> reader = MakeStringReader(file);
  std::string footer;
  EXPECT_TRUE(ReadIndexFooter(&reader, &footer).ok());
  EXPECT_TRUE(o.descriptor.ParseFromString(footer));
  o.trie = BlockTrie::Create(std::move(reader));
  return o;
}

TEST(InvertedIndexBuilderTest, GroupsATermsListsIntoItsValue) {
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(Descriptor(), &out, kIndexTrieBlockSize);
  ASSERT_TRUE(builder.ok());
  const std::string a = EncodeTestPostingList(NO_ATTACHMENT, {1}, {});
  const std::string b = EncodeTestPostingList(NO_ATTACHMENT, {2, 3}, {});
  const std::string c = EncodeTestPostingList(NO_ATTACHMENT, {4}, {});
  // The lists come in as (3, 1), (0, 2), (3, 0); the value must hold them by tile and then by
  // section, whatever the order of arrival.
  ASSERT_TRUE((*builder)->AddPostingList("t", 3, 1, a.data(), a.size()).ok());
  ASSERT_TRUE((*builder)->AddPostingList("t", 0, 2, b.data(), b.size()).ok());
  ASSERT_TRUE((*builder)->AddPostingList("t", 3, 0, c.data(), c.size()).ok());
  ASSERT_TRUE((*builder)->Finish().ok());

  Opened file = OpenFile(out.contents());
  ASSERT_NE(nullptr, file.trie);
  std::unique_ptr<MemBlock> value;
  ASSERT_TRUE(file.trie->FindPrefix("t", nullptr, &value));
  ASSERT_NE(nullptr, value);
  const char* const end = value->data() + value->length();
  std::vector<TileSection> pairs;
  const char* lists = DecodeTermValueHeader(value->data(), end, &pairs);
  ASSERT_NE(nullptr, lists);
  ASSERT_EQ(3u, pairs.size());
  const TileSection expected[] = {{0, 2}, {3, 0}, {3, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i].tile, pairs[i].tile) << i;
    EXPECT_EQ(expected[i].section, pairs[i].section) << i;
  }
  // The header's sets: tiles {1, 4}; sections {3} of tile 0, {1, 2} of tile 3.
  BitEncoder header;
  // Set members are one above the ids they stand for: tiles 0 and 3 become 1 and 4, section 2
  // becomes 3.
  ASSERT_TRUE(EncodeSet({1, 4}, &header));
  ASSERT_TRUE(EncodeSet({3}, &header));
  ASSERT_TRUE(EncodeSet({1, 2}, &header));
  std::string expected_value;
  header.AppendTo(&expected_value);
  // The lists follow in header order without separators: b for (0, 2), c for (3, 0), a for (3, 1).
  expected_value += b + c + a;
  EXPECT_EQ(HexBytes(expected_value), HexBytes(value->AsStringPiece().ToString()));
  EXPECT_EQ(end, lists + b.size() + c.size() + a.size());
}

TEST(InvertedIndexBuilderTest, RefusesWhatItCannotWrite) {
  common::StringWriter out;
  InvertedIndexDescriptorProto simple = Descriptor();
  simple.mutable_format()->set_block_trie(false);
  simple.mutable_format()->set_simple_trie(true);
  // Refused at creation, before there is a builder to feed.
  EXPECT_EQ(common::kUnknown, MakeInvertedIndexBuilder(simple, &out, 8192).status().code());

  // The same (tile, section) twice in one term.
  auto builder = MakeInvertedIndexBuilder(Descriptor(), &out, 8192);
  ASSERT_TRUE(builder.ok());
  const std::string a = EncodeTestPostingList(NO_ATTACHMENT, {1}, {});
  ASSERT_TRUE((*builder)->AddPostingList("t", 1, 1, a.data(), a.size()).ok());
  ASSERT_TRUE((*builder)->AddPostingList("t", 1, 1, a.data(), a.size()).ok());
  // Both calls above succeed, since lists are only held while the term stays the same; the
  // repeated pair is found when Finish encodes the value.
  EXPECT_EQ(common::kUnknown, (*builder)->Finish().code());

  // Terms out of trie order are refused by the trie.
  common::StringWriter out2;
  auto unordered = MakeInvertedIndexBuilder(Descriptor(), &out2, 8192);
  ASSERT_TRUE((*unordered)->AddPostingList("a", 1, 1, a.data(), a.size()).ok());
  ASSERT_TRUE((*unordered)->AddPostingList("ab", 1, 1, a.data(), a.size()).ok());
  // The second call flushes "a", which succeeds; "ab" reaches the trie only in Finish and is
  // refused there. Trie order is therefore not plain byte order, in which "a" comes before "ab".
  EXPECT_EQ(common::kUnknown, (*unordered)->Finish().code());

  // A descriptor too large for the footer writes nothing of it.
  InvertedIndexDescriptorProto large = Descriptor();
  // The name alone takes 1 << 20 = 1,048,576 bytes of the serialized descriptor.
  large.mutable_section(0)->set_name(std::string(1 << 20, 'n'));
  common::StringWriter out3;
  auto big = MakeInvertedIndexBuilder(large, &out3, 8192);
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(common::kUnknown, (*big)->Finish().code());
  // The trie is already written when the footer is refused, so the output is exactly an empty
  // trie's file, with no partial footer behind it.
  EXPECT_EQ(BuildBlockTrieFile({}, 8192), out3.contents());
}

TEST(InvertedIndexBuilderTest, WritesBlobsCompressedWhenSmaller) {
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(Descriptor(), &out, 8192);
  ASSERT_TRUE(builder.ok());
  std::mt19937 rng(5);
  // The fixed seed gives the same bytes in each run, and random bytes do not shrink under zlib, so
  // this blob is stored as it is.
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  auto first = (*builder)->WriteBlob(noise.data(), noise.size());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(0u, *first);
  const std::string random100 = noise.substr(0, 100);
  auto second = (*builder)->WriteBlob(random100.data(), random100.size());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(5000u, *second);
  // 5000 + 100 bytes: blobs are in the output before Finish, with nothing between them.
  EXPECT_EQ(5100u, out.contents().size());
  const std::string text(100, 'x');
  auto third = (*builder)->WriteBlob(text.data(), text.size());
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(5100u, *third);
  std::string compressed;
  // Compressing the text here as well gives the stored length to expect for the third blob.
  ASSERT_TRUE(common::ZlibCompressLengthPrefixed(text.data(), text.size(), &compressed));
  ASSERT_LT(compressed.size(), 100u);
  EXPECT_EQ(5100u + compressed.size(), out.contents().size());
  ASSERT_TRUE((*builder)->Finish().ok());

  Opened file = OpenFile(out.contents());
  // One entry per WriteBlob call, in the order of the calls.
  ASSERT_EQ(3, file.descriptor.format().blob_size());
  const auto& blobs = file.descriptor.format().blob();
  EXPECT_EQ(5000, blobs[0].size());
  EXPECT_FALSE(blobs[0].compressed());
  EXPECT_EQ(5000, blobs[1].offset());
  EXPECT_EQ(100, blobs[1].size());
  EXPECT_FALSE(blobs[1].compressed());
  EXPECT_EQ(5100, blobs[2].offset());
  // The length in the file, not the 100 bytes passed in.
  EXPECT_EQ(static_cast<int64_t>(compressed.size()), blobs[2].size());
  EXPECT_TRUE(blobs[2].compressed());
  std::string inflated;
  ASSERT_TRUE(common::InflateLengthPrefixed(out.contents().data() + 5100, compressed.size(), &inflated));
  EXPECT_EQ(text, inflated);
  EXPECT_TRUE(file.descriptor.format().block_trie());
}

TEST(InvertedIndexBuilderTest, EmptyChainWritesTrieAndFooter) {
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(Descriptor(), &out, 8192);
  ASSERT_TRUE(builder.ok());
  ASSERT_TRUE((*builder)->Finish().ok());
  std::string expected = BuildBlockTrieFile({}, 8192);
  ASSERT_TRUE(AppendLengthSuffixedBlock(Descriptor().SerializeAsString(), &expected).ok());
  EXPECT_EQ(HexBytes(expected), HexBytes(out.contents()));
  std::unique_ptr<InvertedIndex> index = OpenTestIndex(0, out.contents());
  ASSERT_NE(nullptr, index);
  std::vector<InvertedIndex::Match> matches;
  // True without matches says that the term is absent; false would report damaged data.
  EXPECT_TRUE(index->GetTermIterators("a", {}, &matches));
  EXPECT_TRUE(matches.empty());
}

TEST(InvertedIndexBuilderTest, ManyTermsRoundTripThroughSmallBlocks) {
  std::vector<TestPosting> postings;
  for (int i = 0; i < 300; ++i) {
    // For i = 7 this is "term7" on tile 3 in section 1 with the single document 8.
    postings.push_back({"term" + std::to_string(i), static_cast<TileId>(i % 4), i % 3,
                        {static_cast<LocalDocId>(i + 1)}});
  }
  std::unique_ptr<InvertedIndex> index =
      OpenTestIndex(1, BuildTestIndexFile(Descriptor(), postings, 64));
  ASSERT_NE(nullptr, index);
  for (const TestPosting& p : postings) {
    std::vector<InvertedIndex::Match> matches;
    ASSERT_TRUE(index->GetTermIterators(p.term, {}, &matches));
    // The empty section list asks in every section, so a single match also shows that the term got
    // into no other one.
    ASSERT_EQ(1u, matches.size()) << p.term;
    EXPECT_EQ("s" + std::to_string(p.section), matches[0].section);
    EXPECT_EQ(std::vector<DocId>{MakeDocId(MakeShardTile(1, p.tile), p.docs[0])},
              AllDocs(matches[0].iterator.get()));
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
