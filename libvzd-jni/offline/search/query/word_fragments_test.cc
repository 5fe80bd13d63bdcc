/*
 * Checks the matchers that turn typed words into stopword, near-me and special-word fragments, and
 * then the documents and assignments those fragments give. Helpers serialize constraint protos
 * into trie values, so a test can use either a built-in trie or a small one of its own. Matches
 * expected to succeed go through MatchWords, while error codes are read through FailureCode, which
 * calls the matcher directly. The special-word tests also need an index: the matcher looks up
 * country and street language terms through a recording cache, and the fragment combines the
 * document lists found.
 */
#include "offline/search/query/word_fragments.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/recording_index_cache.h"
#include "offline/search/query/testing/test_trie.h"
#include "offline/search/words/word_tries.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

// Shard 0 throughout; documents order by tile first, so Doc(0, 5) comes before Doc(1, 1).
DocId Doc(TileId tile, LocalDocId local) { return MakeDocId(MakeShardTile(0, tile), local); }

// One "tag" section over two tiles:
//   country:AU 0:{1, 2, 3}   country:NZ 0:{5, 6} 1:{1}
//   street_language:en 0:{2, 3, 5} 1:{1, 2}
//   street_language:de 0:{4}   street_language:es 1:{3}
std::unique_ptr<InvertedIndex> OpenTagIndex() {
  // There is deliberately no country:SG term: a special word limited to SG finds nothing to stand
  // on and yields no fragment.
  return OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"tag"}}, 2),
                            {{"country:AU", 0, 0, {1, 2, 3}},
                             {"country:NZ", 0, 0, {5, 6}},
                             {"country:NZ", 1, 0, {1}},
                             {"street_language:en", 0, 0, {2, 3, 5}},
                             {"street_language:en", 1, 0, {1, 2}},
                             {"street_language:de", 0, 0, {4}},
                             {"street_language:es", 1, 0, {3}}}));
}

// Pairs are language, then region. Both fields are set even when the string is empty, unlike
// SpecialValue, which leaves empty fields unset.
std::string StopwordValue(const std::vector<std::pair<std::string, std::string>>& constraints) {
  StopwordConstraintSetProto set;
  for (const auto& c : constraints) {
    StopwordConstraintProto* constraint = set.add_constraint();
    constraint->set_language(c.first);
    constraint->set_region(c.second);
  }
  return set.SerializeAsString();
}

std::string NearMeValue(const std::vector<std::string>& languages) {
  NearMeLanguagesProto set;
  for (const std::string& language : languages) set.add_language(language);
  return set.SerializeAsString();
}

// An empty string here means that the proto field stays unset.
struct Special {
  std::string country;
  std::string language;
};

// Only the before side is ever set, so a matcher built for the after side must ignore these
// values.
std::string SpecialValue(const std::vector<Special>& constraints) {
  SpecialWordConstraintSetProto set;
  for (const Special& c : constraints) {
    SpecialWordConstraintProto* constraint = set.add_constraint();
    if (!c.country.empty()) constraint->set_country(c.country);
    if (!c.language.empty()) constraint->set_street_language(c.language);
    constraint->set_before(true);
  }
  return set.SerializeAsString();
}

// The size of each assignment list.
std::vector<size_t> ListSizes(const Assignments& lists) {
  std::vector<size_t> sizes;
  for (const AssignmentList& list : lists) sizes.push_back(list.size());
  return sizes;
}

// One list without assignments: the fragment stands on the document but assigns no token. An outer
// vector of size zero means instead that it does not stand there at all.
const std::vector<size_t> kOneEmptyList = {0};

// Parsing this must fail, so a code 2 proves that the value was read and a code 0 that it was not.
// The literal is split because "a" and "b" are hex digits and would otherwise be taken into the
// \x05 escape.
const char kBadValue[] = "\x0a\x05" "ab";  // a field longer than the value

// Whether the matcher accepts the words (the last typed as `prefix`).
bool Accepts(const grammar::TerminalMatcher& matcher, const std::vector<std::string>& words,
             const std::string& prefix = "") {
  // The tokens and fragments end with this call; only whether something matched survives.
  std::vector<QueryToken> tokens;
  return !MatchWords(matcher, words, prefix, &tokens).empty();
}

