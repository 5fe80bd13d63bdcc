/*
 * Splits a sentence of single-character tokens into words, with one decision per character. The
 * ParserState constructor fills the transition state through InitializeFor, and DefaultAction and
 * IsForced then read those cached facts. PerformAction records word starts on the parser stack,
 * from which WriteResult builds the words. WriteResult must come last, because it replaces the
 * tokens that the stack, the cached facts and the parser state's token count refer to.
 */
#include "nlp/tuxo/components/segmentation/mobile/binary_segment_transitions.h"

#include <algorithm>

#include "base/logging.h"

#include "nlp/tuxo/components/segmentation/mobile/char_classes.h"
#include "serix/repeated_field.h"

namespace nlp_tuxo {
namespace mobile {

namespace {

const BinarySegmentState& SegmentStateOf(const ParserState& state) {
  CHECK(state.transition_state() != nullptr) << "parser state without a transition state";
  // The cast is unchecked, so the parser state must carry a state created by this transition
  // system.
  return static_cast<const BinarySegmentState&>(*state.transition_state());
}

bool InSentence(const ParserState& state, int index) {
  return index >= 0 && index < state.NumTokens();
}

}  // namespace

// Starts with empty vectors rather than null pointers, so the accessors already work before
// InitializeFor.
BinarySegmentState::BinarySegmentState()
    : is_whitespace_(std::make_shared<std::vector<bool>>()),
      char_class_(std::make_shared<std::vector<int32_t>>()) {}

BinarySegmentState::~BinarySegmentState() = default;

BinarySegmentState* BinarySegmentState::Clone() const {
  BinarySegmentState* clone = new BinarySegmentState();
  clone->is_whitespace_ = is_whitespace_;
  clone->char_class_ = char_class_;
  return clone;
}

void BinarySegmentState::InitializeFor(const ParserState& state) {
  const Sentence& sentence = state.sentence();
  auto is_whitespace = std::make_shared<std::vector<bool>>(sentence.token_size());
  auto char_class = std::make_shared<std::vector<int32_t>>(sentence.token_size());
  for (int i = 0; i < sentence.token_size(); ++i) {
    const std::string& word = sentence.token(i).word();
    const bool whitespace = IsWhitespaceToken(word);
    (*is_whitespace)[i] = whitespace;
    (*char_class)[i] = whitespace ? kOrdinaryCharClass : CharClassOf(word);
  }
  // New vectors replace the old ones instead of being written into, so clones that share the old
  // ones keep their facts.
  is_whitespace_ = std::move(is_whitespace);
  char_class_ = std::move(char_class);
}

bool BinarySegmentState::IsWhitespace(int index) const {
  return index >= 0 && static_cast<size_t>(index) < is_whitespace_->size() &&
         (*is_whitespace_)[index];
}

int BinarySegmentState::CharClass(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= char_class_->size()) return kOrdinaryCharClass;
  return (*char_class_)[index];
}

// For the characters "a", "b", " ", "c" and the stack {0, 2, 3}, "a" opens a word, "b" joins it,
// the space only sets the pending break, and "c" opens a second word carrying that break. With the
// stack {0, 2} the result would be the single word "abc".
void BinarySegmentState::WriteResult(const ParserState& state, bool /*rewrite_root_labels*/,
                                     Sentence* sentence) const {
  const int n = sentence->token_size();
  if (n == 0) return;
  std::vector<bool> word_start(n, false);
  for (int index : state.stack()) {
    // A START performed at the end of the input pushes the token count itself, which has no
    // character and is skipped here.
    if (index >= 0 && index < n) word_start[index] = true;
  }

  ::zentrik::serix::RepeatedPtrField<Token> words(sentence->GetArena());
  bool no_word_yet = true;
  int pending_break = BREAK_NONE;
  for (int i = 0; i < n; ++i) {
    const Token& token = sentence->token(i);
    const std::string& word = token.word();
    if (IsWhitespaceToken(word)) {
      // Only the last whitespace before a word decides its break.
      pending_break = std::min(BreakKindOf(word), static_cast<int>(BREAK_LINE));
      continue;
    }
    // The first character that is not whitespace opens a word even if the stack does not list it,
    // so the merge branch has a last word to extend.
    if (no_word_yet || word_start[i]) {
      Token* out = words.Add();
      out->set_word(word);
      out->set_start(token.start());
      out->set_end(token.end());
      out->set_break_before(static_cast<BreakKind>(pending_break));
    } else {
      // A break pending between two merged characters is lost.
      Token* last = words.Mutable(words.size() - 1);
      last->mutable_word()->append(word);
      // Only the end moves; the start and the break stay those of the word's first character.
      last->set_end(token.end());
    }
    no_word_yet = false;
    pending_break = BREAK_NONE;
  }
  // Swapped in after the loop, which still reads the old character tokens.
  sentence->mutable_token()->Swap(&words);
}

bool BinarySegmentState::CheckToken(const ParserState& /*state*/, int /*index*/) const {
  return true;
}

// A word runs from its stack entry to the next one, and the newest runs to the input pointer. For
// "abcd" with the stack {0, 2} and the pointer at 3 the text is "[ab c] d".
std::string BinarySegmentState::ToText(const ParserState& state) const {
  const Sentence& sentence = state.sentence();
  const int n = sentence.token_size();
  // Clamped because Advance has no upper limit.
  const int input = std::max(0, std::min(state.InputPosition(), n));
  const std::vector<int>& stack = state.stack();
  std::string text = "[";
  for (size_t k = 0; k < stack.size(); ++k) {
    if (k > 0) text += ' ';
    const int begin = std::max(0, stack[k]);
    const int end = k + 1 < stack.size() ? std::min(stack[k + 1], n) : input;
    for (int i = begin; i < end; ++i) text += sentence.token(i).word();
  }
  text += "] ";
  for (int i = input; i < n; ++i) text += sentence.token(i).word();
  return text;
}

// The position plays no part, so a dependent mark at index 0 also gets MERGE; WriteResult still
// opens a word for it.
ParserAction BinarySegmentTransitionSystem::DefaultAction(const ParserState& state) const {
  return SegmentStateOf(state).CharClass(state.InputPosition()) == kDependentMarkClass ? MERGE
                                                                                       : START;
}

ParserAction BinarySegmentTransitionSystem::ReferenceAction(const ParserState& state) const {
  const int input = state.InputPosition();
  // The first character has no word to join. The range test also has to come before the token is
  // read.
  if (input == 0 || !InSentence(state, input)) return START;
  return state.sentence().token(input).break_before() == BREAK_NONE ? MERGE : START;
}

void BinarySegmentTransitionSystem::ReferenceActions(const ParserState& state,
                                                     std::vector<ParserAction>* actions) const {
  // There is one reference action per state, and earlier contents are dropped.
  actions->assign(1, ReferenceAction(state));
}

void BinarySegmentTransitionSystem::PerformAction(ParserAction action, ParserState* state) const {
  // The push must come before the step: START at position 2 records 2 and leaves the pointer at 3.
  // MERGE records nothing, which leaves the character in the word begun last.
  if (action == START) state->Push(state->InputPosition());
  state->Advance();
}

bool BinarySegmentTransitionSystem::IsForced(const ParserState& state) const {
  const BinarySegmentState& segment_state = SegmentStateOf(state);
  const int input = state.InputPosition();
  // In "a b" all three positions are forced: the first character, the space, and the character
  // after it. In "ab", with both of ordinary class, position 1 is left open.
  return input == 0 || segment_state.IsWhitespace(input) || segment_state.IsWhitespace(input - 1) ||
         segment_state.CharClass(input) != kOrdinaryCharClass;
}

bool BinarySegmentTransitionSystem::IsFinal(const ParserState& state) const {
  return state.InputPosition() == state.NumTokens();
}

std::string BinarySegmentTransitionSystem::ActionName(ParserAction action) const {
  // Any value other than START counts as MERGE, as it does in PerformAction.
  return action == START ? "START" : "MERGE";
}

BinarySegmentState* BinarySegmentTransitionSystem::CreateTransitionState() const {
  // Holds no character facts until a ParserState takes it over and initialises it.
  return new BinarySegmentState();
}

NLP_TUXO_REGISTER_COMPONENT(ParserTransitionSystem, "binary-segment-transitions",
                            BinarySegmentTransitionSystem);

}  // namespace mobile
}  // namespace nlp_tuxo
