// The table-backed converters (scripts, currencies), regions and time zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "i18n/identifiers/codeconverter-inl.h"
#include "i18n/identifiers/currencycode.h"
#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"
#include "i18n/identifiers/timezones.h"

namespace i18n_identifiers {
namespace {

// A small converter over the templates, with an unknown code that can be left
// out of its table.
class TestConverter : public CaseNormalizingStringConverter<int32_t, int32_t> {
 public:
  explicit TestConverter(CaseMode mode) : CaseNormalizingStringConverter(mode) {}
  CodeStatus GetStatus(const std::string& text) const override {
    // HasOther compares with the stored keys as they are, so the text has to be folded first;
    // otherwise "abcd" would miss the stored "Abcd".
    return HasOther(Normalize(text)) ? VALID : UNKNOWN;
  }
  CodeStatus GetCodeStatus(int32_t) const override { return VALID; }
  // The tables start without an entry for -1, so a test that wants ToOther to fall back on it has
  // to add one.
  int32_t GetUnknown() const override { return -1; }
};

TEST(CaseNormalization, FoldsAsciiOnly) {
  EXPECT_EQ("Latn", NormalizeCase("lATN", TITLE_CASE));
  EXPECT_EQ("USD", NormalizeCase("uSd", UPPER_CASE));
  EXPECT_EQ("usd", NormalizeCase("uSD", LOWER_CASE));
  EXPECT_EQ("", NormalizeCase("", TITLE_CASE));
  // Only the first byte can be raised: a digit there does not pass the capital on to the next
  // letter.
  EXPECT_EQ("1ab", NormalizeCase("1AB", TITLE_CASE));
  EXPECT_EQ("l\xC3\xa4TN", NormalizeCase("l\xC3\xa4TN", TITLE_CASE));  // non-ASCII: unchanged
}

TEST(BasicCodeConverter, LooksUpAddsAndReplaces) {
  TestConverter c(TITLE_CASE);
  // This entry is what lets ToOther(99) below answer "-" instead of failing its CHECK.
  c.Add("-", -1);
  c.Add("abcd", 7);
  EXPECT_EQ(7, c.FromOther("ABCD"));
  EXPECT_EQ("Abcd", c.ToOther(7));
  EXPECT_EQ(-1, c.FromOther(""));
  EXPECT_EQ(-1, c.FromOther("ab\xC3\xa4"));  // non-ASCII: unknown
  EXPECT_EQ(-1, c.FromOther("Wxyz"));
  EXPECT_EQ("-", c.ToOther(99));  // never added: the unknown's text
  c.Add("Abcd", 8);               // the same text takes the new code
  EXPECT_EQ(8, c.FromOther("abcd"));
  // Add overwrites the text's row but leaves the row of the old code in the other table, so 7
  // still has the text "Abcd" while that text now leads to 8.
  EXPECT_TRUE(c.HasCode(7));
  EXPECT_TRUE(c.HasOther("Abcd"));
  EXPECT_FALSE(c.HasOther("abcd"));  // stored normalised
}

TEST(BasicCodeConverterDeathTest, ToOtherWithoutUnknownInTable) {
  TestConverter c(UPPER_CASE);
  c.Add("A", 1);
  // Code 2 is absent and so is the fallback -1, which leaves the CHECK nothing to return. The file
  // position in the pattern is a literal argument of CHECK_AT, so it does not follow the code when
  // that moves. The pattern is a regular expression, hence the escaped brackets and dots.
  EXPECT_DEATH(c.ToOther(2), "codeconverter-inl.h:61 Check failed: result != "
                             "map_to_other_.end\\(\\) \\.\\.\\. no unknown in mapping");
}

TEST(ScriptCodes, Conversions) {
  const ScriptCodeConverter& c = ScriptCodeConverter::GetInstance();
  EXPECT_EQ(&c, &ScriptCodeConverter::GetInstance());
  struct Case {
    const char* text;
    ScriptCode code;
    CodeStatus status;
  } cases[] = {
      {"latn", 25, VALID}, {"LATN", 25, VALID},     {"Latn", 25, VALID},
      {"Qaai", 1, VALID},  {"Zinh", 0, UNKNOWN},    {"Abcd", 0, UNKNOWN},
      {"abcd", 0, UNKNOWN}, {"Ab1d", 0, ILL_FORMED}, {"Latin", 0, ILL_FORMED},
      {"hant", 74, VALID}, {"", 0, ILL_FORMED},     {"L\xC3\xa4tn", 0, ILL_FORMED},
      {"Zyyy", 103, VALID}, {"zsye", 174, VALID},
  };
  // Both kinds of failure give code 0 and differ only in status: four letters missing from the
  // table, such as "Abcd", are UNKNOWN, while a digit, a wrong length or a non-ASCII byte is
  // ILL_FORMED. The table knows code 1 as "Qaai" and does not accept "Zinh" for it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(k.code, c.FromOther(k.text));
    EXPECT_EQ(k.status, c.GetStatus(k.text));
  }
  EXPECT_EQ("Zzzz", c.ToOther(0));
  EXPECT_EQ("Zyyy", c.ToOther(103));
  // 500 has no text, so the answer is that of the unknown code 0.
  EXPECT_EQ("Zzzz", c.ToOther(500));
  EXPECT_EQ("Zsye", c.ToOther(174));
  EXPECT_EQ(VALID, c.GetCodeStatus(174));
  // 174 is the highest code accepted; the next one and a negative one are refused.
  EXPECT_EQ(ILL_FORMED, c.GetCodeStatus(175));
  EXPECT_EQ(ILL_FORMED, c.GetCodeStatus(-1));
  EXPECT_EQ(0, c.GetUnknown());
  // ICU numbers Zyyy as 0 and Zzzz as 103, the reverse of the codes here, so these two trade
  // places and 25 passes through unchanged.
  EXPECT_EQ(103, ToIcuScript(0));
  EXPECT_EQ(0, ToIcuScript(103));
  EXPECT_EQ(25, ToIcuScript(25));
}

TEST(CurrencyCodes, Conversions) {
  const CanonicalCurrencyCodeConverter& c = CanonicalCurrencyCodeConverter::GetInstance();
  struct Case {
    const char* text;
    const char* code;
    CodeStatus status;
  } cases[] = {
      {"usd", "USD", VALID},       {"Usd", "USD", VALID},       {"USD", "USD", VALID},
      {"XAU", "XXX", UNKNOWN},     {"Abc", "XXX", ILL_FORMED},  {"abc", "XXX", UNKNOWN},
      {"ABC", "XXX", UNKNOWN},     {"eur", "EUR", VALID},       {"EU", "XXX", ILL_FORMED},
      {"", "XXX", ILL_FORMED},     {"ZWR", "ZWR", VALID},       {"xxx", "XXX", VALID},
      {"US\xC3\x90", "XXX", ILL_FORMED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // CurrencyCode compares all four bytes, so this also shows that "usd" comes back as the
    // upper-case code.
    EXPECT_EQ(CurrencyCode(k.code), c.FromOther(k.text));
    EXPECT_EQ(k.status, c.GetStatus(k.text));
  }
  EXPECT_EQ("GBP", c.ToOther(CurrencyCode("GBP")));
  EXPECT_EQ("XXX", c.ToOther(CurrencyCode("QQQ")));
  // A CurrencyCode can be built from any letters. "QQQ" has no row and converts to the text "XXX",
  // yet its status is VALID because GetCodeStatus does not consult the table.
  EXPECT_EQ(VALID, c.GetCodeStatus(CurrencyCode("QQQ")));
  EXPECT_EQ(CurrencyCode("XXX"), c.GetUnknown());
}

TEST(RegionCodes, Conversions) {
  const CanonicalRegionConverter& c = CanonicalRegionConverter::GetInstance();
  struct Case {
    const char* text;
    const char* code;
    CodeStatus status;
  } cases[] = {
      {"us", "US", VALID},        {"Us", "US", VALID},       {"US", "US", VALID},
      {"uk", "GB", VALID},        {"UK", "GB", VALID},       {"419", "419", VALID},
      {"999", "ZZ", UNKNOWN},     {"XY", "ZZ", UNKNOWN},     {"USA", "ZZ", ILL_FORMED},
      {"U1", "ZZ", ILL_FORMED},   {"DD", "DD", DEPRECATED},  {"xk", "XK", PRIVATE_USE},
      {"150", "150", VALID},      {"", "ZZ", ILL_FORMED},    {"1", "ZZ", ILL_FORMED},
      {"zz", "ZZ", VALID},        {"U\xC3", "ZZ", ILL_FORMED}, {"4a9", "ZZ", ILL_FORMED},
  };
  // An alias and a deprecated region behave differently: "uk" is turned into GB and is VALID,
  // whereas "DD" keeps its own code and is DEPRECATED. Two letters or three digits without an
  // entry, such as "XY" and "999", are UNKNOWN; mixtures such as "U1" and "4a9" are ILL_FORMED.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(RegionCode(k.code), c.FromOther(k.text));
    EXPECT_EQ(k.status, c.GetStatus(k.text));
  }
  EXPECT_EQ("GB", c.ToOther(RegionCode("GB")));
  EXPECT_EQ("ZZ", c.ToOther(RegionCode("QQ")));  // built from the bytes of an absent code
  EXPECT_EQ("419", c.ToOther(RegionCode("419")));
  // VALID for a code does not mean that it has a text of its own, as the "ZZ" for the same code
  // above shows.
  EXPECT_EQ(VALID, c.GetCodeStatus(RegionCode("QQ")));
  EXPECT_EQ(DEPRECATED, c.GetCodeStatus(RegionCode("YU")));
  EXPECT_EQ(RegionCode("ZZ"), c.GetUnknown());
}

TEST(TimeZones, NamesByIndex) {
  const TimeZones& z = TimeZones::GetInstance();
  struct Case {
    uint32_t index;
    const char* name;
  } cases[] = {
      {0, "Etc/Unknown"},        {1, "America/Los_Angeles"}, {2, "Africa/Abidjan"},
      {50, "Africa/Bamako"},     {207, "Asia/Shanghai"},     {252, "Asia/Shanghai"},
      {303, "Europe/Istanbul"},  {406, "Etc/GMT"},           {464, "Europe/Ulyanovsk"},
      {465, "Etc/Unknown"},      {0xFFFFFFFFu, "Etc/Unknown"},
  };
  // Two indices may share a name, as 207 and 252 do. Index 465 and the largest uint32_t give the
  // name of index 0 rather than failing.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(k.name, z.GetName(k.index));
  }
}

