/*
 * Holds what the tokenizer kinds share: bounded decoding, the reset and the common rewind. The
 * rewind goes back by bytes, then uses the kind's own AdvanceToTokenEnd and AdvanceToTokenStart to
 * settle on a token start, so a change to those also changes where a rewind lands.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"

namespace flisk {
namespace {

constexpr int kMaxRewindBackup = 7;

bool IsContinuationByte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

}  // namespace

TokenizerImpl::TokenizerImpl(const char* text, size_t length)
    : text_(text), text_end_(text + length), cursor_(text) {}

TokenizerImpl::~TokenizerImpl() = default;

bool TokenizerImpl::HasProperty(int) const { return false; }

void TokenizerImpl::ResetState() {}

void TokenizerImpl::SyncRegionState() {}

void TokenizerImpl::Rewind(const Token& token, size_t n) { CommonRewind(token, n); }

void TokenizerImpl::Reset() {
  cursor_ = text_;
  single_cjk_char_ = false;
  abbreviation_ = false;
  // Runs last, so that a kind's override finds the cursor and the flags already reset.
  ResetState();
}

int TokenizerImpl::ReadChar(const char* p, Rune* c) const {
  if (p >= text_end_) {
    *c = 0;
    return 0;
  }
  if (static_cast<unsigned char>(*p) < 0x80) {
    *c = static_cast<unsigned char>(*p);
    return 1;
  }
  ptrdiff_t remaining = text_end_ - p;
  int length = DecodeRuneBounded(c, p, remaining > kUtfMax ? kUtfMax : static_cast<int>(remaining));
  // Before the end the length is thus at least 1, so loops that add it to a pointer keep moving.
  if (length == 0) {  // cut off by the end of the text
    *c = kRuneError;
    length = 1;
  }
  return length;
}

void TokenizerImpl::CommonRewind(const Token& token, size_t n) {
  FLISK_CHECK_EQ(token.type, Token::REGULAR);
  cursor_ = token.text;
  FLISK_CHECK_MSG(cursor_ >= text_ && cursor_ < text_end_, "cursor %p s %p e %p",
                  static_cast<const void*>(cursor_), static_cast<const void*>(text_),
                  static_cast<const void*>(text_end_));
  const char* token_start = cursor_;
  // Also keeps the target below from lying before the text.
  if (static_cast<size_t>(token_start - text_) <= n) {
    Reset();
    return;
  }
  const char* target = token_start - n;

  // Find a character boundary a little before the target.
  const char* p = target - text_ > kMaxRewindBackup ? target - kMaxRewindBackup : text_;
  while (p < token_start && IsContinuationByte(*p)) ++p;
  // Nothing but continuation bytes leads up to the token, so there is no character to start from
  // and the cursor stays on the token.
  if (p >= token_start) {
    cursor_ = token_start;
    return;
  }

  // Walk to the first boundary at or after the target.
  Rune passed = 0;
  bool passed_any = false;
  Rune c = 0;
  int length = ReadChar(p, &c);
  while (p < target && p < token_start) {
    passed = c;
    passed_any = true;
    p += length;
    length = ReadChar(p, &c);
  }
  cursor_ = p;
  // In "hello world foo" with the token "foo" at 12, n = 6 lands on "w" after a space and stays
  // there. With n = 5 it lands on "o" after "w", inside a word, so the rest of "world" is skipped.
  if (IsWordStart(c)) {
    if (!passed_any || !IsWordStart(passed)) return;  // already on a token start
    AdvanceToTokenEnd();
    AdvanceToTokenStart();
    // The flags describe the token just skipped, which nobody takes.
    single_cjk_char_ = false;
    abbreviation_ = false;
  } else {
    AdvanceToTokenStart();
  }
}

}  // namespace flisk
