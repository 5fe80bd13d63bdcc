/*
 * Finds a word start, then extends it until EndsToken or one of the special rules stops it.
 * NextUnsegmented drives both steps through the inherited Advance operations and moves the flags
 * left by the end step, abbreviation_ and single_cjk_char_, into the token before clearing them
 * for the next one.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "flisk/jni/core/tokenizer-impl/plain_token_rules.h"

namespace flisk {

TokenizerImplPlain::TokenizerImplPlain(const char* text, size_t length,
                                       LanguageSegmenter* segmenter, Mode mode)
    : TokenizerImplCJKSegmented(text, length, segmenter), mode_(mode) {}

TokenizerImplPlain::~TokenizerImplPlain() = default;

bool TokenizerImplPlain::NextUnsegmented(Token* token) {
  while (cursor_ < text_end_) {
    // A failed start does not end the reading by itself; the loop condition decides whether text
    // is left.
    if (!AdvanceToTokenStart()) continue;
    token->text = cursor_;
    bool ended = AdvanceToTokenEnd();
    token->length = cursor_ - token->text;
    token->abbreviation = abbreviation_;
    if (token->type == Token::REGULAR && single_cjk_char_) token->type = Token::SEGMENTED;
    single_cjk_char_ = false;
    abbreviation_ = false;
    if (ended) return true;
  }
  return false;
}

bool TokenizerImplPlain::AdvanceToTokenStartUnsegmented(Rune c, int length) {
  if (length == 0) length = ReadCharAtCursor(&c);
  while (cursor_ < text_end_) {
    if (IsWordStart(c)) return true;
    cursor_ += length;
    length = ReadCharAtCursor(&c);
  }
  return false;
}

bool TokenizerImplPlain::EndsToken(Rune c) const {
  if (mode_ == kWordMode) return IsCjkChar(c) || !IsWordChar(c);
  // The text end reads as 0, so testing for it lets a last word without a space behind it count as
  // ended; otherwise NextUnsegmented would drop it.
  return c == 0 || IsAsciiSpace(c);
}

bool TokenizerImplPlain::AdvanceToTokenEndUnsegmented(Rune c, int length) {
  const char* const s = cursor_;
  if (MayStartAbbreviation(s, text_end_)) {
    size_t abbreviation = AbbreviationLength(s, text_end_);
    if (abbreviation >= 3) {
      cursor_ = s + abbreviation;
      abbreviation_ = true;
      return true;
    }
  }

  const char* p = s;
  Rune current = length > 0 ? c : 0;
  int current_length = length;
  bool ended = false;
  bool apostrophe_used = false;
  bool decode_here = false;  // after an apostrophe, the next pass decodes at p
  // The character passed in as c is stepped over untested, while length 0 makes the first pass
  // decode at the cursor. Only one apostrophe is accepted per token. After it p has already moved,
  // so decode_here keeps the next pass from adding the old length again; EndsToken below still
  // tests the character read before that move.
  while (!ended && p < text_end_) {
    if (!decode_here) p += current_length;
    decode_here = false;
    current_length = ReadChar(p, &current);
    if (current == '$' || current == '%' || current == '+') {
      p += SuffixLength(p, text_end_, current, current_length);
      ended = true;
      break;
    }
    if (!apostrophe_used) {
      size_t apostrophe = ApostropheLength(p, text_end_);
      if (apostrophe > 0) {
        p += apostrophe;
        if (p >= text_end_) {
          ended = true;
          break;
        }
        apostrophe_used = true;
        decode_here = true;
      }
    }
    ended = EndsToken(current);
  }

  // Nothing was consumed, which in word mode happens on a CJK character, as it ends a token at
  // once. Taking it whole moves the cursor on, and the flag makes NextUnsegmented mark it
  // SEGMENTED.
  if (p == s) {
    Rune first;
    int first_length = ReadChar(s, &first);
    if (IsCjkChar(first)) {
      FLISK_CHECK(!in_segmented_region_);
      single_cjk_char_ = true;
      p = s + first_length;
    }
  }
  cursor_ = p;
  return ended;
}

}  // namespace flisk
