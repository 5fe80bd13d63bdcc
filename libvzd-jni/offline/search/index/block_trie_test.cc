/*
 * Builds block tries in memory and checks the bytes written, the answers to lookups and prefix
 * iteration, and what happens when the data is damaged. The length-suffixed framing that carries a
 * trie's root is tested at the end. Most tries are built with several block sizes, since size 1
 * spreads even a few keys over several levels while 8192 keeps a small set in one leaf. A trie
 * opened with a cache of 0 reads its blocks as stored and is the reference that tries with decoded
 * blocks must match.
 */
#include "offline/search/index/block_trie.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/prefix_varint.h"
#include "offline/search/index/testing/trie_files.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

std::unique_ptr<BlockTrie> Open(const TrieEntries& entries, uint64_t block_size = 8192) {
  return BlockTrie::Create(MakeStringReader(BuildBlockTrieFile(entries, block_size)));
}

// A null iterator is reported as a marker entry, so that a test expecting an empty range cannot
// pass because a block was unreadable.
std::vector<std::string> Keys(const Trie& trie, const std::string& prefix) {
  std::vector<std::string> keys;
  std::unique_ptr<Trie::Iterator> it = trie.NewIterator(prefix);
  if (it == nullptr) return {"<no iterator>"};
  for (; !it->Done(); it->Next()) keys.push_back(it->key());
  return keys;
}

TEST(BlockTrieTest, WritesTheGoldenLeaf) {
  const std::string file = BuildBlockTrieFile({{"abc", "1"}, {"abd", "22"}, {"ab", ""}}, 8192);
  // The values 1 and 22 take the first three bytes, the key stream the next seven, then come the
  // root 01 00 03 07 (one level, offset 0, 3 value bytes, 7 key bytes) and its length 4. The key
  // stream holds the records (1, 4, abc, 2), (1, 2, d, 3) and (1, 1, nothing, 1), then the end
  // code 3 for the two-byte last key: 54 bits, rounded up to 7 bytes.
  EXPECT_EQ("31 32 32 49 98 D8 98 8A CC 37 01 00 03 07 04 00 00 00", HexBytes(file));
  std::unique_ptr<BlockTrie> trie = BlockTrie::Create(MakeStringReader(file));
  ASSERT_NE(nullptr, trie);
  std::unique_ptr<Trie::Iterator> it = trie->NewIterator("");
  ASSERT_NE(nullptr, it);
  std::vector<std::string> seen;
  for (; !it->Done(); it->Next()) seen.push_back(it->key() + "=" + it->value().ToString());
  EXPECT_EQ((std::vector<std::string>{"abc=1", "abd=22", "ab="}), seen);
}

TEST(BlockTrieTest, EmptyTrieIsOneLeafOfTheEndCode) {
  const std::string file = BuildBlockTrieFile({}, 8192);
  // The single byte 02 is the end code of an empty block. The root then names one level and a
  // block at offset 0 with no value bytes and one key stream byte.
  EXPECT_EQ("02 01 00 00 01 04 00 00 00", HexBytes(file));
  std::unique_ptr<BlockTrie> trie = BlockTrie::Create(MakeStringReader(file));
  ASSERT_NE(nullptr, trie);
  EXPECT_EQ(1u, trie->levels());
  // The empty key is a prefix of any key, so a lookup of it fails here only because the trie holds
  // none.
  EXPECT_FALSE(trie->FindPrefix("", nullptr, nullptr));
  EXPECT_FALSE(trie->FindPrefix("a", nullptr, nullptr));
  EXPECT_TRUE(Keys(*trie, "").empty());
  EXPECT_TRUE(Keys(*trie, "a").empty());
}

