/*
 * Pins the tokenizers to byte-exact expectations. Tokenizing and normalisation run through tables,
 * one row per input, with a loop that compares spans, text and prefix against what the row lists.
 * The viewport test goes from cell ids to digit strings, then checks that the emitted ancestors
 * are consistent with the cells they were derived from.
 */
#include "offline/search/query/query_tokenizer.h"

#include <gtest/gtest.h>

#include <set>

#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_cellunion.h"
#include "util/geometry/spherix_latlng.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Offsets count bytes of the raw query and end is exclusive, so "Apt" at the start is 0 to 3. An
// empty prefix marks a token that gets no typed-so-far text.
struct Expected {
  uint32_t begin;
  uint32_t end;
  std::string text;
  std::string prefix;
};

void ExpectTokens(const TokenizedQuery& got, const std::vector<Expected>& expected,
                  const std::string& what) {
  // A failed ASSERT_EQ returns from this helper only, so the calling loop still goes on to its
  // next row; it also keeps the indexing below within both lists.
  ASSERT_EQ(got.tokens.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got.tokens[i].begin, expected[i].begin) << what << " " << i;
    EXPECT_EQ(got.tokens[i].end, expected[i].end) << what << " " << i;
    EXPECT_EQ(got.tokens[i].text, expected[i].text) << what << " " << i;
    EXPECT_EQ(got.tokens[i].prefix, expected[i].prefix) << what << " " << i;
  }
}

// In "main st " a cursor at 5, just where "st" begins, still counts for "main", whose prefix then
// takes in the space; at 6 it gives "s" for "st". A cursor of 99 acts like the end of the query,
// and -4 yields no prefix. The sign "#" becomes a token before "5", "A3", "12B" and "7", but not
// before "AB" or "12BC", nor when nothing follows it.
TEST(QueryTokenizerTest, SpansSignsAndPrefixes) {
  struct Case {
    std::string query;
    bool prefix_mode;
    int32_t cursor;
    std::vector<Expected> tokens;
  } cases[] = {
      {"Apt #5", true, 6, {{0, 3, "apt", ""}, {4, 5, "#", ""}, {5, 6, "5", "5"}}},
      {"Apt #5", false, 6, {{0, 3, "apt", ""}, {4, 5, "#", ""}, {5, 6, "5", ""}}},
      {"#", true, 1, {}},
      {"#AB", false, 0, {{1, 3, "ab", ""}}},
      {"#12BC", false, 0, {{1, 5, "12bc", ""}}},
      {"#A3 x", false, 0, {{0, 1, "#", ""}, {1, 3, "a3", ""}, {4, 5, "x", ""}}},
      {"# 12B", false, 0, {{0, 1, "#", ""}, {2, 5, "12b", ""}}},
      {"#7-", false, 0, {{0, 1, "#", ""}, {1, 2, "7", ""}}},
      {"main st ", true, 8, {{0, 4, "main", ""}, {5, 7, "st", "st "}}},
      {"main st", true, 7, {{0, 4, "main", ""}, {5, 7, "st", "st"}}},
      {"main st ", true, 6, {{0, 4, "main", ""}, {5, 7, "st", "s"}}},
      {"main st ", true, 5, {{0, 4, "main", "main "}, {5, 7, "st", ""}}},
      {"main st ", false, 8, {{0, 4, "main", ""}, {5, 7, "st", ""}}},
      {"main st ", true, 99, {{0, 4, "main", ""}, {5, 7, "st", "st "}}},
      {"main st ", true, -4, {{0, 4, "main", ""}, {5, 7, "st", ""}}},
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", false, 0, {{0, 9, "abc", ""}}},
      {"", true, 0, {}},
  };
  auto tokenizer = MakeFliskTokenizer();
  for (const Case& c : cases) {
    TokenizedQuery got = tokenizer->Tokenize(c.query, c.prefix_mode, c.cursor);
    EXPECT_EQ(got.query, c.query);
    // The cursor is part of the label because several rows share the query "main st ".
    ExpectTokens(got, c.tokens, c.query + "@" + std::to_string(c.cursor));
  }
}

