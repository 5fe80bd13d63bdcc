// The structured-text tokenizer (kind 6): short query strings made of terms,
// numbers, parentheses and double-quoted phrases, separated by ASCII spaces.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_ST_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_ST_H_

#include <stddef.h>
#include <stdint.h>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {

class TokenizerImplSt : public TokenizerImpl {
 public:
  TokenizerImplSt(const char* text, size_t length);

  bool Next(Token* token) override;
  void Rewind(const Token& token, size_t n) override;
  bool AdvanceToTokenStart() override;
  bool AdvanceToTokenEnd() override;
  void ResetState() override;

 private:
  enum Phase { kBeforeToken = 0, kAtTokenStart = 1, kAtTokenEnd = 2 };

  // The type of the token that starts with the character c at the cursor.
  uint32_t Classify(Rune c, int length) const;

  Phase phase_ = kBeforeToken;
  uint32_t type_ = Token::ST_TERM;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_ST_H_
