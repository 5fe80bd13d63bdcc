/*
 * Checks both conversions against each other, against a random model and against damaged input.
 * Most tests build a download or a stored file with the testing writers, run it through ToDisk or
 * ToWire, and compare bytes, failure and code in a Converted. Round trips must give back a
 * canonical download exactly, and the stored file in between must also answer term queries like
 * the model. StoredFile bypasses the first conversion, so that the second can meet files whose
 * counts or lists are wrong.
 */
#include "offline/search/index/inverted_index_conversion.h"

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/inverted_index_builder.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/index/prefix_varint.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/trie_files.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;
using zentrik::serix::io::ArrayInputStream;

// Sections 0 plain, 1 names, 2 relations, 3 the prefix section of 0; tile 1
// has a fixed 12-bit header.
InvertedIndexDescriptorProto Descriptor() {
  // Section 2 requires relation values that do not decrease, and tile 1 shows that a format naming
  // its own header bits survives the conversion.
  InvertedIndexDescriptorProto d = MakeTestDescriptor(
      {{"plain"}, {"names", "", NAME_ATTACHMENT}, {"rel", "", REL_ATTACHMENT}, {"plain_prefix", "plain"}},
      3);
  d.mutable_tile(1)->mutable_posting_list_format()->set_gamma_header(false);
  d.mutable_tile(1)->mutable_posting_list_format()->set_fixed_header_bits(12);
  return d;
}

// A run is {first document, length}, so {1, 3} covers documents 1, 2 and 3. Name codes and
// relations stay empty for the caller to add.
WirePosting Posting(std::string term, TileId tile, SectionId section, std::vector<DocRange> runs) {
  WirePosting p;
  p.term = std::move(term);
  p.tile = tile;
  p.section = section;
  p.runs = std::move(runs);
  return p;
}

// Starts out as failed, so a stream that could not be created needs only its code filled in.
struct Converted {
  std::string bytes;
  bool failed = true;
  int code = 0;
};

// A block_size of -1 offers the whole download as one block; a small one makes lengths and
// messages straddle blocks.
Converted ToDisk(const std::string& download, const ChunkReaderLimits& limits = {},
                 int block_size = -1) {
  ArrayInputStream input(download.data(), static_cast<int>(download.size()), block_size);
  Converted out;
  auto stream = MakeWireToDiskStream(&input, limits);
  if (!stream.ok()) {
    out.code = stream.status().code();
    return out;
  }
  // The stream has to be drained before its fill_status is read, since each fill converts just one
  // chunk.
  out.bytes = DrainStream(stream->get(), &out.failed);
  out.code = (*stream)->fill_status().code();
  if (out.failed) {
    // Every failure that happens during a fill is also expected to carry no logged code.
    EXPECT_EQ(0, (*stream)->fill_status().logged_code());
  }
  return out;
}

Converted ToWire(const std::string& file) {
  Converted out;
  auto stream = MakeDiskToWireStream(MakeStringReader(file));
  if (!stream.ok()) {
    out.code = stream.status().code();
    return out;
  }
  out.bytes = DrainStream(stream->get(), &out.failed);
  out.code = (*stream)->fill_status().code();
  return out;
}

// The chunk messages of a download, without their lengths.
std::vector<std::string> Chunks(const std::string& download) {
  std::vector<std::string> chunks;
  size_t p = 0;
  while (p + 8 <= download.size()) {
    uint64_t length = 0;
    // A length that runs past the end gives a short substring, but p still moves by the full
    // length, so the size check after the loop catches it.
    for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(download[p + i]);
    chunks.push_back(download.substr(p + 8, static_cast<size_t>(length)));
    p += 8 + static_cast<size_t>(length);
  }
  EXPECT_EQ(download.size(), p);
  return chunks;
}

InvertedIndexDescriptorProto StoredDescriptor(const std::string& file) {
  InvertedIndexDescriptorProto descriptor;
  EXPECT_TRUE(PostingListIteratorFactoryImpl().Create(MakeStringReader(file), &descriptor).ok());
  return descriptor;
}