TEST(BlockTrieTest, RefusesKeysOutOfTrieOrder) {
  struct Case {
    std::string first, second;
    bool accepted;
  };
  // In trie order a key comes after all keys that extend it, so ab may follow abc but not precede
  // it, and the empty key can only come last. Otherwise bytes decide, compared unsigned: 0x7f
  // comes before 0x80, which a signed comparison would reverse. A repeated key is refused too.
  const Case cases[] = {
      {"ab", "abc", false}, {"abc", "ab", true}, {"b", "a", false},
      {"a", "a", false},    {"a", "b", true},    {"", "a", false},
      {"a", "", true},      {"\x7f", "\x80", true}, {"\x80", "\x7f", false},
  };
  for (const Case& c : cases) {
    common::StringWriter keys, values;
    StringDeltaBlockBuilder block(&keys, &values);
    ASSERT_TRUE(block.Add(c.first, "v", 1).ok());
    // The refusal has to come from Add itself, as Finish is not called on these blocks.
    common::Status s = block.Add(c.second, "w", 1);
    EXPECT_EQ(c.accepted, s.ok()) << c.first << " then " << c.second;
    if (!s.ok()) {
      EXPECT_EQ(common::kUnknown, s.code());
    }
  }
  // The same refusal through the trie builder.
  common::StringWriter out;
  WriteTracker tracker(&out);
  BlockTrieBuilder builder(&tracker, 8192);
  ASSERT_TRUE(builder.Add("ab", "", 0).ok());
  EXPECT_EQ(common::kUnknown, builder.Add("abc", "", 0).code());
}

TEST(BlockTrieTest, FindPrefixAnswersCompletionAndValue) {
  struct Case {
    TrieEntries entries;
    std::string key;
    TrieAnswer answer;
  };
  const TrieEntries two = {{"abcd", "D"}, {"abce", "E"}};
  const TrieEntries three = {{"abcd", "D"}, {"abce", "E"}, {"abc", "C"}};
  // The completion is what all keys starting with the probe share beyond it, and a value comes
  // along only when probe plus completion is itself a key. For ab, both sets complete with c, but
  // only the second holds abc and so returns C. The probe abd is absent although its first two
  // bytes match, and abcdx because it runs past a key.
  const Case cases[] = {
      {two, "ab", Found("c")},         {three, "ab", Found("c", "C")},
      {three, "abc", Found("", "C")},  {three, "abd", Absent()},
      {three, "abcd", Found("", "D")}, {three, "", Found("abc", "C")},
      {two, "abcdx", Absent()},        {two, "b", Absent()},
  };
  // The answers must not depend on whether the matching keys share a leaf or are split between
  // blocks.
  for (uint64_t block_size : {1, 8192}) {
    for (const Case& c : cases) {
      std::unique_ptr<BlockTrie> trie = Open(c.entries, block_size);
      ASSERT_NE(nullptr, trie);
      EXPECT_EQ(c.answer, FindAnswer(*trie, c.key)) << c.key << " " << block_size;
    }
  }
}

TEST(BlockTrieTest, IteratesThePrefixRangeInTrieOrder) {
  // The entries are listed in trie order, as the builder requires, so ab stands after abx and aby.
  const TrieEntries entries = {{"aa", "1"}, {"abx", "2"}, {"aby", "3"}, {"ab", "4"}, {"ac", "5"}};
  for (uint64_t block_size : {1, 4, 8192}) {
    std::unique_ptr<BlockTrie> trie = Open(entries, block_size);
    ASSERT_NE(nullptr, trie);
    // The prefix itself is the last key of its own range, so an iterator must not stop at the last
    // longer key.
    EXPECT_EQ((std::vector<std::string>{"abx", "aby", "ab"}), Keys(*trie, "ab")) << block_size;
    EXPECT_EQ((std::vector<std::string>{"aa", "abx", "aby", "ab", "ac"}), Keys(*trie, ""));
    EXPECT_EQ((std::vector<std::string>{"aby"}), Keys(*trie, "aby"));
    // This prefix sorts between aby and ab, inside the range of ab, yet no key starts with it.
    EXPECT_TRUE(Keys(*trie, "abz").empty());
    EXPECT_TRUE(Keys(*trie, "b").empty());
  }
}

