// Checks every built-in message catalog against the English defaults: the
// same ids, texts that stay usable as instruction formats (placeholders,
// markup, ICU plural patterns) and real translations.
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unicode/msgfmt.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include "gtest/gtest.h"
#include "i18n/identifiers/iculocaleconverter.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/resource_loader.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

// Each name is a language and a region, split at the last underscore to build the resource path:
// pt-BR_ALL gives pt-BR and ALL. The list must match the built-in resources in number and name, so
// a new catalog needs an entry here.
const char* const kCatalogs[] = {
    "af_ALL", "am_ALL", "ar_ALL", "be_ALL", "bg_ALL", "bn_ALL", "bs_ALL", "ca_ALL", "cs_ALL",
    "da_ALL", "de_ALL", "el_ALL", "en_AU", "en_GB", "en_IN", "es_419", "es_ALL", "es_AR",
    "es_CL", "es_MX", "es_US", "et_ALL", "eu_ALL", "fa_ALL", "fi_ALL", "fil_ALL", "fr_ALL",
    "fr_CA", "gl_ALL", "gu_ALL", "he_ALL", "hi_ALL", "hr_ALL", "hu_ALL", "id_ALL", "is_ALL",
    "it_ALL", "iw_ALL", "ja_ALL", "km_ALL", "kn_ALL", "ko_ALL", "lo_ALL", "lt_ALL", "lv_ALL",
    "ml_ALL", "mo_ALL", "mr_ALL", "ms_ALL", "ne_ALL", "nl_ALL", "nn_ALL", "no_ALL", "or_ALL",
    "pl_ALL", "pt-BR_ALL", "pt-PT_ALL", "pt_ALL", "rm_ALL", "ro_ALL", "ru_ALL", "si_ALL",
    "sk_ALL", "sl_ALL", "sr_ALL", "sr_ME", "sv_ALL", "sw_ALL", "ta_ALL", "te_ALL", "th_ALL",
    "tl_ALL", "tr_ALL", "uk_ALL", "ur_ALL", "vi_ALL", "zh-CN_ALL", "zh-HK_ALL", "zh-TW_ALL",
    "zh_ALL", "zu_ALL"};

// Catalogs whose translation is not written yet: they are empty, and exactly
// they are. Every catalog is written now, so none may be empty.
const std::set<std::string> kPendingCatalogs = {};

// Catalogs that must be byte for byte the same.
const std::vector<std::vector<std::string>> kIdenticalGroups = {
    {"es_419", "es_AR", "es_CL", "es_MX", "es_US"},
    {"pt_ALL", "pt-PT_ALL"},
    {"zh_ALL", "zh-CN_ALL"},
    {"he_ALL", "iw_ALL"},
    {"fil_ALL", "tl_ALL"}};

// English may repeat its defaults in the regional English catalogs only.
const std::set<std::string> kRegionalEnglish = {"en_AU", "en_GB", "en_IN"};

// Texts that most languages write as English does: the bare name, the unit
// symbols and the route number word ("Route 66"). A catalog may repeat their
// defaults; every other text must differ from its default.
const std::set<int32_t> kLanguageNeutral = {4116, 1547, 1616, 4100, 4101, 68};

// The whole text of a catalog must stay below this size; exactly 100000 bytes already fails.
constexpr size_t kMaxCatalogBytes = 100000;
// Keeps one badly broken catalog from flooding the test output. Failures beyond the cap are
// dropped silently.
constexpr int kMaxFailuresPerCatalog = 20;

// The load status is stored instead of being checked while loading, so that CheckCatalog can
// report it together with the other failures of the catalog.
struct LoadedCatalog {
  std::string name;
  common::Status status;
  MessageTable table;
};