TEST(WireToDiskTest, AFirstChunkAloneBecomesAnEmptyTrieOneBlobAndTheFooter) {
  // Without postings the download is a single chunk, the one with the descriptor.
  const std::string download = WriteWireIndex(Descriptor(), {}, 10);
  const Converted file = ToDisk(download);
  ASSERT_FALSE(file.failed);
  InvertedIndexDescriptorProto stored;
  auto walk = PostingListIteratorFactoryImpl().Create(MakeStringReader(file.bytes), &stored);
  ASSERT_TRUE(walk.ok());
  EXPECT_TRUE((*walk)->Done());
  EXPECT_TRUE((*walk)->ok());
  EXPECT_TRUE(stored.format().disk_format());
  ASSERT_EQ(1, stored.format().blob_size());
  std::unique_ptr<common::Reader> reader = MakeStringReader(file.bytes);
  auto blobs = MakeInvertedIndexBlobIterator(reader.get(), stored);
  auto blob = blobs->Next();
  ASSERT_TRUE(blob.ok());
  // The first chunk has no columns to strip, so its blob equals the whole message.
  EXPECT_EQ(Chunks(download)[0], blob->ToString());
  // The blob, the empty trie and the footer, nothing else.
  EXPECT_EQ(0, stored.format().blob(0).offset());
  // The sizes of the parts must add up to the file, which shows that nothing else was written
  // between or after them.
  const size_t trie_size = BuildBlockTrieFile({}, kIndexTrieBlockSize).size();
  EXPECT_EQ(file.bytes.size(), stored.format().blob(0).size() + trie_size +
                                   stored.SerializeAsString().size() + 4);

  const Converted back = ToWire(file.bytes);
  ASSERT_FALSE(back.failed);
  EXPECT_EQ(HexBytes(download), HexBytes(back.bytes));
}

TEST(WireToDiskTest, TheDescriptorIsAdaptedForTheStoredForm) {
  InvertedIndexDescriptorProto d = Descriptor();
  // Tile 2 now names neither header kind, the case in which the conversion sets gamma_header
  // itself.
  d.mutable_tile(2)->mutable_posting_list_format()->set_gamma_header(false);
  d.mutable_section(0)->clear_attachment_type();
  // Field 9 of a section is not in the schema.
  std::string download = WriteWireIndex(d, {}, 1);
  WireInvertedIndex first;
  // The first message is taken apart and framed again because the unknown field has to be inside
  // the descriptor bytes it carries.
  ASSERT_TRUE(first.ParseFromString(Chunks(download)[0]));
  InvertedIndexDescriptorProto with_unknown = d;
  // The tag 0x48 is 9 * 8 + 0, field 9 as a varint, and the second byte is its value 1.
  with_unknown.mutable_section(1)->mutable_unknown_fields()->append("\x48\x01", 2);
  first.set_descriptor(with_unknown.SerializeAsString());
  download = FrameWireChunk(first);

  const Converted file = ToDisk(download);
  ASSERT_FALSE(file.failed);
  const InvertedIndexDescriptorProto stored = StoredDescriptor(file.bytes);
  EXPECT_TRUE(stored.tile(2).posting_list_format().gamma_header());
  // Tile 1 keeps its fixed header: the adaptation must not touch a format that already names one.
  EXPECT_FALSE(stored.tile(1).posting_list_format().gamma_header());
  EXPECT_TRUE(stored.section(0).has_attachment_type());
  EXPECT_EQ(NO_ATTACHMENT, stored.section(0).attachment_type());
  EXPECT_TRUE(stored.section(1).unknown_fields().empty());
  // The blob keeps the downloaded descriptor.
  EXPECT_EQ(HexBytes(download), HexBytes(ToWire(file.bytes).bytes));
}

