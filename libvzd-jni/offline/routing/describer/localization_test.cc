/*
 * Checks how texts fall back across catalogs, how catalogs are parsed and loaded, and which ones
 * are built in. The localization tests mostly run over a TestResourceLoader filled with small
 * catalogs and compare both the texts found and the names the loader was asked for. Parser cases
 * hand raw bytes to ParseMessageCatalog, while loader cases use damaged gzip members. The last
 * tests read the built-in resources and the table of English defaults.
 */
#include "offline/routing/describer/localization.h"

#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/resource_loader.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::TestResourceLoader;

// Builds catalog bytes, so {{1, "uno"}} becomes "1 uno" and a NUL, 6 bytes. The NUL is appended as
// a counted string because a plain "\0" literal would add nothing.
std::string Records(const std::vector<std::pair<int, std::string>>& rows) {
  std::string out;
  for (const auto& r : rows) out += std::to_string(r.first) + " " + r.second + std::string(1, '\0');
  return out;
}

// Spelled out apart from MessageCatalogPath, so a change to that function's format makes these
// tests fail.
std::string Path(const char* language_region) {
  return std::string("offline/routing/localization/") + language_region +
         "/messages.offline_catalog";
}

// Catalogs shaped like the built-in ones: a regional Spanish catalog over the
// Spanish one, a partial Nynorsk one and regional English.
struct Fixture {
  // Not owned: the localization holds the loader, so this pointer is valid only as long as the
  // localization lives.
  TestResourceLoader* loader;
  std::unique_ptr<OfflineLocalization> localization;
};

Fixture MakeLocalization() {
  auto loader = std::make_unique<TestResourceLoader>();
  // Id 3 is empty here but "tres" in es_ALL, which tells an empty hit from a miss.
  loader->AddCatalog(Path("es_MX"), Records({{1, "uno MX"}, {3, ""}}));
  loader->AddCatalog(Path("es_ALL"), Records({{1, "uno"}, {2, "dos"}, {3, "tres"}}));
  loader->AddCatalog(Path("nn_ALL"), Records({{1, "ein"}}));
  loader->AddCatalog(Path("no_ALL"), Records({{1, "en"}, {2, "to"}}));
  loader->AddCatalog(Path("en_GB"), Records({{2, "two (GB)"}}));
  loader->AddCatalog(Path("zh-TW_ALL"), Records({{1, "一"}}));
  // The raw pointer is taken before the move below, which leaves `loader` null.
  Fixture f{loader.get(), nullptr};
  f.localization = std::make_unique<OfflineLocalization>(std::move(loader));
  return f;
}

TEST(OfflineLocalizationTest, LookupOrder) {
  struct Case {
    const char* language;
    const char* region;
    int id;
    const char* expected;
    // The names requested, in order, including those the loader does not have, such as en_US.
    std::vector<std::string> loads;
  };
  const Case cases[] = {
      // region first, then all regions, then the default
      {"es", "MX", 1, "uno MX", {Path("es_MX"), Path("es_ALL")}},
      {"es", "MX", 2, "dos", {Path("es_MX"), Path("es_ALL")}},
      {"es", "MX", 9, "default", {Path("es_MX"), Path("es_ALL")}},
      // an empty catalog text is found and stays empty
      {"es", "MX", 3, "", {Path("es_MX"), Path("es_ALL")}},
      {"es", "ALL", 1, "uno", {Path("es_ALL")}},
      // English for all regions has no catalog; en_US is not there (silent)
      {"en", "ALL", 2, "default", {}},
      {"en", "US", 2, "default", {Path("en_US")}},
      {"en", "GB", 2, "two (GB)", {Path("en_GB")}},
      // a partial catalog falls back to English, not to a related language
      {"nn", "ALL", 1, "ein", {Path("nn_ALL")}},
      {"nn", "ALL", 2, "default", {Path("nn_ALL")}},
  };
  for (const Case& c : cases) {
    // A new fixture for each row starts with an empty load list and in English, so no row depends
    // on the one before.
    Fixture f = MakeLocalization();
    f.localization->SetLanguage(c.language, c.region);
    EXPECT_STREQ(c.expected, f.localization->GetMessage(c.id, "default"))
        << c.language << "_" << c.region << " " << c.id;
    EXPECT_EQ(c.loads, f.loader->loaded) << c.language << "_" << c.region;
    EXPECT_STREQ(c.language, f.localization->language());
    EXPECT_STREQ(c.region, f.localization->region());
  }
}

