// The binary segment transition system: every character of a sentence whose
// tokens are single characters either starts a new word (START, pushed on the
// stack) or continues the current one (MERGE). Registered as
// "binary-segment-transitions".
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENT_TRANSITIONS_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENT_TRANSITIONS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/tuxo/components/dependencies/mobile/parser_transitions.h"

namespace nlp_tuxo {
namespace mobile {

// Per-sentence character facts; clones share them.
class BinarySegmentState : public ParserTransitionState {
 public:
  BinarySegmentState();
  ~BinarySegmentState() override;

  BinarySegmentState* Clone() const override;
  void InitializeFor(const ParserState& state) override;
  // Replaces the sentence's character tokens by its words: each word takes
  // the `word`, `start` and `end` of its characters and the break kind of the
  // last whitespace before it (capped at 2); whitespace is dropped.
  void WriteResult(const ParserState& state, bool rewrite_root_labels,
                   Sentence* sentence) const override;
  bool CheckToken(const ParserState& state, int index) const override;
  // "[<words so far>] <characters not yet consumed>".
  std::string ToText(const ParserState& state) const override;

  // false / kOrdinaryCharClass outside the sentence.
  bool IsWhitespace(int index) const;
  int CharClass(int index) const;

 private:
  std::shared_ptr<const std::vector<bool>> is_whitespace_;
  std::shared_ptr<const std::vector<int32_t>> char_class_;
};

class BinarySegmentTransitionSystem : public ParserTransitionSystem {
 public:
  enum Action : ParserAction { START = 0, MERGE = 1 };

  int NumActions() const override { return 2; }
  ParserAction DefaultAction(const ParserState& state) const override;
  ParserAction ReferenceAction(const ParserState& state) const override;
  void ReferenceActions(const ParserState& state,
                        std::vector<ParserAction>* actions) const override;
  void PerformAction(ParserAction action, ParserState* state) const override;
  bool IsForced(const ParserState& state) const override;
  bool IsFinal(const ParserState& state) const override;
  std::string ActionName(ParserAction action) const override;
  BinarySegmentState* CreateTransitionState() const override;
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENT_TRANSITIONS_H_