// Returns 0 on success and leaves `logged` untouched then, so callers preset it to see whether it
// was written. `words` must not be empty, since the prefix goes on the last token.
int FailureCode(const grammar::TerminalMatcher& matcher, const std::vector<std::string>& words,
                const std::string& prefix, int* logged) {
  std::vector<QueryToken> tokens = TextTokens(words);
  tokens.back().prefix = prefix;
  auto result = matcher.Match(grammar::Query(&tokens));
  if (result.ok()) return 0;
  *logged = result.status().logged_code();
  return result.status().code();
}

// The region may come inside the language tag or on its own: "pt-BR" and "pt" with "BR" both
// accept "perto de". Words are matched as one phrase against whole keys, so "perto" alone fails,
// while "perto" plus the typed prefix "d" passes because "perto d" begins "perto de". A longer
// word such as "nearby" does not pass on the strength of "near".
TEST(StopwordMatcherTest, BuiltInWordsByLanguageAndRegion) {
  struct Case {
    const char* language;
    const char* region;
    std::vector<std::string> words;
    const char* prefix;
    bool accepted;
  } cases[] = {
      {"pt-BR", "", {"perto", "de"}, "", true},
      {"pt", "BR", {"perto", "de"}, "", true},
      {"pt-PT", "", {"perto", "de"}, "", false},
      {"zh-CN", "", {"的"}, "", true},
      {"zh-TW", "", {"的"}, "", true},
      {"ko", "", {"的"}, "", false},
      {"en", "", {"near"}, "", true},
      {"en", "IN", {"near"}, "", true},
      {"en", "IN", {"behind"}, "", true},
      {"en", "GB", {"behind"}, "", false},
      {"fr", "FR", {"#"}, "", true},
      {"en", "", {"nearby"}, "", false},
      // While typed: any stored key beginning with the typed text.
      {"pt", "", {"pert"}, "pert", true},
      {"pt", "", {"perto", "d"}, "d", true},
      {"en", "", {"pert"}, "pert", false},
      {"pt", "", {"perto"}, "", false},
  };
  for (const Case& c : cases) {
    // Language and region are fixed when the matcher is built, hence a new one for each row.
    StopwordMatcher matcher(MakeStopwordTrie(), c.language, c.region);
    EXPECT_EQ(Accepts(matcher, c.words, c.prefix), c.accepted)
        << c.language << "-" << c.region << " " << c.words.back() << " " << c.prefix;
  }
}

// One character can be a stopword without being in the trie: punctuation and lone letters pass
// even for the language "xx". Digits do not, nor do two letters. Hangul and Han characters need an
// entry for the language, so "의" passes in ko but not in en. The euro sign (U+20AC) passes
// although it lies above the refused U+1100, so the rule is not a single cut-off by code point.
TEST(StopwordMatcherTest, SingleCharacters) {
  struct Case {
    const char* text;
    const char* language;
    bool accepted;
  } cases[] = {
      {",", "ja", true},          {"-", "xx", true},           {"x", "fi", true},
      {"\xC3\xA9", "de", true},   // é
      {"\xD0\xB6", "en", true},   // Cyrillic zhe
      {"\xE1\x83\x90", "en", true},   // Georgian an (U+10D0), below the CJK test
      {"\xE1\x84\x80", "ko", false},  // Hangul choseong kiyeok (U+1100)
      {"\xE2\x82\xAC", "en", true},   // euro sign
      {"中", "zh", false},        {"的", "zh", true},          {"의", "ko", true},
      {"가", "ko", false},        {"의", "en", false},         {"の", "ja", false},
      {"5", "en", false},         {"0", "xx", false},          {"xy", "xx", false},
  };
  for (const Case& c : cases) {
    StopwordMatcher matcher(MakeStopwordTrie(), c.language, "");
    EXPECT_EQ(Accepts(matcher, {c.text}), c.accepted) << c.text << " " << c.language;
  }
}