TEST(BlockTrieTest, BlockSizeOneGivesNineLevelsForTwoHundredKeys) {
  TrieEntries entries;
  for (int i = 0; i < 200; ++i) {
    char key[8];
    snprintf(key, sizeof key, "k%03d", i);
    entries.push_back({key, std::to_string(i)});
  }
  std::unique_ptr<BlockTrie> trie = Open(entries, 1);
  ASSERT_NE(nullptr, trie);
  // Nine levels fit one key per leaf and two children per higher block: 200, 100, 50, 25, 13, 7,
  // 4, 2 and 1 blocks.
  EXPECT_EQ(9u, trie->levels());
  for (const auto& e : entries) {
    std::string completion;
    std::unique_ptr<MemBlock> value;
    ASSERT_TRUE(trie->FindPrefix(e.first, &completion, &value)) << e.first;
    // All keys have four characters, so none extends another and a whole key leaves nothing to
    // complete.
    EXPECT_EQ("", completion);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(e.second, value->AsStringPiece().ToString());
  }
  std::vector<std::string> expected;
  for (const auto& e : entries) expected.push_back(e.first);
  EXPECT_EQ(expected, Keys(*trie, ""));
  EXPECT_EQ((std::vector<std::string>{"k100", "k101", "k102", "k103", "k104", "k105", "k106",
                                      "k107", "k108", "k109"}),
            Keys(*trie, "k10"));
}

// The decoded blocks answer as the stored ones: for every probe, on a
// lookup that decodes a block and on one that finds it kept, and with a
// cache too small for the index blocks.
TEST(BlockTrieTest, DecodedBlocksAnswerAsStoredOnes) {
  const TrieEntries entries = MixedEntries(300);
  const std::vector<std::string> probes = ProbeKeys(entries);
  for (uint64_t block_size : {1, 64, 1024, 8192}) {
    const std::string file = BuildBlockTrieFile(entries, block_size);
    // With no blocks kept, this trie reads bit by bit and gives the expected answers for the other
    // two.
    std::unique_ptr<BlockTrie> stored = BlockTrie::Create(MakeStringReader(file), 0);
    std::unique_ptr<BlockTrie> decoded = BlockTrie::Create(MakeStringReader(file));
    std::unique_ptr<BlockTrie> small = BlockTrie::Create(MakeStringReader(file), 2);
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, decoded);
    ASSERT_NE(nullptr, small);
    int found = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& probe : probes) {
        const TrieAnswer want = FindAnswer(*stored, probe);
        found += want.found ? 1 : 0;
        ASSERT_EQ(want, FindAnswer(*decoded, probe)) << HexBytes(probe) << " block " << block_size;
        ASSERT_EQ(want, FindAnswer(*small, probe)) << HexBytes(probe) << " block " << block_size;
        const std::string value = ValueAnswer(*stored, probe);
        ASSERT_EQ(value, ValueAnswer(*decoded, probe)) << HexBytes(probe) << " block " << block_size;
        ASSERT_EQ(value, ValueAnswer(*small, probe)) << HexBytes(probe) << " block " << block_size;
      }
    }
    // Guards against a comparison that holds only because every lookup came back absent.
    EXPECT_GT(found, static_cast<int>(entries.size()));
  }
}

