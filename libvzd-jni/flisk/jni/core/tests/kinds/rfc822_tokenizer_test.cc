// The address-list tokenizer: names, comments, quoted strings, angle-bracket
// addresses with their local and domain words, and one entry token per list
// entry, each token carrying its entry index.
#include <string>
#include <vector>

#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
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

const uint32_t NAME = Token::RFC822_NAME;
const uint32_t COMMENT = Token::RFC822_COMMENT;
const uint32_t LOCAL_PART = Token::RFC822_LOCAL_PART;
const uint32_t ADDRESS = Token::RFC822_ADDRESS;
const uint32_t LOCAL = Token::RFC822_LOCAL_WORD;
const uint32_t DOMAIN = Token::RFC822_DOMAIN_WORD;
const uint32_t ENTRY = Token::RFC822_ENTRY;

constexpr char kUnexpectedState[] = "Unexpected state encountered in RFC822";

std::vector<Tok> AddressTokens(const std::string& text) {
  auto tokenizer = CreateTokenizer(kTokenizerRfc822, text.data(), text.size(), nullptr);
  return Drain(tokenizer.get());
}

std::vector<std::string> FliskLogTexts() {
  std::vector<std::string> texts;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    if (record.tag == "Flisk") texts.push_back(record.text);
  }
  return texts;
}

struct AddressCase {
  const char* name;
  std::string text;
  std::vector<Tok> tokens;
  bool logs_unexpected_state;
};

class AddressTableTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTableTest, Tokens) {
  orvane_platform::TakeLogRecords();
  EXPECT_THAT(AddressTokens(GetParam().text), ElementsAreArray(GetParam().tokens));
  std::vector<std::string> logged = FliskLogTexts();
  if (GetParam().logs_unexpected_state) {
    EXPECT_THAT(logged, ElementsAre(kUnexpectedState));
  } else {
    EXPECT_THAT(logged, IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTableTest,
    ::testing::Values(
        AddressCase{"NameCommentAddressAndSecondEntry",
                    "Ann (x) <ann@ex.com>, Bob",
                    {{"Ann", NAME, 0}, {"x", COMMENT, 0}, {"ann", LOCAL_PART, 0},
                     {"ann@ex.com", ADDRESS, 0}, {"ann", LOCAL, 0}, {"ex", DOMAIN, 0},
                     {"com", DOMAIN, 0}, {"Ann (x) <ann@ex.com>", ENTRY, 0},
                     {"Bob", NAME, 1}, {"Bob", ENTRY, 1}},
                    false},
        AddressCase{"QuotedNameHoldsAComma",
                    "\"Doe, John\" <j@x.org>",
                    {{"Doe", NAME, 0}, {"John", NAME, 0}, {"j", LOCAL_PART, 0},
                     {"j@x.org", ADDRESS, 0}, {"j", LOCAL, 0}, {"x", DOMAIN, 0},
                     {"org", DOMAIN, 0}, {"\"Doe, John\" <j@x.org>", ENTRY, 0}},
                    false},
        AddressCase{"EscapedQuoteDoesNotCloseTheString",
                    "\"a\\\"b\" c",
                    {{"a", NAME, 0}, {"b", NAME, 0}, {"c", NAME, 0},
                     {"\"a\\\"b\" c", ENTRY, 0}},
                    false},
        AddressCase{"QuotedLocalPartKeepsItsAtSign",
                    "<\"a@b\"@c>",
                    {{"\"a@b\"", LOCAL_PART, 0}, {"\"a@b\"@c", ADDRESS, 0}, {"a", LOCAL, 0},
                     {"b", LOCAL, 0}, {"c", DOMAIN, 0}, {"<\"a@b\"@c>", ENTRY, 0}},
                    false},
        AddressCase{"AddressWithoutAtSignHasDomainWords",
                    "<postmaster>",
                    {{"postmaster", ADDRESS, 0}, {"postmaster", DOMAIN, 0},
                     {"<postmaster>", ENTRY, 0}},
                    false},
        AddressCase{"EmptyAddressHasNoAddressToken",
                    "<>, a",
                    {{"<>", ENTRY, 0}, {"a", NAME, 1}, {"a", ENTRY, 1}},
                    false},
        AddressCase{"EntryIndexes",
                    "a, b,c",
                    {{"a", NAME, 0}, {"a", ENTRY, 0}, {"b", NAME, 1}, {"b", ENTRY, 1},
                     {"c", NAME, 2}, {"c", ENTRY, 2}},
                    false},
        // The word that ends the text is handed out before its entry.
        AddressCase{"LastWordEndsTheText", "Ann", {{"Ann", NAME, 0}, {"Ann", ENTRY, 0}}, false},
        // A quote or comment that closes the text still gives its entry.
        AddressCase{"QuoteClosesTheText",
                    "\"Ann\"",
                    {{"Ann", NAME, 0}, {"\"Ann\"", ENTRY, 0}},
                    false},
        AddressCase{"CommentClosesTheText",
                    "<b@x> (Bob)",
                    {{"b", LOCAL_PART, 0}, {"b@x", ADDRESS, 0}, {"b", LOCAL, 0},
                     {"x", DOMAIN, 0}, {"Bob", COMMENT, 0}, {"<b@x> (Bob)", ENTRY, 0}},
                    false},
        // A comma that ends the text ends its entry; no empty entry follows.
        AddressCase{"TrailingComma", "Ann, ", {{"Ann", NAME, 0}, {"Ann", ENTRY, 0}}, false},
        AddressCase{"EmptyEntryBetweenCommas",
                    "a,,b",
                    {{"a", NAME, 0}, {"a", ENTRY, 0}, {"b", NAME, 2}, {"b", ENTRY, 2}},
                    false},
        // Words after an address whose last word stops before the ">" belong
        // to the top level again.
        AddressCase{"FullStopBeforeClosingBracket",
                    "<a@b.c.>, Bob",
                    {{"a", LOCAL_PART, 0}, {"a@b.c.", ADDRESS, 0}, {"a", LOCAL, 0},
                     {"b", DOMAIN, 0}, {"c", DOMAIN, 0}, {"<a@b.c.>", ENTRY, 0},
                     {"Bob", NAME, 1}, {"Bob", ENTRY, 1}},
                    false},
        // Unclosed at the end of the text: logged, and the entry still ends
        // the tokens.
        AddressCase{"UnclosedQuote",
                    "Ann \"Bo",
                    {{"Ann", NAME, 0}, {"Bo", NAME, 0}, {"Ann \"Bo", ENTRY, 0}},
                    true},
        AddressCase{"UnclosedAddress",
                    "x, Ann <a@b",
                    {{"x", NAME, 0}, {"x", ENTRY, 0}, {"Ann", NAME, 1},
                     {"a", LOCAL_PART, 1}, {"Ann <a@b", ENTRY, 1}},
                    true},
        AddressCase{"OpeningParenthesisEndsTheText",
                    "Ann (",
                    {{"Ann", NAME, 0}, {"Ann (", ENTRY, 0}},
                    true},
        AddressCase{"Empty", "", {}, false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

// A rewind replays the list, so parse states and entry indexes are right.
TEST(AddressTokenizerTest, Rewind) {
  const std::string text = "Ann <a@b>, Bob";
  auto tokenizer = CreateTokenizer(kTokenizerRfc822, text.data(), text.size(), nullptr);
  std::vector<Tok> all = Drain(tokenizer.get());
  ASSERT_EQ(all.size(), 8u);
  Token bob;
  bob.text = text.data() + text.find("Bob");
  bob.length = 3;
  tokenizer->Rewind(bob, 0);
  EXPECT_THAT(Drain(tokenizer.get()), ElementsAre(Tok{"Bob", NAME, 1}, Tok{"Bob", ENTRY, 1}));
  tokenizer->Rewind(bob, 6);  // on the address start
  EXPECT_THAT(Drain(tokenizer.get()),
              ElementsAre(Tok{"a", LOCAL_PART, 0}, Tok{"a@b", ADDRESS, 0}, Tok{"a", LOCAL, 0},
                          Tok{"b", DOMAIN, 0}, Tok{"Ann <a@b>", ENTRY, 0}, Tok{"Bob", NAME, 1},
                          Tok{"Bob", ENTRY, 1}));
  tokenizer->Rewind(bob, 100);
  EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(all));
}

}  // namespace
}  // namespace flisk