// A random model: terms in trie order, each with one to three (tile,
// section) lists in ascending order, runs that do not touch.
std::vector<WirePosting> RandomModel(std::mt19937* rng, int terms) {
  std::vector<std::string> keys;
  std::uniform_int_distribution<int> letter('a', 'e'), length(1, 4);
  // Draws again on a duplicate. One to four letters out of five allow 5 + 25 + 125 + 625 = 780
  // keys, so asking for more terms than that would never end.
  while (static_cast<int>(keys.size()) < terms) {
    std::string key;
    for (int i = length(*rng); i > 0; --i) key.push_back(static_cast<char>(letter(*rng)));
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // The builder refuses terms that are not in trie order, so the model has to be sorted by the
  // same rule.
  std::sort(keys.begin(), keys.end(), TrieOrderLess);
  std::vector<WirePosting> model;
  for (const std::string& key : keys) {
    std::vector<std::pair<TileId, SectionId>> pairs;
    for (TileId t = 0; t < 3; ++t) {
      for (SectionId s = 0; s < 4; ++s) {
        // Each of the twelve pairs is kept with a chance of one in five; the loops give them in
        // ascending order, as a canonical download needs.
        if ((*rng)() % 5 == 0) pairs.push_back({t, s});
      }
    }
    // A key that drew no pair still gets a list, so the model has every term asked for.
    if (pairs.empty()) pairs.push_back({static_cast<TileId>((*rng)() % 3), 0});
    for (const auto& pair : pairs) {
      WirePosting p = Posting(key, pair.first, pair.second, {});
      uint64_t end = 0, n = 0;
      for (int runs = 1 + static_cast<int>((*rng)() % 4); runs > 0; --runs) {
        // `end` is the first document after the previous run, and a gap of at least 1 keeps runs
        // apart: after {1, 3} it is 4, so the next run starts at 5 or later. Touching runs would
        // come back joined and break the byte comparison.
        const uint32_t gap = 1 + static_cast<uint32_t>((*rng)() % ((*rng)() % 4 == 0 ? 400 : 5));
        const uint32_t len = 1 + static_cast<uint32_t>((*rng)() % 6);
        p.runs.push_back({static_cast<uint32_t>(end + gap), len});
        end += gap + len;
        n += len;
      }
      if (pair.second == 1) {
        // One code for each document of the list, from 0 to 8.
        for (uint64_t i = 0; i < n; ++i) p.name_codes.push_back(static_cast<uint32_t>((*rng)() % 9));
      } else if (pair.second == 2) {
        // The value only grows from one relation to the next, because the way back refuses values
        // that decrease.
        uint32_t value = static_cast<uint32_t>((*rng)() % 3);
        for (int r = static_cast<int>((*rng)() % 4); r > 0; --r) {
          // Keeps the relation inside the list: with n = 5 and first = 3, count is 1 or 2.
          const uint32_t first = static_cast<uint32_t>((*rng)() % n);
          const uint32_t count = 1 + static_cast<uint32_t>((*rng)() % (n - first));
          p.relations.push_back({first, count, value});
          value += static_cast<uint32_t>((*rng)() % 300);
        }
      }
      model.push_back(std::move(p));
    }
  }
  return model;
}

// The index of a document in the result is its rank, which name codes and relations refer to: runs
// {3, 2} and {7, 1} give 3, 4, 7 at ranks 0, 1, 2.
std::vector<LocalDocId> DocsOf(const WirePosting& p) {
  std::vector<LocalDocId> docs;
  for (const DocRange& r : p.runs) {
    for (uint32_t i = 0; i < r.length; ++i) docs.push_back(r.start + i);
  }
  return docs;
}

TEST(WireToDiskTest, CanonicalDownloadsComeBackByteForByteAndAnswerLikeTheModel) {
  // A fixed seed gives the same models on each run, so a failing round can be repeated.
  std::mt19937 rng(41);
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  HitRankEncodingProto_MinFixed params;
  // Has to agree with the coder settings in the test descriptor, or the expected ranks below would
  // differ from those of the index.
  params.set_num_bits(3);
  const MinFixedHitRankCoder coder = MinFixedHitRankCoder::Create(params).value();
  // The models grow from 1 to 67 terms, while the last argument of the writer cycles from 1 to 5.
  for (int round = 0; round < 12; ++round) {
    const std::vector<WirePosting> model = RandomModel(&rng, 1 + round * 6);
    const std::string download = WriteWireIndex(descriptor, model, 1 + round % 5);
    // Every third round reads in blocks of 7 bytes, so no chunk length of 8 bytes fits into one
    // block.
    const Converted file = ToDisk(download, {}, round % 3 == 0 ? 7 : -1);
    ASSERT_FALSE(file.failed) << round;
    const Converted back = ToWire(file.bytes);
    ASSERT_FALSE(back.failed) << round;
    ASSERT_EQ(HexBytes(download), HexBytes(back.bytes)) << round;

    std::unique_ptr<InvertedIndex> index = OpenTestIndex(0, file.bytes);
    ASSERT_NE(nullptr, index);
    for (const WirePosting& p : model) {
      if (p.section == 3) continue;  // prefix lists are reported under their root
      std::vector<InvertedIndex::Match> matches;
      ASSERT_TRUE(index->GetTermIterators(p.term, {descriptor.section(p.section).name()}, &matches));
      ASSERT_EQ(1u, matches.size());
      TermDocIterator* it = matches[0].iterator.get();
      const std::vector<LocalDocId> docs = DocsOf(p);
      // A term can have lists in several tiles but gives one match per section, so the iterator is
      // first moved to the tile of this list.
      it->SkipTo(MakeDocId(MakeShardTile(0, p.tile), 0));
      for (size_t rank = 0; rank < docs.size(); ++rank, it->Next()) {
        ASSERT_FALSE(it->done());
        ASSERT_EQ(MakeDocId(MakeShardTile(0, p.tile), docs[rank]), it->doc_id());
        DocumentProto_Token token;
        it->GetToken(&token);
        if (p.section == 1) {
          // Code 0 stands for a document without a stored code and reads as the lowest rank; it
          // must not go through Decode.
          const float expected = p.name_codes[rank] == 0 ? coder.min_rank() : coder.Decode(p.name_codes[rank]);
          EXPECT_EQ(expected, token.name_attachment().hit_rank());
        } else if (p.section == 2) {
          std::vector<uint32_t> values;
          for (const WireRelation& r : p.relations) {
            // A document may lie in several relations: with {0, 3, 1} and {2, 2, 4}, rank 2 has
            // the values 1 and 4, in that order. The sum is taken in 64 bits so that it cannot
            // wrap.
            if (rank >= r.first_rank && rank < uint64_t{r.first_rank} + r.count) values.push_back(r.value);
          }
          EXPECT_EQ(values, std::vector<uint32_t>(token.rel_attachment().value().begin(),
                                                  token.rel_attachment().value().end()));
        }
      }
    }
  }
}

TEST(WireToDiskTest, TouchingRunsComeBackJoined) {
  // Documents 1 to 3 and 4 to 5 form one run of 5 starting at 1. This download is not canonical,
  // so the columns are checked instead of the whole bytes.
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  const std::string download =
      WriteWireIndex(descriptor, {Posting("t", 0, 0, {{1, 3}, {4, 2}})}, 1);
  const Converted back = ToWire(ToDisk(download).bytes);
  ASSERT_FALSE(back.failed);
  const std::vector<std::string> chunks = Chunks(back.bytes);
  ASSERT_EQ(2u, chunks.size());
  WireInvertedIndex chunk;
  ASSERT_TRUE(chunk.ParseFromString(chunks[1]));
  EXPECT_EQ("01", HexBytes(chunk.doc_range_counts()));
  EXPECT_EQ("00", HexBytes(chunk.doc_range_gaps_high()));
  EXPECT_EQ("01", HexBytes(chunk.doc_range_gaps_low()));
  EXPECT_EQ("05", HexBytes(chunk.doc_range_lengths()));
}

TEST(WireToDiskTest, ACountOfZeroIsLeftOut) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  WireInvertedIndex empty;
  // Setting the field to 0 makes it present, so it is serialized although it says nothing.
  empty.set_posting_list_count(0);
  const std::string download = WriteWireIndex(descriptor, {}, 1) + FrameWireChunk(empty);
  // A message length of 2, then the count field with its value 0.
  ASSERT_EQ("02 00 00 00 00 00 00 00 10 00", HexBytes(download.substr(download.size() - 10)));
  const Converted back = ToWire(ToDisk(download).bytes);
  ASSERT_FALSE(back.failed);
  // With the count left out the message is empty, and all that remains of the chunk is its length
  // of 0.
  EXPECT_EQ(HexBytes(WriteWireIndex(descriptor, {}, 1) + std::string(8, '\0')), HexBytes(back.bytes));
}