// A stopword does not restrict the result: it matches every document, at a small cost in prescore,
// and assigns its token the type STOPWORD. No index is involved, so the document asked about is
// arbitrary.
TEST(StopwordMatcherTest, FragmentStandsEverywhereAsStopword) {
  StopwordMatcher matcher(MakeStopwordTrie(), "en", "");
  std::vector<QueryToken> tokens;
  Fragments found = MatchWords(matcher, {"the"}, "", &tokens);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->DebugString(), "stopword");
  std::unique_ptr<DocIterator> docs = found[0]->MakeDocIterator();
  EXPECT_TRUE(docs->MatchesAllDocs());
  // -0.5 is exact in binary, so comparing with EXPECT_EQ is sound.
  EXPECT_EQ(docs->Prescore(), -0.5);
  auto lists = found[0]->GetAssignments(Doc(1, 7));
  ASSERT_TRUE(lists.ok());
  ASSERT_EQ(lists.value().size(), 1u);
  ASSERT_EQ(lists.value()[0].size(), 1u);
  EXPECT_EQ(lists.value()[0][0].type, STOPWORD);
}

TEST(StopwordMatcherTest, ValuesAreReadOnlyUntilAccepted) {
  // "ab" accepts before the walk reaches "abc"; "abd" is never read after
  // "abc" accepted; a value that does not parse is code 2.
  const std::string en = StopwordValue({{"en", ""}});
  // The third row lists "abd" first, yet expects the bad "abc" to be read first: the walk follows
  // key order, not the order of the table. In the last row "ab" parses but holds for fr only, so
  // the walk goes on to the bad value and fails.
  struct Case {
    TrieEntries entries;
    std::vector<std::string> words;
    const char* prefix;
    int code;
  } cases[] = {
      {{{"ab", en}, {"abc", kBadValue}}, {"ab"}, "ab", 0},
      {{{"abc", en}, {"abd", kBadValue}}, {"ab"}, "ab", 0},
      {{{"abd", en}, {"abc", kBadValue}}, {"ab"}, "ab", 2},
      {{{"ab", kBadValue}}, {"ab"}, "", 2},
      {{{"ab", StopwordValue({{"fr", ""}})}, {"abc", kBadValue}}, {"ab"}, "ab", 2},
  };
  for (const Case& c : cases) {
    StopwordMatcher matcher(MakeTestTrie(c.entries), "en", "");
    // Preset to a value no case expects, so that the 0 checked below must have been written by the
    // failure.
    int logged = -1;
    EXPECT_EQ(FailureCode(matcher, c.words, c.prefix, &logged), c.code) << c.entries[0].first;
    if (c.code != 0) {
      EXPECT_EQ(logged, 0);
    }
  }
}

// The request's language and region are made up, so only a constraint that limits neither of them
// can accept the word.
TEST(StopwordMatcherTest, EmptyConstraintHoldsEverywhere) {
  StopwordMatcher matcher(MakeTestTrie({{"zz", StopwordValue({{"", ""}})}}), "xx", "YY");
  EXPECT_TRUE(Accepts(matcher, {"zz"}));
}

// The stored language has to begin the request's language, not the reverse: "en-GB" gets the
// English phrases, but "e" does not. An unfinished phrase counts only while it is typed, so "ne"
// passes as a prefix and fails as a whole word.
TEST(NearMeMatcherTest, PhrasesOfALanguagePrefix) {
  // Owned outside the loop because the matchers are given a plain pointer to it.
  std::unique_ptr<Trie> trie = MakeNearMeTrie();
  struct Case {
    std::vector<std::string> words;
    const char* prefix;
    const char* language;
    bool accepted;
  } cases[] = {
      {{"near", "me"}, "", "en", true},
      {{"near", "me"}, "", "en-GB", true},
      {{"near", "me"}, "", "e", false},
      {{"near", "me"}, "", "fr", false},
      {{"ne"}, "ne", "en", true},
      {{"ne"}, "ne", "en-GB", true},
      {{"ne"}, "", "en", false},
      {{"near", "m"}, "m", "en", true},
      {{"ne"}, "ne", "ja", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Accepts(*MakeNearMeMatcher(trie.get(), c.language), c.words, c.prefix), c.accepted)
        << c.words.back() << " " << c.prefix << " " << c.language;
  }
}

