/*
 * Segments a whole run once, at construction, and then walks the resulting word list. index_ names
 * the next word and started_ tells whether the cursor already stands on its start; the end step
 * needs a started word and moves index_ on. Characters between words are passed over, since the
 * cursor jumps from word to word.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_lang_util_segmenter.h"

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/log-util/logger.h"

namespace flisk {

TokenizerImplLangUtilSegmenter::TokenizerImplLangUtilSegmenter(const char* run, size_t length,
                                                               LanguageSegmenter* segmenter)
    : TokenizerImpl(run, length) {
  segmented_ = segmenter->Segment(run, length, &words_);
  if (!segmented_) {
    // Dropping a partial result makes words_used() true at once, so a failed run yields no token.
    words_.clear();
    if (LogEnabled(kLogWarning)) {
      Log(kLogWarning, nullptr, "Failed to segment CJK in %.*s", static_cast<int>(length), run);
    }
  }
}

bool TokenizerImplLangUtilSegmenter::Next(Token* token) {
  if (words_used() || !AdvanceToTokenStart()) return false;
  token->text = cursor_;
  // Must be read before AdvanceToTokenEnd, which moves index_ to the following word.
  token->length = words_[index_].length;
  token->type = Token::SEGMENTED;
  AdvanceToTokenEnd();
  return true;
}

bool TokenizerImplLangUtilSegmenter::AdvanceToTokenStart() {
  if (words_used()) return false;
  // A started word has not been handed out yet (a rewind stopped on it): the
  // cursor already stands on its start.
  if (started_) return true;
  started_ = true;
  cursor_ = words_[index_].start;
  return true;
}

bool TokenizerImplLangUtilSegmenter::AdvanceToTokenEnd() {
  if (words_used() || !started_) return false;
  const SegmentedWord& word = words_[index_];
  cursor_ = word.start + word.length;
  FLISK_CHECK_LE(cursor_, text_end_);
  ++index_;
  started_ = false;
  return true;
}

void TokenizerImplLangUtilSegmenter::ResetState() {
  index_ = 0;
  started_ = false;
}

// Stops on the first word that starts at or after the target, or on the last word if none does.
// With words at 0, 6 and 12 and a token at 12, n = 6 stops on the word at 6, while n = 5 gives
// target 7 and stays at 12. A target at or before the run start, or a token in front of the run,
// leads to the first word.
void TokenizerImplLangUtilSegmenter::Rewind(const Token& token, size_t n) {
  if (words_.empty()) return;
  ptrdiff_t before_token = token.text - text_;
  if (before_token >= 0 && n < static_cast<size_t>(before_token)) {  // the target lies after the run start
    const char* target = token.text - n;
    if (target >= text_end_) {
      cursor_ = text_end_;
      index_ = words_.size();
      started_ = false;
      return;
    }
    index_ = 0;
    started_ = false;
    cursor_ = text_;
    for (; index_ + 1 < words_.size(); ++index_) {
      const SegmentedWord& word = words_[index_];
      if (word.start >= target) {
        cursor_ = word.start;
        started_ = true;
        return;
      }
      cursor_ = word.start + word.length;
    }
    AdvanceToTokenStart();
    return;
  }
  cursor_ = text_;
  index_ = 0;
  started_ = false;
  AdvanceToTokenStart();
}

}  // namespace flisk
