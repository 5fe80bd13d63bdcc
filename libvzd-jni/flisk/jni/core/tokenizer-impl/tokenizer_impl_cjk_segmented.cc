/*
 * Tokenizes text that mixes plain words with runs of segmentable characters. At the cursor it
 * gathers the longest such run and hands it to a delegate built over just those bytes; elsewhere
 * the methods for unsegmented text do the work. While in_segmented_region_ is set the delegate
 * leads, and its cursor is copied to cursor_ after a step so that the two agree. Reaching the end
 * of the run clears the flag but keeps the delegate, which a later rewind can use again.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_cjk_segmented.h"

#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"

namespace flisk {

TokenizerImplCJKSegmented::TokenizerImplCJKSegmented(const char* text, size_t length,
                                                     LanguageSegmenter* segmenter)
    : TokenizerImpl(text, length), segmenter_(segmenter) {}

TokenizerImplCJKSegmented::~TokenizerImplCJKSegmented() = default;

void TokenizerImplCJKSegmented::FinishToken(Token*) {}

void TokenizerImplCJKSegmented::RewindUnsegmented(const Token& token, size_t n) {
  CommonRewind(token, n);
}

void TokenizerImplCJKSegmented::OnRegionExit() {}

bool TokenizerImplCJKSegmented::MaySegment() { return true; }

bool TokenizerImplCJKSegmented::EnterSegmentedRegion() {
  if (in_segmented_region_) return true;
  if (segmenter_ == nullptr || !MaySegment()) return false;
  const char* p = cursor_;
  Rune c;
  int length;
  while ((length = ReadChar(p, &c)) > 0 && IsSegmentable(c)) p += length;
  if (p == cursor_) return false;
  delegate_.reset(new TokenizerImplLangUtilSegmenter(cursor_, p - cursor_, segmenter_));
  // Counts builds, including delegates dropped right below, so that Rewind can tell whether its
  // pointer still refers to a live object.
  ++delegate_generation_;
  if (!delegate_->segmented()) {
    delegate_.reset();
    return false;
  }
  in_segmented_region_ = true;
  return true;
}

void TokenizerImplCJKSegmented::LeaveRegion() {
  single_cjk_char_ = false;
  in_segmented_region_ = false;
  OnRegionExit();
}

void TokenizerImplCJKSegmented::SkipRestOfRun() {
  cursor_ = delegate_->text_end();
  LeaveRegion();
}

bool TokenizerImplCJKSegmented::Next(Token* token) {
  for (;;) {
    if (!in_segmented_region_ && !EnterSegmentedRegion()) {
      bool result = NextUnsegmented(token);
      if (result) FinishToken(token);
      return result;
    }
    bool result = delegate_->Next(token);
    cursor_ = delegate_->cursor();
    // Comes before FinishToken, so the region is already closed when the run's last word is handed
    // out.
    if (cursor_ == delegate_->text_end()) LeaveRegion();
    if (result) {
      FinishToken(token);
      return true;
    }
    // The run's words are used but characters of no word remain (a Thai run
    // ending in punctuation): go on after the run.
    SkipRestOfRun();
  }
}

bool TokenizerImplCJKSegmented::AdvanceToTokenStart() {
  if (!in_segmented_region_ && !EnterSegmentedRegion()) {
    return AdvanceToTokenStartUnsegmented(0, 0);
  }
  if (delegate_->AdvanceToTokenStart()) {
    cursor_ = delegate_->cursor();
    return true;
  }
  SkipRestOfRun();
  // The recursion makes progress, as the cursor now stands behind a run of at least one character.
  return AdvanceToTokenStart();
}

bool TokenizerImplCJKSegmented::AdvanceToTokenEnd() {
  if (!in_segmented_region_ && !EnterSegmentedRegion()) {
    single_cjk_char_ = false;
    Rune c;
    ReadCharAtCursor(&c);
    return AdvanceToTokenEndUnsegmented(c, 0);
  }
  if (!delegate_->AdvanceToTokenEnd()) {
    if (delegate_->words_used()) SkipRestOfRun();
    return false;
  }
  cursor_ = delegate_->cursor();
  single_cjk_char_ = true;
  // Does not go through LeaveRegion, which would clear the single_cjk_char_ just set for this
  // token.
  if (cursor_ == delegate_->text_end()) {
    in_segmented_region_ = false;
    OnRegionExit();
  }
  return true;
}

void TokenizerImplCJKSegmented::SyncRegionState() {
  in_segmented_region_ = delegate_ != nullptr && delegate_->text() <= cursor_ &&
                         cursor_ < delegate_->text_end();
}

void TokenizerImplCJKSegmented::ResetState() {
  if (delegate_ != nullptr) {
    delegate_->Reset();
    // Reset has put the cursor at the start of the text, so the old delegate applies again just
    // when its run begins there.
    in_segmented_region_ = delegate_->text() == text_;
  }
}

void TokenizerImplCJKSegmented::MoveDelegateToEnd() {
  const char* run_end = delegate_->text_end();
  if (delegate_->cursor() == run_end) return;
  Token at_end;
  // The last byte of the run stands in for a token: rewinding to it by 0 bytes and then asking for
  // a token end moves the delegate towards the run's end.
  at_end.text = run_end - 1;
  delegate_->Rewind(at_end, 0);
  delegate_->AdvanceToTokenEnd();
}

void TokenizerImplCJKSegmented::Rewind(const Token& token, size_t n) {
  if (delegate_ == nullptr) {
    RewindUnsegmented(token, n);
    return;
  }
  TokenizerImplLangUtilSegmenter* delegate = delegate_.get();
  const uint64_t generation = delegate_generation_;
  // An unsegmented rewind can enter a run and replace the delegate, which frees the object behind
  // the local pointer. Ask this before using that pointer after such a rewind.
  auto unchanged = [&] { return delegate_generation_ == generation && delegate_ != nullptr; };
  const char* run_start = delegate->text();
  const char* run_end = delegate->text_end();
  // Compare offsets, not a pointer that may lie before the text.
  const ptrdiff_t token_offset = token.text - text_;
  // With a run at offsets 10 to 22 and the token at 30, n = 25 gives 5, before the run; n = 10
  // gives 20, inside it; n = 5 gives 25, past it.
  const ptrdiff_t target_offset = token_offset - static_cast<ptrdiff_t>(n);
  const ptrdiff_t a = run_start - text_;
  const ptrdiff_t b = run_end - text_;

  // An unsegmented rewind moves the cursor outside the run; the run is
  // entered afresh if the cursor lands on it again.
  if (target_offset < a) {
    // Cleared first because the common rewind may call AdvanceToTokenEnd and AdvanceToTokenStart,
    // which would otherwise step the old delegate.
    in_segmented_region_ = false;
    RewindUnsegmented(token, n);
    if (unchanged()) {
      if (cursor_ < run_start) {
        delegate->Reset();
      } else if (cursor_ < run_end) {
        delegate->Rewind(token, n);
        cursor_ = delegate->cursor();
      } else {
        MoveDelegateToEnd();
      }
    }
  } else if (target_offset < b) {
    delegate->Rewind(token, n);
    if (delegate->cursor() == run_end) {
      in_segmented_region_ = false;
      RewindUnsegmented(token, n);
      if (unchanged() && run_start < cursor_ && cursor_ < run_end) {
        Log(kLogWarning, nullptr, "Delegate rewound to end, but not parent.");
        cursor_ = delegate->cursor();
      }
    } else {
      cursor_ = delegate->cursor();
    }
  } else {
    in_segmented_region_ = false;
    RewindUnsegmented(token, n);
    if (unchanged()) MoveDelegateToEnd();
  }
  // The branches set cursor_ directly, so the flag is worked out again from where it ended up.
  SyncRegionState();
}

}  // namespace flisk