TEST(OfflineLocalizationTest, StartsInEnglishAndSkipsUnchangedLanguage) {
  Fixture f = MakeLocalization();
  EXPECT_STREQ("en", f.localization->language());
  EXPECT_STREQ("ALL", f.localization->region());
  // Compares addresses: the constructor keeps a pointer to the shared English code, not a copy.
  EXPECT_EQ(&i18n_identifiers::EnglishLanguageCode(), &f.localization->language_code());
  EXPECT_STREQ("d", f.localization->GetMessage(1, "d"));
  f.localization->SetLanguage("es", "MX");
  f.localization->SetLanguage("es", "MX");
  // One change to es_MX asks for two catalogs; a reload by the repeated call would make it four.
  EXPECT_EQ(2u, f.loader->loaded.size());
  EXPECT_EQ("es-MX", f.localization->language_code().ToString());
  // Id 1 is loaded at this point, so getting "d" shows that a non-zero skip bypasses the tables.
  EXPECT_STREQ("d", f.localization->GetMessageOrDefault(1, 1, "d"));
  EXPECT_STREQ("uno MX", f.localization->GetMessageOrDefault(0, 1, "d"));
  // switching back to English drops both tables
  f.localization->SetLanguage("en", "ALL");
  // No catalog is loaded for en_ALL, so a table left uncleared would still answer "uno MX" or
  // "uno".
  EXPECT_STREQ("d", f.localization->GetMessage(1, "d"));
}

TEST(OfflineLocalizationTest, LanguageFromTag) {
  struct Case {
    const char* tag;
    const char* region;
    // Follows from the tag alone, since the separate region is not passed to the tag parser: a
    // bare "zh" already gives "zh-TW".
    const char* language;
    const char* upper_region;
    std::vector<std::string> loads;
  };
  const Case cases[] = {
      {"nb-NO", "no", "no", "NO", {Path("no_NO"), Path("no_ALL")}},
      {"zh", "HK", "zh-TW", "HK", {Path("zh-TW_HK"), Path("zh-TW_ALL")}},
      // the region inside the tag only steers the replacements
      {"es-AR", "mx", "es", "MX", {Path("es_MX"), Path("es_ALL")}},
      // refused: the language stays English
      {"engl-US", "US", "en", "ALL", {}},
  };
  for (const Case& c : cases) {
    Fixture f = MakeLocalization();
    f.localization->SetLanguageFromTag(c.tag, c.region);
    EXPECT_STREQ(c.language, f.localization->language()) << c.tag;
    EXPECT_STREQ(c.upper_region, f.localization->region()) << c.tag;
    EXPECT_EQ(c.loads, f.loader->loaded) << c.tag;
  }
  Fixture f = MakeLocalization();
  common::RequestContext context;
  // Covers an underscore in the tag and a lower-case region. The expected text exists only in the
  // fixture's zh-TW_ALL, so a hit proves both the language and the fallback from HK.
  context.set_locale("zh_HK");
  context.set_string_2("hk");
  f.localization->SetLanguageFromRequestContext(context);
  EXPECT_STREQ("一", f.localization->GetMessage(1, "d"));
}

