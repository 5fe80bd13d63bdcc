#include "ovra/strings/split.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

template <typename Delimiter, typename Rule>
Strings Collect(StringPiece text, Delimiter d) {
  Strings out;
  for (SplitIterator<Delimiter, Rule> it(text, d); !it.done(); it.Next()) {
    out.push_back(it.piece().ToString());
  }
  return out;
}

TEST(SplitTest, ToVector) {
  const struct {
    const char* text;
    const char* chars;
    Strings allow_empty;
    Strings skip_empty;
  } kCases[] = {
      {"a,,b,", ",", {"a", "", "b", ""}, {"a", "b"}},
      {"", ",", {""}, {}},
      {",", ",", {"", ""}, {}},
      {"abc", ",", {"abc"}, {"abc"}},
      {"a;b,c", ",;", {"a", "b", "c"}, {"a", "b", "c"}},
      {"abc", "", {"a", "b", "c"}, {"a", "b", "c"}},
      {"abc", nullptr, {"a", "b", "c"}, {"a", "b", "c"}},
      {"", "", {""}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Strings allow, skip;
    SplitToVectorAllowEmpty(c.text, c.chars, &allow);
    SplitToVectorSkipEmpty(c.text, c.chars, &skip);
    EXPECT_EQ(c.allow_empty, allow);
    EXPECT_EQ(c.skip_empty, skip);
  }
  Strings appended = {"keep"};
  SplitToVectorSkipEmpty("x y", " ", &appended);
  EXPECT_THAT(appended, ElementsAre("keep", "x", "y"));
}

TEST(SplitTest, Delimiters) {
  EXPECT_THAT((Collect<StringDelimiter, AllowEmpty>("a--b--", StringDelimiter("--"))),
              ElementsAre("a", "b", ""));
  EXPECT_THAT((Collect<StringDelimiter, AllowEmpty>("a-b", StringDelimiter("-"))),
              ElementsAre("a", "b"));
  EXPECT_THAT((Collect<StringDelimiter, AllowEmpty>("ab", StringDelimiter(""))),
              ElementsAre("a", "b"));
  EXPECT_THAT((Collect<StringDelimiter, AllowEmpty>("a-", StringDelimiter("--"))),
              ElementsAre("a-"));
  EXPECT_THAT((Collect<CharDelimiter, SkipEmpty>("//a//b/", CharDelimiter('/'))),
              ElementsAre("a", "b"));
  EXPECT_THAT((Collect<AnyCharDelimiter, AllowEmpty>("xy", AnyCharDelimiter(""))),
              ElementsAre("x", "y"));
}

TEST(SplitTest, IteratorKeepsItsOwnCopyOfATemporary) {
  SplitIterator<CharDelimiter, AllowEmpty> it(std::string("left right"), CharDelimiter(' '));
  EXPECT_EQ("left", it.piece().ToString());
  it.Next();
  EXPECT_EQ("right", it.piece().ToString());
  it.Next();
  EXPECT_TRUE(it.done());
}

TEST(SplitKeyValueTest, Cases) {
  const struct {
    const char* text;
    const char* value_chars;
    bool ok;
    const char* key;
    Strings values;
  } kCases[] = {
      {"k=v", "", true, "k", {"v"}},
      {"k==v", "", true, "k", {"v"}},
      {"k=a,b,,c", ",", true, "k", {"a", "b", "c"}},
      {"k=,,", ",", false, "k", {}},
      {"k=", "", false, "k", {}},
      {"novalue", "", false, "", {}},
      {"=v", "", true, "", {"v"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string key = "old";
    Strings values = {"old"};
    EXPECT_EQ(c.ok, SplitKeyValue(c.text, "=", c.value_chars, &key, &values));
    EXPECT_EQ(c.key, key);
    EXPECT_EQ(c.values, values);
  }
}

TEST(SplitKeyValuePairsTest, KeepsFailedPairs) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"old", "old"}};
  EXPECT_FALSE(SplitKeyValuePairs("a=1;b;c==3", "=", ";", &pairs));
  EXPECT_THAT(pairs, ElementsAre(std::make_pair(std::string("a"), std::string("1")),
                                 std::make_pair(std::string(), std::string()),
                                 std::make_pair(std::string("c"), std::string("3"))));
  EXPECT_TRUE(SplitKeyValuePairs("a:1, b:2", ":", ", ", &pairs));
  EXPECT_THAT(pairs, ElementsAre(std::make_pair(std::string("a"), std::string("1")),
                                 std::make_pair(std::string("b"), std::string("2"))));
  EXPECT_TRUE(SplitKeyValuePairs("only=one;x", "=", "", &pairs));
  EXPECT_THAT(pairs, ElementsAre(std::make_pair(std::string("only"), std::string("one;x"))));
}

}  // namespace