TEST(WireToDiskTest, RefusalsFailTheStreamWithCodeTwo) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  const std::vector<WirePosting> lists = {Posting("a", 0, 0, {{1, 2}}), Posting("b", 0, 0, {{3, 1}})};
  const std::string first = WriteWireIndex(descriptor, {}, 1);
  const std::string second = FrameWireChunk(MakeWireChunk(descriptor, {lists[0]}));
  const std::string third = FrameWireChunk(MakeWireChunk(descriptor, {lists[1]}));
  // The unedited pieces convert, so each case below fails because of its own change.
  ASSERT_FALSE(ToDisk(first + second + third).failed);

  auto first_with = [&](void (*edit)(WireInvertedIndex*, InvertedIndexDescriptorProto*)) {
    WireInvertedIndex chunk;
    InvertedIndexDescriptorProto d = descriptor;
    edit(&chunk, &d);
    // An edit that sets the descriptor bytes itself keeps them; otherwise the edited descriptor is
    // serialized into the chunk.
    if (!chunk.has_descriptor()) chunk.set_descriptor(d.SerializeAsString());
    return FrameWireChunk(chunk) + second;
  };
  WireInvertedIndex with_descriptor = MakeWireChunk(descriptor, {lists[0]});
  with_descriptor.set_descriptor("x");
  WireInvertedIndex miscounted = MakeWireChunk(descriptor, {lists[0]});
  // Announces two lists while the columns hold one.
  miscounted.set_posting_list_count(2);
  std::string long_by_one = second;
  // The message now takes in the first byte of whatever follows it, here the length of the third
  // chunk.
  long_by_one[0] = static_cast<char>(long_by_one[0] + 1);
  std::string huge = second;
  // Byte 3 counts units of 2^24, so 0x80 adds 128 * 2^24 = 2^31, already one above
  // kMaxWireChunkSize. The length is refused before any of the message is read.
  huge[3] = '\x80';  // 2^31
  const struct {
    const char* name;
    std::string download;
  } cases[] = {
      {"first chunk with columns",
       first_with([](WireInvertedIndex* c, InvertedIndexDescriptorProto*) { c->set_term_lengths("\x01"); })},
      {"first chunk with another column",
       first_with([](WireInvertedIndex* c, InvertedIndexDescriptorProto*) { c->set_tile_ids(std::string(1, '\0')); })},
      {"first chunk without descriptor", FrameWireChunk(WireInvertedIndex()) + second},
      {"first chunk with a count",
       first_with([](WireInvertedIndex* c, InvertedIndexDescriptorProto*) { c->set_posting_list_count(1); })},
      {"descriptor that does not parse",
       first_with([](WireInvertedIndex* c, InvertedIndexDescriptorProto*) { c->set_descriptor("\x0A\x05"); })},
      {"descriptor without block trie",
       first_with([](WireInvertedIndex*, InvertedIndexDescriptorProto* d) { d->mutable_format()->clear_block_trie(); })},
      {"descriptor with disk_format",
       first_with([](WireInvertedIndex*, InvertedIndexDescriptorProto* d) { d->mutable_format()->set_disk_format(true); })},
      {"descriptor with blobs",
       first_with([](WireInvertedIndex*, InvertedIndexDescriptorProto* d) { d->mutable_format()->add_blob(); })},
      {"descriptor the reader refuses",
       first_with([](WireInvertedIndex*, InvertedIndexDescriptorProto* d) {
         // The stream's own descriptor checks do not look at this field, so the refusal has to
         // come from the index code that it calls.
         d->mutable_tile(0)->mutable_name_attachment_format()->clear_min_fixed();
       })},
      {"later chunk with descriptor", first + FrameWireChunk(with_descriptor)},
      {"count other than the lists", first + FrameWireChunk(miscounted)},
      {"announced length one byte too long", first + long_by_one + third},
      {"last chunk one byte too long", first + second + std::string(1, static_cast<char>(third[0] + 1)) + third.substr(1)},
      {"chunk of 2^31 bytes", first + huge},
      {"chunk cut inside its length", first + second + third.substr(0, 3)},
      {"chunk cut inside its message", first + second + third.substr(0, third.size() - 1)},
      {"chunk that does not parse", first + FrameWireChunk(WireInvertedIndex()).substr(0, 7) + "\x02\x0A\x05"},
      {"terms out of trie order", first + third + second},
      {"input shorter than a length", std::string(5, '\0')},
  };
  for (const auto& c : cases) {
    const Converted out = ToDisk(c.download);
    EXPECT_TRUE(out.failed) << c.name;
    // The code comes from the fill status, except for the input shorter than a length, which is
    // refused when the stream is created.
    EXPECT_EQ(common::kUnknown, out.code) << c.name;
  }
}