// Loads the catalogs once, on the first call, and shares them among the tests. The map is never
// freed, so the texts that WrittenText hands out stay usable until the process ends.
const std::map<std::string, LoadedCatalog>& AllCatalogs() {
  static const std::map<std::string, LoadedCatalog>* catalogs = [] {
    auto* out = new std::map<std::string, LoadedCatalog>;
    common::ResourceLoader loader;
    for (const char* name : kCatalogs) {
      const std::string language_region = name;
      const size_t cut = language_region.rfind('_');
      // The map entry is created first and then filled in place, so the loaded table is not copied
      // or moved afterwards.
      LoadedCatalog& c = (*out)[language_region];
      c.name = language_region;
      c.status = LoadCatalog(&c.table,
                             MessageCatalogPath(language_region.substr(0, cut),
                                                language_region.substr(cut + 1)),
                             &loader);
    }
    return out;
  }();
  return *catalogs;
}

std::map<int32_t, std::string> Defaults() {
  std::map<int32_t, std::string> out;
  // Defaults with an empty text are left out. A catalog need not translate them, and one that
  // contains such an id fails as having no English default.
  for (const wendric::DescriberMessage& m : wendric::kEnglishDefaults)
    if (m.text[0] != '\0') out[m.id] = m.text;
  return out;
}

// The lead byte gives the number n of continuation bytes, and the decoded value must really need
// that length. Overlong forms such as C0 80, surrogates and values above 10FFFF are therefore
// rejected along with broken sequences.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    size_t n;
    uint32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence is at i + n, so a sequence cut off by the end of the string is
    // refused before it is read.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for C3 A9, c starts as 3 and becomes 3 * 64 + 41 =
      // 233, which is E9.
      c = (c << 6) | (t & 0x3F);
    }
    // Indexed by n: the smallest value that needs n continuation bytes.
    const uint32_t min[] = {0, 0x80, 0x800, 0x10000};
    if (c < min[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// The "%<n>$s" placeholders, and whether any other "%" is left.
std::multiset<std::string> Placeholders(const std::string& s, bool* stray_percent) {
  // A multiset ignores the order, which a translation may change, but counts repeats, so losing
  // one of two equal placeholders is noticed.
  std::multiset<std::string> out;
  *stray_percent = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    size_t j = i + 1;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // For "%1$s" at i = 0, j stops at 2, four characters are stored and i moves to the "s", which
    // the loop then steps over. In "100% nach" no digit follows the sign, so it counts as stray.
    if (j > i + 1 && s.compare(j, 2, "$s") == 0) {
      out.insert(s.substr(i, j + 2 - i));
      i = j + 1;
    } else {
      *stray_percent = true;
    }
  }
  return out;
}

// Every tag as written (element and attribute values), sorted; false when a
// tag is not closed, a closing tag does not match the open element or an
// element stays open.
bool MarkupTags(const std::string& s, std::vector<std::string>* tags) {
  tags->clear();
  // The elements still open, innermost last. A closing tag must match the last one, so elements
  // may nest but not overlap.
  std::vector<std::string> open;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '>') return false;
    if (s[i] != '<') continue;
    const size_t end = s.find('>', i);
    if (end == std::string::npos) return false;
    const std::string tag = s.substr(i, end + 1 - i);
    tags->push_back(tag);
    const bool closing = tag.size() > 2 && tag[1] == '/';
    const size_t name_start = closing ? 2 : 1;
    const size_t name_end = tag.find_first_of(" />", name_start);
    const std::string element = tag.substr(name_start, name_end - name_start);
    if (element.empty()) return false;
    if (closing) {
      if (open.empty() || open.back() != element) return false;
      open.pop_back();
    } else if (tag[tag.size() - 2] != '/') {
      // Only opening tags get here; one with a slash just before its bracket closes itself and
      // leaves nothing open.
      open.push_back(element);
    }
    // Jumps to the closing bracket, so that the check for a stray one at the top of the loop does
    // not see it.
    i = end;
  }
  // Sorted because a different word order may move the tags. The attributes remain part of each
  // entry, so LEFT changed to RIGHT still shows as a difference.
  std::sort(tags->begin(), tags->end());
  return open.empty();
}

