/*
 * Checks the conversion of chunk columns into stored lists, the walk over an index file and the
 * reading of blobs. The wire tests build a chunk with MakeWireChunk, compare its columns with
 * hand-computed bytes, run it through MakeDiskPostingListIterator and compare the stored bytes
 * with a list encoded directly through BitEncoder or the test helpers. Malformed input is made by
 * editing one valid chunk or descriptor at a time, and the tests expect kUnknown for it. The trie
 * and blob tests build a whole index in memory and read it back through
 * PostingListIteratorFactoryImpl.
 */
#include "offline/search/index/posting_list_iterators.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/inverted_index_builder.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/trie_files.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

// Sections 0 plain, 1 names, 2 relations; two tiles, 3 code bits.
InvertedIndexDescriptorProto Descriptor() {
  return MakeTestDescriptor({{"plain"}, {"names", "", NAME_ATTACHMENT}, {"rel", "", REL_ATTACHMENT}},
                            2);
}

// Leaves the attachments empty; tests of names and relations fill them in afterwards.
WirePosting Posting(std::string term, SectionId section, std::vector<DocRange> runs) {
  WirePosting p;
  p.term = std::move(term);
  p.section = section;
  p.runs = std::move(runs);
  return p;
}

// The stored bytes of the chunk's only list.
common::StatusOr<std::string> StoredList(const InvertedIndexDescriptorProto& descriptor,
                                         const WireInvertedIndex& chunk) {
  auto lists = MakeDiskPostingListIterator(descriptor, chunk);
  DiskPostingList list;
  // An error is returned instead of asserted, so that a test can look at the code for a chunk that
  // should fail.
  VZD_ASSIGN_OR_RETURN(const bool done, lists->Next(&list));
  EXPECT_FALSE(done);
  // Copied before the next call, since the list points into a buffer of the iterator. The second
  // call also proves that no column bytes were left over.
  const std::string bytes(list.data, list.size);
  VZD_ASSIGN_OR_RETURN(const bool after, lists->Next(&list));
  EXPECT_TRUE(after);
  return bytes;
}

// Closes the bit stream into bytes the way the iterator does, so that expected and stored lists
// can be compared as strings.
std::string Closed(const BitEncoder& bits) {
  std::string out;
  bits.AppendTo(&out);
  return out;
}

TEST(WirePostingListTest, RunsAreWrittenAsGapsAndLengths) {
  // The first run starts 1 after 0 and ends before 4, so the second one at 10 has the gap 6.
  const WireInvertedIndex chunk = MakeWireChunk(Descriptor(), {Posting("t", 0, {{1, 3}, {10, 2}})});
  EXPECT_EQ("02", HexBytes(chunk.doc_range_counts()));
  EXPECT_EQ("00 00", HexBytes(chunk.doc_range_gaps_high()));
  EXPECT_EQ("01 06", HexBytes(chunk.doc_range_gaps_low()));
  EXPECT_EQ("03 02", HexBytes(chunk.doc_range_lengths()));
  // The gap from 2 to 302 is 300, which needs the high column: 300 >> 7 is 2, and the remaining 44
  // is 2C in hex.
  const WireInvertedIndex far = MakeWireChunk(Descriptor(), {Posting("t", 0, {{1, 1}, {302, 1}})});
  EXPECT_EQ("00 02", HexBytes(far.doc_range_gaps_high()));
  EXPECT_EQ("01 2C", HexBytes(far.doc_range_gaps_low()));

  // The stored set holds the documents 1, 2, 3, 10, 11.
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  auto stored = StoredList(descriptor, chunk);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(EncodeTestPostingList(NO_ATTACHMENT, {1, 2, 3, 10, 11}, {}), *stored);

  auto wire = MakeWirePostingListIterator(descriptor, chunk);
  WirePostingList list;
  ASSERT_FALSE(wire->Next(&list).value());
  EXPECT_EQ("t", list.term.ToString());
  EXPECT_EQ(2u, list.run_count);
  EXPECT_EQ(NO_ATTACHMENT, list.attachment_kind);
  // The range is still in its encoded form, the same bytes as in the chunk's column.
  EXPECT_EQ("03 02", HexBytes(list.run_lengths.ToString()));
  EXPECT_TRUE(wire->Next(&list).value());
}

