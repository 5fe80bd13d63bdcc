// The base of the tokenizer kinds that hand runs of CJK (and Thai) characters
// to the word segmenter: while the cursor stands in such a run, tokens come
// from a delegate that walks the run's words; elsewhere the kind's own
// unsegmented operations cut the text.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_CJK_SEGMENTED_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_CJK_SEGMENTED_H_

#include <stdint.h>

#include <memory>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_lang_util_segmenter.h"

namespace flisk {

class TokenizerImplCJKSegmented : public TokenizerImpl {
 public:
  // `segmenter` is not owned; when null, no run is segmented and every CJK
  // character becomes a SEGMENTED token of its own.
  TokenizerImplCJKSegmented(const char* text, size_t length, LanguageSegmenter* segmenter);
  ~TokenizerImplCJKSegmented() override;

  bool Next(Token* token) override;
  void Rewind(const Token& token, size_t n) override;
  bool AdvanceToTokenStart() override;
  bool AdvanceToTokenEnd() override;
  void ResetState() override;
  void SyncRegionState() override;

  bool in_segmented_region() const { return in_segmented_region_; }

 protected:
  // The kind's own operations outside segmented runs. For the two Advance
  // operations, (c, length) is the character at the cursor when the caller
  // decoded it; length 0 means the callee decodes at the cursor itself.
  virtual bool NextUnsegmented(Token* token) = 0;
  virtual void FinishToken(Token* token);
  virtual void RewindUnsegmented(const Token& token, size_t n);  // the common rewind
  virtual bool AdvanceToTokenStartUnsegmented(Rune c, int length) = 0;
  virtual bool AdvanceToTokenEndUnsegmented(Rune c, int length) = 0;
  virtual void OnRegionExit();
  virtual bool MaySegment();

  // Enters the segmented run starting at the cursor; true when already in one
  // or when a run starts here and its segmentation succeeded.
  bool EnterSegmentedRegion();

  TokenizerImplLangUtilSegmenter* delegate() const { return delegate_.get(); }

  std::unique_ptr<TokenizerImplLangUtilSegmenter> delegate_;
  bool in_segmented_region_ = false;
  LanguageSegmenter* segmenter_;

 private:
  void LeaveRegion();
  // Leaves a run whose words are all used before its end: the rest of the run
  // holds no word, so tokenizing goes on after it.
  void SkipRestOfRun();
  // Puts the delegate at its run end.
  void MoveDelegateToEnd();

  // Counts delegates built, to tell whether an operation replaced it.
  uint64_t delegate_generation_ = 0;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_CJK_SEGMENTED_H_