// The names of the ICU arguments: "{name}" or "{name, ...".
std::set<std::string> IcuArguments(const std::string& s) {
  std::set<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '{') continue;
    size_t j = i + 1;
    while (j < s.size() && (isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
    // A name counts when a closing brace or a comma follows it directly. A plural branch such as
    // "{1 km}" is passed over, because a space follows the 1.
    if (j > i + 1 && j < s.size() && (s[j] == '}' || s[j] == ',')) out.insert(s.substr(i + 1, j - i - 1));
  }
  return out;
}

// The selectors of a "{x, plural, sel {..} sel {..}}" pattern.
std::vector<std::string> PluralSelectors(const std::string& s) {
  std::vector<std::string> out;
  const size_t start = s.find("plural,");
  if (start == std::string::npos) return out;
  // The opening brace of the argument lies before the word "plural", so the scan starts at depth 1
  // and ends when that brace closes. Selectors stand at depth 1 and branch texts deeper: "{n,
  // plural, =0 {a}one {b}other {c}}" gives "=0", "one" and "other".
  int depth = 1;
  std::string word;
  for (size_t i = start + 7; i < s.size() && depth > 0; ++i) {
    const char c = s[i];
    if (c == '{') {
      if (depth == 1 && !word.empty()) out.push_back(word);
      word.clear();
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (depth == 1 && c != ' ') {
      word.push_back(c);
    }
  }
  return out;
}

// Formats the pattern with both named arguments supplied, whether it uses them or not. A parse or
// format failure fills *error and returns an empty string. Success leaves *error as it was, so
// callers must pass an empty one.
std::string FormatContinue(const icu::Locale& locale, const std::string& pattern, double amount,
                           std::string* error) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  icu::MessageFormat format(
      i18n_identifiers::Utf8ToUnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())),
      locale, parse_error, status);
  if (U_FAILURE(status)) {
    *error = std::string("does not parse: ") + u_errorName(status);
    return "";
  }
  const icu::UnicodeString names[] = {"road_name", "number_of_distance_units"};
  // CheckCatalog searches the output for this marker to see whether the road name was inserted.
  const icu::Formattable values[] = {icu::Formattable("ROAD"), icu::Formattable(amount)};
  icu::UnicodeString out;
  format.format(names, values, 2, out, status);
  if (U_FAILURE(status)) {
    *error = std::string("does not format: ") + u_errorName(status);
    return "";
  }
  return i18n_identifiers::UnicodeStringToUtf8(out);
}

// The ICU locale the describer formats with for the catalog's language and
// region.
const icu::Locale& LocaleOf(const std::string& language_region) {
  const size_t cut = language_region.rfind('_');
  OfflineLocalization localization;
  localization.SetLanguage(language_region.substr(0, cut), language_region.substr(cut + 1));
  return i18n_identifiers::IcuLocaleConverter::GetInstance().ToOther(
      localization.language_code());
}

