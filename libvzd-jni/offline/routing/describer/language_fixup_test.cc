/*
 * Checks the fixups and the plain-text conversion with tables of inputs and exact expected
 * outputs. Each table test copies the input into a fresh string, edits it in place and compares
 * the result, naming the input on failure. Many rows expect no change, which pins down where a
 * pattern must not match.
 */
#include "offline/routing/describer/language_fixup.h"

#include <string>

#include "gtest/gtest.h"

namespace wendric {
namespace {

struct FixupCase {
  // Passed to the constructor unchanged, so near misses such as "he" and "ja-JP" can be tested as
  // well.
  const char* language;
  bool spoken;
  const char* text;
  const char* expected;
};

// Rows for one language often come in pairs, one that a rule rewrites and a close neighbour that
// it must leave alone.
TEST(LanguageSpecificFixupTest, StepTexts) {
  const FixupCase cases[] = {
      // only the exact codes select rules
      {"he", false, "ב-תל אביב", "ב-תל אביב"},
      {"ja-JP", true, "進む", "進む"},
      {"iw", false, "ב-תל אביב", "בתל אביב"},
      {"iw", false, "פנה ל-<road>רחוב</road>", "פנה ל<road>רחוב</road>"},
      {"iw", false, "א-ב", "א-ב"},  // not a prefix letter
      {"iw", false, "ל-A", "ל-A"},  // not followed by a Hebrew letter
      // Japanese: written texts keep their plain forms
      {"ja", false, "直進する", "直進する"},
      {"ja", true, "直進する", "直進します"},
      {"ja", true, "<turn side='LEFT'>左折</turn>する", "<turn side='LEFT'>左方向</turn>です"},
      {"ja", true, "右折する", "右方向です"},
      {"ja", true, "Uターン</turn>する", "Uターン</turn>します"},
      {"ja", true, "XJCTY", "XJCTY"},
      {"ja", true, "東名JCT", "東名ジャンクション"},
      {"ja", true, "Ａ ＪＣＴ．", "Ａ ジャンクション"},
      {"ja", true, "厚木IC", "厚木インターチェンジ"},
      {"ja", true, "ＩＣ", "インターチェンジ"},
      {"ja", true, "渋谷（交差点）を", "渋谷を"},
      {"ja", true, "渋谷(交差点)を", "渋谷を"},
      {"nl", false, "knooppunt <road>Knooppunt Ridderkerk</road>",
       "knooppunt <road>Ridderkerk</road>"},
      {"pl", false, "<road>trasa 7</road> trasa", "<road>Trasa 7</road> trasa"},
      {"pl", false, "zjazd 3", "Zjazd 3"},
      {"pl", false, "na trasa", "na trasa"},
      {"de", false, "in Sudan", "in Sudan"},  // step texts have no German rule
      {"en", false, "Netherlands", "Netherlands"},
  };
  for (const FixupCase& c : cases) {
    std::string text = c.text;
    // The language is fixed at construction, so each row needs its own object.
    LanguageSpecificFixup(c.language).FixupStepText(&text, c.spoken);
    EXPECT_EQ(c.expected, text) << c.language << " " << c.text;
  }
}

// Both country fixups run on every row, so a row also shows that the other language's fixup keeps
// out: "Netherlands" under "de" gains no article.
TEST(LanguageSpecificFixupTest, CountryArticles) {
  struct Case {
    const char* language;
    const char* text;
    bool capitalize;
    const char* expected;
  };
  // "in Schweiz und in USA" needs two different rules on one text, which shows that rules
  // accumulate.
  const Case cases[] = {
      {"de", "Fahrt in Sudan", false, "Fahrt im Sudan"},
      {"de", "in Südsudan", false, "im Südsudan"},
      {"de", "in Schweiz und in USA", false, "in der Schweiz und in den USA"},
      {"de", "in Philippinen", false, "auf den Philippinen"},
      {"de", "in Vereinigtes Königreich", false, "im Vereinigten Königreich"},
      {"en", "in Sudan", false, "in Sudan"},
      {"en", "Netherlands", false, "the Netherlands"},
      {"en", "Netherlands", true, "The Netherlands"},
      {"en", "France", false, "France"},
      {"en", "The Gambia", false, "the Gambia"},
      {"en", "the Bahamas", true, "The Bahamas"},
      {"en", "Netherlands Antilles", true, "Netherlands Antilles"},
      {"de", "Netherlands", false, "Netherlands"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    LanguageSpecificFixup fixup(c.language);
    fixup.FixupGermanCountryArticles(&text);
    // capitalize matters to this call alone; the German rows pass false as a filler.
    fixup.FixupEnglishCountryArticle(&text, c.capitalize);
    EXPECT_EQ(c.expected, text) << c.language << " " << c.text;
  }
}

TEST(MarkupTextTest, PlainText) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Expected bytes are written as UTF-8 escapes. A hex escape takes in every hex digit after it,
  // so a letter from a to f directly behind one would need a split literal. 1114112 is 0x110000,
  // one past the last code point, while 0x10FFFF itself still encodes to four bytes.
  const Case cases[] = {
      {"a &amp; b", "a & b"},
      {"x&#233;y", "x\xC3\xA9y"},
      {"&unknown;", ""},
      {"AT&T", "AT&T"},
      {"<step maneuver='TURN'>Turn <turn side='LEFT'>left</turn></step>", "Turn left"},
      {"&lt;&gt;&quot;&apos;&#39;", "<>\"''"},
      {"&#x1F600;!", "\xF0\x9F\x98\x80!"},
      {"1&#160;km", "1\xC2\xA0km"},
      {"a&amp;b&c", "a&b&c"},
      // beyond Unicode, a surrogate, an overflowing number: U+FFFD
      {"&#1114112;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#12a;", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    MarkupToPlainText(&text);
    // The expected pointer is compared with a std::string, so contents are checked, not addresses.
    EXPECT_EQ(c.expected, text) << c.text;
  }
}

// The first attribute disappears together with its leading space, while lang stays; the second has
// no digits in its value, so the pattern does not match and it is kept.
TEST(MarkupTextTest, StripNameFixupTags) {
  std::string text =
      "<road lang='de' name_fixup_tag='12'>A</road>/<road name_fixup_tag=''>B</road>";
  StripNameFixupTags(&text);
  EXPECT_EQ("<road lang='de'>A</road>/<road name_fixup_tag=''>B</road>", text);
}

}  // namespace
}  // namespace wendric