TEST(WireToDiskTest, DownloadsPastSmallLimitsConvertByRenewingTheReader) {
  const InvertedIndexDescriptorProto descriptor = Descriptor();
  std::mt19937 rng(7);
  const std::string download = WriteWireIndex(descriptor, RandomModel(&rng, 60), 1);
  // Makes sure that one reader with a limit of 400 bytes cannot get through: more than 3000 bytes
  // take at least eight.
  ASSERT_GT(download.size(), 3000u);
  const Converted plain = ToDisk(download);
  ASSERT_FALSE(plain.failed);
  // Readers are replaced past position 100 and stop at 400, so a message of up to 292 bytes is
  // sure to fit: 100 + 8 + 292 = 400. Blocks of 13 bytes make a replaced reader hand back the
  // unread part of a block.
  const Converted renewed = ToDisk(download, {100, 400}, 13);
  ASSERT_FALSE(renewed.failed);
  EXPECT_EQ(plain.bytes, renewed.bytes);
  // Without renewal the reader stops at its limit.
  const Converted stuck = ToDisk(download, {INT_MAX, 400});
  // No position passes INT_MAX, so the first reader is kept until it runs into its limit. That
  // must count as damage and not as the end of the download.
  EXPECT_TRUE(stuck.failed);
  EXPECT_EQ(common::kUnknown, stuck.code);
}

