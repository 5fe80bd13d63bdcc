// The state of a left-to-right walk over the tokens of a sentence: an input
// pointer and a stack of token indices, with the transition system's own
// per-sentence state.
#ifndef NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
#define NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/tuxo/components/common/mobile/sentence.sx.h"

namespace nlp_tuxo {
namespace mobile {

class ParserTransitionState;

class ParserState {
 public:
  // `sentence` is not owned and must outlive the state; its token count is
  // fixed for the walk. The transition state, when given, is owned and
  // initialised for the sentence here.
  ParserState(Sentence* sentence, std::unique_ptr<ParserTransitionState> transition_state);
  ~ParserState();
  ParserState(const ParserState&) = delete;
  ParserState& operator=(const ParserState&) = delete;

  const Sentence& sentence() const { return *sentence_; }
  Sentence* mutable_sentence() const { return sentence_; }
  int NumTokens() const { return num_tokens_; }
  ParserTransitionState* transition_state() const { return transition_state_.get(); }

  int InputPosition() const { return input_; }
  // The input pointer plus `offset` when that lies in -1 .. NumTokens() - 1,
  // otherwise -2.
  int InputIndex(int offset) const;
  void Advance() { ++input_; }
  bool AtEnd() const { return input_ == num_tokens_; }

  int StackSize() const { return static_cast<int>(stack_.size()); }
  // The entry `depth` places below the newest (0 is the newest), or -2.
  int StackItem(int depth) const;
  void Push(int index) { stack_.push_back(index); }
  // Oldest first.
  const std::vector<int>& stack() const { return stack_; }

 private:
  Sentence* sentence_;
  int num_tokens_;
  int input_ = 0;
  std::vector<int> stack_;
  std::unique_ptr<ParserTransitionState> transition_state_;
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