// Blocks whose keys written out whole would pass the decoding budget are
// read as stored, with the same answers.
// A value's note is made once from its own value, found again by the next
// lookup of the key, and stays usable while the memory handed out is held,
// even once the cache has let the block go. Blocks read as stored keep none.
TEST(BlockTrieTest, ValueNotesStayWithTheirValue) {
  const TrieEntries entries = MixedEntries(300);
  // Returns the text of the note, creating it from the found value when it has none yet; the two
  // markers tell a missing key from a value without a note. The caller's keep must stay untouched
  // for as long as the note is used.
  const auto noted = [](const BlockTrie& trie, const std::string& key, std::shared_ptr<MemBlock>* keep,
                        Trie::ValueNote** note) {
    StringPiece value;
    if (!trie.FindNotedValue(key, keep, &value, note)) return std::string("<absent>");
    if (*note == nullptr) return std::string("<none>");
    return *(*note)->Get<std::string>([value] { return std::make_shared<const std::string>(value.ToString()); });
  };
  for (uint64_t block_size : {64, 8192}) {
    const std::string file = BuildBlockTrieFile(entries, block_size);
    std::unique_ptr<BlockTrie> stored = BlockTrie::Create(MakeStringReader(file), 0);
    std::unique_ptr<BlockTrie> decoded = BlockTrie::Create(MakeStringReader(file));
    std::unique_ptr<BlockTrie> small = BlockTrie::Create(MakeStringReader(file), 2);
    std::shared_ptr<MemBlock> keep, again;
    Trie::ValueNote* note = nullptr;
    Trie::ValueNote* second = nullptr;
    for (const auto& e : entries) {
      const std::string& value = e.second;
      EXPECT_EQ("<none>", noted(*stored, e.first, &keep, &note));
      EXPECT_EQ(value, noted(*decoded, e.first, &keep, &note)) << HexBytes(e.first);
      EXPECT_EQ(value, noted(*decoded, e.first, &again, &second)) << HexBytes(e.first);
      // Equal pointers show that the second lookup reached the same note, not another one with
      // equal text.
      EXPECT_EQ(note, second) << HexBytes(e.first);
      EXPECT_EQ(value, noted(*small, e.first, &keep, &note)) << HexBytes(e.first);
      // Other lookups push the block out of the small cache.
      for (size_t k = 0; k < entries.size(); k += entries.size() / 8 + 1) {
        // These lookups use again and second, so keep still holds the memory behind note. The step
        // gives at most eight keys spread over the set: for 300 entries it is 300 / 8 + 1 = 38,
        // and the last index is 266.
        noted(*small, entries[k].first, &again, &second);
      }
      // The maker passed here would give a different text, so getting the value back proves that
      // the note made earlier is still there and the maker was not used.
      EXPECT_EQ(value, *note->Get<std::string>([] { return std::make_shared<const std::string>("remade"); }));
    }
    EXPECT_EQ("<absent>", noted(*decoded, "zz", &keep, &note));
  }
}

// The keys share 10000 bytes, which the key stream writes once per block but a decoded block would
// repeat. Written out whole, 600 keys of 10005 bytes take 6,003,000 bytes against a budget of
// 2,097,152, so they cannot all stay decoded together.
TEST(BlockTrieTest, BlocksOverTheDecodingBudgetAnswerAsStored) {
  const std::string shared(10000, 'p');
  TrieEntries entries;
  for (int i = 0; i < 600; ++i) {
    char tail[8];
    snprintf(tail, sizeof tail, "%05d", i);
    entries.push_back({shared + tail, std::to_string(i)});
  }
  const std::string file = BuildBlockTrieFile(entries, 8192);
  std::unique_ptr<BlockTrie> stored = BlockTrie::Create(MakeStringReader(file), 0);
  std::unique_ptr<BlockTrie> decoded = BlockTrie::Create(MakeStringReader(file));
  ASSERT_NE(nullptr, stored);
  ASSERT_NE(nullptr, decoded);
  ASSERT_GT(entries.size() * shared.size(), kBlockTrieDecodedBytes);
  // The tails run from 00000 to 00599, so the shared part completes with 00 and the shared part
  // plus 0 with one more 0. The probe ending in 1 lies after all keys, p needs a completion of
  // over 10000 bytes, and q matches nothing.
  for (const std::string& probe : {shared, shared + "0", shared + "00599", shared + "1", std::string("p"), std::string("q")}) {
    EXPECT_EQ(FindAnswer(*stored, probe), FindAnswer(*decoded, probe)) << probe.size();
  }
  for (const auto& e : entries) {
    ASSERT_EQ(Found("", e.second), FindAnswer(*decoded, e.first));
    ASSERT_EQ(e.second, ValueAnswer(*decoded, e.first));
  }
}