// A stored file written with the builders: the first chunk's blob, then
// one blob announcing `announced` lists, then the lists.
std::string StoredFile(int announced, const std::vector<std::string>& lists, SectionId section) {
  // Terms are the single letters from 'a' on, in the order of `lists`, so at most 26 lists make
  // sense here.
  InvertedIndexDescriptorProto descriptor = Descriptor();
  descriptor.mutable_format()->set_disk_format(true);
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(descriptor, &out, kIndexTrieBlockSize);
  EXPECT_TRUE(builder.ok());
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::string term(1, static_cast<char>('a' + i));
    EXPECT_TRUE((*builder)->AddPostingList(term, 0, section, lists[i].data(), lists[i].size()).ok());
  }
  WireInvertedIndex first;
  // The blob carries the download descriptor, without the disk_format set above for the file
  // itself.
  first.set_descriptor(Descriptor().SerializeAsString());
  const std::string a = first.SerializeAsString();
  WireInvertedIndex count;
  count.set_posting_list_count(static_cast<uint32_t>(announced));
  const std::string b = count.SerializeAsString();
  // The blob with the descriptor has to come first: the way back takes no lists for the first
  // blob.
  EXPECT_TRUE((*builder)->WriteBlob(a.data(), a.size()).ok());
  EXPECT_TRUE((*builder)->WriteBlob(b.data(), b.size()).ok());
  EXPECT_TRUE((*builder)->Finish().ok());
  return out.TakeContents();
}