// The failures of one catalog's texts, at most kMaxFailuresPerCatalog.
std::vector<std::string> CheckCatalog(const LoadedCatalog& c,
                                      const std::map<int32_t, std::string>& defaults) {
  std::vector<std::string> failures;
  auto fail = [&](int32_t id, const std::string& what) {
    if (failures.size() < kMaxFailuresPerCatalog)
      failures.push_back(std::to_string(id) + ": " + what);
  };
  // Failures of the catalog as a whole go under id 0. The checks continue after them, so a catalog
  // that did not load also reports its missing texts, up to the cap.
  if (!c.status.ok()) fail(0, "does not load");
  if (c.table.text.size() >= kMaxCatalogBytes)
    fail(0, "is " + std::to_string(c.table.text.size()) + " bytes");
  for (const auto& m : c.table.messages)
    if (defaults.count(m.first) == 0) fail(m.first, "has no English default");
  const icu::Locale& locale = LocaleOf(c.name);
  UErrorCode status = U_ZERO_ERROR;
  // Collects the plural keywords the locale knows, for German "one" and "other". If the rules
  // cannot be had, the set stays empty and each keyword selector is reported below.
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
  std::set<std::string> keywords;
  if (U_SUCCESS(status)) {
    std::unique_ptr<icu::StringEnumeration> e(rules->getKeywords(status));
    while (const char* k = e->next(nullptr, status)) keywords.insert(k);
  }
  for (const auto& d : defaults) {
    const int32_t id = d.first;
    const std::string& english = d.second;
    auto it = c.table.messages.find(id);
    if (it == c.table.messages.end()) {
      fail(id, "missing");
      continue;
    }
    const std::string text = it->second;
    if (text.empty()) fail(id, "empty");
    if (!IsValidUtf8(text)) fail(id, "not UTF-8");
    bool stray_text = false;
    // Filled by the comparison below but not judged: a lone "%" in an English default is no
    // failure of the catalog.
    bool stray_english = false;
    if (Placeholders(text, &stray_text) != Placeholders(english, &stray_english))
      fail(id, "placeholders differ: " + text);
    if (stray_text) fail(id, "a \"%\" that is no placeholder: " + text);
    std::vector<std::string> tags;
    std::vector<std::string> english_tags;
    // The English text only supplies the expected tags; whether it is well formed itself is not
    // reported here.
    MarkupTags(english, &english_tags);
    if (!MarkupTags(text, &tags)) fail(id, "markup not well formed: " + text);
    if (tags != english_tags) fail(id, "markup differs: " + text);
    if (text == english && kRegionalEnglish.count(c.name) == 0 && kLanguageNeutral.count(id) == 0)
      fail(id, "English text: " + text);
    // Texts with these ids are treated as ICU patterns with named arguments, so they are also
    // parsed and formatted, beyond the checks that apply to each text.
    if (id >= 4300 && id <= 4319) {
      // The argument names must agree with English, but the plural branches need not, since
      // languages have different plural forms.
      if (IcuArguments(text) != IcuArguments(english)) fail(id, "ICU arguments differ: " + text);
      // Exact selectors such as "=0" are valid in any locale. A keyword must be one of the
      // locale's own, because a branch for another one, like "few" in German, would never be
      // chosen.
      for (const std::string& selector : PluralSelectors(text))
        if (selector[0] != '=' && keywords.count(selector) == 0)
          fail(id, "plural keyword \"" + selector + "\" not of the locale: " + text);
      // The amounts reach different plural branches: in Russian 1 and 21 take "one", 2 and 3
      // "few", and 5, 11 and 100 "many". The first amount that fails ends the loop, so a bad
      // pattern is not reported again for the others.
      for (double amount : {1, 2, 3, 5, 11, 21, 100}) {
        std::string error;
        const std::string out = FormatContinue(locale, text, amount, &error);
        if (!error.empty()) {
          fail(id, error + ": " + text);
          break;
        }
        // The road marker must appear exactly when the English text takes a road name. A brace
        // left in the output means that part of the pattern was read as literal text, as happens
        // when apostrophes quote "{road_name}".
        const bool has_road = english.find("{road_name}") != std::string::npos;
        if (out.find_first_of("{}") != std::string::npos ||
            (out.find("ROAD") != std::string::npos) != has_road) {
          fail(id, "formats " + std::to_string(amount) + " as " + out);
          break;
        }
      }
    }
  }
  return failures;
}

TEST(BuiltInCatalogsTest, EveryCatalogIsBuiltIn) {
  // With equal counts and each resource found in kCatalogs below, the two lists agree as long as
  // no name occurs twice.
  ASSERT_EQ(common::kBuiltInResourceCount, sizeof(kCatalogs) / sizeof(kCatalogs[0]));
  for (size_t i = 0; i < common::kBuiltInResourceCount; ++i) {
    const std::string name = common::BuiltInResources[i].name;
    const size_t start = strlen("offline/routing/localization/");
    // Cuts out the directory between the prefix and the next slash. The full path is then rebuilt
    // from it, which shows that AllCatalogs asks for the very name the resource is stored under.
    const std::string language_region = name.substr(start, name.find('/', start) - start);
    EXPECT_EQ(name, MessageCatalogPath(language_region.substr(0, language_region.rfind('_')),
                                       language_region.substr(language_region.rfind('_') + 1)));
    EXPECT_TRUE(std::find(std::begin(kCatalogs), std::end(kCatalogs), language_region) !=
                std::end(kCatalogs))
        << name;
  }
}

