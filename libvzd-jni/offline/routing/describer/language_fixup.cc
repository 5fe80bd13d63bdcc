/*
 * Rewrites instruction texts in place with per-language tables of patterns, and turns marked-up
 * text into plain text. LanguageSpecificFixup compares its stored language code and hands the
 * matching table to ApplyAll, or walks it itself for Polish; a code without a branch leaves the
 * text as it was. Patterns and the entity map are built on first use behind once-guards and then
 * shared by the whole process. MarkupToPlainText strips tags first, then decodes entities in one
 * left-to-right pass through CodePointOfDigits and AppendUtf8.
 */
#include "offline/routing/describer/language_fixup.h"

#include <stdint.h>

#include <unordered_map>

namespace wendric {
namespace {

struct Rule {
  // LazyPattern cannot be copied, so each table entry is constructed in place, which relies on
  // C++17 copy elision.
  LazyPattern pattern;
  const char* rewrite;
};

// Rules run in table order, each over the output of the one before, so a new rule must not match
// text an earlier one produces unless that is intended. The table is not const because Get() may
// compile a pattern.
void ApplyAll(Rule* rules, size_t n, std::string* text) {
  for (size_t i = 0; i < n; ++i)
    pattr::PATTR::ReplaceAll(text, rules[i].pattern.Get(), rules[i].rewrite);
}

// Group 1 keeps the start or space plus the prefix letter and group 2 keeps opening tags plus the
// next Hebrew letter, so just the hyphen goes: "ל-<road>רחוב" becomes "ל<road>רחוב".
Rule hebrew_rules[] = {
    {LazyPattern("((?:^| )[בלמ])-((?:<[^>]*>)*[א-ת])"), "\\1\\2"},
};

// The turn phrases need a second, tagged form because "</turn>" can stand between 左折 and する, where
// the plain pattern cannot match. The abbreviation rules consume the characters on both sides and
// put them back as \1 and \3: "東名JCT" gives "東名ジャンクション", while "XJCTY" has Latin neighbours and
// stays.
Rule japanese_rules[] = {
    {LazyPattern("進む"), "進みます"},
    {LazyPattern("入る"), "はいります"},
    {LazyPattern("向かう"), "向かいます"},
    {LazyPattern("曲がる"), "曲がります"},
    {LazyPattern("折れる"), "折れます"},
    {LazyPattern("出る"), "出ます"},
    {LazyPattern("左折する"), "左方向です"},
    {LazyPattern("右折する"), "右方向です"},
    {LazyPattern("<turn side='LEFT'>左折</turn>する"), "<turn side='LEFT'>左方向</turn>です"},
    {LazyPattern("<turn side='RIGHT'>右折</turn>する"), "<turn side='RIGHT'>右方向</turn>です"},
    {LazyPattern("通過する"), "通過します"},
    {LazyPattern("歩く"), "歩きます"},
    {LazyPattern("乗る"), "乗ります"},
    {LazyPattern("従う"), "従います"},
    {LazyPattern("行く"), "行きます"},
    {LazyPattern("上る"), "上ります"},
    {LazyPattern("直進する"), "直進します"},
    {LazyPattern("下りる"), "下ります"},
    {LazyPattern("下る"), "下ります"},
    {LazyPattern("渡る"), "渡ります"},
    {LazyPattern("ターン</turn>する"), "ターン</turn>します"},
    // Junction and interchange abbreviations standing alone, full-width too.
    {LazyPattern("(^|[^A-Za-zＡ-Ｚａ-ｚ])(JCT|ＪＣＴ．?)($|[^A-Za-zＡ-Ｚａ-ｚ])"),
     "\\1ジャンクション\\3"},
    {LazyPattern("(^|[^A-Za-zＡ-Ｚａ-ｚ])(IC|Ｉ．?Ｃ．?)($|[^A-Za-zＡ-Ｚａ-ｚ])"),
     "\\1インターチェンジ\\3"},
    {LazyPattern("[（(]交差点[）)]"), ""},
};

// Tags may sit between the two words and are kept through group 1: "knooppunt <road>Knooppunt
// Ridderkerk" becomes "knooppunt <road>Ridderkerk".
Rule dutch_rules[] = {
    {LazyPattern("(knooppunt (?:<[^>]*>)*)[Kk]nooppunt "), "\\1"},
};

// Each replaces its first match only.
Rule polish_rules[] = {
    {LazyPattern("^((?:<[^>]*>)*)trasa"), "\\1Trasa"},
    {LazyPattern("^((?:<[^>]*>)*)zjazd"), "\\1Zjazd"},
};

// The country must directly follow "in ", so the "Republik Kongo" alternative leaves "in
// Demokratische Republik Kongo" for its own rule. That also makes a second run harmless: "in der
// Schweiz" no longer matches.
Rule german_rules[] = {
    {LazyPattern("in (Elfenbeinküste|Republik Kongo|Mongolei|Schweiz|Slowakei|Türkei|Ukraine|"
                 "Vatikanstadt|Westsahara)"),
     "in der \\1"},
    {LazyPattern("in (Iran|Irak|Jemen|Kosovo|Libanon|Sudan|Südsudan|Tschad)"), "im \\1"},
    {LazyPattern("in (Bahamas|Malediven|Philippinen)"), "auf den \\1"},
    {LazyPattern("in Dominikanische Republik"), "in der Dominikanischen Republik"},
    {LazyPattern("in Demokratische Republik Kongo"), "in der Demokratischen Republik Kongo"},
    {LazyPattern("in Niederlande"), "in den Niederlanden"},
    {LazyPattern("in Tschechische Republik"), "in der Tschechischen Republik"},
    {LazyPattern("in Vereinigte Arabische Emirate"), "in den Vereinigten Arabischen Emiraten"},
    {LazyPattern("in Vereinigte Staaten"), "in den Vereinigten Staaten"},
    {LazyPattern("in USA"), "in den USA"},
    {LazyPattern("in Vereinigtes Königreich"), "im Vereinigten Königreich"},
    {LazyPattern("in Zentralafrikanische Republik"), "in der Zentralafrikanischen Republik"},
};

const char* const kEnglishArticleCountries[] = {"United States of America",
                                                "United Kingdom",
                                                "Central African Republic",
                                                "Democratic Republic of the Congo",
                                                "Dominican Republic",
                                                "Maldives",
                                                "Netherlands",
                                                "Philippines",
                                                "Seychelles",
                                                "Solomon Islands"};

// Group 1 is matched but dropped; the rewrite supplies the article in the wanted case.
LazyPattern english_article("^(The|the) (.*)$");
LazyPattern name_fixup_tag(" name_fixup_tag='\\d+'");
LazyPattern markup_tag("<[^>]*>");
// Group 1 cannot contain "&", so a match anchored at the start always stops at the first "&" of
// the remaining text.
LazyPattern entity("([^&]*)&([^;]+);");
LazyPattern decimal_entity("#(\\d+)");
LazyPattern hex_entity("#x([0-9a-fA-F]+)");

base::OnceWord entities_once;
// Null until BuildEntities has run through entities_once; read it only after that call.
const std::unordered_map<std::string, std::string>* entities = nullptr;

void BuildEntities() {
  entities = new std::unordered_map<std::string, std::string>{
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"apos", "'"}, {"quot", "\""}};
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code point of the digits in `base`; U+FFFD when it lies beyond Unicode
// (however long the digits run) or is a surrogate.
uint32_t CodePointOfDigits(const std::string& digits, uint32_t base) {
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      // The callers' patterns admit nothing but digits of the base, so what is left here is 'A' to
      // 'F'.
      d = static_cast<uint32_t>(c - 'A' + 10);
    }
    value = value * base + d;
    // Checking after every digit keeps value at or below 0x10FFFF before the next multiplication,
    // so even base 16 cannot overflow 32 bits. A long run of nines returns at the seventh digit,
    // 9999999.
    if (value > 0x10FFFF) return kReplacementCharacter;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return kReplacementCharacter;
  return value;
}

// Expects a code point that CodePointOfDigits has already limited. The lead byte takes the top
// bits and each following byte six more: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

const pattr::PATTR& LazyPattern::Get() {
  base::RunOnceWithArg(&once_, &LazyPattern::Compile, this);
  return *compiled_;
}

void LazyPattern::Compile(void* self) {
  LazyPattern* p = static_cast<LazyPattern*>(self);
  // Runs under once_, so compiled_ is assigned once and the reference returned by Get() stays
  // valid for the life of the process.
  p->compiled_ = new pattr::PATTR(p->pattern_);
}

void LanguageSpecificFixup::FixupStepText(std::string* text, bool spoken) const {
  if (language_ == "iw") {
    ApplyAll(hebrew_rules, sizeof(hebrew_rules) / sizeof(hebrew_rules[0]), text);
  } else if (language_ == "ja") {
    if (spoken) ApplyAll(japanese_rules, sizeof(japanese_rules) / sizeof(japanese_rules[0]), text);
  } else if (language_ == "nl") {
    ApplyAll(dutch_rules, sizeof(dutch_rules) / sizeof(dutch_rules[0]), text);
  } else if (language_ == "pl") {
    // ApplyAll would replace every match, so this loop calls ReplaceFirst itself; the patterns are
    // anchored at the start, past any leading tags.
    for (Rule& rule : polish_rules)
      pattr::PATTR::ReplaceFirst(text, rule.pattern.Get(), rule.rewrite);
  }
}

void LanguageSpecificFixup::FixupGermanCountryArticles(std::string* text) const {
  if (language_ == "de")
    ApplyAll(german_rules, sizeof(german_rules) / sizeof(german_rules[0]), text);
}

void LanguageSpecificFixup::FixupEnglishCountryArticle(std::string* text, bool capitalize) const {
  if (language_ != "en") return;
  for (const char* country : kEnglishArticleCountries) {
    // The whole text must equal the country, so "Netherlands Antilles" is left alone.
    if (*text == country) {
      text->insert(0, "The ");
      break;
    }
  }
  // Sets the case of an article just inserted and of one already present: "Netherlands" goes
  // through "The Netherlands" to "the Netherlands" when capitalize is false, and "The Gambia"
  // becomes "the Gambia".
  pattr::PATTR::ReplaceFirst(text, english_article.Get(), capitalize ? "The \\2" : "the \\2");
}

void StripNameFixupTags(std::string* text) {
  pattr::PATTR::ReplaceAll(text, name_fixup_tag.Get(), "");
}

void MarkupToPlainText(std::string* text) {
  // Tags must go before entities are decoded; otherwise "&lt;b&gt;" would turn into "<b>" and be
  // removed as a tag.
  pattr::PATTR::ReplaceAll(text, markup_tag.Get(), "");
  base::RunOnce(&entities_once, &BuildEntities);
  // rest points into *text, so the text must stay unmodified until the tail has been copied;
  // output is collected in out.
  StringPiece rest(*text);
  std::string out;
  bool consumed = false;
  std::string prefix;
  std::string name;
  const pattr::CaptureTarget prefix_target(&prefix);
  const pattr::CaptureTarget name_target(&name);
  const pattr::CaptureTarget* const targets[] = {&prefix_target, &name_target};
  // Each match moves rest past the ";", and decoded characters are not scanned again: "&amp;lt;"
  // ends as "&lt;".
  while (pattr::PATTR::MatchPrefixAndAdvance(&rest, entity.Get(), targets, 2)) {
    consumed = true;
    out += prefix;
    auto it = entities->find(name);
    std::string digits;
    const pattr::CaptureTarget digits_target(&digits);
    const pattr::CaptureTarget* const digit_targets[] = {&digits_target};
    if (it != entities->end()) {
      out += it->second;
    } else if (pattr::PATTR::MatchWhole(name, decimal_entity.Get(), digit_targets, 1)) {
      AppendUtf8(CodePointOfDigits(digits, 10), &out);
    } else if (pattr::PATTR::MatchWhole(name, hex_entity.Get(), digit_targets, 1)) {
      AppendUtf8(CodePointOfDigits(digits, 16), &out);
    }
  }
  if (consumed) {
    // The tail after the last entity is still a view of *text, so it has to be appended before the
    // swap.
    out.append(rest.data(), rest.size());
    text->swap(out);
  }
}

}  // namespace wendric