TEST(OfflineLocalizationTest, DamagedCatalogLeavesOnlyItsTableEmpty) {
  auto loader = std::make_unique<TestResourceLoader>();
  // The regional load fails, yet SetLanguage goes on to es_ALL, so id 1 is still found there.
  loader->AddRaw(Path("es_MX"), "not gzip at all");
  loader->AddCatalog(Path("es_ALL"), Records({{1, "uno"}}));
  OfflineLocalization localization(std::move(loader));
  localization.SetLanguage("es", "MX");
  EXPECT_STREQ("uno", localization.GetMessage(1, "d"));
}

TEST(ParseMessageCatalogTest, Cases) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::vector<std::pair<int32_t, std::string>> entries;
  };
  // Kept apart from the literals: a "\0" written right before the 6 of "6 east" would be read as
  // the octal escape \06.
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"two records", "5 north" + nul + "6 east" + nul, true, {{5, "north"}, {6, "east"}}},
      {"empty catalog", "", true, {}},
      {"no final NUL", "5 north" + nul + "6 east", false, {}},
      {"digits without separator", "5 north" + nul + "66", false, {}},
      {"later record wins", "5 a" + nul + "5 b" + nul, true, {{5, "b"}}},
      {"empty text", "123 " + nul, true, {{123, ""}}},
      {"any separator byte", "7:x" + nul, true, {{7, "x"}}},
      {"non-digit record skipped", "x 1" + nul + "8 y" + nul, true, {{8, "y"}}},
      {"overflowing id skipped", "99999999999 z" + nul + "9 w" + nul, true, {{9, "w"}}},
      {"id and NUL at the end", "123" + nul, true, {}},
  };
  for (const Case& c : cases) {
    MessageTable table;
    // The parsed entries point into this string, so the table has to outlive the checks below.
    table.text = c.text;
    EXPECT_EQ(c.ok, ParseMessageCatalog(&table).ok()) << c.name;
    if (!c.ok) {
      // In "no final NUL", id 5 is already indexed when the second record fails, so this checks
      // that earlier entries are dropped as well.
      EXPECT_TRUE(table.messages.empty()) << c.name;
      continue;
    }
    // Equal sizes, together with the lookup of each expected id, rule out extra entries.
    EXPECT_EQ(c.entries.size(), table.messages.size()) << c.name;
    for (const auto& e : c.entries) {
      // Must stop the test on a missing id, because operator[] would insert a null pointer and the
      // comparison would then read through it.
      ASSERT_EQ(1u, table.messages.count(e.first)) << c.name;
      EXPECT_EQ(e.second, table.messages[e.first]) << c.name;
    }
  }
}

TEST(LoadCatalogTest, UnparsableCatalogIsCode2AndEmpty) {
  TestResourceLoader loader;
  // The bytes load without error; only the parse fails, as the text has no NUL.
  loader.AddCatalog("bad", "5 north");
  MessageTable table;
  common::Status status = LoadCatalog(&table, "bad", &loader);
  EXPECT_EQ(common::kUnknown, status.code());
  EXPECT_EQ(0, status.logged_code());
  // ParseMessageCatalog leaves the text alone on failure, so this checks LoadCatalog's own
  // clearing.
  EXPECT_TRUE(table.text.empty());
  EXPECT_TRUE(table.messages.empty());
  EXPECT_EQ(common::kNotFound, LoadCatalog(&table, "missing", &loader).code());
}

// Overwrites the last four bytes of a gzip member, its uncompressed length stored low byte first:
// 2000001 is 0x1E8481 and gives 81 84 1E 00. The member must have at least four bytes, or the
// index wraps around.
std::string WithIsize(std::string member, uint32_t isize) {
  for (int i = 0; i < 4; ++i) member[member.size() - 4 + i] = static_cast<char>(isize >> (8 * i));
  return member;
}

