// The URL tokenizer: components, host labels and path segments, then the
// suffixes of the URL; unsupported and malformed URLs give no token.
#include <string>
#include <vector>

#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_url.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using testing_util::Drain;
using testing_util::Tok;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const uint32_t SCHEME = Token::URL_SCHEME;
const uint32_t USER = Token::URL_USERNAME;
const uint32_t PASSWORD = Token::URL_PASSWORD;
const uint32_t MINOR = Token::URL_HOST_MINOR;
const uint32_t HOST = Token::URL_HOST;
const uint32_t PORT = Token::URL_PORT;
const uint32_t PATH = Token::URL_PATH;
const uint32_t QUERY = Token::URL_QUERY;
const uint32_t REF = Token::URL_REF;
const uint32_t SUFFIX = Token::URL_SUFFIX;
const uint32_t HOST_SUFFIX = Token::URL_HOST_SUFFIX;

struct UrlCase {
  const char* name;
  std::string text;
  std::vector<Tok> tokens;
  bool bare_host;
};

class UrlTableTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlTableTest, Tokens) {
  const std::string& text = GetParam().text;
  auto tokenizer = CreateTokenizer(kTokenizerUrl, text.data(), text.size(), nullptr);
  EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(GetParam().tokens));
  EXPECT_EQ(tokenizer->HasProperty(TokenizerImplUrl::kBareHost), GetParam().bare_host);
  EXPECT_FALSE(tokenizer->HasProperty(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlTableTest,
    ::testing::Values(
        UrlCase{"AllComponents",
                "http://www.Shop.com/a/b?q=1#top",
                {{"http", SCHEME}, {"www", MINOR}, {"Shop", HOST}, {"com", MINOR},
                 {"a", PATH}, {"b", PATH}, {"q=1", QUERY}, {"top", REF},
                 {"http://www.Shop.com/a/b?q=1#top", SUFFIX},
                 {"www.Shop.com/a/b?q=1#top", SUFFIX},
                 {"Shop.com/a/b?q=1#top", HOST_SUFFIX}},
                false},
        UrlCase{"NoPrefixLabel",
                "http://shop.com/x",
                {{"http", SCHEME}, {"shop", HOST}, {"com", MINOR}, {"x", PATH},
                 {"http://shop.com/x", SUFFIX}, {"shop.com/x", HOST_SUFFIX}},
                false},
        UrlCase{"OneLabelHostIsBare",
                "https://localhost",
                {{"https", SCHEME}, {"localhost", HOST}, {"https://localhost", SUFFIX},
                 {"localhost", HOST_SUFFIX}},
                true},
        UrlCase{"LonePathSlashIsNoToken",
                "http://example.com/",
                {{"http", SCHEME}, {"example", HOST}, {"com", MINOR},
                 {"http://example.com/", SUFFIX}, {"example.com/", HOST_SUFFIX}},
                true},
        UrlCase{"UserInformationAndPort",
                "ftp://user:pw@files.example.org:21/pub",
                {{"ftp", SCHEME}, {"user", USER}, {"pw", PASSWORD}, {"files", HOST},
                 {"example", HOST}, {"org", MINOR}, {"21", PORT}, {"pub", PATH},
                 {"ftp://user:pw@files.example.org:21/pub", SUFFIX},
                 {"files.example.org:21/pub", HOST_SUFFIX}},
                false},
        UrlCase{"Ipv6HostKeepsItsColons",
                "http://[::1]:8080/",
                {{"http", SCHEME}, {"[::1]", HOST}, {"8080", PORT},
                 {"http://[::1]:8080/", SUFFIX}, {"[::1]:8080/", HOST_SUFFIX}},
                false},
        UrlCase{"UppercaseSchemeAndPrefix",
                "HTTP://M.Example.com",
                {{"HTTP", SCHEME}, {"M", MINOR}, {"Example", HOST}, {"com", MINOR},
                 {"HTTP://M.Example.com", SUFFIX}, {"M.Example.com", SUFFIX},
                 {"Example.com", HOST_SUFFIX}},
                true},
        UrlCase{"Ww2IsAPrefix",
                "http://ww2.x.org",
                {{"http", SCHEME}, {"ww2", MINOR}, {"x", HOST}, {"org", MINOR},
                 {"http://ww2.x.org", SUFFIX}, {"ww2.x.org", SUFFIX}, {"x.org", HOST_SUFFIX}},
                true},
        UrlCase{"PrefixAloneIsTheHost",
                "http://www",
                {{"http", SCHEME}, {"www", HOST}, {"http://www", SUFFIX}, {"www", HOST_SUFFIX}},
                true},
        UrlCase{"NoSignificantLabel",
                "http://www.com",
                {{"http", SCHEME}, {"www", MINOR}, {"com", MINOR}, {"http://www.com", SUFFIX},
                 {"www.com", SUFFIX}},
                true},
        UrlCase{"EmptyLabelsAndSegments",
                "http://a..b//c/",
                {{"http", SCHEME}, {"a", HOST}, {"b", MINOR}, {"c", PATH},
                 {"http://a..b//c/", SUFFIX}, {"a..b//c/", HOST_SUFFIX}},
                false},
        UrlCase{"SurroundingSpacesAreTrimmed",
                "  http://a.b  ",
                {{"http", SCHEME}, {"a", HOST}, {"b", MINOR}, {"http://a.b", SUFFIX},
                 {"a.b", HOST_SUFFIX}},
                true},
        UrlCase{"NoHost", "http:", {}, false},
        UrlCase{"OnlySlashes", "http:///", {}, false}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

std::vector<std::string> FliskLogs() {
  std::vector<std::string> texts;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    if (record.tag == "Flisk") texts.push_back(std::to_string(record.priority) + " " + record.text);
  }
  return texts;
}

TEST(UrlTokenizerTest, RefusedUrlsAreLoggedAndGiveNoToken) {
  struct {
    std::string text;
    std::vector<std::string> logs;
  } cases[] = {
      {"mailto:ann@example.com", {"5 Unsupported scheme"}},
      {"gopher://example.com", {"5 Unsupported scheme"}},
      {"://example.com", {"5 Unsupported scheme"}},
      {"no colon here", {"6 Failed to parse scheme"}},
      {"   ", {"6 Failed to parse scheme"}},
      {"", {"6 Failed to parse scheme"}},
  };
  for (const auto& c : cases) {
    orvane_platform::TakeLogRecords();
    auto tokenizer = CreateTokenizer(kTokenizerUrl, c.text.data(), c.text.size(), nullptr);
    EXPECT_THAT(Drain(tokenizer.get()), IsEmpty()) << c.text;
    EXPECT_FALSE(tokenizer->AdvanceToTokenStart()) << c.text;
    EXPECT_FALSE(tokenizer->AdvanceToTokenEnd()) << c.text;
    EXPECT_THAT(FliskLogs(), ElementsAreArray(c.logs)) << c.text;
  }
}

TEST(UrlTokenizerTest, AdvanceWalksTokenStartsAndEnds) {
  const std::string text = "http://a.b/c";
  auto tokenizer = CreateTokenizer(kTokenizerUrl, text.data(), text.size(), nullptr);
  std::vector<std::string> pieces;
  while (tokenizer->AdvanceToTokenStart()) {
    const char* start = tokenizer->cursor();
    ASSERT_TRUE(tokenizer->AdvanceToTokenEnd());
    pieces.emplace_back(start, tokenizer->cursor());
  }
  EXPECT_THAT(pieces, ElementsAre("http", "a", "b", "c"));
}

TEST(UrlTokenizerTest, Rewind) {
  const std::string text = "http://www.shop.com/a/b";
  auto tokenizer = CreateTokenizer(kTokenizerUrl, text.data(), text.size(), nullptr);
  const std::vector<Tok> all = Drain(tokenizer.get());
  ASSERT_EQ(all.size(), 9u);
  const std::vector<Tok> suffixes(all.end() - 3, all.end());
  Token b;
  b.text = text.data() + text.size() - 1;
  b.length = 1;
  b.type = PATH;

  struct {
    size_t n;
    std::vector<Tok> first;
  } cases[] = {
      {0, {{"b", PATH}}},
      {1, {{"b", PATH}}},             // on the "/" before it
      {2, {{"a", PATH}, {"b", PATH}}},
      {5, {{"a", PATH}, {"b", PATH}}},  // inside "com": on at the next start
      {9, {{"com", MINOR}, {"a", PATH}, {"b", PATH}}},
      {100, std::vector<Tok>(all.begin(), all.end() - 3)},
  };
  for (const auto& c : cases) {
    tokenizer->Rewind(b, c.n);  // from the end, where the suffixes were read
    std::vector<Tok> expected = c.first;
    expected.insert(expected.end(), suffixes.begin(), suffixes.end());
    EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(expected)) << "n = " << c.n;
  }
}

}  // namespace
}  // namespace flisk
