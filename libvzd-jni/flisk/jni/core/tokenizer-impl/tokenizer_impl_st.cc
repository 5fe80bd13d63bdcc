/*
 * Cuts a query string into tokens in two moves that share cursor_ and phase_: AdvanceToTokenStart
 * skips spaces and sets type_ from the first character, and AdvanceToTokenEnd runs to the token's
 * end. Next calls both in that order and copies type_ afterwards, since the closing move may still
 * change it. Rewind drops the phase before and after the shared rewind.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_st.h"

#include "flisk/jni/core/tokenizer-impl/char_classes.h"

namespace flisk {
namespace {

bool IsAsciiDigit(Rune c) { return c >= '0' && c <= '9'; }

// Bytes that end a term: ASCII spaces, parentheses and the double quote.
bool EndsTerm(char b) {
  return IsAsciiSpace(static_cast<unsigned char>(b)) || b == '(' || b == ')' || b == '"';
}

}  // namespace

TokenizerImplSt::TokenizerImplSt(const char* text, size_t length) : TokenizerImpl(text, length) {}

void TokenizerImplSt::ResetState() {
  phase_ = kBeforeToken;
  type_ = Token::ST_TERM;
}

// The first character decides alone, except that a minus needs a digit or point after it: "-5" and
// "-.5" are numbers, "-a" is a term. "5ab" counts as a number as a whole.
uint32_t TokenizerImplSt::Classify(Rune c, int length) const {
  switch (c) {
    case '(':
      return Token::ST_OPEN_PAREN;
    case ')':
      return Token::ST_CLOSE_PAREN;
    case '"':
      return Token::ST_QUOTED;
    case '-': {
      Rune next;
      if (ReadChar(cursor_ + length, &next) > 0 && (IsAsciiDigit(next) || next == '.')) {
        return Token::ST_NUMBER;
      }
      return Token::ST_TERM;
    }
    default:
      return IsAsciiDigit(c) ? Token::ST_NUMBER : Token::ST_TERM;
  }
}

bool TokenizerImplSt::AdvanceToTokenStart() {
  // A second call without an end in between would otherwise return the same token again.
  if (phase_ == kAtTokenStart) AdvanceToTokenEnd();
  while (cursor_ < text_end_) {
    Rune c;
    int length = ReadCharAtCursor(&c);
    if (IsAsciiSpace(c)) {
      cursor_ += length;
      continue;
    }
    phase_ = kAtTokenStart;
    type_ = Classify(c, length);
    return true;
  }
  return false;
}

bool TokenizerImplSt::AdvanceToTokenEnd() {
  if (phase_ == kAtTokenEnd) return true;
  phase_ = kAtTokenEnd;
  Rune c;
  const char* p = cursor_ + ReadCharAtCursor(&c);
  if (c == '(' || c == ')') {
    cursor_ = p;
    return true;
  }
  if (c == '"') {
    bool closed = false;
    // In "a\"b" the escaped quote is stepped over and the last one closes. A text that ends first
    // gives ST_UNTERMINATED_QUOTE, reaching to the end of the text.
    while (p < text_end_ && !closed) {
      if (*p == '\\') {
        p += (text_end_ - p >= 2) ? 2 : 1;  // the backslash takes the next byte
      } else {
        closed = *p == '"';
        ++p;
      }
    }
    type_ = closed ? Token::ST_QUOTED : Token::ST_UNTERMINATED_QUOTE;
    cursor_ = p;
    return true;
  }
  while (p < text_end_ && !EndsTerm(*p)) ++p;
  cursor_ = p;
  return true;
}

bool TokenizerImplSt::Next(Token* token) {
  if (!AdvanceToTokenStart()) return false;
  token->text = cursor_;
  bool ended = AdvanceToTokenEnd();
  token->length = static_cast<uint64_t>(cursor_ - token->text);
  token->type = type_;
  return ended;
}

void TokenizerImplSt::Rewind(const Token& token, size_t n) {
  // The common rewind moves the cursor with AdvanceToTokenEnd and
  // AdvanceToTokenStart: let the first finish a term wherever it stands, and
  // afterwards classify afresh at the new position.
  phase_ = kBeforeToken;
  type_ = Token::ST_TERM;
  CommonRewind(token, n);
  phase_ = kBeforeToken;
}

}  // namespace flisk