TEST(ResourceLoaderTest, Codes) {
  TestResourceLoader loader;
  loader.AddCatalog("b", "1 x");
  loader.AddCatalog("d", "2 y");
  loader.AddRaw("e3", "abc");
  loader.AddRaw("e4", common::GzipMember("").substr(0, 4));
  // Three bytes of text under a trailer that claims 2000001.
  loader.AddRaw("f", WithIsize(common::GzipMember("1 x"), 2000001));
  // Keeps the fixed 10-byte header and two bytes after it, then appends a length of 3. The
  // explicit count of 4 keeps the zero bytes, which would otherwise end the literal.
  loader.AddRaw("g", common::GzipMember("1 xyz").substr(0, 12) + std::string("\3\0\0\0", 4));
  // Here the trailer claims less than the data holds: 2 for five bytes.
  loader.AddRaw("h", WithIsize(common::GzipMember("12345"), 2));
  struct Case {
    const char* name;
    int code;
  };
  // The absent names "a", "c" and "z" sort before, between and after the stored ones.
  const Case cases[] = {
      {"b", common::kOk},       {"a", common::kNotFound}, {"c", common::kNotFound},
      {"z", common::kNotFound}, {"e3", common::kUnknown}, {"e4", common::kUnknown},
      {"f", common::kUnknown},  {"g", common::kUnknown},  {"h", common::kUnknown},
  };
  for (const Case& c : cases) {
    std::string contents;
    common::Status status = loader.LoadResource(c.name, &contents);
    EXPECT_EQ(c.code, status.code()) << c.name;
    if (!status.ok()) {
      EXPECT_EQ(0, status.logged_code()) << c.name;
    }
  }
  std::string contents;
  ASSERT_TRUE(loader.LoadResource("d", &contents).ok());
  EXPECT_EQ("2 y", contents);
}

// The catalogs compiled into the library.
TEST(BuiltInResourcesTest, Table) {
  const std::vector<std::string> language_regions = {
      "af_ALL",    "am_ALL",    "ar_ALL", "be_ALL", "bg_ALL",  "bn_ALL", "bs_ALL",
      "ca_ALL",    "cs_ALL",    "da_ALL", "de_ALL", "el_ALL",  "en_AU",  "en_GB",
      "en_IN",     "es_419",    "es_ALL", "es_AR",  "es_CL",   "es_MX",  "es_US",
      "et_ALL",    "eu_ALL",    "fa_ALL", "fi_ALL", "fil_ALL", "fr_ALL", "fr_CA",
      "gl_ALL",    "gu_ALL",    "he_ALL", "hi_ALL", "hr_ALL",  "hu_ALL", "id_ALL",
      "is_ALL",    "it_ALL",    "iw_ALL", "ja_ALL", "km_ALL",  "kn_ALL", "ko_ALL",
      "lo_ALL",    "lt_ALL",    "lv_ALL", "ml_ALL", "mo_ALL",  "mr_ALL", "ms_ALL",
      "ne_ALL",    "nl_ALL",    "nn_ALL", "no_ALL", "or_ALL",  "pl_ALL", "pt-BR_ALL",
      "pt-PT_ALL", "pt_ALL",    "rm_ALL", "ro_ALL", "ru_ALL",  "si_ALL", "sk_ALL",
      "sl_ALL",    "sr_ALL",    "sr_ME",  "sv_ALL", "sw_ALL",  "ta_ALL", "te_ALL",
      "th_ALL",    "tl_ALL",    "tr_ALL", "uk_ALL", "ur_ALL",  "vi_ALL", "zh-CN_ALL",
      "zh-HK_ALL", "zh-TW_ALL", "zh_ALL", "zu_ALL"};
  ASSERT_EQ(81u, common::kBuiltInResourceCount);
  std::set<std::string> expected;
  for (const std::string& lr : language_regions) expected.insert(Path(lr.c_str()));
  std::set<std::string> names;
  for (size_t i = 0; i < common::kBuiltInResourceCount; ++i) {
    const common::BuiltInResource& r = common::BuiltInResources[i];
    names.insert(r.name);
    if (i > 0) {
      // Byte order, not alphabetical: '-' comes before '_', so pt-BR_ALL precedes pt_ALL. Being
      // strict, it also rules out duplicate names.
      EXPECT_LT(strcmp(common::BuiltInResources[i - 1].name, r.name), 0) << r.name;
    }
    // A gzip member has a 10-byte header and an 8-byte trailer; stopping here keeps the header
    // comparison within the data.
    ASSERT_GE(r.size, 18u) << r.name;
    const uint8_t header[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 3};
    EXPECT_EQ(0, memcmp(header, r.data, 10)) << r.name;
    std::string contents;
    EXPECT_TRUE(common::ResourceLoader().LoadResource(r.name, &contents).ok()) << r.name;
    // Parsed apart from the load instead of through LoadCatalog, so a failure shows which of the
    // two steps broke.
    MessageTable table;
    table.text = contents;
    EXPECT_TRUE(ParseMessageCatalog(&table).ok()) << r.name;
  }
  // With 81 entries and no duplicates, equal sets mean the table holds exactly the listed
  // catalogs.
  EXPECT_EQ(expected, names);
  // byte-identical groups share one source
  auto find = [](const char* lr) {
    for (size_t i = 0; i < common::kBuiltInResourceCount; ++i) {
      if (Path(lr) == common::BuiltInResources[i].name) return &common::BuiltInResources[i];
    }
    // The cast gives both returns the same type, which a lambda with a deduced return type
    // requires.
    return static_cast<const common::BuiltInResource*>(nullptr);
  };
  const std::vector<std::vector<const char*>> groups = {
      {"es_419", "es_AR", "es_CL", "es_MX", "es_US"},
      {"pt_ALL", "pt-PT_ALL"},
      {"zh_ALL", "zh-CN_ALL"},
      {"he_ALL", "iw_ALL"},
      {"fil_ALL", "tl_ALL"}};
  for (const auto& g : groups) {
    for (const char* lr : g) {
      // The first round has lr == g[0], so the group's first entry is also checked before it is
      // dereferenced.
      ASSERT_NE(nullptr, find(lr)) << lr;
      // Compares pointers rather than bytes: equal contents stored twice would fail.
      EXPECT_EQ(find(g[0])->data, find(lr)->data) << lr;
      EXPECT_EQ(0, memcmp(find(g[0])->md5, find(lr)->md5, 16)) << lr;
    }
  }
}

