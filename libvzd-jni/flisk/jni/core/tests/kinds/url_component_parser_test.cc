// The URL component parser: scheme, user information, host, port, path,
// query and fragment as offset ranges of the URL text.
#include <stdint.h>

#include <string>
#include <vector>

#include "flisk/jni/core/tokenizer-impl/url_component_parser.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flisk {
namespace url {
namespace {

// A component as its text, or "<absent>".
std::string Text(const std::string& text, const Component& component) {
  if (!component.is_valid()) return "<absent>";
  EXPECT_GE(component.begin, 0);
  EXPECT_LE(component.end(), static_cast<int32_t>(text.size()));
  return text.substr(component.begin, component.len);
}

struct ParseCase {
  std::string text;
  // scheme, user name, password, host, port, path, query, fragment
  std::vector<std::string> components;
};

class ParseStandardUrlTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseStandardUrlTest, Components) {
  const std::string& text = GetParam().text;
  Parsed parsed;
  ParseStandardUrl(text.data(), static_cast<int32_t>(text.size()), &parsed);
  std::vector<std::string> texts;
  for (int type = 0; type < Parsed::kComponentCount; ++type) {
    texts.push_back(Text(text, parsed.component(type)));
  }
  EXPECT_THAT(texts, ::testing::ElementsAreArray(GetParam().components)) << text;
}

const char kAbsent[] = "<absent>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStandardUrlTest,
    ::testing::Values(
        ParseCase{"http://user:pass@host:80/p/q?x=1#frag",
                  {"http", "user", "pass", "host", "80", "/p/q", "x=1", "frag"}},
        ParseCase{"  http://h  ", {"http", kAbsent, kAbsent, "h", kAbsent, kAbsent, kAbsent, kAbsent}},
        ParseCase{"http://[::1]:80/", {"http", kAbsent, kAbsent, "[::1]", "80", "/", kAbsent, kAbsent}},
        ParseCase{"http://[::1]", {"http", kAbsent, kAbsent, "[::1]", kAbsent, kAbsent, kAbsent, kAbsent}},
        // Without "]" every colon of a bracketed host is part of it.
        ParseCase{"http://[::1", {"http", kAbsent, kAbsent, "[::1", kAbsent, kAbsent, kAbsent, kAbsent}},
        ParseCase{"http://h:", {"http", kAbsent, kAbsent, "h", "", kAbsent, kAbsent, kAbsent}},
        ParseCase{"http://:80", {"http", kAbsent, kAbsent, kAbsent, "80", kAbsent, kAbsent, kAbsent}},
        ParseCase{"http://@h", {"http", "", kAbsent, "h", kAbsent, kAbsent, kAbsent, kAbsent}},
        ParseCase{"http://u@", {"http", "u", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
        // The last at sign ends the user information; its first colon splits it.
        ParseCase{"ftp://a@b:c:d@e", {"ftp", "a@b", "c:d", "e", kAbsent, kAbsent, kAbsent, kAbsent}},
        ParseCase{"h?x#y?z", {kAbsent, kAbsent, kAbsent, "h", kAbsent, kAbsent, "x", "y?z"}},
        ParseCase{"x:\\\\/h;p", {"x", kAbsent, kAbsent, "h", kAbsent, ";p", kAbsent, kAbsent}},
        ParseCase{"x:/?q#", {"x", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, "q", ""}},
        ParseCase{"http://h#a?b", {"http", kAbsent, kAbsent, "h", kAbsent, kAbsent, kAbsent, "a?b"}},
        ParseCase{":", {"", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
        ParseCase{"", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}}));

TEST(ExtractSchemeTest, Cases) {
  struct {
    std::string text;
    bool found;
    int32_t begin;
    int32_t len;
  } cases[] = {
      {"http://x", true, 0, 4},
      {" \t https:", true, 3, 5},
      {":x", true, 0, 0},
      {"no colon", false, 0, -1},
      {"  ", false, 0, -1},
      {"", false, 0, -1},
  };
  for (const auto& c : cases) {
    Component scheme;
    EXPECT_EQ(ExtractScheme(c.text.data(), static_cast<int32_t>(c.text.size()), &scheme), c.found)
        << c.text;
    if (c.found) {
      EXPECT_EQ(scheme.begin, c.begin) << c.text;
      EXPECT_EQ(scheme.len, c.len) << c.text;
    }
  }
}

TEST(TrimUrlTest, Cases) {
  struct {
    std::string text;
    int32_t begin;
    int32_t end;
  } cases[] = {
      {"  a b \n", 2, 5},
      {"ab", 0, 2},
      {" \x01 ", 3, 3},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    int32_t begin = 0;
    int32_t end = static_cast<int32_t>(c.text.size());
    TrimUrl(c.text.data(), &begin, &end);
    EXPECT_EQ(begin, c.begin) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

}  // namespace
}  // namespace url
}  // namespace flisk
