/*
 * Answers questions about the walk's current place, with -2 as the common result for anything
 * outside the sentence or the stack.
 */
#include "nlp/tuxo/components/dependencies/mobile/parser_state.h"

#include "nlp/tuxo/components/dependencies/mobile/parser_transitions.h"

namespace nlp_tuxo {
namespace mobile {

ParserState::ParserState(Sentence* sentence,
                         std::unique_ptr<ParserTransitionState> transition_state)
    : sentence_(sentence),
      num_tokens_(sentence->token_size()),
      transition_state_(std::move(transition_state)) {
  // Done in the body, when all members are set, because InitializeFor reads the sentence back
  // through this object.
  if (transition_state_ != nullptr) transition_state_->InitializeFor(*this);
}

ParserState::~ParserState() = default;

int ParserState::InputIndex(int offset) const {
  // Added in 64 bits: pointer 2 plus the largest int would overflow otherwise.
  const int64_t index = static_cast<int64_t>(input_) + offset;
  if (index < -1 || index >= num_tokens_) return -2;
  return static_cast<int>(index);
}

int ParserState::StackItem(int depth) const {
  if (depth < 0 || depth >= StackSize()) return -2;
  return stack_[stack_.size() - 1 - depth];
}

}  // namespace mobile
}  // namespace nlp_tuxo