TEST(QueryTokenizerTest, Normalisation) {
  // The row with a NUL passes its length of 5, since a plain literal would stop at the NUL. The
  // malformed byte is split from "cd" because a hex escape would otherwise swallow those letters
  // as digits.
  struct Case {
    std::string bytes;
    bool abbreviation;
    std::string expected;
  } cases[] = {
      {"\xE3\x81\x8C", false, "\xE3\x82\xAB"},      // hiragana GA -> katakana KA
      {"\xE3\x81\x81", false, "\xE3\x82\xA2"},      // small A -> full-size A
      {"\xE3\x82\xAC", false, "\xE3\x82\xAC"},      // katakana GA stays voiced
      {"\xE3\x82\x94", false, "\xE3\x83\xB4"},      // hiragana VU keeps its voicing
      {"O\xE2\x80\x99Hara", false, "o'hara"},       // right quotation mark
      {"U.S. A", true, "usa"},                      // an initialism loses its dots
      {"U.S.", false, "u.s."},
      {std::string("ab\0cd", 5), false, "ab"},      // NUL ends the token
      {"ab\xFF" "cd", false, "ab"},                 // so does a malformed byte
      {"\xEF\xBF\xBDx", false, "\xEF\xBF\xBDx"},    // a real U+FFFD is kept
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeQueryToken(c.bytes, c.abbreviation), c.expected) << c.bytes;
  }
  // Lower-casing keeps the width: a full-width A becomes a full-width a here, whereas Tokenize
  // folds it to the ASCII letter.
  EXPECT_EQ(MakeFliskTokenizer()->Normalize("\xEF\xBC\xA1" "Bc"), "\xEF\xBD\x81" "bc");
}

TEST(QueryTokenizerTest, AbbreviationTokens) {
  auto tokenizer = MakeFliskTokenizer();
  TokenizedQuery got = tokenizer->Tokenize("U.S.A. road", false, 0);
  ASSERT_FALSE(got.tokens.empty());
  EXPECT_EQ(got.tokens[0].text, "usa");
  EXPECT_EQ(got.tokens.back().text, "road");
}

TEST(QueryTokenizerTest, TokenRangeText) {
  TokenizedQuery got = MakeFliskTokenizer()->Tokenize("Main  St, Springfield", false, 0);
  ASSERT_EQ(got.tokens.size(), 3u);
  // The range ends where its last token ends, so both inner spaces are kept and the comma after
  // "St" is not: bytes 0 to 8.
  EXPECT_EQ(TokenRangeText(got, 0, 2).as_string(), "Main  St");
  EXPECT_EQ(TokenRangeText(got, 1, 3).as_string(), "St, Springfield");
  EXPECT_EQ(TokenRangeText(got, 1, 1).size(), 0u);
  // With three tokens a last of 4 is out of range, and the result is empty instead of being cut
  // down to the tokens that exist.
  EXPECT_EQ(TokenRangeText(got, 2, 4).size(), 0u);
  EXPECT_EQ(TokenRangeText(got, -1, 1).size(), 0u);
}

TEST(ViewportTokenizerTest, CellTokens) {
  // A cell at level 3 on face 2 with child positions 1, 3, 0.
  const SpherixCellId cell = SpherixCellId::FromFace(2).child(1).child(3).child(0);
  EXPECT_EQ(CellToken(cell.id()), "2130");
  EXPECT_EQ(CellToken(SpherixCellId::FromFace(5).id()), "5");
  const SpherixCap cap(SpherixLatLng::FromDegrees(48.85, 2.35).ToPoint(),
                       SpherixAngle::Radians(1e-4));
  ViewportTokenizer viewport(cap);
  ASSERT_FALSE(viewport.cells().empty());
  EXPECT_LE(viewport.cells().size(), 8u);
  const std::vector<std::string> cells = viewport.CellTokens();
  std::set<std::string> ancestors;
  for (const std::string& token : viewport.CellAndAncestorTokens()) {
    EXPECT_TRUE(ancestors.insert(token).second) << "emitted twice: " << token;
  }
  for (const std::string& token : cells) {
    // One face digit plus at most kMaxLevel, 14, level digits.
    EXPECT_LE(token.size(), 15u);
    // Each proper prefix of a cell token names an ancestor: "2130" needs "213", "21" and "2".
    for (size_t n = 1; n < token.size(); ++n) EXPECT_EQ(ancestors.count(token.substr(0, n)), 1u);
  }
  // Two kept level-3 cells of face 2 with one parent: the second adds nothing.
  std::vector<SpherixCellId> ids = {cell, SpherixCellId::FromFace(2).child(1).child(3).child(2)};
  // Only two of the parent's four children are given, so they stay separate cells and do not merge
  // into "213".
  SpherixCellUnion siblings;
  siblings.InitSwap(&ids);
  ViewportTokenizer two(siblings);
  EXPECT_EQ(two.CellTokens(), (std::vector<std::string>{"2130", "2132"}));
  // Ancestors come out deepest first; the climb from "2132" stops at once because "213" is already
  // there.
  EXPECT_EQ(two.CellAndAncestorTokens(), (std::vector<std::string>{"213", "21", "2"}));
  EXPECT_TRUE(ViewportTokenizer(SpherixCap::Empty()).CellTokens().empty());
  EXPECT_TRUE(ViewportTokenizer(SpherixCap::Empty()).CellAndAncestorTokens().empty());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
