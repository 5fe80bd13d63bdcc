/*
 * Exercises the shared language tag converter through its public calls. A table of tags checks
 * strict, lenient and status results together, and further tests compare addresses, since equal
 * canonical tags must give the very same object. All tests share one converter and its caches, so
 * a tag converted in one test may already be stored when another runs. The last tests change the
 * cache capacity or convert from several threads, and therefore pick tags or tag patterns that the
 * other tests don't use.
 */
#include "i18n/identifiers/languagecodeconverter.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "alloc/allocation_probe.h"

namespace i18n_identifiers {
namespace {

const LanguageCodeConverter& Converter() { return LanguageCodeConverter::GetInstance(); }

// One row of the tag table. For "en-US-abc" the strict parse gives "und", the lenient one keeps
// "en-US", and the status is ILLEGAL_SUBTAG.
struct TagCase {
  const char* text;
  // The text "und" itself gives "und" with NO_ERROR, so this column alone can't tell a failure
  // from a success; the status column does.
  const char* strict;   // FromOther's tag; "und" when the strict parse fails
  // An extension that fails is dropped whole, while one finished before the error stays:
  // "en-t-de-h0" keeps only "en", but "en-t-de-t-fr" keeps "en-t-de".
  const char* lenient;  // FromOtherLenient's tag
  ParsingStatus parse;  // the status of the parse
};

// Legacy and grandfathered tags, extensions and their canonical order,
// ill-formed and illegal subtags, lenient parsing.
const TagCase kTagCases[] = {
    // Case folding and separators.
    {"en_us", "en-US", "en-US", NO_ERROR},
    {"EN-US", "en-US", "en-US", NO_ERROR},
    {"en-US", "en-US", "en-US", NO_ERROR},
    {"en-us-posix", "en-US-POSIX", "en-US-POSIX", NO_ERROR},
    {"sr-latn-rs", "sr-Latn-RS", "sr-Latn-RS", NO_ERROR},
    {"es-419", "es-419", "es-419", NO_ERROR},
    {"en-uk", "en-GB", "en-GB", NO_ERROR},
    {"de-DD", "de-DD", "de-DD", NO_ERROR},  // deprecated regions are accepted
    // Aliases and legacy codes.
    {"he", "iw", "iw", NO_ERROR},
    {"iw", "iw", "iw", NO_ERROR},
    {"in", "id", "id", NO_ERROR},
    {"nb", "no", "no", NO_ERROR},
    {"tl", "fil", "fil", NO_ERROR},
    {"mo", "ro-MD", "ro-MD", NO_ERROR},
    {"sh", "sr-Latn", "sr-Latn", NO_ERROR},
    {"sh-RS", "sr-Latn-RS", "sr-Latn-RS", NO_ERROR},
    {"cmn", "zh", "zh", NO_ERROR},
    {"zh-yue", "yue", "yue", NO_ERROR},
    {"zh-cmn-Hans", "zh-Hans", "zh-Hans", NO_ERROR},
    // Grandfathered and private-use tags.
    {"i-klingon", "tlh", "tlh", NO_ERROR},
    {"xx-klingon", "tlh", "tlh", NO_ERROR},
    {"x-klingon", "tlh", "tlh", NO_ERROR},
    {"x-bork", "x-bork", "x-bork", NO_ERROR},
    {"xx-bork", "x-bork", "x-bork", NO_ERROR},
    {"en-gb-oed", "en-GB", "en-GB", NO_ERROR},
    {"no-bok", "no", "no", NO_ERROR},
    {"art-lojban", "jbo", "jbo", NO_ERROR},
    {"i-default", "en", "en", NO_ERROR},
    {"zh-min-nan", "nan", "nan", NO_ERROR},
    // The ICU keyword form.
    {"en_US@calendar=gregorian;collation=traditional", "en-US-u-ca-gregory-co-trad",
     "en-US-u-ca-gregory-co-trad", NO_ERROR},
    {"de@numbers=traditional", "de-u-nu-traditio", "de-u-nu-traditio", NO_ERROR},
    {"de@collation=phonebook", "de-u-co-phonebk", "de-u-co-phonebk", NO_ERROR},
    {"ja@calendar=japanese,numbers=jpan", "ja-u-ca-japanese-nu-jpan", "ja-u-ca-japanese-nu-jpan",
     NO_ERROR},
    {"en@colnumeric=yes", "en-u-kn", "en-u-kn", NO_ERROR},
    {"en@attribute=foo", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en@nonsense=foo", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en@calendar", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en@calendar=a=b", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en@calendar=", "en-u-ca", "en-u-ca", NO_ERROR},
    {"en@calendar=gregorian@x", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en@calendar=ab-cd", "und", "en", ILLFORMED_LANGUAGE_CODE},  // would reparse as two keys
    {"en@cuba=abc", "und", "en", ILLFORMED_LANGUAGE_CODE},        // maps to no key
    {"en@yes=abc", "und", "en", ILLFORMED_LANGUAGE_CODE},
    // The u extension: keys sorted, "true" dropped, empty values kept.
    {"en-u-kn-true-ca-buddhist", "en-u-ca-buddhist-kn", "en-u-ca-buddhist-kn", NO_ERROR},
    {"en-u-co", "en-u-co", "en-u-co", NO_ERROR},
    {"de-DE-u-co-phonebk", "de-DE-u-co-phonebk", "de-DE-u-co-phonebk", NO_ERROR},
    {"en-u-ca-islamic-civil", "en-u-ca-islamic-civil", "en-u-ca-islamic-civil", NO_ERROR},
    {"en-u-ca-gregory-ca-buddhist", "en-u-ca-buddhist", "en-u-ca-buddhist", NO_ERROR},
    {"en-u-ca-gregory-u-nu-arab", "und", "en-u-ca-gregory", ILLFORMED_LANGUAGE_CODE},
    {"en-u-attr-ca-gregory", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-u-x-foo", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-u-ca-", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-u-ca-gregory-u", "und", "en-u-ca-gregory", INVALID_LANGUAGE_CODE},
    // The t extension.
    {"en-t-de-h0-hybrid", "en-t-de-h0-hybrid", "en-t-de-h0-hybrid", NO_ERROR},
    {"en-t-h0-hybrid", "en-t-h0-hybrid", "en-t-h0-hybrid", NO_ERROR},
    {"en-t-sr-latn-m0-ungegn", "en-t-sr-Latn-m0-ungegn", "en-t-sr-Latn-m0-ungegn", NO_ERROR},
    {"en-t-h0", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-t-de-h0", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-t-x-foo", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-t-zzz", "und", "en", INVALID_LANGUAGE_CODE},
    {"en-t-de-t-fr", "und", "en-t-de", ILLFORMED_LANGUAGE_CODE},
    {"en-t-de-u-ca-gregory", "en-t-de-u-ca-gregory", "en-t-de-u-ca-gregory", NO_ERROR},
    // Private use.
    {"en-x-foo-bar", "en-x-foo-bar", "en-x-foo-bar", NO_ERROR},
    {"en-x-a-b", "en-x-a-b", "en-x-a-b", NO_ERROR},
    {"en-u-ca-gregory-x-priv", "en-u-ca-gregory-x-priv", "en-u-ca-gregory-x-priv", NO_ERROR},
    {"en-x-abcdefghi", "und", "en", ILLFORMED_LANGUAGE_CODE},
    {"en-x-", "und", "en", ILLFORMED_LANGUAGE_CODE},
    // Singletons.
    {"-x-foo", "und", "und", INVALID_LANGUAGE_CODE},
    {"en-a-foo", "und", "en", INVALID_LANGUAGE_CODE},
    {"en-US-x", "und", "en-US", ILLEGAL_SUBTAG},
    {"en-u-ca-gregory@calendar=x", "und", "und", INVALID_LANGUAGE_CODE},
    // Ill-formed and illegal subtags.
    {"en-US-abc", "und", "en-US", ILLEGAL_SUBTAG},
    {"en--US", "und", "en", ILLEGAL_SUBTAG_LENGTH},
    {"en-US-", "und", "en-US", ILLEGAL_SUBTAG_LENGTH},
    {"en-abcdefghi", "und", "en", ILLEGAL_SUBTAG_LENGTH},
    {"en-yue", "und", "en", INVALID_LANGUAGE_CODE},
    {"zh-abc", "und", "zh", INVALID_LANGUAGE_CODE},
    {"en-Abcd", "und", "en", INVALID_LANGUAGE_CODE},
    {"en-XY", "und", "en", INVALID_LANGUAGE_CODE},
    {"en-US-fonipa-fonipa", "und", "en-US-FONIPA", INVALID_LANGUAGE_CODE},
    {"en-US-notvar", "und", "en-US", INVALID_LANGUAGE_CODE},
    {"zzz", "und", "und", INVALID_LANGUAGE_CODE},
    {"e", "und", "und", ILLFORMED_LANGUAGE_CODE},
    {"e1", "und", "und", ILLFORMED_LANGUAGE_CODE},
    {"english", "und", "und", INVALID_LANGUAGE_CODE},
    {"en;US", "und", "und", ILLEGAL_CHARACTERS},
    {"q=0.5", "und", "und", ILLEGAL_CHARACTERS},  // precached junk of Accept-Language lists
    {"*", "und", "und", ILLEGAL_CHARACTERS},
    {"qaa", "qaa", "qaa", NO_ERROR},
    {"und", "und", "und", NO_ERROR},
    {"und-US", "und-US", "und-US", NO_ERROR},
};

// Each text goes through the strict call before the lenient one, so a row such as "en-US-abc" also
// shows that a failed strict conversion doesn't make the later lenient one return "und".
TEST(LanguageCodeConverter, TagTable) {
  for (const TagCase& k : kTagCases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(k.strict, Converter().FromOther(k.text).ToString());
    EXPECT_EQ(k.lenient, Converter().FromOtherLenient(k.text).ToString());
    EXPECT_EQ(k.parse, Converter().GetParsingStatus(k.text, FOLD_SYNONYMS));
  }
}

// The result says whether a bad byte was met; characters such as "=", "@" and a trailing "-" pass
// here, and it is left to the parse to reject them where they don't fit.
TEST(LanguageCodeConverter, Normalization) {
  std::string out;
  EXPECT_FALSE(NormalizeAndTestLanguageTag("EN_us,x=1@a;b-", &out));
  EXPECT_EQ("en-us;x=1@a;b-", out);
  EXPECT_TRUE(NormalizeAndTestLanguageTag("en US", &out));
  // The space becomes a zero byte, so the expected string needs its explicit length of 5; built
  // from the literal alone it would end after "en".
  EXPECT_EQ(std::string("en\0us", 5), out);  // the whole text is still copied
  EXPECT_TRUE(NormalizeAndTestLanguageTag("de\xC3\xA4", &out));
  // The length of 3 keeps the zero byte in the input: a zero byte inside the text counts as a bad
  // byte and not as its end.
  EXPECT_TRUE(NormalizeAndTestLanguageTag(std::string("en\0", 3), &out));
  EXPECT_FALSE(NormalizeAndTestLanguageTag("", &out));
  EXPECT_EQ("", out);
}

// Compares addresses, not texts: callers may test a code with &code ==
// &AmericanEnglishLanguageCode(), which only works if every spelling of a tag leads to one object.
TEST(LanguageCodeConverter, OneCodePerCanonicalTag) {
  const LanguageCode& a = Converter().FromOther("en_us");
  EXPECT_EQ(&a, &Converter().FromOther("EN-US"));
  EXPECT_EQ(&a, &Converter().FromOther("en-US"));
  EXPECT_EQ(&a, &AmericanEnglishLanguageCode());
  EXPECT_EQ(&Converter().FromOther("he"), &Converter().FromOther("iw"));
  EXPECT_EQ(&Converter().FromOther("iw"), &HebrewLanguageCode());
  EXPECT_EQ(&Converter().FromOther("i-klingon"), &Converter().FromOther("xx-klingon"));
  EXPECT_EQ(&Converter().FromOther("de-de-U-CO-PHONEBK"), &Converter().FromOther("de-DE-u-co-phonebk"));
  EXPECT_EQ(&Converter().GetUnknown(), &UndeterminedLanguageCode());
  EXPECT_EQ(&Converter().FromOther("!"), &Converter().GetUnknown());
  // The empty text is a valid tag of its own, shared with "root", and is distinct from "und",
  // which stands for a text that can't be converted.
  EXPECT_EQ(&Converter().FromOther(""), &EmptyLanguageCode());
  EXPECT_EQ(&Converter().FromOther("root"), &EmptyLanguageCode());
  EXPECT_EQ("", EmptyLanguageCode().ToString());
  EXPECT_EQ("ar", ArabicLanguageCode().ToString());
  EXPECT_EQ("zh", ChineseLanguageCode().ToString());
  EXPECT_EQ("en", EnglishLanguageCode().ToString());
  EXPECT_EQ("en-CA", CanadianEnglishLanguageCode().ToString());
  EXPECT_EQ("ja", JapaneseLanguageCode().ToString());
  EXPECT_EQ("ko", KoreanLanguageCode().ToString());
  EXPECT_EQ("pl", PolishLanguageCode().ToString());
  // Strict and lenient conversion must hand out the same object when the text parses without
  // error.
  EXPECT_EQ(&EnglishLanguageCode(), &Converter().FromOtherLenient("en"));
  EXPECT_EQ("en-US", Converter().ToOther(a));
}

// Folding turns "he" into "iw", while the distinguishing mode keeps "he" as a separate object with
// the status DEPRECATED. Both objects exist side by side, so the mode used for a lookup decides
// which one a caller gets.
TEST(LanguageCodeConverter, Synonyms) {
  const LanguageCode& he = Converter().FromOtherInMode("he", DISTINGUISH_SYNONYMS);
  EXPECT_EQ("he", he.ToString());
  EXPECT_NE(&he, &HebrewLanguageCode());
  EXPECT_EQ(DEPRECATED, Converter().GetCodeStatus(he));
  EXPECT_EQ(&he, &Converter().FromOtherInMode("HE", DISTINGUISH_SYNONYMS));
  EXPECT_EQ("he-IL", Converter().FromOtherInMode("he_IL", DISTINGUISH_SYNONYMS).ToString());
  // The parent is built in the mode of its child: "he-IL" leads to the unfolded "he" and not to
  // "iw".
  EXPECT_EQ(&he, &Converter().FromOtherInMode("he_IL", DISTINGUISH_SYNONYMS).parent());
  EXPECT_EQ(&HebrewLanguageCode(), &Converter().FromOtherInMode("he", FOLD_SYNONYMS));
  // Unchanged by folding: the folded code serves both modes.
  EXPECT_EQ(&AmericanEnglishLanguageCode(), &Converter().FromOtherInMode("en-US", DISTINGUISH_SYNONYMS));
  // Grandfathered tags are replaced in both modes.
  EXPECT_EQ("tlh", Converter().FromOtherInMode("i-klingon", DISTINGUISH_SYNONYMS).ToString());
  EXPECT_EQ(UNKNOWN, Converter().GetStatusInMode("en-t-zzz", DISTINGUISH_SYNONYMS));
  // A transform source is converted in the mode of the whole tag.
  EXPECT_EQ("en-t-iw", Converter().FromOther("en-t-he").ToString());
  // Here the source after "-t-" stays "he", where the folded conversion of the same text gives
  // "en-t-iw"; one text can thus have two codes, one for each mode.
  EXPECT_EQ("en-t-he", Converter().FromOtherInMode("en-t-he", DISTINGUISH_SYNONYMS).ToString());
}

// The input puts "-u" before "-t" and "nu" before "ca". The canonical tag has "-t" first, then
// "-u" with its keys sorted, then "-x", so the order of the input doesn't survive.
TEST(LanguageCodeConverter, Fields) {
  const LanguageCode& c = Converter().FromOther("sr-Latn-RS-1994-u-nu-latn-ca-gregory-t-de-h0-hybrid-x-ab");
  EXPECT_EQ("sr-Latn-RS-1994-t-de-h0-hybrid-u-ca-gregory-nu-latn-x-ab", c.ToString());
  EXPECT_EQ("sr", c.language().ToString());
  EXPECT_EQ(25, c.script());
  EXPECT_TRUE(c.has_script());
  EXPECT_EQ(RegionCode("RS"), c.region());
  EXPECT_TRUE(c.has_region());
  EXPECT_EQ(std::vector<std::string>{"1994"}, c.variants());
  // Must stop the test on failure, because the next check dereferences the pointer, which is null
  // for a code without a transform source, as "en" shows below.
  ASSERT_NE(nullptr, c.transform_source());
  EXPECT_EQ("de", c.transform_source()->ToString());
  // The extra parentheses keep the commas in the type and the braces from being read as separators
  // of macro arguments.
  EXPECT_EQ((std::map<std::string, std::string>{{"h0", "hybrid"}}), c.transform_fields());
  EXPECT_EQ((std::map<std::string, std::string>{{"ca", "gregory"}, {"nu", "latn"}}), c.unicode_keywords());
  EXPECT_EQ("ab", c.private_use());

  const LanguageCode& en = EnglishLanguageCode();
  EXPECT_EQ(&en, &en.language());
  EXPECT_EQ(&en, &en.base());
  EXPECT_EQ(&EmptyLanguageCode(), &en.parent());
  EXPECT_FALSE(en.has_script());
  // A missing script reads as 0 and a missing region as ZZ, not as an error, so callers that need
  // to know whether one is present ask has_script() or has_region().
  EXPECT_EQ(0, en.script());
  EXPECT_EQ(RegionCode("ZZ"), en.region());
  EXPECT_EQ(nullptr, en.transform_source());
  const LanguageCode& empty = EmptyLanguageCode();
  EXPECT_EQ(&empty, &empty.language());
  // The empty code is its own parent. Code that walks up the parents has to stop at it, as it
  // never meets a null.
  EXPECT_EQ(&empty, &empty.parent());
  const LanguageCode& und = UndeterminedLanguageCode();
  EXPECT_EQ(&und, &und.language());
  EXPECT_EQ(&und, &und.base());
  EXPECT_EQ(&empty, &und.parent());
}

// Parent chains and bases.
TEST(LanguageCodeConverter, ParentsAndBases) {
  // Parents drop one part at a time from the end of the base tag, and extensions stay on while
  // that happens: "de-DE-u-co-phonebk" goes to "de-u-co-phonebk" and from there straight to the
  // empty code, without passing "de".
  struct Case {
    const char* tag;
    std::vector<std::string> parents;  // up to the empty code
    // The base keeps the language and script and drops region, variants and extensions, so
    // "zh-Hant-TW" gives "zh-Hant" and "en-US-POSIX" gives "en".
    const char* base;
  } cases[] = {
      {"sr-Latn-RS", {"sr-Latn", "sr", ""}, "sr-Latn"},
      {"sr-Latn", {"sr", ""}, "sr-Latn"},
      {"en-US-POSIX", {"en-US", "en", ""}, "en"},
      {"en-US", {"en", ""}, "en"},
      {"en", {""}, "en"},
      {"de-DE-u-co-phonebk", {"de-u-co-phonebk", ""}, "de"},
      {"zh-Hant-TW", {"zh-Hant", "zh", ""}, "zh-Hant"},
      {"sl-rozaj-biske-1994", {"sl-ROZAJ-BISKE", "sl-ROZAJ", "sl", ""}, "sl"},
      {"und", {""}, "und"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    const LanguageCode* code = &Converter().FromOther(k.tag);
    EXPECT_EQ(k.base, code->base().ToString());
    std::vector<std::string> chain;
    // The limit of 10 ends the walk if a chain never reaches the empty code, so a cycle shows up
    // as a failed comparison instead of a test that hangs. The longest chain expected here has 4
    // entries.
    while (code != &EmptyLanguageCode() && chain.size() < 10) {
      // Steps up before storing, so the chain leaves out the tag itself and ends with the "" of
      // the empty code.
      code = &code->parent();
      chain.push_back(code->ToString());
    }
    EXPECT_EQ(k.parents, chain);
  }
}

// Several parse results share one status: a wrong subtag length, a malformed extension and an
// illegal character all give ILL_FORMED, while a well-shaped but unrecognised subtag gives
// UNKNOWN. Case matters for the undetermined tag, as "und" is VALID but "UND" is UNKNOWN.
TEST(LanguageCodeConverter, Statuses) {
  struct Case {
    const char* text;
    CodeStatus status;
  } cases[] = {
      {"und", VALID},           {"UND", UNKNOWN},          {"en!", ILL_FORMED},
      {"", VALID},              {"en-US", VALID},          {"x-bork", PRIVATE_USE},
      {"en-XA", PRIVATE_USE},   {"he", VALID},  // folded to iw, which is current
      {"en-US-abc", UNKNOWN},   {"en--US", ILL_FORMED},    {"e1", ILL_FORMED},
      {"zzz", UNKNOWN},         {"en-x-abcdefghi", ILL_FORMED}, {"en;us", ILL_FORMED},
      {"zh-yue", VALID},        {"root", VALID},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(k.status, Converter().GetStatus(k.text));
  }
  // The same text is VALID in the folding mode above, because there the status is that of its
  // target "iw".
  EXPECT_EQ(DEPRECATED, Converter().GetStatusInMode("he", DISTINGUISH_SYNONYMS));
  EXPECT_EQ(DEPRECATED, Converter().GetStatusInMode("in-ID", DISTINGUISH_SYNONYMS));
  EXPECT_EQ(PRIVATE_USE, Converter().GetCodeStatus(Converter().FromOther("x-bork")));
  EXPECT_EQ(VALID, Converter().GetCodeStatus(EmptyLanguageCode()));
  EXPECT_EQ(ILLEGAL_CHARACTERS, Converter().GetParsingStatus("en!", FOLD_SYNONYMS));
}

// Pins the size of the keyword alias table, so adding or losing an entry, or a key that appears
// twice, changes the count and fails here.
TEST(LanguageCodeConverter, Tables) {
  EXPECT_EQ(620u, Converter().keyword_alias_count());
}

// The tag is well formed apart from its length. It starts with 7 characters and grows by 9 at a
// time: 27 rounds give 250, which is still within the limit, and the 28th gives 259, which is past
// it.
TEST(LanguageCodeConverter, LongTextsAreNotTags) {
  std::string tag = "en-US-x";
  while (tag.size() <= kMaxLanguageTagLength) tag += "-abcdefgh";
  EXPECT_EQ(&UndeterminedLanguageCode(), &Converter().FromOther(tag));
  EXPECT_EQ(&UndeterminedLanguageCode(), &Converter().FromOtherLenient(tag));
  EXPECT_EQ(&UndeterminedLanguageCode(), &Converter().FromOtherInMode(tag, DISTINGUISH_SYNONYMS));
  EXPECT_EQ(ILL_FORMED, Converter().GetStatus(tag));
  // Cutting back to 255 leaves "-abcd" as the last subtag. The limit is inclusive, so this text
  // must convert.
  tag.resize(kMaxLanguageTagLength);
  // A trailing "-" would leave an empty subtag, and the text would then fail for its form and not
  // for its length. This matters if the limit changes and the cut falls on a separator.
  if (tag.back() == '-') tag.back() = 'a';
  EXPECT_NE(&UndeterminedLanguageCode(), &Converter().FromOther(tag));
}

// Sets the cache capacity for one test.
class CacheCapacity {
 public:
  explicit CacheCapacity(int32_t capacity) : saved_(FLAGS_language_code_cache_capacity) {
    FLAGS_language_code_cache_capacity = capacity;
  }
  // Restoring in the destructor also covers a test that leaves early, so later tests in the
  // process don't run with a full cache.
  ~CacheCapacity() { FLAGS_language_code_cache_capacity = saved_; }

 private:
  const int32_t saved_;
};

TEST(LanguageCodeConverter, FullCacheGivesUndeterminedForNewTags) {
  // Both codes have to be converted before the capacity drops to 0, since afterwards nothing new
  // can be stored.
  const LanguageCode& cached = Converter().FromOther("fr-CA");
  const LanguageCode& cached_non_folded = Converter().FromOtherInMode("zu-za", DISTINGUISH_SYNONYMS);
  CacheCapacity full(0);
  EXPECT_EQ(&cached, &Converter().FromOther("fr-CA"));
  // A different spelling of a stored tag must still be found: both texts normalise to "fr-ca", so
  // this needs no new entry.
  EXPECT_EQ(&cached, &Converter().FromOther("FR_ca"));
  EXPECT_EQ(&cached_non_folded, &Converter().FromOtherInMode("zu-za", DISTINGUISH_SYNONYMS));
  // These tags must not be converted anywhere else in the tests, or the shared cache could already
  // hold them and return their real codes. The lenient check uses its own tag for the same reason.
  EXPECT_EQ(&UndeterminedLanguageCode(), &Converter().FromOther("gsw-LI-u-ca-buddhist"));
  EXPECT_EQ(&UndeterminedLanguageCode(), &Converter().FromOtherLenient("gsw-LI-u-ca-chinese"));
  EXPECT_EQ(&UndeterminedLanguageCode(),
            &Converter().FromOtherInMode("mo-x-full", DISTINGUISH_SYNONYMS));
  // Precached tags are unaffected.
  EXPECT_EQ("en-US", Converter().FromOther("en-US").ToString());
}

// Past the capacity new tags cost nothing that outlives their conversion, and
// every tag that made it into the cache keeps its one object.
TEST(LanguageCodeConverter, FullCacheKeepsMemoryFlatAcrossThreads) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the sanitizer's hooks";
  constexpr int kThreads = 8;
  constexpr int kTagsPerThread = 2000;
  auto tag = [](int thread, int i) {
    // Two hex digits for the thread and six for the index make exactly 8 characters, the longest
    // private-use subtag accepted. Thread 1 with index 255 gives "en-x-010000ff". Lower-case
    // digits make the text its own canonical form, which the last check relies on.
    char text[32];
    snprintf(text, sizeof(text), "en-x-%02x%06x", thread, i);
    return std::string(text);
  };
  // Fill the cache up to a small capacity, then remember what it holds.
  CacheCapacity capacity(0);
  // Overwrites the flag directly, while the guard above still restores the value it saved on
  // entry. Number 99 is outside the range of the worker threads, so the early tags never coincide
  // with theirs.
  FLAGS_language_code_cache_capacity = static_cast<int32_t>(1 << 30);
  std::vector<const LanguageCode*> early;
  for (int i = 0; i < 50; ++i) early.push_back(&Converter().FromOther(tag(99, i)));
  FLAGS_language_code_cache_capacity = 0;

  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  // Each thread writes only its own element, and the counts are read after the joins, so no lock
  // is needed.
  std::vector<int> undetermined(kThreads, 0);
  // Created after the vectors have their storage, so that their own allocations come before the
  // measurement.
  orv_testing::AllocationProbe probe;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTagsPerThread; ++i) {
        if (&Converter().FromOther(tag(t, i)) == &UndeterminedLanguageCode()) ++undetermined[t];
      }
    });
  }
  // All threads must end before the live bytes are read, or their stacks of temporary strings and
  // codes would still count.
  for (std::thread& t : threads) t.join();
  // Threads keep a little runtime state; a code kept per tag would be megabytes.
  EXPECT_LT(probe.live_bytes(), 16 << 10);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kTagsPerThread, undetermined[t]);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(early[i], &Converter().FromOther(tag(99, i)));
    EXPECT_EQ(tag(99, i), early[i]->ToString());
  }
}

// Threads race to convert the same four new tags. Several may parse one tag at the same time, but
// only the first to publish may win, and the others must receive its object.
TEST(LanguageCodeConverter, ThreadsPublishOneCode) {
  constexpr int kThreads = 8;
  const char* const tags[] = {"kk-Cyrl-KZ", "pt-AO-u-nu-latn", "ku-Arab-IQ", "yue-Hans-CN"};
  std::vector<const LanguageCode*> seen(kThreads * 4);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts one tag further on: thread 1 visits 1, 2, 3, 0. With 8 threads, two
      // start on each tag, so both first conversions and lookups overlap. The slot t * 4 + i
      // belongs to one thread alone, up to 7 * 4 + 3 = 31.
      for (int i = 0; i < 4; ++i) seen[t * 4 + i] = &Converter().FromOther(tags[(i + t) % 4]);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    // Repeats the rotation to find which tag a slot belongs to, and compares it with a conversion
    // made after all threads have ended.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(&Converter().FromOther(tags[(i + t) % 4]), seen[t * 4 + i]);
  }
}

}  // namespace
}  // namespace i18n_identifiers