TEST(NearMeMatcherTest, FragmentAndValues) {
  // The request is in fr, which the first listed language, de, does not cover, so the match rests
  // on the second entry.
  std::unique_ptr<Trie> trie =
      MakeTestTrie({{"anywhere", NearMeValue({"de", ""})}, {"broken", kBadValue}});
  std::vector<QueryToken> tokens;
  Fragments found = MatchWords(*MakeNearMeMatcher(trie.get(), "fr"), {"anywhere"}, "", &tokens);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->DebugString(), "near_me");
  std::unique_ptr<DocIterator> docs = found[0]->MakeDocIterator();
  EXPECT_TRUE(docs->MatchesAllDocs());
  EXPECT_EQ(docs->Prescore(), 0.0);
  auto lists = found[0]->GetAssignments(Doc(0, 3));
  ASSERT_TRUE(lists.ok());
  // In contrast to a stopword, which assigns its token, this fragment accepts the document with
  // nothing assigned, and its prescore is neutral.
  EXPECT_EQ(ListSizes(lists.value()), kOneEmptyList);

  int logged = -1;
  // The bad value is reached both by its whole key and by a typed prefix of it; either way the
  // match fails instead of skipping the entry.
  EXPECT_EQ(FailureCode(*MakeNearMeMatcher(trie.get(), "fr"), {"broken"}, "", &logged), 2);
  EXPECT_EQ(FailureCode(*MakeNearMeMatcher(trie.get(), "fr"), {"b"}, "b", &logged), 2);
  EXPECT_EQ(logged, 0);
}

// Gives the tests one tag index behind a cache that records lookups and can be told to fail. The
// index is declared before the cache because the cache is built from its pointer, and members are
// destroyed in reverse, so the cache goes first.
class SpecialWordMatcherTest : public ::testing::Test {
 protected:
  SpecialWordMatcherTest() : index_(OpenTagIndex()), cache_(index_.get()) {}

  // The fragment's text, or "" for no fragment.
  std::string MatchText(const Trie& trie, bool before, uint32_t kind, const std::string& word,
                        const std::string& prefix = "") {
    Fragments found = MatchWords(SpecialWordMatcher(&trie, &cache_, before, kind), {word}, prefix,
                                 &tokens_);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot be used in a function that returns a string.
    EXPECT_LE(found.size(), 1u);
    return found.empty() ? "" : found[0]->DebugString();
  }

  std::unique_ptr<InvertedIndex> index_;
  RecordingIndexCache cache_;
  // A member, so the tokens outlast the fragments that a test body holds.
  std::vector<QueryToken> tokens_;
};

// The expected text ends with the constraints that were kept, sorted, as language, colon and
// country, with the colon dropped when a part is absent. The same word may differ by side: "ch" is
// German before the name and English after it. A typed "ex" finds the same entry as the whole
// "ext".
TEST_F(SpecialWordMatcherTest, BuiltInWordsBySide) {
  std::unique_ptr<Trie> directional = MakeDirectionalTrie();
  std::unique_ptr<Trie> types = MakeVisibleTypeTrie();
  std::unique_ptr<Trie> numbers = MakeStreetNumIdTrie();
  // An empty `text` means that no fragment is expected.
  struct Case {
    const Trie* trie;
    uint32_t kind;
    const char* word;
    const char* prefix;
    bool before;
    const char* text;
  } cases[] = {
      {directional.get(), kDirectionalWord, "ext", "", true, "special_word:directional:en:AU,en:NZ"},
      {directional.get(), kDirectionalWord, "ext", "", false, "special_word:directional:en:AU,en:NZ"},
      {directional.get(), kDirectionalWord, "ex", "ex", true, "special_word:directional:en:AU,en:NZ"},
      {directional.get(), kDirectionalWord, "north", "", false, "special_word:directional:en"},
      // SG is not in the index.
      {directional.get(), kDirectionalWord, "blk", "", true, ""},
      {directional.get(), kDirectionalWord, "ext", "ext", true, "special_word:directional:en:AU,en:NZ"},
      {types.get(), kVisibleTypeWord, "chaussee", "", true, "special_word:visible_type:de"},
      {types.get(), kVisibleTypeWord, "chaussee", "", false, ""},
      {types.get(), kVisibleTypeWord, "ch", "", true, "special_word:visible_type:de"},
      {types.get(), kVisibleTypeWord, "ch", "", false,
       "special_word:visible_type:en,en:AU"},
      {numbers.get(), kStreetNumIdWord, "#", "", true, "special_word:street_num_id:es"},
      {numbers.get(), kStreetNumIdWord, "nowhere", "", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchText(*c.trie, c.before, c.kind, c.word, c.prefix), c.text)
        << c.word << " " << c.prefix << " " << c.before;
  }
}