TEST(TimeZones, Lists) {
  const TimeZones& z = TimeZones::GetInstance();
  // The caller owns the returned list, so each one goes straight into a unique_ptr.
  std::unique_ptr<std::vector<std::string>> canonical(z.GetTimeZoneIds(TimeZones::CANONICAL));
  ASSERT_EQ(451u, canonical->size());
  // Indices 207 and 252 both name this zone, but only one of them contributes to the list.
  EXPECT_EQ(1, std::count(canonical->begin(), canonical->end(), "Asia/Shanghai"));
  EXPECT_EQ("Etc/Unknown", canonical->front());
  // Retired indices are skipped, so Shanghai stands where index 252 stands.
  EXPECT_EQ(z.GetName(252), (*canonical)[252 - 10]);

  std::unique_ptr<std::vector<std::string>> all(z.GetTimeZoneIds(TimeZones::ALL));
  ASSERT_EQ(599u, all->size());
  EXPECT_EQ("Africa/Abidjan", all->front());
  EXPECT_EQ("Zulu", all->back());
  EXPECT_TRUE(std::is_sorted(all->begin(), all->end()));
  // Equal names are neighbours in a sorted list, so finding no equal pair rules out duplicates.
  EXPECT_EQ(all->end(), std::adjacent_find(all->begin(), all->end()));
  for (const std::string& name : *canonical) {
    // The search relies on the order checked above. Every canonical name, "Etc/Unknown" included,
    // has to appear in the full list.
    EXPECT_TRUE(std::binary_search(all->begin(), all->end(), name)) << name;
  }
}

TEST(TimeZonesDeathTest, UnknownFilter) {
  // The cast makes a value that is neither CANONICAL nor ALL, and the process ends instead of
  // returning a list.
  EXPECT_DEATH(TimeZones::GetInstance().GetTimeZoneIds(static_cast<TimeZones::Filter>(2)),
               "timezones.cc:1149 Check failed: filter == TimeZones::ALL");
}

}  // namespace
}  // namespace i18n_identifiers
