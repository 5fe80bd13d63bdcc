/*
 * Cuts HTML text into words, tags and character references, or into words alone when skip_tags_ is
 * set. NextUnsegmented asks for a token start, then for its end, and only afterwards widens a
 * finished word to the reference around it. in_tag_ links the two steps: the start sets it on a
 * "<" and the end clears it at the ">". Both steps go through the inherited Advance operations, so
 * a word may also come from a segmented run.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_html.h"

#include <string.h>

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "flisk/jni/core/tokenizer-impl/plain_token_rules.h"

namespace flisk {
namespace {

// "&" belongs to words elsewhere; in HTML it opens a character reference.
bool StartsHtmlToken(Rune c) { return (IsWordChar(c) && c != '&') || IsCjkChar(c); }

// A CJK character both starts and ends a token, so a Latin word stops in front of it.
bool EndsHtmlToken(Rune c) { return !IsWordChar(c) || c == '&' || IsCjkChar(c); }

}  // namespace

TokenizerImplHtml::TokenizerImplHtml(const char* text, size_t length,
                                     LanguageSegmenter* segmenter, bool skip_tags)
    : TokenizerImplCJKSegmented(text, length, segmenter), skip_tags_(skip_tags) {}

TokenizerImplHtml::~TokenizerImplHtml() = default;

void TokenizerImplHtml::ResetState() {
  in_tag_ = false;
  TokenizerImplCJKSegmented::ResetState();
}

bool TokenizerImplHtml::AdvanceToTokenStartUnsegmented(Rune c, int length) {
  if (length == 0) length = ReadCharAtCursor(&c);
  while (cursor_ < text_end_) {
    if (c == '<') {
      if (!skip_tags_) {
        in_tag_ = true;
        return true;
      }
      // With tags skipped, the cursor jumps past the next ">"; when none is left, the rest of the
      // text holds no token.
      const void* close = memchr(cursor_ + 1, '>', static_cast<size_t>(text_end_ - cursor_ - 1));
      if (close == nullptr) {
        cursor_ = text_end_;
        return false;
      }
      cursor_ = static_cast<const char*>(close) + 1;
    } else if (StartsHtmlToken(c)) {
      return true;
    } else {
      cursor_ += length;
    }
    length = ReadCharAtCursor(&c);
  }
  return false;
}

bool TokenizerImplHtml::AdvanceToTokenEndUnsegmented(Rune c, int length) {
  const char* const s = cursor_;
  if (MayStartAbbreviation(s, text_end_)) {
    size_t abbreviation = AbbreviationLength(s, text_end_);
    if (abbreviation >= 3) {
      cursor_ = s + abbreviation;
      abbreviation_ = true;
      return true;
    }
  }

  if (in_tag_) {
    const void* close = memchr(s, '>', static_cast<size_t>(text_end_ - s));
    if (close == nullptr) {  // an unclosed tag is no token
      cursor_ = text_end_;
      return false;
    }
    cursor_ = static_cast<const char*>(close) + 1;
    in_tag_ = false;
    return true;
  }

  const char* p = s;
  Rune current = length > 0 ? c : 0;
  int current_length = length;
  bool ended = false;
  // Each pass steps over the previous character before it decodes the next. With length 0 the
  // first pass tests the character at the cursor; otherwise c counts as already accepted. The last
  // pass decodes at the text end, which reads as 0 and so ends a word that closes the text.
  while (!ended && p < text_end_) {
    p += current_length;
    current_length = ReadChar(p, &current);
    if (current == '$' || current == '%' || current == '+') {
      p += SuffixLength(p, text_end_, current, current_length);
      ended = true;
      break;
    }
    ended = EndsHtmlToken(current);
  }

  if (p == s) {
    // A CJK character outside a segmented run is a token of its own; unlike
    // the plain kind it stays REGULAR.
    Rune first;
    int first_length = ReadChar(s, &first);
    if (IsCjkChar(first)) {
      FLISK_CHECK(!in_segmented_region_);
      p = s + first_length;
    }
  }
  cursor_ = p;
  return ended;
}

bool TokenizerImplHtml::WidenToCharacterReference(Token* token) const {
  const char* begin = token->text;
  const char* end = begin + token->length;
  // These tests keep *end and begin[-1] inside the text. For "&amp;" the word "amp" of length 3
  // grows by the "&" and the ";" to 5; for "&#38;" the word "38" grows by two characters in front
  // and one behind, also to 5.
  if (end >= text_end_ || *end != ';' || begin == text_) return false;
  if (begin[-1] == '&') {
    token->type = Token::HTML_ENTITY;
    begin -= 1;
  } else if (begin[-1] == '#' && begin - text_ >= 2 && begin[-2] == '&') {
    token->type = Token::HTML_NUMERIC_ENTITY;
    begin -= 2;
  } else {
    return false;
  }
  token->text = begin;
  token->length = static_cast<uint64_t>(end + 1 - begin);
  return true;
}

bool TokenizerImplHtml::NextUnsegmented(Token* token) {
  while (cursor_ < text_end_) {
    if (!AdvanceToTokenStart()) continue;
    // Saved here because AdvanceToTokenEnd clears in_tag_ once it finds the ">".
    const bool tag = in_tag_;
    token->text = cursor_;
    bool ended = AdvanceToTokenEnd();
    token->length = static_cast<uint64_t>(cursor_ - token->text);
    token->abbreviation = abbreviation_;
    if (token->type == Token::REGULAR && single_cjk_char_) token->type = Token::SEGMENTED;
    single_cjk_char_ = false;
    abbreviation_ = false;
    if (!ended) continue;
    if (tag) {  // only without skip-tags
      token->type = Token::HTML_TAG_TEXT;
      return true;
    }
    if (!in_segmented_region_ && WidenToCharacterReference(token)) {
      // The cursor still stands on the ";", which starts no token, so a dropped reference needs no
      // move. Reset removes the widened text and type before the next word is read.
      if (skip_tags_) {
        token->Reset();
        continue;
      }
      cursor_ = token->text + token->length;  // past the ";"
    }
    return true;
  }
  return false;
}

// A rewind may land inside a tag. If it stops on the "b" of "<b>word", the scan meets ">" before
// any "<", and reading resumes at "word" instead of handing out "b".
void TokenizerImplHtml::RewindUnsegmented(const Token& token, size_t n) {
  in_tag_ = false;
  CommonRewind(token, n);
  if (cursor_ == text_ || cursor_ == token.text) return;
  // Not inside a tag: when a ">" comes before any "<", go on after it.
  for (const char* p = cursor_; p < token.text; ++p) {
    if (*p == '<') return;
    if (*p == '>') {
      cursor_ = p;
      AdvanceToTokenStart();
      return;
    }
  }
}

}  // namespace flisk