TEST(BuiltInCatalogsTest, PendingCatalogsAreExactlyTheEmptyOnes) {
  for (const auto& entry : AllCatalogs()) {
    const bool pending = kPendingCatalogs.count(entry.first) != 0;
    // Works both ways: a catalog without messages must be listed as pending, and a listed one must
    // have none.
    EXPECT_EQ(entry.second.table.messages.empty(), pending) << entry.first;
  }
  // Catches a pending name that is not in kCatalogs, which the loop above would not visit.
  for (const std::string& name : kPendingCatalogs) EXPECT_EQ(AllCatalogs().count(name), 1u) << name;
}

TEST(BuiltInCatalogsTest, EveryWrittenCatalogTranslatesEveryText) {
  const std::map<int32_t, std::string> defaults = Defaults();
  // Stops at once when the default table has lost many of its texts, before the catalogs are
  // blamed for ids without a default.
  ASSERT_GT(defaults.size(), 500u);
  for (const auto& entry : AllCatalogs()) {
    if (kPendingCatalogs.count(entry.first) != 0) continue;
    for (const std::string& failure : CheckCatalog(entry.second, defaults))
      ADD_FAILURE() << entry.first << " " << failure;
  }
}

// Tests CheckCatalog itself: each case breaks one of three otherwise good German texts and gives a
// fragment that must occur among the reported failures.
TEST(BuiltInCatalogsTest, CatalogChecksCatchBrokenTexts) {
  const std::map<int32_t, std::string> defaults = {
      {11814, "Turn <turn side='LEFT'>left</turn>"},
      {4315, "{number_of_distance_units, plural, =0 {Unused plural form}=1 {Continue for one "
              "kilometer}other {Continue for # kilometers}}"},
      {47, "Entering %1$s"}};
  struct Case {
    int32_t id;
    const char* text;
    const char* failure;
  } cases[] = {
      {11814, "Links <turn side='RIGHT'>abbiegen</turn>", "markup differs"},
      {11814, "Links <turn side='LEFT'>abbiegen", "markup not well formed"},
      {47, "Einfahrt nach %2$s", "placeholders differ"},
      {47, "Einfahrt 100% nach %1$s", "no placeholder"},
      {47, "Entering %1$s", "English text"},
      {47, "Einfahrt nach \xC3(%1$s", "not UTF-8"},
      {4315, "{number_of_distance_units, plural, one {1 km}few {# km}other {# km}}",
       "plural keyword \"few\""},
      {4315, "{number_of_distance_units, plural, one {# km} other {{road} # km}}",
       "ICU arguments differ"},
      {4315, "{number_of_distance_units, plural, one {# km}", "does not parse"},
      {4315, "{number_of_distance_units, plural, one {'{road_name}' km}other {# km}}",
       "formats"},
  };
  for (const Case& t : cases) {
    LoadedCatalog c;
    // This name selects the German plural rules. As it is no regional English catalog, a text
    // equal to its default is also a failure.
    c.name = "de_ALL";
    // The broken text among good translations of the other two.
    std::map<int32_t, std::string> good = {
        {11814, "<turn side='LEFT'>Links</turn> abbiegen"},
        {4315, "{number_of_distance_units, plural, one {Weiter für einen Kilometer}other "
                "{Weiter für # Kilometer}}"},
        {47, "Einfahrt nach %1$s"}};
    good[t.id] = t.text;
    // Writes each message as id, space, text and a zero byte, the form the parser reads, so that
    // the table is filled by the real parser.
    for (const auto& g : good) c.table.text += std::to_string(g.first) + " " + g.second + '\0';
    ASSERT_TRUE(ParseMessageCatalog(&c.table).ok());
    const std::vector<std::string> failures = CheckCatalog(c, defaults);
    // Has to end the test when it fails, because failures[0] is read below.
    ASSERT_FALSE(failures.empty()) << t.text;
    bool found = false;
    for (const std::string& f : failures) {
      found = found || f.find(t.failure) != std::string::npos;
      // Each failure must begin with the id of the broken text. This also shows that the two good
      // texts pass and that nothing was reported for the catalog as a whole.
      EXPECT_EQ(f.rfind(std::to_string(t.id) + ":", 0), 0u) << f;
    }
    EXPECT_TRUE(found) << t.text << " gives " << failures[0];
  }
}

