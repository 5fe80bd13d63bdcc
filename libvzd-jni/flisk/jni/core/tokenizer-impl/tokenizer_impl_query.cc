#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_query.h"

#include <string.h>

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"

namespace flisk {
namespace {

// The query keywords; a token is a keyword when type, length and bytes match.
const Token kOrKeyword = {"OR", 2};
const Token kTagKeyword = {"tag", 3};

bool Equals(const Token& token, const Token& keyword) {
  return token.type == keyword.type && token.length == keyword.length &&
         memcmp(token.text, keyword.text, keyword.length) == 0;
}

bool IsQuerySpace(Rune c) {
  return IsAsciiSpace(c) || (settings::query_parentheses && (c == '(' || c == ')'));
}

bool IsAsciiAlnum(Rune c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsFieldNameChar(Rune c) {
  return IsAsciiAlnum(c) || c == '_' || c == ';' || c == '#' || c == '/';
}

// Characters that stay inside a query word besides word characters.
bool IsWordJoiner(Rune c) { return c == '/' || c == '#' || c == ';'; }

}  // namespace

TokenizerImplQuery::TokenizerImplQuery(const char* text, size_t length,
                                       LanguageSegmenter* segmenter)
    : TokenizerImplPlain(text, length, segmenter, kWordMode) {}

TokenizerImplQuery::~TokenizerImplQuery() = default;

void TokenizerImplQuery::ClearTokenState() {
  syntax_type_ = 0;
  non_field_ = false;
  single_cjk_char_ = false;
  abbreviation_ = false;
}

void TokenizerImplQuery::ResetState() {
  word_index_ = 0;
  state_ = kNormal;
  syntax_type_ = 0;
  non_field_ = false;
  TokenizerImplPlain::ResetState();
  // The base stands in a run that starts the text, but this kind enters a
  // run only when it reads a word again (state 3): the word is read whole
  // first, as by a fresh tokenizer.
  in_segmented_region_ = false;
}

void TokenizerImplQuery::FinishToken(Token* token) { token->group = static_cast<int32_t>(word_index_); }

void TokenizerImplQuery::OnRegionExit() {
  syntax_type_ = 0;
  non_field_ = false;
}

bool TokenizerImplQuery::MaySegment() { return state_ == kRereading; }

bool TokenizerImplQuery::AdvanceToTokenStartUnsegmented(Rune c, int length) {
  if (length == 0) length = ReadCharAtCursor(&c);
  while (cursor_ < text_end_) {
    if ((state_ == kFieldValue || state_ == kTagValue) && c == ':') {
      cursor_ += length;  // the value starts after the colon
      return cursor_ < text_end_;
    }
    bool start = false;
    if (IsWordStart(c)) {
      start = true;
    } else if (c == '-' && state_ == kNormal) {
      Rune next;
      if (ReadChar(cursor_ + length, &next) == 0) next = ' ';
      if (IsWordStart(next)) {
        syntax_type_ = Token::QUERY_EXCLUDE;
        start = true;
      }
    } else if (settings::query_parentheses && (c == '(' || c == ')')) {
      syntax_type_ = c == '(' ? Token::QUERY_OPEN_PAREN : Token::QUERY_CLOSE_PAREN;
      start = true;
    }
    if (IsQuerySpace(c)) {
      state_ = kNormal;
      ++word_index_;
    }
    if (start) return true;
    cursor_ += length;
    length = ReadCharAtCursor(&c);
  }
  return false;
}

bool TokenizerImplQuery::AdvanceToTokenEnd() {
  if (state_ == kRereading) return TokenizerImplCJKSegmented::AdvanceToTokenEnd();
  if (syntax_type_ == Token::QUERY_EXCLUDE || syntax_type_ == Token::QUERY_OPEN_PAREN ||
      syntax_type_ == Token::QUERY_CLOSE_PAREN) {
    Rune c;
    cursor_ += ReadCharAtCursor(&c);  // an operator of one character
    return true;
  }
  if (cursor_ >= text_end_) return false;

  const char* p = cursor_;
  for (;;) {
    Rune c;
    const int length = ReadChar(p, &c);  // the end reads as 0, which ends the token
    bool ends;
    if (single_cjk_char_) {
      ends = !IsWordStart(c) && !IsWordJoiner(c);
    } else if (IsSegmentable(c)) {
      single_cjk_char_ = true;  // read again with segmented runs
      ends = false;
    } else {
      ends = !IsWordChar(c) && !IsWordJoiner(c);
    }
    if (c != ':' && !IsFieldNameChar(c)) non_field_ = true;
    if (!ends) {
      p += length;
      continue;
    }

    if (state_ == kTagValue) {
      // A tag value runs to the next query space; a last character that
      // would end a word stays out of it.
      if (length == 0 || IsQuerySpace(c) || p + length == text_end_) {
        cursor_ = p;
        return true;
      }
      p += length;
      continue;
    }
    if (!non_field_ && c == ':') {
      Rune next;
      ReadChar(p + 1, &next);
      if (!IsQuerySpace(next)) {
        syntax_type_ = Token::QUERY_FIELD;
        cursor_ = p;
        return true;
      }
    }
    if (c == '\'') {
      Rune next;
      if (ReadChar(p + 1, &next) > 0 && IsWordStart(next)) {
        p += 1;  // the scan goes on with the word start after the apostrophe
        continue;
      }
    }
    // An e-mail address stays whole: extend to the next query space when the
    // stretch up to it holds an at sign.
    const char* q = p;
    while (q < text_end_ && !IsQuerySpace(static_cast<unsigned char>(*q))) ++q;
    if (memchr(p, '@', static_cast<size_t>(q - p)) != nullptr) p = q;
    cursor_ = p;
    return true;
  }
}

bool TokenizerImplQuery::NextUnsegmented(Token* token) {
  const char* stalled = nullptr;  // where an empty token was last found
  while (cursor_ < text_end_) {
    const char* before = cursor_;
    if (!AdvanceToTokenStart()) {
      if (cursor_ == before) return false;
      continue;
    }
    token->text = cursor_;
    token->group = static_cast<int32_t>(word_index_);
    AdvanceToTokenEnd();
    token->length = static_cast<uint64_t>(cursor_ - token->text);
    if (token->length == 0) {
      ClearTokenState();
      if (cursor_ == stalled) {  // never find the same empty token twice
        Rune c;
        cursor_ += ReadCharAtCursor(&c);
      }
      stalled = cursor_;
      continue;
    }

    if (state_ != kRereading) {
      if (syntax_type_ == Token::QUERY_FIELD) {
        if (Equals(*token, kTagKeyword)) {
          syntax_type_ = Token::QUERY_TAG;
          state_ = kTagValue;
        } else {
          state_ = kFieldValue;
        }
      } else if (syntax_type_ == 0) {
        if (Equals(*token, kOrKeyword)) {
          syntax_type_ = Token::QUERY_OR;
        } else if (single_cjk_char_ && state_ != kTagValue) {
          // Read the word again, split into segmented and plain parts.
          state_ = kRereading;
          cursor_ = token->text;
          EnterSegmentedRegion();
          continue;
        }
      }
    }
    token->abbreviation = abbreviation_;  // only the plain rules of a word read again find one
    token->type = syntax_type_ == 0 && single_cjk_char_ ? static_cast<uint32_t>(Token::SEGMENTED)
                                                         : syntax_type_;
    ClearTokenState();
    return true;
  }
  return false;
}

void TokenizerImplQuery::Rewind(const Token& token, size_t n) { RewindUnsegmented(token, n); }

void TokenizerImplQuery::RewindUnsegmented(const Token& token, size_t n) {
  FLISK_CHECK_EQ(token.type, Token::REGULAR);
  cursor_ = token.text;
  FLISK_CHECK_GE(cursor_, text_);
  FLISK_CHECK_LT(cursor_, text_end_);
  const char* target = static_cast<size_t>(cursor_ - text_) <= n ? text_ : cursor_ - n;
  Reset();
  if (target <= text_) return;
  // Count the tokens that start before the target, then read them again
  // from the start: the next token is the first one at or after the target.
  size_t before_target = 0;
  Token scratch;
  while (cursor_ < text_end_) {
    scratch.Reset();
    if (!Next(&scratch) || scratch.text >= target) break;
    ++before_target;
  }
  Reset();
  for (size_t i = 0; i < before_target; ++i) {
    scratch.Reset();
    Next(&scratch);
  }
}

}  // namespace flisk