// A damaged block answers as stored: a lookup that ends before the damage
// still finds its key, one that meets it finds nothing.
TEST(BlockTrieTest, DamagedBlocksAnswerAsStored) {
  const TrieEntries entries = {{"abc", "22"}, {"abd", "3"}, {"ab", "1"}, {"bcd", "4"}, {"b", ""}, {"c", "55"}};
  std::vector<std::string> probes = ProbeKeys(entries);
  std::sort(probes.begin(), probes.end());
  // unique drops only neighbouring duplicates, hence the sort before it. Fewer probes matter here,
  // as all of them run for each damaged byte and flip.
  probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
  for (uint64_t block_size : {1, 8192}) {
    const std::string file = BuildBlockTrieFile(entries, block_size);
    ASSERT_FALSE(file.empty());
    int opened = 0;
    for (size_t at = 0; at < file.size(); ++at) {
      // The first three masks change one bit each, the last one all eight.
      for (uint8_t flip : {0x01, 0x10, 0x80, 0xff}) {
        std::string damaged = file;
        damaged[at] = static_cast<char>(damaged[at] ^ flip);
        std::unique_ptr<BlockTrie> stored = BlockTrie::Create(MakeStringReader(damaged), 0);
        std::unique_ptr<BlockTrie> decoded = BlockTrie::Create(MakeStringReader(damaged));
        ASSERT_EQ(stored == nullptr, decoded == nullptr);
        // Damage to the root can keep the trie from opening. Both tries must then refuse alike,
        // and there is nothing to look up.
        if (stored == nullptr) continue;
        ++opened;
        // The second pass repeats the lookups after the first has already met the damage, so an
        // answer must not change once blocks were kept or rejected.
        for (int pass = 0; pass < 2; ++pass) {
          for (const std::string& probe : probes) {
            // The flip is printed as an int, because a uint8_t would be streamed as a character.
            ASSERT_EQ(FindAnswer(*stored, probe), FindAnswer(*decoded, probe))
                << HexBytes(probe) << " byte " << at << " ^ " << int{flip} << " block " << block_size;
            ASSERT_EQ(ValueAnswer(*stored, probe), ValueAnswer(*decoded, probe))
                << HexBytes(probe) << " byte " << at << " ^ " << int{flip} << " block " << block_size;
          }
        }
      }
    }
    // Makes sure that some damaged files got past Create and were really searched.
    EXPECT_GT(opened, 0);
  }
}

TEST(BlockTrieTest, RefusesDamagedRoots) {
  struct Case {
    const char* what;
    std::string root;
  };
  // A valid pointer to the one-byte empty block that starts each file below: offset 0, no value
  // bytes, one key stream byte. The roots in the table are therefore refused for their level count
  // alone.
  std::string pointer;
  PrefixVarint::Append64(&pointer, 0);
  PrefixVarint::Append64(&pointer, 0);
  PrefixVarint::Append64(&pointer, 1);
  // The count must lie between 1 and kMaxBlockTrieLevels, which is 64. The zero count is built
  // with the fill constructor, as a plain literal would end at the zero byte.
  const Case cases[] = {
      {"no levels", std::string(1, '\0') + pointer},
      {"65 levels", std::string(1, 65) + pointer},
      {"cut level count", std::string(1, '\x80')},
  };
  for (const Case& c : cases) {
    std::string file = "\x02";
    ASSERT_TRUE(AppendLengthSuffixedBlock(c.root, &file).ok());
    EXPECT_EQ(nullptr, BlockTrie::Create(MakeStringReader(file))) << c.what;
  }
  // Three bytes cannot even hold the four-byte length word.
  EXPECT_EQ(nullptr, BlockTrie::Create(MakeStringReader("abc"))) << "short file";
  // A pointer that does not use up the root, or names bytes past the data,
  // loads no block.
  for (const std::string& bad : {pointer + "x", std::string("\x01\x05\x00\x09", 4)}) {
    std::string file = "\x02";
    ASSERT_TRUE(AppendLengthSuffixedBlock(std::string(1, 1) + bad, &file).ok());
    // Create succeeds because it reads the root without loading the block the pointer names; the
    // bad pointer shows only when a lookup or an iterator needs that block.
    std::unique_ptr<BlockTrie> trie = BlockTrie::Create(MakeStringReader(file));
    ASSERT_NE(nullptr, trie);
    EXPECT_FALSE(trie->FindPrefix("", nullptr, nullptr));
    EXPECT_EQ(nullptr, trie->NewIterator(""));
  }
}