TEST(WirePostingListTest, NameCodesBecomeTheFlagThePositionsAndTheStoredCodes) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  WirePosting p = Posting("n", 1, {{1, 4}});
  // Only the second of four documents has a code. The stored list is therefore the flag 1, the
  // position set {2} and the value 5 - 1 = 4 in 3 bits.
  p.name_codes = {0, 5, 0, 0};
  auto stored = StoredList(descriptor, MakeWireChunk(descriptor, {p}));
  ASSERT_TRUE(stored.ok());
  BitEncoder expected;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 4}}, &expected).ok());
  expected.Write(1, 1);
  ASSERT_TRUE(EncodeSet({2}, &expected));
  expected.Write(4, 3);
  EXPECT_EQ(HexBytes(Closed(expected)), HexBytes(*stored));

  // With no code at all, the run set is followed by one 0 bit and nothing else.
  p.name_codes = {0, 0, 0, 0};
  stored = StoredList(descriptor, MakeWireChunk(descriptor, {p}));
  ASSERT_TRUE(stored.ok());
  BitEncoder plain;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 4}}, &plain).ok());
  // Measured before the flag is written, to show that the flag costs a single bit.
  const uint64_t set_bits = plain.size_in_bits();
  plain.Write(0, 1);
  EXPECT_EQ(set_bits + 1, plain.size_in_bits());
  EXPECT_EQ(HexBytes(Closed(plain)), HexBytes(*stored));
}

TEST(WirePostingListTest, RelationTriplesAreDeltasOnTheWireAndAbsoluteWhenStored) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  WirePosting p = Posting("r", 2, {{1, 8}});
  // The triples are first rank, count and value. Values 2 and 7 become the deltas 2 and 5; first
  // ranks 5 and 3 become the steps 5 and -2, in zigzag 0A and 03.
  p.relations = {{5, 1, 2}, {3, 2, 7}};
  const WireInvertedIndex chunk = MakeWireChunk(descriptor, {p});
  EXPECT_EQ("02", HexBytes(chunk.rel_range_counts()));
  EXPECT_EQ("02 05", HexBytes(chunk.rel_value_deltas()));
  EXPECT_EQ("0A 03", HexBytes(chunk.rel_start_deltas()));
  EXPECT_EQ("01 02", HexBytes(chunk.rel_range_lengths()));
  auto stored = StoredList(descriptor, chunk);
  ASSERT_TRUE(stored.ok());
  // Makes sure that something precedes the relation block and that the subtraction below cannot
  // wrap.
  ASSERT_GT(stored->size(), 7u);
  // The block is its length of 6 bytes followed by the absolute triples 5, 1, 2 and 3, 2, 7.
  EXPECT_EQ("06 05 01 02 03 02 07", HexBytes(stored->substr(stored->size() - 7)));
}

