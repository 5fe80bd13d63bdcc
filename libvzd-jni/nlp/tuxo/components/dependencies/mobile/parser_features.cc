/*
 * Turns a parser state into a token index and evaluates nested features there. The input and stack
 * locators choose the first focus, the offset locator shifts it, and the token function passes it
 * on with the state's sentence. The names registered at the end are the ones a feature descriptor
 * uses to pick these classes.
 */
#include "nlp/tuxo/components/dependencies/mobile/parser_features.h"

#include <cstdint>

namespace nlp_tuxo {
namespace mobile {

int InputParserLocator::GetFocus(const WorkspaceStore& /*store*/,
                                 const ParserState& state) const {
  return state.InputIndex(descriptor()->argument());
}

int StackParserLocator::GetFocus(const WorkspaceStore& /*store*/,
                                 const ParserState& state) const {
  return state.StackItem(descriptor()->argument());
}

void OffsetFeatureLocator::UpdateArgs(const WorkspaceStore& /*store*/, const ParserState& state,
                                      int* focus) const {
  const int64_t n = state.sentence().token_size();
  // Tested before the shift, because -2 + 1 would otherwise come back as the valid place -1.
  if (*focus < -1 || *focus >= n) {
    *focus = -2;
    return;
  }
  // Added in 64 bits so that a large argument cannot overflow int.
  const int64_t moved = static_cast<int64_t>(*focus) + descriptor()->argument();
  *focus = (moved < -1 || moved >= n) ? -2 : static_cast<int>(moved);
}

void ParserTokenFeatureFunction::PrecomputeWorkspaces(WorkspaceStore* store,
                                                      const ParserState& state) const {
  for (auto& function : nested_) function->PrecomputeWorkspaces(store, state.sentence());
}

void ParserTokenFeatureFunction::AppendValues(const WorkspaceStore& store,
                                              const ParserState& state, int focus,
                                              FeatureValueList* values) const {
  // The focus goes through unchanged, so nested functions must cope with -1 and -2.
  for (auto& function : nested_) function->AppendValues(store, state.sentence(), focus, values);
}

int64_t ParserTokenFeatureFunction::ValueAt(const WorkspaceStore& store, const ParserState& state,
                                            int focus) const {
  // Only the first nested function answers here, while AppendValues runs them all.
  if (nested_.empty()) return -1;
  return nested_[0]->ValueAt(store, state.sentence(), focus);
}

NLP_TUXO_REGISTER_COMPONENT(ParserIndexFeature, "offset", OffsetFeatureLocator);
NLP_TUXO_REGISTER_COMPONENT(ParserIndexFeature, "token", ParserTokenFeatureFunction);
NLP_TUXO_REGISTER_COMPONENT(ParserFeature, "input", InputParserLocator);
NLP_TUXO_REGISTER_COMPONENT(ParserFeature, "stack", StackParserLocator);

}  // namespace mobile
}  // namespace nlp_tuxo
