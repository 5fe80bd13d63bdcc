// Parser-level feature functions that locate a focus in the parser state and
// evaluate nested features there:
//   "input" (argument a): the token a places after the input pointer
//   "stack" (argument a): the word start a entries below the newest
//   "offset" (argument a): the focus moved by a
//   "token": sentence features on the state's sentence at the focus
// A focus outside the sentence is -2; -1 is the place before the first token.
#ifndef NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
#define NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_

#include "nlp/tuxo/components/common/mobile/feature_function.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_state.h"

namespace nlp_tuxo {
namespace mobile {

class InputParserLocator : public FeatureAddFocusLocator<InputParserLocator, ParserState> {
 public:
  int GetFocus(const WorkspaceStore& store, const ParserState& state) const;
};

class StackParserLocator : public FeatureAddFocusLocator<StackParserLocator, ParserState> {
 public:
  int GetFocus(const WorkspaceStore& store, const ParserState& state) const;
};

class OffsetFeatureLocator : public FeatureLocator<OffsetFeatureLocator, ParserState, int> {
 public:
  // A focus f in -1 .. n-1 becomes f + argument, or -2 outside -1 .. n-1;
  // any other focus becomes -2.
  void UpdateArgs(const WorkspaceStore& store, const ParserState& state, int* focus) const;
};

class ParserTokenFeatureFunction
    : public NestedFeatureFunction<SentenceFeature, ParserState, int> {
 public:
  void PrecomputeWorkspaces(WorkspaceStore* store, const ParserState& state) const override;
  void AppendValues(const WorkspaceStore& store, const ParserState& state, int focus,
                    FeatureValueList* values) const override;
  int64_t ValueAt(const WorkspaceStore& store, const ParserState& state, int focus) const override;
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