TEST(LengthSuffixedBlockTest, LimitsAndPops) {
  std::string out = "x";
  // A block of exactly 1 << 20 bytes is the largest accepted. It is appended behind the existing
  // x, and its length follows in four little-endian bytes, 00 00 10 00.
  EXPECT_TRUE(AppendLengthSuffixedBlock(std::string(1 << 20, 'a'), &out).ok());
  EXPECT_EQ(1u + (1 << 20) + 4, out.size());
  EXPECT_EQ("00 00 10 00", HexBytes(out.substr(out.size() - 4)));
  std::string big = "y";
  EXPECT_EQ(common::kUnknown, AppendLengthSuffixedBlock(std::string((1 << 20) + 1, 'a'), &big).code());
  // A refused block leaves the output as it was.
  EXPECT_EQ("y", big);

  // The length is given to the string constructor explicitly, since the word contains zero bytes.
  // Popping takes both the word and the block off the end, leaving ab.
  std::string data = std::string("ab") + "xyz" + std::string("\x03\x00\x00\x00", 4);
  std::string block;
  ASSERT_TRUE(PopLengthSuffixedBlock(&data, &block).ok());
  EXPECT_EQ("xyz", block);
  EXPECT_EQ("ab", data);
  std::string three = "abc";
  EXPECT_EQ(common::kUnknown, PopLengthSuffixedBlock(&three, &block).code());
  // The word claims two bytes, but only one lies before it.
  std::string over = std::string("a") + std::string("\x02\x00\x00\x00", 4);
  EXPECT_EQ(common::kUnknown, PopLengthSuffixedBlock(&over, &block).code());
}

TEST(LengthSuffixedBlockTest, ReadIndexFooterNarrowsTheReader) {
  // Length word 10 in a 20-byte file: the 10 bytes before it, and 6 bytes left.
  std::string file = "012345" + std::string("ABCDEFGHIJ") + std::string("\x0a\x00\x00\x00", 4);
  std::unique_ptr<common::Reader> reader = MakeStringReader(file);
  std::string footer;
  // The reader is passed by address because it is replaced by one that ends where the footer
  // began.
  ASSERT_TRUE(ReadIndexFooter(&reader, &footer).ok());
  EXPECT_EQ("ABCDEFGHIJ", footer);
  EXPECT_EQ(6, reader->Size());
  char data[6];
  ASSERT_TRUE(reader->Read(0, 6, data).ok());
  EXPECT_EQ("012345", std::string(data, 6));

  // A footer beyond the first 4096 bytes read is read at its own offset.
  std::string large(5000, 'f');
  std::string framed = "head";
  // The framed data is 4 + 5000 + 4 = 5008 bytes, so the footer starts before the last 4096.
  ASSERT_TRUE(AppendLengthSuffixedBlock(large, &framed).ok());
  reader = MakeStringReader(framed);
  ASSERT_TRUE(ReadIndexFooter(&reader, &footer).ok());
  EXPECT_EQ(large, footer);
  EXPECT_EQ(4, reader->Size());

  struct Case {
    const char* what;
    std::string file;
  };
  // The last case names 0x100001 bytes, one over the limit of 1 << 20. Its file is longer than
  // that, so only the limit can refuse it.
  const Case refused[] = {
      {"three bytes", "abc"},
      {"length above the file", std::string("ab") + std::string("\x03\x00\x00\x00", 4)},
      {"length above the limit", std::string(1100000, 'a') + std::string("\x01\x00\x10\x00", 4)},
  };
  for (const Case& c : refused) {
    // Each case needs a new reader, as the previous one belongs to another file.
    reader = MakeStringReader(c.file);
    EXPECT_EQ(common::kUnknown, ReadIndexFooter(&reader, &footer).code()) << c.what;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
