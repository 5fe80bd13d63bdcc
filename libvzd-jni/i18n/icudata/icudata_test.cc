// The built-in ICU data package. This test runs with a stand-in for ICU's data
// library whose package is empty, so every piece of locale data that ICU finds
// here comes from the built-in package; a second run with the system's data
// shows that the package comes first.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unicode/dcfmtsym.h>
#include <unicode/msgfmt.h>
#include <unicode/numfmt.h>
#include <unicode/plurrule.h>
#include <unicode/udata.h>

#include "i18n/identifiers/iculocaleconverter.h"

namespace i18n_identifiers {
namespace {

uint32_t Read32(const std::string& data, size_t at) {
  if (at + 4 > data.size()) {
    ADD_FAILURE() << "read past the package at " << at;
    return 0;
  }
  uint32_t v;
  memcpy(&v, data.data() + at, 4);
  return v;  // the package is little-endian, as are both targets
}

// The entry names of a common-data package, in table order; empty (and a
// test failure) when the header is wrong.
std::vector<std::string> EntryNames(const std::string& data) {
  std::vector<std::string> names;
  if (data.size() < 32) {
    ADD_FAILURE() << "package of " << data.size() << " bytes";
    return names;
  }
  const unsigned char* b = reinterpret_cast<const unsigned char*>(data.data());
  const size_t header_size = b[0] | (b[1] << 8);
  EXPECT_EQ(0xDA, b[2]);
  EXPECT_EQ(0x27, b[3]);
  EXPECT_EQ(0, b[8]) << "big-endian";
  EXPECT_EQ(0, b[9]) << "not ASCII";
  EXPECT_EQ("CmnD", data.substr(12, 4));
  EXPECT_EQ(1, b[16]) << "format version";
  const uint32_t count = Read32(data, header_size);
  if (count > data.size() / 8) {
    ADD_FAILURE() << "entry count " << count;
    return names;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = header_size + Read32(data, header_size + 4 + 8 * i);
    const size_t end = data.find('\0', at);
    if (at >= data.size() || end == std::string::npos) {
      ADD_FAILURE() << "entry " << i << " name outside the package";
      break;
    }
    names.push_back(data.substr(at, end - at));
    EXPECT_LT(Read32(data, header_size + 8 + 8 * i), data.size() - header_size) << names.back();
  }
  return names;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kPrefix = U_ICUDATA_NAME "/";

// A language of two or three lower-case letters, then "_" subtags of letters
// or digits (script, region, variant).
bool IsLocaleId(const std::string& name) {
  size_t n = 0;
  while (n < name.size() && islower(static_cast<unsigned char>(name[n]))) ++n;
  if (n < 2 || n > 3) return false;
  while (n < name.size()) {
    if (name[n] != '_' || n + 1 == name.size()) return false;
    for (++n; n < name.size() && name[n] != '_'; ++n) {
      if (!isalnum(static_cast<unsigned char>(name[n]))) return false;
    }
    if (name[n - 1] == '_') return false;
  }
  return true;
}

TEST(IcuDataPackage, HeaderAndEntries) {
  const std::string package = ReadFile(VZD_TEST_ICU_PACKAGE);
  ASSERT_GT(package.size(), 1000000u);
  ASSERT_NE(nullptr, GetIcuCommonData());
  // The library carries exactly the bytes the build made.
  EXPECT_EQ(0, memcmp(GetIcuCommonData(), package.data(), package.size()));
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(GetIcuCommonData()) % 16);

  const std::vector<std::string> names = EntryNames(package);
  std::set<std::string> bundles;
  for (size_t i = 0; i < names.size(); ++i) {
    // ICU finds entries by binary search.
    if (i > 0) {
      EXPECT_LT(names[i - 1], names[i]);
    }
    ASSERT_EQ(0u, names[i].compare(0, kPrefix.size(), kPrefix)) << names[i];
    ASSERT_GT(names[i].size(), kPrefix.size() + 4);
    ASSERT_EQ(".res", names[i].substr(names[i].size() - 4)) << names[i];
    bundles.insert(names[i].substr(kPrefix.size(), names[i].size() - kPrefix.size() - 4));
  }
  EXPECT_EQ(names.size(), bundles.size());

  const char* const supporting[] = {"root", "genderList", "keyTypeData", "likelySubtags",
                                    "metadata", "numberingSystems", "plurals", "pool",
                                    "supplementalData", "pluralRanges", "curr/root", "curr/pool",
                                    "timezoneTypes"};
  for (const char* s : supporting) EXPECT_EQ(1u, bundles.count(s)) << s;

  // Every locale the describer's message catalogs name, as ICU bundles.
  const char* const catalogs[] = {
      "af", "am", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "en_AU", "en_GB",
      "en_IN", "es_419", "es", "es_AR", "es_CL", "es_MX", "es_US", "et", "eu", "fa", "fi", "fil",
      "fr", "fr_CA", "gl", "gu", "he", "hi", "hr", "hu", "id", "is", "it", "iw", "ja", "km", "kn",
      "ko", "lo", "lt", "lv", "ml", "mo", "mr", "ms", "ne", "nl", "nn", "no", "or", "pl", "pt_BR",
      "pt_PT", "pt", "rm", "ro", "ru", "si", "sk", "sl", "sr", "sr_ME", "sv", "sw", "ta", "te",
      "th", "tl", "tr", "uk", "ur", "vi", "zh_CN", "zh_HK", "zh_TW", "zh", "zu"};
  for (const char* c : catalogs) EXPECT_EQ(1u, bundles.count(c)) << c;
  for (const char* parent : {"en", "en_001", "zh_Hans", "zh_Hant", "sr_Latn", "pt_PT"}) {
    EXPECT_EQ(1u, bundles.count(parent)) << parent;
  }

  // Nothing but locale bundles besides the supporting ones: no collation,
  // break iteration, conversion, names, units or zones.
  size_t locales = 0;
  for (const std::string& b : bundles) {
    if (std::find(std::begin(supporting), std::end(supporting), b) != std::end(supporting)) continue;
    ++locales;
    EXPECT_TRUE(IsLocaleId(b)) << b;
  }
  EXPECT_GT(locales, 700u);
  EXPECT_EQ(names.size(), locales + std::size(supporting));
}

TEST(IcuDataPackage, RegisteredOnceFromAnyThread) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<int> registered(kThreads, -1);
  std::vector<const void*> data(kThreads);
  std::vector<const IcuLocaleConverter*> converters(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      // Half the threads come in through the converter, which registers first.
      if (t % 2 == 0) converters[t] = &IcuLocaleConverter::GetInstance();
      registered[t] = RegisterIcuCommonData();
      data[t] = GetIcuCommonData();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(1, registered[t]) << t;
    EXPECT_EQ(data[0], data[t]) << t;
    if (t % 2 == 0) {
      EXPECT_EQ(&IcuLocaleConverter::GetInstance(), converters[t]);
    }
  }
  EXPECT_NE(nullptr, data[0]);
  EXPECT_EQ(data[0], GetIcuCommonData());
}

// Registered before ICU's first data load, the package comes ahead of the data
// ICU was built with: in the run with the system's data in place (a second
// run of this test), bundles that both hold come from the package.
TEST(IcuDataPackage, SearchedBeforeOtherData) {
  const std::string package = ReadFile(VZD_TEST_ICU_PACKAGE);
  IcuLocaleConverter::GetInstance();
  UErrorCode status = U_ZERO_ERROR;
  UDataMemory* root = udata_open(nullptr, "res", "root", &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const char* found = static_cast<const char*>(udata_getMemory(root));
  const char* begin = static_cast<const char*>(GetIcuCommonData());
  EXPECT_TRUE(found > begin && found < begin + package.size())
      << static_cast<const void*>(found) << " outside the package at " << GetIcuCommonData();
  udata_close(root);
}

const icu::Locale& LocaleOf(const char* tag) {
  const IcuLocaleConverter& c = IcuLocaleConverter::GetInstance();
  return c.ToOther(LanguageCodeConverter::GetInstance().FromOther(tag));
}

std::string Utf8(const icu::UnicodeString& s) { return UnicodeStringToUtf8(s); }

// Keywords of language tags become ICU keywords through ICU's key and type
// tables.
TEST(IcuDataFormatting, ConverterLocales) {
  const struct {
    const char* tag;
    const char* name;
  } cases[] = {
      {"sr-Latn-RS", "sr_Latn_RS"},
      {"de-u-co-phonebk", "de@collation=phonebook"},
      {"ar-u-nu-latn", "ar@numbers=latn"},
      {"en-US-u-ca-gregory", "en_US@calendar=gregorian"},
      {"ja-JP-u-tz-jptyo", "ja_JP@timezone=Asia/Tokyo"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name, LocaleOf(c.tag).getName()) << c.tag;
}

TEST(IcuDataFormatting, DecimalAndGroupingSeparators) {
  const struct {
    const char* tag;
    const char* decimal;
    const char* grouping;
    const char* formatted;  // 1234567.25
  } cases[] = {
      {"en", ".", ",", "1,234,567.25"},
      {"fr", ",", "\u202F", "1\u202F234\u202F567,25"},
      {"de", ",", ".", "1.234.567,25"},
      {"ar", "\u066B", "\u066C", "\u0661\u066C\u0662\u0663\u0664\u066C\u0665\u0666\u0667\u066B\u0662\u0665"},
      // The describer's distances in Arabic use Latin digits.
      {"ar-u-nu-latn", ".", ",", "1,234,567.25"},
      {"ja", ".", ",", "1,234,567.25"},
  };
  for (const auto& c : cases) {
    const icu::Locale& locale = LocaleOf(c.tag);
    SCOPED_TRACE(locale.getName());
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(locale, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(c.decimal, Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
    EXPECT_EQ(c.grouping, Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol)));

    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    icu::UnicodeString text;
    format->format(1234567.25, text);
    EXPECT_EQ(c.formatted, Utf8(text));
  }
}

TEST(IcuDataFormatting, PluralRules) {
  const struct {
    const char* tag;
    double n;
    const char* keyword;
  } cases[] = {
      {"ru", 1, "one"},   {"ru", 21, "one"},  {"ru", 2, "few"},   {"ru", 24, "few"},
      {"ru", 5, "many"},  {"ru", 11, "many"}, {"ru", 1.5, "other"},
      {"ar", 0, "zero"},  {"ar", 1, "one"},   {"ar", 2, "two"},   {"ar", 3, "few"},
      {"ar", 10, "few"},  {"ar", 11, "many"}, {"ar", 99, "many"}, {"ar", 100, "other"},
      {"en", 1, "one"},   {"en", 2, "other"}, {"ja", 1, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.n));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(LocaleOf(c.tag), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(c.keyword, Utf8(rules->select(c.n)));
  }
}

// The describer's continue texts: plural message patterns with a number.
TEST(IcuDataFormatting, PluralMessages) {
  const char* const ru =
      "{n, plural, =1{один километр} one{# километр} few{# километра} many{# километров} "
      "other{# километра}}";
  const struct {
    const char* tag;
    const char* pattern;
    double n;
    const char* expected;
  } cases[] = {
      {"ru", ru, 1, "один километр"},
      {"ru", ru, 21, "21 километр"},
      {"ru", ru, 3, "3 километра"},
      {"ru", ru, 1000, "1\u00A0000 километров"},
      {"de", "{n, plural, one{# Kilometer} other{# Kilometer}} weiter", 1500, "1.500 Kilometer weiter"},
      {"ar-u-nu-latn", "{n, plural, zero{# ك} two{# ك} few{# ك} many{# ك} other{# كم}}", 1200,
       "1,200 كم"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.n));
    UErrorCode status = U_ZERO_ERROR;
    const std::string pattern = c.pattern;
    icu::MessageFormat format(Utf8ToUnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())),
                              LocaleOf(c.tag), status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const icu::UnicodeString name("n");
    const icu::Formattable value(c.n);
    icu::UnicodeString text;
    format.format(&name, &value, 1, text, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(c.expected, Utf8(text));
  }
}

}  // namespace
}  // namespace i18n_identifiers
