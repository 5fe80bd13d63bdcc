// The address-list tokenizer (kind 3): e-mail address lists with display
// names, quoted strings, parenthesised comments and angle-bracket addresses.
// Every token carries the index of its list entry in `group`.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_RFC822_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_RFC822_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {

class TokenizerImplRfc822 : public TokenizerImpl {
 public:
  TokenizerImplRfc822(const char* text, size_t length);

  bool Next(Token* token) override;
  // Replays the list from its start up to the target (the parse states
  // cannot be recovered from a position alone).
  void Rewind(const Token& token, size_t n) override;
  // Plain word moves, for callers that walk words without the parse states.
  bool AdvanceToTokenStart() override;
  bool AdvanceToTokenEnd() override;
  void ResetState() override;

 private:
  enum StateCode {
    kTopLevel = 1,      // one list entry
    kQuoted = 2,        // inside a double-quoted string
    kComment = 3,       // inside a parenthesised comment
    kAngleAddress = 4,  // inside "<...>"
    kAddressWords = 5,  // the words of an address already read
  };
  struct ParseState {
    StateCode code;
    const char* start;
    const char* at_sign;  // null when none was seen
  };
  struct Snapshot {
    std::vector<ParseState> stack;
    const char* cursor;
    uint32_t entry_index;
  };

  // Each handler runs the state on top of the stack; true when it filled a
  // token, false when it only moved on (or ran into the end of the text).
  bool HandleTopLevel(Token* token);
  bool HandleEnclosed(Token* token, char close, uint32_t type);
  bool HandleAngleAddress(Token* token);
  bool HandleAddressWords(Token* token);

  // The end of the word that starts at p, reading no further than limit.
  // With escapes, a backslash takes a following word start into the word.
  const char* WordEnd(const char* p, const char* limit, bool escapes) const;
  // The start of the word at p (past an escaping backslash), or null.
  const char* WordAt(const char* p, const char* limit, bool escapes, int* skip) const;
  void Fill(Token* token, const char* begin, const char* end, uint32_t type,
            uint32_t group) const;

  std::vector<ParseState> stack_;
  uint32_t entry_index_ = 0;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_RFC822_H_