// Within one constraint a document must carry both the country and the language; the constraints
// are then joined. In tile 0, AU {1, 2, 3} with en {2, 3, 5} leaves {2, 3}, and NZ {5, 6} with en
// leaves {5}. In tile 1, NZ {1} with en {1, 2} leaves {1}.
TEST_F(SpecialWordMatcherTest, DocumentsAreTheUnionOfCountryAndLanguage) {
  std::unique_ptr<Trie> directional = MakeDirectionalTrie();
  Fragments found =
      MatchWords(SpecialWordMatcher(directional.get(), &cache_, true, kDirectionalWord), {"ext"},
                 "", &tokens_);
  ASSERT_EQ(found.size(), 1u);
  // Country first, then language, constraint by constraint. The English term is looked up twice,
  // once for AU and once for NZ, rather than shared.
  EXPECT_EQ(cache_.lookups,
            (std::vector<std::string>{"tag|country:AU", "tag|street_language:en", "tag|country:NZ",
                                      "tag|street_language:en"}));
  const std::vector<DocId> expected = {Doc(0, 2), Doc(0, 3), Doc(0, 5), Doc(1, 1)};
  EXPECT_EQ(AllDocs(found[0]->MakeDocIterator().get()), expected);
  // In ascending order, then rewound.
  for (DocId doc : {Doc(0, 1), Doc(0, 2), Doc(0, 4), Doc(0, 5), Doc(1, 1), Doc(1, 2), Doc(0, 3)}) {
    auto lists = found[0]->GetAssignments(doc);
    ASSERT_TRUE(lists.ok());
    // Documents outside the set must give no list, not an error: Doc(0, 1) is in AU but not
    // English, and Doc(1, 2) is English but not in NZ. The final Doc(0, 3) goes back from tile 1
    // to tile 0.
    const bool in = std::find(expected.begin(), expected.end(), doc) != expected.end();
    EXPECT_EQ(ListSizes(lists.value()), in ? kOneEmptyList : std::vector<size_t>()) << doc;
  }
}

// Such a constraint still produces a fragment, but adds no documents and causes no lookup. Next to
// a usable constraint it leaves that one's documents unchanged.
TEST_F(SpecialWordMatcherTest, ConstraintWithNeitherFieldStandsOnNoDocument) {
  std::unique_ptr<Trie> trie = MakeTestTrie(
      {{"open", SpecialValue({{"", ""}})}, {"mixed", SpecialValue({{"AU", ""}, {"", ""}})}});
  Fragments open =
      MatchWords(SpecialWordMatcher(trie.get(), &cache_, true, kPremiseWord), {"open"}, "", &tokens_);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->DebugString(), "special_word:premise:");
  EXPECT_TRUE(AllDocs(open[0]->MakeDocIterator().get()).empty());
  EXPECT_TRUE(open[0]->GetAssignments(Doc(0, 1)).value().empty());
  // Checked before the next match, which looks up country:AU and would fill the record.
  EXPECT_TRUE(cache_.lookups.empty());

  Fragments mixed = MatchWords(SpecialWordMatcher(trie.get(), &cache_, true, kPremiseWord),
                               {"mixed"}, "", &tokens_);
  ASSERT_EQ(mixed.size(), 1u);
  // The empty part sorts before "AU", although the AU constraint comes first in the value.
  EXPECT_EQ(mixed[0]->DebugString(), "special_word:premise:,AU");
  // With no language given, the country's whole list stands: AU is {1, 2, 3} in tile 0.
  EXPECT_EQ(AllDocs(mixed[0]->MakeDocIterator().get()),
            (std::vector<DocId>{Doc(0, 1), Doc(0, 2), Doc(0, 3)}));
  // The after side was never set.
  EXPECT_TRUE(MatchWords(SpecialWordMatcher(trie.get(), &cache_, false, kPremiseWord), {"mixed"},
                         "", &tokens_)
                  .empty());
}