// Column edits of a valid chunk of one list per kind.
TEST(WirePostingListTest, MalformedColumnsAndRunsAreCodeTwo) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  WirePosting names = Posting("n", 1, {{1, 2}});
  // Code 8 is the largest that 3 bits can hold, as it is stored as 7. The relation below likewise
  // covers exactly the three documents of its list, so a step of one crosses either limit.
  names.name_codes = {8, 0};
  WirePosting rel = Posting("r", 2, {{1, 3}});
  rel.relations = {{0, 3, 4}};
  const WireInvertedIndex valid = MakeWireChunk(descriptor, {Posting("t", 0, {{1, 3}}), names, rel});
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*edit)(WireInvertedIndex*);
  };
  // Each edit breaks one rule of the columns. A rank delta of 1 decodes to -1, a count of 4
  // exceeds three documents, and code 9 would be stored as 8, which needs a fourth bit.
  const Case cases[] = {
      {"run starts at 0", [](WireInvertedIndex* c) { (*c->mutable_doc_range_gaps_low())[0] = 0; }},
      {"k is 0",
       [](WireInvertedIndex* c) {
         // The length is given because the string starts with a zero byte. The first list's
         // entries are removed from the run columns too, so that the remaining columns still line
         // up and the zero count is the only thing wrong.
         c->set_doc_range_counts(std::string("\x00\x01\x01", 3));
         c->mutable_doc_range_gaps_high()->erase(0, 1);
         c->mutable_doc_range_gaps_low()->erase(0, 1);
         c->mutable_doc_range_lengths()->erase(0, 1);
       }},
      {"run of length 0", [](WireInvertedIndex* c) { (*c->mutable_doc_range_lengths())[0] = 0; }},
      {"low part above 127",
       [](WireInvertedIndex* c) { c->mutable_doc_range_gaps_low()->replace(0, 1, "\x80\x02"); }},
      {"term length past the terms", [](WireInvertedIndex* c) { (*c->mutable_term_lengths())[2] = 2; }},
      {"cut run column", [](WireInvertedIndex* c) { c->mutable_doc_range_lengths()->pop_back(); }},
      {"varint cut inside", [](WireInvertedIndex* c) { c->mutable_tile_ids()->back() = '\x80'; }},
      {"tile beyond the descriptor", [](WireInvertedIndex* c) { (*c->mutable_tile_ids())[0] = 2; }},
      {"section beyond the descriptor", [](WireInvertedIndex* c) { (*c->mutable_section_ids())[0] = 3; }},
      {"bytes left in a column", [](WireInvertedIndex* c) { c->mutable_tile_ids()->push_back(0); }},
      {"name code above the bits", [](WireInvertedIndex* c) { (*c->mutable_name_attachment_codes())[0] = 9; }},
      {"name codes cut", [](WireInvertedIndex* c) { c->mutable_name_attachment_codes()->pop_back(); }},
      {"relation rank below 0", [](WireInvertedIndex* c) { (*c->mutable_rel_start_deltas())[0] = 1; }},
      {"relation past the documents", [](WireInvertedIndex* c) { (*c->mutable_rel_range_lengths())[0] = 4; }},
      {"relation count past the columns", [](WireInvertedIndex* c) { (*c->mutable_rel_range_counts())[0] = 2; }},
      {"run past 2^32 - 1",
       [](WireInvertedIndex* c) {
         c->mutable_doc_range_gaps_high()->replace(0, 1, "\xF0\xFF\xFF\xFF\x03");
       }},
  };
  // The unedited chunk has to pass first; otherwise the failures below would say nothing about the
  // edits.
  auto lists = MakeDiskPostingListIterator(descriptor, valid);
  DiskPostingList list;
  int count = 0;
  for (;;) {
    auto done = lists->Next(&list);
    ASSERT_TRUE(done.ok());
    if (*done) break;
    ++count;
  }
  EXPECT_EQ(3, count);
  for (const Case& c : cases) {
    // Each case works on a fresh copy, so edits do not add up.
    WireInvertedIndex chunk = valid;
    c.edit(&chunk);
    auto edited = MakeDiskPostingListIterator(descriptor, chunk);
    common::Status status;
    // Three lists and the end make four calls. All may be needed, since some edits hit a later
    // list, and bytes left in a column are noticed only after the last one.
    for (int i = 0; i < 4 && status.ok(); ++i) {
      auto done = edited->Next(&list);
      if (!done.ok()) status = common::Status(done.status().code(), done.status().logged_code());
      else if (*done) break;
    }
    // A chunk that was read to its end leaves status ok and fails here, with the name of the case
    // in the message.
    EXPECT_EQ(common::kUnknown, status.code()) << c.name;
    EXPECT_EQ(0, status.logged_code()) << c.name;
  }
}

TEST(WirePostingListTest, ATileWithoutAHeaderCodingIsCodeTwo) {
  InvertedIndexDescriptorProto descriptor = Descriptor();
  const WireInvertedIndex chunk = MakeWireChunk(descriptor, {Posting("t", 0, {{1, 3}})});
  // Turning the gamma header off without giving a width leaves WithTileHeader nothing to choose,
  // so the same chunk that is valid below is refused.
  descriptor.mutable_tile(0)->mutable_posting_list_format()->set_gamma_header(false);
  EXPECT_EQ(common::kUnknown, StoredList(descriptor, chunk).status().code());
  descriptor.mutable_tile(0)->mutable_posting_list_format()->set_fixed_header_bits(1);
  // A fixed header of 1 bit holds the first document 1.
  auto stored = StoredList(descriptor, chunk);
  ASSERT_TRUE(stored.ok());
  BitEncoder expected;
  ASSERT_TRUE(EncodeRunSet(Interpolative::FixedHeader{1}, {{1, 3}}, &expected).ok());
  EXPECT_EQ(HexBytes(Closed(expected)), HexBytes(*stored));
}

TEST(WirePostingListTest, AnEmptyChunkYieldsNothing) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  WireInvertedIndex chunk;
  DiskPostingList list;
  // With every column empty, the first call already reports the end instead of an error.
  EXPECT_TRUE(MakeDiskPostingListIterator(descriptor, chunk)->Next(&list).value());
}