TEST(BuiltInCatalogsTest, IdenticalGroupsShareTheirBytes) {
  // Compares the raw text with that of the first name in the group, not the parsed messages, so
  // the order of the messages counts as well.
  for (const auto& group : kIdenticalGroups)
    for (const std::string& name : group)
      EXPECT_EQ(AllCatalogs().at(name).table.text, AllCatalogs().at(group[0]).table.text) << name;
}

// The text of a written catalog, or null when the catalog is pending.
const char* WrittenText(const std::string& catalog, int32_t id) {
  // Null means that the catalog is pending and the test should skip. A missing id gives an empty
  // text instead, so that callers can still build a string from it.
  if (kPendingCatalogs.count(catalog) != 0) return nullptr;
  const auto& messages = AllCatalogs().at(catalog).table.messages;
  auto it = messages.find(id);
  return it == messages.end() ? "" : it->second;
}

TEST(BuiltInCatalogsTest, RussianDistancesTakeTheirPluralForms) {
  const char* pattern = WrittenText("ru_ALL", 4315);
  if (pattern == nullptr) GTEST_SKIP() << "ru_ALL is pending";
  const icu::Locale& locale = LocaleOf("ru_ALL");
  // Russian looks at the last two digits: 21 takes the singular form like 1, but 11 takes the same
  // form as 5.
  struct Case {
    double amount;
    const char* word;
  } cases[] = {{2, "2 километра"}, {3, "3 километра"}, {5, "5 километров"},
               {11, "11 километров"}, {21, "21 километр"}, {100, "100 километров"}};
  for (const Case& c : cases) {
    std::string error;
    const std::string out = FormatContinue(locale, pattern, c.amount, &error);
    EXPECT_NE(out.find(c.word), std::string::npos) << c.amount << ": " << out << error;
    // The expected "21 километр" is also the beginning of both wrong forms, so finding it proves
    // little until the longer words are ruled out.
    if (c.amount == 21) {
      EXPECT_EQ(out.find("21 километра"), std::string::npos) << out;
      EXPECT_EQ(out.find("21 километров"), std::string::npos) << out;
    }
  }
}

TEST(BuiltInCatalogsTest, JapaneseSpokenTextsBecomePolite) {
  if (WrittenText("ja_ALL", 11814) == nullptr) GTEST_SKIP() << "ja_ALL is pending";
  wendric::LanguageSpecificFixup fixup("ja");
  // Written texts keep the plain forms, spoken ones end politely.
  for (int32_t id : {11814, 11819, 12002, 11559, 12311, 10701, 17302, 12101}) {
    std::string written = WrittenText("ja_ALL", id);
    std::string spoken = written;
    fixup.FixupStepText(&written, false);
    fixup.FixupStepText(&spoken, true);
    // The run for written text must change nothing. The comparison on the next line then really
    // sets the spoken text against the catalog's own.
    EXPECT_EQ(written, WrittenText("ja_ALL", id));
    EXPECT_NE(spoken, written) << id << ": " << spoken;
    const bool polite = spoken.find("ます") != std::string::npos ||
                        spoken.find("です") != std::string::npos;
    EXPECT_TRUE(polite) << id << ": " << spoken;
  }
}