// Unlike the stopword matcher, this one gathers constraints from the keys it walks. Typing "good"
// as a prefix therefore also reads the bad "goods" and fails, while the whole word reads only its
// own value.
TEST_F(SpecialWordMatcherTest, FailuresEndTheMatch) {
  std::unique_ptr<Trie> trie =
      MakeTestTrie({{"good", SpecialValue({{"AU", ""}})}, {"goods", kBadValue}});
  SpecialWordMatcher matcher(trie.get(), &cache_, true, kDirectionalWord);
  int logged = -1;
  // Every value of the walk is read: no early stop.
  EXPECT_EQ(FailureCode(matcher, {"good"}, "good", &logged), 2);
  EXPECT_EQ(logged, 0);
  EXPECT_EQ(FailureCode(matcher, {"good"}, "", &logged), 0);
  // The matcher holds a pointer to the cache, so the change affects the one already built. A
  // failed lookup comes out as code 2 and keeps the cache's own code, 7, as the logged code.
  cache_.fail_with = 7;
  EXPECT_EQ(FailureCode(matcher, {"good"}, "", &logged), 2);
  EXPECT_EQ(logged, 7);
}

// Drives the fragment by hand, without trie or index, to pin the order of calls: AddEntry for each
// constraint, Finish once, then the queries. {2, 4, 6} with {4, 6, 8} leaves {4, 6}; the SG entry
// has no language list, so its {9} stands whole, and the union is {4, 6, 9}.
TEST(SpecialWordQueryFragmentTest, FinishOnceAndAssignOnlyAfter) {
  SpecialWordQueryFragment fragment(kStreetNumIdWord);
  fragment.AddEntry("AU", std::make_unique<VectorDocIterator>(std::vector<DocId>{2, 4, 6}), "en",
                    std::make_unique<VectorDocIterator>(std::vector<DocId>{4, 6, 8}));
  fragment.AddEntry("SG", std::make_unique<VectorDocIterator>(std::vector<DocId>{9}), "", nullptr);
  // Before Finish the iterator is merely empty, whereas asking for assignments is an error.
  EXPECT_TRUE(AllDocs(fragment.MakeDocIterator().get()).empty());
  auto early = fragment.GetAssignments(4);
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.status().code(), 2);
  EXPECT_EQ(early.status().logged_code(), 0);

  ASSERT_TRUE(fragment.Finish().ok());
  // A second Finish is refused, and the checks below show that the result of the first one stays
  // usable.
  common::Status again = fragment.Finish();
  EXPECT_EQ(again.code(), 2);
  EXPECT_EQ(again.logged_code(), 0);
  EXPECT_EQ(fragment.DebugString(), "special_word:street_num_id:en:AU,SG");
  EXPECT_EQ(AllDocs(fragment.MakeDocIterator().get()), (std::vector<DocId>{4, 6, 9}));
  EXPECT_EQ(ListSizes(fragment.GetAssignments(6).value()), kOneEmptyList);
  // 8 is in the language list only, so it was dropped when the entry's two lists were combined.
  EXPECT_TRUE(fragment.GetAssignments(8).value().empty());
}

// 4 is none of the named kinds and must print a placeholder instead of failing.
TEST(SpecialWordQueryFragmentTest, KindNames) {
  const std::pair<uint32_t, const char*> kinds[] = {{kVisibleTypeWord, "visible_type"},
                                                    {kDirectionalWord, "directional"},
                                                    {kPremiseWord, "premise"},
                                                    {kStreetNumIdWord, "street_num_id"},
                                                    {4, "???"}};
  for (const auto& kind : kinds) {
    SpecialWordQueryFragment fragment(kind.first);
    // The text needs neither documents nor Finish, so null iterators are enough here.
    fragment.AddEntry("", nullptr, "fr", nullptr);
    EXPECT_EQ(fragment.DebugString(), std::string("special_word:") + kind.second + ":fr");
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
