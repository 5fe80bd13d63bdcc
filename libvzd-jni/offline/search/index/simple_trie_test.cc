/*
 * Tests the simple trie on blocks made by WriteSimpleTrie and on a few made by hand. Open turns a
 * block into a trie, or null if it is refused; EntryTexts and FindAnswer turn iteration and
 * lookups into values that can be compared. The damage tests separate what is refused on opening
 * from what is noticed only when a node is read.
 */
#include "offline/search/index/simple_trie.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/testing/simple_trie_writer.h"
#include "offline/search/index/testing/trie_files.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

std::unique_ptr<Trie> Open(const std::string& block) {
  auto trie = MakeSimpleTrie(std::make_unique<StringDataMemBlock>(block));
  return trie.ok() ? std::move(trie).value() : nullptr;
}

TEST(SimpleTrieTest, WriterMakesTheGoldenBlock) {
  // 04 is the length of the values area, 33 31 32 32 are the values 3, 1 and 22 of ab, abc and
  // abd, and the bit stream starts at A5.
  EXPECT_EQ("04 33 31 32 32 A5 30 31 FB 18 51 32 27 01",
            HexBytes(WriteSimpleTrie({{"abc", "1"}, {"abd", "22"}, {"ab", "3"}})));
}

TEST(SimpleTrieTest, AnswersLookupsAndIteration) {
  std::unique_ptr<Trie> trie = Open(WriteSimpleTrie({{"abc", "x"}, {"abd", "y"}, {"ab", "z"}}));
  ASSERT_NE(nullptr, trie);
  EXPECT_EQ((std::vector<std::string>{"abc=x", "abd=y", "ab=z"}), EntryTexts(*trie, ""));

  struct Case {
    std::string key;
    TrieAnswer answer;
  };
  // Key a ends inside the edge ab, so the answer is the missing b with ab's value. The empty key
  // finds the root, which has no value.
  const Case cases[] = {
      {"a", Found("b", "z")}, {"ab", Found("", "z")}, {"abe", Absent()}, {"", Found("")},
      {"abd", Found("", "y")}, {"abdx", Absent()},    {"b", Absent()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, FindAnswer(*trie, c.key)) << c.key;

  std::unique_ptr<Trie::Iterator> none = trie->NewIterator("abx");
  EXPECT_TRUE(none->Done());
  EXPECT_EQ("", none->key());
  EXPECT_EQ(nullptr, none->value().data());
  EXPECT_EQ((std::vector<std::string>{"abd=y"}), EntryTexts(*trie, "abd"));
  EXPECT_EQ((std::vector<std::string>{"abc=x", "abd=y", "ab=z"}), EntryTexts(*trie, "a"));
}

TEST(SimpleTrieTest, EmptyValueIsANonNullView) {
  // Value codes 2 (length 0) and 1 (no value): only the first is a key.
  std::unique_ptr<Trie> trie = Open(WriteSimpleTrie({{"a", ""}, {"bc", "v"}, {"bd", "w"}}));
  ASSERT_NE(nullptr, trie);
  std::unique_ptr<Trie::Iterator> it = trie->NewIterator("");
  ASSERT_FALSE(it->Done());
  EXPECT_EQ("a", it->key());
  EXPECT_NE(nullptr, it->value().data());
  EXPECT_EQ(0u, it->value().size());
  EXPECT_EQ((std::vector<std::string>{"a=", "bc=v", "bd=w"}), EntryTexts(*trie, ""));
  std::unique_ptr<MemBlock> value;
  ASSERT_TRUE(trie->FindPrefix("a", nullptr, &value));
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(0u, value->length());
  // value still holds the block from the lookup of a, so this also shows that a node without a
  // value resets it.
  ASSERT_TRUE(trie->FindPrefix("b", nullptr, &value));
  EXPECT_EQ(nullptr, value);
}

TEST(SimpleTrieTest, RefusesEmptyAndOverAnnouncedBlocks) {
  struct Case {
    const char* what;
    std::string block;
  };
  const Case cases[] = {
      {"empty", ""},
      {"five value bytes announced, four there", std::string("\x05") + "abcd"},
      {"cut header", "\x80"},
  };
  for (const Case& c : cases) {
    auto trie = MakeSimpleTrie(std::make_unique<StringDataMemBlock>(c.block));
    EXPECT_EQ(common::kUnknown, trie.status().code()) << c.what;
  }
  // Header and values fill the block and leave no bits for a root node; opening does not read the
  // tree, so it succeeds.
  EXPECT_TRUE(MakeSimpleTrie(std::make_unique<StringDataMemBlock>(std::string("\x04") + "abcd")).ok());
}

TEST(SimpleTrieTest, DamagedValuesAreNotReturned) {
  // The golden block with its header cut to 2 value bytes: values past the
  // area are refused instead of read.
  std::string block = WriteSimpleTrie({{"abc", "1"}, {"abd", "22"}, {"ab", "3"}});
  // Removing the values 3 and 1 leaves 22 as the area. Now ab reads offset 0 and abc offset 1,
  // while abd wants two bytes from offset 2, which is the end.
  block.erase(1, 2);
  block[0] = 2;
  std::unique_ptr<Trie> trie = Open(block);
  ASSERT_NE(nullptr, trie);
  std::unique_ptr<MemBlock> value;
  EXPECT_FALSE(trie->FindPrefix("abd", nullptr, &value));
  // The bad node abd ends the iteration, so ab, still waiting beneath it, is not returned.
  EXPECT_EQ((std::vector<std::string>{"abc=2"}), EntryTexts(*trie, ""));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