TEST(TriePostingListIteratorTest, AKeyOfThreePairsYieldsThreeRecordsInOrder) {
  const InvertedIndexDescriptorProto descriptor = MakeTestDescriptor({{"a"}, {"b"}}, 3);
  // The postings are given out of order on purpose of the check: the walk must yield k with (0,
  // 1), (1, 0), (1, 1) and then z with (2, 0).
  const std::string file = BuildTestIndexFile(
      descriptor, {{"z", 2, 0, {4}}, {"k", 1, 1, {1, 2}}, {"k", 0, 1, {7}}, {"k", 1, 0, {3, 9}}});
  InvertedIndexDescriptorProto read;
  auto walk = PostingListIteratorFactoryImpl().Create(MakeStringReader(file), &read);
  ASSERT_TRUE(walk.ok());
  EXPECT_EQ(2, read.section_size());
  struct Seen {
    std::string term;
    TileId tile;
    SectionId section;
    std::string data;
  };
  std::vector<Seen> seen;
  // Each value is copied into Seen because Next() changes the record that Value() refers to.
  for (; !(*walk)->Done(); (*walk)->Next()) {
    const DiskPostingList& v = (*walk)->Value();
    seen.push_back({v.term, v.tile, v.section, std::string(v.data, v.size)});
  }
  // Done() is also true after damage, so only ok() shows that the walk reached the real end.
  EXPECT_TRUE((*walk)->ok());
  ASSERT_EQ(4u, seen.size());
  const std::vector<std::pair<TileId, SectionId>> order = {{0, 1}, {1, 0}, {1, 1}, {2, 0}};
  const std::vector<std::vector<LocalDocId>> docs = {{7}, {3, 9}, {1, 2}, {4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(i < 3 ? "k" : "z", seen[i].term);
    EXPECT_EQ(order[i].first, seen[i].tile);
    EXPECT_EQ(order[i].second, seen[i].section);
    EXPECT_EQ(EncodeTestPostingList(NO_ATTACHMENT, docs[i], {}), seen[i].data) << i;
  }
}

TEST(TriePostingListIteratorTest, ADamagedFileDoesNotOpen) {
  InvertedIndexDescriptorProto read;
  // The error comes from Create itself, before there is any walk to ask for ok().
  EXPECT_EQ(common::kUnknown,
            PostingListIteratorFactoryImpl().Create(MakeStringReader("abc"), &read).status().code());
}

TEST(BlobIteratorTest, BlobsComeBackInOrderAndInflated) {
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(Descriptor(), &out, kIndexTrieBlockSize);
  ASSERT_TRUE(builder.ok());
  const std::string plain = "xyz";
  // A long run of one letter, so that the builder stores this blob compressed; the check of
  // blob(1) below confirms it.
  const std::string compressible(300, 'q');
  ASSERT_TRUE((*builder)->WriteBlob(plain.data(), plain.size()).ok());
  ASSERT_TRUE((*builder)->WriteBlob(compressible.data(), compressible.size()).ok());
  ASSERT_TRUE((*builder)->WriteBlob("", 0).ok());
  ASSERT_TRUE((*builder)->Finish().ok());
  std::unique_ptr<common::Reader> reader = MakeStringReader(out.contents());
  InvertedIndexDescriptorProto descriptor;
  // Only the descriptor is wanted here, with the offsets and sizes of the blobs; the walk itself
  // is dropped.
  ASSERT_TRUE(PostingListIteratorFactoryImpl().Create(MakeStringReader(out.contents()), &descriptor).ok());
  ASSERT_TRUE(descriptor.format().blob(1).compressed());

  auto blobs = MakeInvertedIndexBlobIterator(reader.get(), descriptor);
  // A plain, a compressed and an empty blob in turn, so both buffers of the iterator are used and
  // a leftover of the long blob would show in the empty one.
  for (const std::string& expected : {plain, compressible, std::string()}) {
    ASSERT_FALSE(blobs->Done());
    auto blob = blobs->Next();
    ASSERT_TRUE(blob.ok());
    EXPECT_EQ(expected, blob->ToString());
  }
  EXPECT_TRUE(blobs->Done());
  // Calling Next() past the end is an error and not an empty piece.
  EXPECT_EQ(common::kUnknown, blobs->Next().status().code());

  // Beyond the file, or compressed bytes that do not inflate.
  InvertedIndexDescriptorProto beyond = descriptor;
  // One byte more than the whole file is too large at any offset.
  beyond.mutable_format()->mutable_blob(0)->set_size(reader->Size() + 1);
  EXPECT_EQ(common::kUnknown, MakeInvertedIndexBlobIterator(reader.get(), beyond)->Next().status().code());
  InvertedIndexDescriptorProto negative = descriptor;
  negative.mutable_format()->mutable_blob(0)->set_offset(-1);
  EXPECT_EQ(common::kUnknown, MakeInvertedIndexBlobIterator(reader.get(), negative)->Next().status().code());
  InvertedIndexDescriptorProto raw = descriptor;
  // Marks the plain bytes of the first blob as compressed, so the read succeeds and the inflating
  // fails.
  raw.mutable_format()->mutable_blob(0)->set_compressed(true);
  EXPECT_EQ(common::kUnknown, MakeInvertedIndexBlobIterator(reader.get(), raw)->Next().status().code());

  // Behaves from the start like an iterator whose blobs are used up.
  EmptyBlobIterator empty;
  EXPECT_TRUE(empty.Done());
  EXPECT_EQ(common::kUnknown, empty.Next().status().code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
