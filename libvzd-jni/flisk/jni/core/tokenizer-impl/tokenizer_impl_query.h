// The query tokenizer (kind 4): search-query text read as plain words with
// query syntax on top: "-" excluding a word, "(" and ")", the keyword "OR",
// field prefixes ("title:"), the field "tag" whose value runs to the next
// space, e-mail addresses kept whole, and the index of the query word in each
// token's `group`.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_QUERY_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_QUERY_H_

#include <stdint.h>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"

namespace flisk {

class TokenizerImplQuery : public TokenizerImplPlain {
 public:
  TokenizerImplQuery(const char* text, size_t length, LanguageSegmenter* segmenter);
  ~TokenizerImplQuery() override;

  // Always replays the query from its start (RewindUnsegmented), also when
  // the target lies in a segmented run: word indexes and field states are
  // only known from a reading that starts at the text start.
  void Rewind(const Token& token, size_t n) override;
  bool AdvanceToTokenEnd() override;
  void ResetState() override;

 protected:
  bool NextUnsegmented(Token* token) override;
  void FinishToken(Token* token) override;
  void RewindUnsegmented(const Token& token, size_t n) override;
  bool AdvanceToTokenStartUnsegmented(Rune c, int length) override;
  void OnRegionExit() override;
  bool MaySegment() override;

 private:
  enum State {
    kNormal = 0,
    kFieldValue = 1,  // after a field name
    kTagValue = 2,    // after "tag:"
    kRereading = 3,   // reading the current word again with segmented runs
  };

  // Clears what the token being built has collected.
  void ClearTokenState();

  uint32_t word_index_ = 0;
  State state_ = kNormal;
  uint32_t syntax_type_ = 0;  // 0 or one of the QUERY_* types
  bool non_field_ = false;     // a character no field name may hold was seen
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_QUERY_H_
