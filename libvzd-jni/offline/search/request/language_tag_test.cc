/*
 * Runs tags through the parser and checks the result and both outputs, including calls that ask
 * for only one of them.
 */
#include "offline/search/request/language_tag.h"

#include <string>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

struct TagCase {
  const char* tag;
  bool accepted;
  const char* language;
  const char* region;
};

TEST(ParseLanguageTagTest, Cases) {
  // A region must end the tag or be followed by another separator, so "PT-pt-x" passes and
  // "en-USA" fails. A language of four letters fails even with a good region.
  const TagCase cases[] = {
      {"pt_BR", true, "pt-BR", "BR"}, {"PT-pt-x", true, "pt-PT", "PT"},
      {"pt-AO", true, "pt", "AO"},    {"zh", true, "zh-TW", ""},
      {"zh-SG", true, "zh-CN", "SG"}, {"zh_cn", true, "zh-CN", "CN"},
      {"zh-HK", true, "zh-TW", "HK"}, {"nb-NO", true, "no", "NO"},
      {"fil", true, "fil", ""},       {"DE_at_1901", true, "de", "AT"},
      {"english", false, "", ""},     {"engl-US", false, "", ""},
      {"e", false, "", ""},           {"", false, "", ""},
      {"en-", false, "", ""},         {"en-USA", false, "", ""},
      {"en US", false, "", ""},       {"e1", false, "", ""},
  };
  for (const TagCase& c : cases) {
    // Stale text shows that a refused tag clears both outputs rather than leaving them alone.
    std::string language = "old";
    std::string region = "old";
    EXPECT_EQ(c.accepted, ParseLanguageTag(c.tag, &language, &region)) << c.tag;
    EXPECT_EQ(c.language, language) << c.tag;
    EXPECT_EQ(c.region, region) << c.tag;
  }
}

TEST(ParseLanguageTagTest, OutputsMayBeNull) {
  // Each output must still be filled when the other is null.
  std::string region;
  EXPECT_TRUE(ParseLanguageTag("es-MX", nullptr, &region));
  EXPECT_EQ("MX", region);
  std::string language;
  EXPECT_TRUE(ParseLanguageTag("es-MX", &language, nullptr));
  EXPECT_EQ("es", language);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
