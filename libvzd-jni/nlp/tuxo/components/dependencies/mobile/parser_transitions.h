// Transition systems: the actions a walk over a sentence may take, and the
// per-sentence state that a system keeps and writes back into the sentence.
// Systems are created by name from the "transition system" registry.
#ifndef NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_
#define NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_

#include <string>
#include <vector>

#include "nlp/tuxo/components/common/mobile/registry.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_state.h"

namespace nlp_tuxo {
namespace mobile {

using ParserAction = int;

class ParserTransitionState {
 public:
  virtual ~ParserTransitionState();
  // A new state, owned by the caller.
  virtual ParserTransitionState* Clone() const = 0;
  virtual void InitializeFor(const ParserState& state) = 0;
  // Writes the finished walk into `sentence`.
  virtual void WriteResult(const ParserState& state, bool rewrite_root_labels,
                           Sentence* sentence) const = 0;
  virtual bool CheckToken(const ParserState& state, int index) const = 0;
  virtual std::string ToText(const ParserState& state) const = 0;
};

class ParserTransitionSystem : public RegisterableClass<ParserTransitionSystem> {
 public:
  virtual ~ParserTransitionSystem();

  virtual int NumActions() const = 0;
  virtual ParserAction DefaultAction(const ParserState& state) const = 0;
  // The action that reproduces the sentence's existing tokens.
  virtual ParserAction ReferenceAction(const ParserState& state) const = 0;
  // Replaces `actions` by the reference actions.
  virtual void ReferenceActions(const ParserState& state,
                                std::vector<ParserAction>* actions) const = 0;
  virtual void PerformAction(ParserAction action, ParserState* state) const = 0;
  // True when DefaultAction is the only sensible action.
  virtual bool IsForced(const ParserState& state) const = 0;
  virtual bool IsFinal(const ParserState& state) const = 0;
  virtual std::string ActionName(ParserAction action) const = 0;
  // A new transition state, owned by the caller.
  virtual ParserTransitionState* CreateTransitionState() const = 0;
};

template <>
struct ComponentRegistryName<ParserTransitionSystem> {
  static constexpr char value[] = "transition system";
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_