TEST(DiskToWireTest, RefusalsAreCodeTwo) {
  const std::vector<std::string> seven(7, EncodeTestPostingList(NO_ATTACHMENT, {1}, {}));
  ASSERT_FALSE(ToWire(StoredFile(7, seven, 0)).failed);
  // Ten lists are announced and seven stored, so the walk ends while three are still owed.
  const Converted short_file = ToWire(StoredFile(10, seven, 0));
  EXPECT_TRUE(short_file.failed);
  EXPECT_EQ(common::kUnknown, short_file.code);
  // More lists than announced are not dropped either.
  EXPECT_TRUE(ToWire(StoredFile(6, seven, 0)).failed);

  // Triples (0, 1, 7) and (1, 1, 3) over the documents {1, 2}.
  BitEncoder set;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 2}}, &set).ok());
  std::string decreasing;
  set.AppendTo(&decreasing);
  decreasing += std::string("\x06\x00\x01\x07\x01\x01\x03", 7);
  std::string increasing = decreasing;
  // Changes the last value from 3 to 8, so the values run 7, 8. This control shows that the
  // hand-made list is refused for its order alone.
  increasing.back() = '\x08';
  ASSERT_FALSE(ToWire(StoredFile(1, {increasing}, 2)).failed);
  const Converted down = ToWire(StoredFile(1, {decreasing}, 2));
  EXPECT_TRUE(down.failed);
  EXPECT_EQ(common::kUnknown, down.code);

  // Files that the wire-to-disk stream did not write.
  const std::string plain = BuildTestIndexFile(Descriptor(), {{"a", 0, 0, {1}}});
  // This file has no disk_format, the next one has it but no blob, and the last is no index. All
  // three are refused on opening, before any fill.
  EXPECT_EQ(common::kUnknown, ToWire(plain).code);
  InvertedIndexDescriptorProto no_blobs = Descriptor();
  no_blobs.mutable_format()->set_disk_format(true);
  EXPECT_EQ(common::kUnknown, ToWire(BuildTestIndexFile(no_blobs, {{"a", 0, 0, {1}}})).code);
  EXPECT_EQ(common::kUnknown, ToWire("not an index").code);
}

TEST(DiskToWireTest, ABudgetBoundsTheNameColumnOfAStoredList) {
  // One stored bit stands for 2^20 documents without codes.
  BitEncoder bits;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 1u << 20}}, &bits).ok());
  bits.Write(0, 1);
  std::string list;
  bits.AppendTo(&list);
  const std::string file = StoredFile(1, {list}, 1);
  // The limit of 65536 bytes is far below the 2^20 bytes of the name column. The stream still
  // opens, since lists are expanded only during a fill.
  auto small = MakeDiskToWireStream(MakeStringReader(file), 1 << 16);
  ASSERT_TRUE(small.ok());
  bool failed;
  DrainStream(small->get(), &failed);
  EXPECT_TRUE(failed);
  const Converted fits = ToWire(file);
  ASSERT_FALSE(fits.failed);
  WireInvertedIndex chunk;
  ASSERT_TRUE(chunk.ParseFromString(Chunks(fits.bytes)[1]));
  // A document without a code takes one zero byte in the download, so a list of a few stored bytes
  // grows to 1048576 bytes here.
  EXPECT_EQ(std::string(1u << 20, '\0'), chunk.name_attachment_codes());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