TEST(BuiltInResourcesTest, LocalizationOverTheBuiltInCatalogs) {
  // The built-in catalogs are found and parse; while they are empty every
  // lookup falls back to its default.
  OfflineLocalization localization;
  localization.SetLanguage("es", "MX");
  EXPECT_STREQ("km", localization.GetMessage(1616, "km"));
  EXPECT_EQ("es-MX", localization.language_code().ToString());
  MessageTable table;
  common::ResourceLoader loader;
  EXPECT_TRUE(LoadCatalog(&table, MessageCatalogPath("es", "MX"), &loader).ok());
  // The table can be reused because LoadCatalog clears it first. Of the English catalogs only
  // en_AU, en_GB and en_IN are built in.
  EXPECT_EQ(common::kNotFound, LoadCatalog(&table, MessageCatalogPath("en", "US"), &loader).code());
  EXPECT_EQ(common::kNotFound, LoadCatalog(&table, MessageCatalogPath("en", "ALL"), &loader).code());
}

TEST(EnglishDefaultsTest, SortedAndReachable) {
  // As a constexpr, this makes the build itself fail if the lookup of 1616 cannot be done at
  // compile time.
  constexpr wendric::DescriberMessage kKilometers = wendric::Message(1616);
  EXPECT_STREQ("km", kKilometers.text);
  for (size_t i = 1; i < sizeof(wendric::kEnglishDefaults) / sizeof(wendric::kEnglishDefaults[0]);
       ++i) {
    // Strictly ascending, so a repeated id fails too.
    EXPECT_LT(wendric::kEnglishDefaults[i - 1].id, wendric::kEnglishDefaults[i].id);
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