TEST(BuiltInCatalogsTest, GermanCountryTextsTakeTheirArticles) {
  if (WrittenText("de_ALL", 4133) == nullptr) GTEST_SKIP() << "de_ALL is pending";
  wendric::LanguageSpecificFixup fixup("de");
  // The cases cover a feminine name, plural names with "in" and with "auf", a masculine name
  // contracted to "im", a name without an article and one whose adjective changes its ending.
  struct Case {
    int32_t id;
    const char* country;
    const char* expected;
  } cases[] = {{4133, "Schweiz", "in der Schweiz"},
               {4133, "Niederlande", "in den Niederlanden"},
               {4133, "Iran", "im Iran"},
               {4133, "Frankreich", "in Frankreich"},
               {47, "Vereinigtes Königreich", "im Vereinigten Königreich"},
               {47, "Philippinen", "auf den Philippinen"}};
  for (const Case& c : cases) {
    std::string text = WrittenText("de_ALL", c.id);
    // The country replaces the four characters of the placeholder before the fixup runs, since the
    // fixup gets nothing but the finished text and has to find the name there.
    text.replace(text.find("%1$s"), 4, c.country);
    fixup.FixupGermanCountryArticles(&text);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

TEST(BuiltInCatalogsTest, HebrewPrefixesJoinHebrewNames) {
  if (WrittenText("he_ALL", 11815) == nullptr) GTEST_SKIP() << "he_ALL is pending";
  // The fixup is created for "iw" while the texts come from he_ALL; both codes stand for Hebrew.
  wendric::LanguageSpecificFixup fixup("iw");
  // A Hebrew name joins the prefix without the hyphen, even with a tag between them, while a Latin
  // name keeps the hyphen.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"הרצל", "בהרצל"}, {"<road>הרצל</road>", "ב<road>הרצל</road>"}, {"Main", "ב-Main"}};
  for (const Case& c : cases) {
    std::string text = WrittenText("he_ALL", 11815);
    // The expected results rest on this hyphenated prefix. If the catalog text changes, the test
    // stops here instead of blaming the fixup.
    ASSERT_NE(text.find("ב-%1$s"), std::string::npos) << text;
    text.replace(text.find("%1$s"), 4, c.name);
    fixup.FixupStepText(&text, false);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

bool HasCyrillic(const std::string& s) {
  // U+0400..U+04FF are 0xD0 0x80 .. 0xD3 0xBF in UTF-8.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // In valid UTF-8 these values occur only as lead bytes, since continuation bytes lie between
    // 80 and BF, so one byte is enough to decide.
    if (b >= 0xD0 && b <= 0xD3) return true;
  }
  return false;
}

bool HasLatinLetter(const std::string& s) {
  std::string plain = s;
  // Tag and attribute names are Latin in any catalog, so the markup is removed first, on a copy.
  wendric::MarkupToPlainText(&plain);
  for (char c : plain)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

TEST(BuiltInCatalogsTest, SerbianCatalogsKeepTheirScripts) {
  struct Case {
    const char* catalog;
    bool cyrillic;
  } cases[] = {{"sr_ALL", true}, {"sr_ME", false}};
  for (const Case& c : cases) {
    // Goes on to the next catalog instead of skipping the test, so that one pending catalog does
    // not hide the other.
    if (WrittenText(c.catalog, 11814) == nullptr) continue;
    // Each text must contain its own script and no letter of the other. The "s" of "%1$s" is a
    // Latin letter too, so an id added here should have a text without placeholders.
    for (int32_t id : {11814, 12002, 12311, 4123, 10701}) {
      const std::string text = WrittenText(c.catalog, id);
      EXPECT_EQ(HasCyrillic(text), c.cyrillic) << c.catalog << " " << id << ": " << text;
      EXPECT_EQ(HasLatinLetter(text), !c.cyrillic) << c.catalog << " " << id << ": " << text;
    }
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
