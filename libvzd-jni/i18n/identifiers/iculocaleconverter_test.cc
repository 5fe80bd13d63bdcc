/*
 * Checks the bridge between language codes and ICU locales against ICU itself and the system's
 * data. Results are mostly compared by address, because both converters hand out shared objects;
 * CreateOther and NewIcuLocale instead give the test a locale to free. The remaining tests cover
 * the UTF-8 helpers and a binary with no built-in data package.
 */
#include "i18n/identifiers/iculocaleconverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace i18n_identifiers {
namespace {

const LanguageCode& Code(const char* tag) { return LanguageCodeConverter::GetInstance().FromOther(tag); }

TEST(IcuLocaleConverter, SameLocaleForSameCode) {
  const IcuLocaleConverter& c = IcuLocaleConverter::GetInstance();
  EXPECT_EQ(&c, &IcuLocaleConverter::GetInstance());
  const icu::Locale& a = c.ToOther(Code("sr-Latn-RS"));
  // A different spelling of the tag leads to the same code and so to the same locale object.
  EXPECT_EQ(&a, &c.ToOther(Code("sr_latn_rs")));
  EXPECT_STREQ("sr_Latn_RS", a.getName());
  EXPECT_NE(&a, &c.ToOther(Code("sr-Cyrl-RS")));

  // CreateOther bypasses the shared table: each call makes a new locale for the caller to delete.
  std::unique_ptr<icu::Locale> first(c.CreateOther(Code("de-DE")));
  std::unique_ptr<icu::Locale> second(c.CreateOther(Code("de-DE")));
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(*first, *second);
  EXPECT_STREQ("de_DE", first->getName());
  EXPECT_STREQ("de@collation=phonebook", c.ToOther(Code("de-u-co-phonebk")).getName());
}

TEST(IcuLocaleConverter, CodesFromLocales) {
  const IcuLocaleConverter& c = IcuLocaleConverter::GetInstance();
  const LanguageCode& us = c.FromOther(icu::Locale("en", "US"));
  EXPECT_EQ(&AmericanEnglishLanguageCode(), &us);
  EXPECT_EQ(&us, &c.FromOther(icu::Locale("en_US")));
  EXPECT_EQ(&Code("en-US-u-ca-gregory"), &c.FromOther(icu::Locale("en_US@calendar=gregorian")));
  // The tag he folds into iw, so both spellings share one code.
  EXPECT_EQ(&Code("iw"), &c.FromOther(icu::Locale("he")));

  const size_t stored = c.from_other_count();
  EXPECT_EQ(&c.GetUnknown(), &c.FromOther(icu::Locale("en_US_FOO")));
  EXPECT_EQ(stored, c.from_other_count());  // nothing stored for a name that does not convert
  EXPECT_EQ("und", c.GetUnknown().ToString());

  EXPECT_EQ(VALID, c.GetStatus(icu::Locale("en_US")));
  EXPECT_EQ(UNKNOWN, c.GetStatus(icu::Locale("en_US_FOO")));
  // This mode keeps he as a code of its own, which can then be reported as deprecated.
  EXPECT_EQ(DEPRECATED, c.GetCodeStatus(LanguageCodeConverter::GetInstance().FromOtherInMode(
                            "he", DISTINGUISH_SYNONYMS)));
}

TEST(IcuLocaleConverter, RejectedTagGivesUnd) {
  std::unique_ptr<icu::Locale> locale(NewIcuLocale("en@a=b;c"));
  ASSERT_NE(nullptr, locale);
  EXPECT_FALSE(locale->isBogus());
  EXPECT_EQ(icu::Locale("und"), *locale);
}

TEST(IcuLocaleConverter, ConcurrentConversions) {
  const IcuLocaleConverter& c = IcuLocaleConverter::GetInstance();
  const char* const tags[] = {"fr-CA", "pt-BR", "zh-Hant-HK", "ar-EG"};
  std::vector<const icu::Locale*> to(16);
  std::vector<const LanguageCode*> from(16);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        const char* tag = tags[(i + t) % 4];
        // The slot follows the tag, not the loop count: for t = 1 and i = 0 the tag is pt-BR and
        // the slot is 1 * 4 + 1 = 5. No two writes share a slot, so the threads need no lock, and
        // slot i ends up with tag i % 4.
        to[t * 4 + (i + t) % 4] = &c.ToOther(Code(tag));
        from[t * 4 + (i + t) % 4] = &c.FromOther(icu::Locale(tag));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(to[i % 4], to[i]);
    EXPECT_EQ(from[i % 4], from[i]);
    EXPECT_EQ(&Code(tags[i % 4]), from[i]);
  }
}

TEST(IcuText, Utf8RoundTrip) {
  // The literal is split after \x9F because the e that follows is a hex digit and would join the
  // escape.
  const std::string text = "Stra\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x97\xBA";
  icu::UnicodeString u = Utf8ToUnicodeString(text.data(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(12, u.length());  // the map emoji takes two UTF-16 units
  EXPECT_EQ(text, UnicodeStringToUtf8(u));
  EXPECT_TRUE(Utf8ToUnicodeString(text.data(), 0).isEmpty());
  EXPECT_TRUE(Utf8ToUnicodeString(text.data(), -5).isEmpty());
  EXPECT_EQ("", UnicodeStringToUtf8(icu::UnicodeString()));
  // Malformed UTF-8 becomes U+FFFD rather than being read past.
  icu::UnicodeString bad = Utf8ToUnicodeString("a\xC3", 2);
  EXPECT_EQ(2, bad.length());
  EXPECT_EQ(0xFFFD, bad.charAt(1));
}

// This test links the identifier library alone: no package, nothing handed to
// ICU, and ICU uses the system's data.
TEST(IcuData, NoBuiltInPackageLinked) {
  EXPECT_EQ(nullptr, GetIcuCommonData());
  EXPECT_FALSE(RegisterIcuCommonData());
}

}  // namespace
}  // namespace i18n_identifiers
