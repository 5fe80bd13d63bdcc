// Parser state accessors and the focus of the parser-level locators.
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "nlp/tuxo/components/common/mobile/feature_function.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_features.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_state.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_transitions.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

// Features whose value is the focus they are evaluated at, plus 100, so that
// every focus (including -2) is visible in the value list.
class SentenceFocusFeature : public SentenceFeature {
 public:
  void Initialize(const TaskSpec*) override {
    // The type takes its name from FeatureName(), which lets the naming test below see the whole
    // path through the nesting.
    set_feature_type(new NumericFeatureType(FeatureName(), 1000));
  }
  int64_t ValueAt(const WorkspaceStore&, const Sentence&, int focus) const override {
    return focus + 100;
  }
};
class ParserFocusFeature : public ParserIndexFeature {
 public:
  void Initialize(const TaskSpec*) override {
    set_feature_type(new NumericFeatureType(FeatureName(), 1000));
  }
  int64_t ValueAt(const WorkspaceStore&, const ParserState&, int focus) const override {
    return focus + 100;
  }
};
// Both probes can share one name because each is registered under a different base class.
NLP_TUXO_REGISTER_COMPONENT(SentenceFeature, "test-focus", SentenceFocusFeature);
NLP_TUXO_REGISTER_COMPONENT(ParserIndexFeature, "test-focus", ParserFocusFeature);

// SentenceOf(3) gives the words "a", "b" and "c" with the spans 0-0, 1-1 and 2-2; `end` is the
// index of the last character, not one past it.
Sentence SentenceOf(int tokens) {
  Sentence sentence;
  for (int i = 0; i < tokens; ++i) {
    Token* token = sentence.add_token();
    token->set_word(std::string(1, static_cast<char>('a' + i)));
    token->set_start(i);
    token->set_end(i);
  }
  return sentence;
}

// Creates, configures and initialises a top-level parser feature.
std::unique_ptr<ParserFeature> MakeParserFeature(const FeatureDescriptor& descriptor) {
  std::unique_ptr<ParserFeature> feature(ParserFeature::Create(descriptor.type()));
  // The descriptor comes first because the later steps depend on it. It is handed over by address,
  // and the tests keep it alive as long as the feature.
  feature->set_descriptor(&descriptor);
  // No task spec is needed: the probes ignore the one passed to Initialize.
  feature->Configure(nullptr);
  feature->Initialize(nullptr);
  return feature;
}

std::vector<int64_t> Values(const ParserFeature& feature, const ParserState& state) {
  // The store is never Reset and nothing is precomputed, which is enough here because the probes
  // do not read it.
  WorkspaceStore store;
  FeatureValueList values;
  feature.AppendValues(store, state, &values);
  std::vector<int64_t> out;
  for (int i = 0; i < values.size(); ++i) out.push_back(values.value(i));
  return out;
}

TEST(ParserStateTest, InputAndStackAccessors) {
  Sentence sentence = SentenceOf(3);
  // A null transition state is allowed; the constructor then skips InitializeFor.
  ParserState state(&sentence, nullptr);
  EXPECT_EQ(3, state.NumTokens());
  // The input pointer is still 0, so the result equals the offset as long as it lies in -1 .. 2.
  EXPECT_EQ(-1, state.InputIndex(-1));
  EXPECT_EQ(-2, state.InputIndex(-2));
  EXPECT_EQ(2, state.InputIndex(2));
  EXPECT_EQ(-2, state.InputIndex(3));
  EXPECT_EQ(-2, state.InputIndex(5));
  // The largest int offset must also end up as -2 and not wrap around.
  EXPECT_EQ(-2, state.InputIndex(2147483647));
  EXPECT_EQ(-2, state.StackItem(0));
  state.Push(0);
  state.Advance();
  state.Advance();
  // The stack is now {0, 2}: depth 0 reads 2, depth 1 reads 0, and depth 2 equals the size and so
  // gives -2.
  state.Push(2);
  EXPECT_EQ(2, state.InputPosition());
  EXPECT_EQ(2, state.StackItem(0));
  EXPECT_EQ(0, state.StackItem(1));
  EXPECT_EQ(-2, state.StackItem(2));
  EXPECT_EQ(-2, state.StackItem(-1));
  EXPECT_FALSE(state.AtEnd());
  // The third step brings the pointer to 3, the token count, which is the one position where AtEnd
  // holds.
  state.Advance();
  EXPECT_TRUE(state.AtEnd());
}

// Each locator is run with one probe nested in it, so the focus can be read off the value: 98
// means -2, 99 means -1 and 100 means token 0. The table is checked at the start of the walk, with
// the pointer at 0 and an empty stack.
TEST(ParserLocatorTest, InputAndStackFoci) {
  Sentence sentence = SentenceOf(3);
  ParserState state(&sentence, nullptr);
  struct Case {
    const char* type;
    int argument;
    int focus;
  } cases[] = {{"input", -1, -1}, {"input", 0, 0}, {"input", 2, 2},
               {"input", 5, -2},  {"stack", 0, -2}, {"stack", 1, -2}};
  for (const Case& c : cases) {
    FeatureDescriptor descriptor(c.type, c.argument);
    descriptor.add_nested("test-focus");
    auto feature = MakeParserFeature(descriptor);
    EXPECT_EQ(std::vector<int64_t>{c.focus + 100}, Values(*feature, state))
        << c.type << " " << c.argument;
    // The single-value path must agree with the list path above.
    EXPECT_EQ(c.focus + 100, feature->ValueAt(WorkspaceStore(), state));
  }
  // With token 0 pushed, "stack" with argument 0 now finds focus 0 and yields 100, where the same
  // descriptor gave 98 in the table. The Advance does not affect it.
  state.Push(0);
  state.Advance();
  FeatureDescriptor stack("stack", 0);
  stack.add_nested("test-focus");
  EXPECT_EQ(std::vector<int64_t>{100}, Values(*MakeParserFeature(stack), state));
}

// Chains input, offset and probe. In the first row the input locator gives 2, the offset makes it
// 3, which is no longer below the token count of 3, so the focus becomes -2 and the value 98.
TEST(ParserLocatorTest, OffsetMovesTheFocus) {
  Sentence sentence = SentenceOf(3);
  ParserState state(&sentence, nullptr);
  struct Case {
    int input_offset;
    int argument;
    int focus;
  } cases[] = {
      {2, 1, -2},   // focus 2 + 1 leaves the sentence
      {-1, 1, 0},   // focus -1 + 1
      {0, -1, -1},  // may move onto the place before the first token
      {0, -2, -2},  // but not further
      {5, 0, -2},   // an outside focus stays outside
      {1, 1, 2},
  };
  for (const Case& c : cases) {
    FeatureDescriptor input("input", c.input_offset);
    // add_nested returns the new inner descriptor, so the probe hangs below the offset and not
    // beside it.
    FeatureDescriptor* offset = input.add_nested("offset", c.argument);
    offset->add_nested("test-focus");
    auto feature = MakeParserFeature(input);
    EXPECT_EQ(std::vector<int64_t>{c.focus + 100}, Values(*feature, state))
        << c.input_offset << " " << c.argument;
    EXPECT_EQ(c.focus + 100, feature->ValueAt(WorkspaceStore(), state));
  }
}

TEST(ParserLocatorTest, TokenEvaluatesSentenceFeaturesAndNamesThem) {
  Sentence sentence = SentenceOf(3);
  ParserState state(&sentence, nullptr);
  FeatureDescriptor stack("stack", 1);
  FeatureDescriptor* token = stack.add_nested("token");
  token->add_nested("test-focus");
  // The probe ignores its argument, so this one changes the feature's name but not its value.
  token->add_nested("test-focus", 3);
  // Argument 1 means one below the newest entry, so of the entries 1 and 2 the focus is 1 and both
  // probes yield 101.
  state.Push(1);
  state.Push(2);
  auto feature = MakeParserFeature(stack);
  EXPECT_EQ((std::vector<int64_t>{101, 101}), Values(*feature, state));
  std::vector<FeatureType*> types;
  feature->AppendFeatureTypes(&types);
  ASSERT_EQ(2u, types.size());
  // Nested names are joined by dots; an argument of 0 is left out and any other stands in
  // parentheses.
  EXPECT_EQ("stack(1).token.test-focus", types[0]->name());
  EXPECT_EQ("stack(1).token.test-focus(3)", types[1]->name());
  // Two types were collected, so there is no single one to return.
  EXPECT_EQ(nullptr, feature->SingleFeatureType());
  EXPECT_STREQ("parser feature function", feature->RegistryName());
}

// EXPECT_DEATH runs its statement in a child process, so the test goes on after each fatal error.
// The patterns are regular expressions, hence the escaped dots and plus sign.
TEST(ParserFeatureDeathTest, ConfigurationErrorsAreFatal) {
  // A token function without nested descriptors.
  FeatureDescriptor input("input");
  input.add_nested("token");
  // Building the feature must succeed; only asking for its types is fatal.
  auto feature = MakeParserFeature(input);
  std::vector<FeatureType*> types;
  EXPECT_DEATH(feature->AppendFeatureTypes(&types),
               "feature-extractor:381 .*Nested features require nested features to be defined\\.");

  // A locator with a type of its own.
  FeatureDescriptor offset("offset");
  offset.add_nested("test-focus");
  // Built directly instead of through the registry, so that the test can give it a type before
  // asking for the nested ones.
  OffsetFeatureLocator locator;
  locator.set_descriptor(&offset);
  locator.Configure(nullptr);
  locator.set_feature_type(new NumericFeatureType("own", 2));
  EXPECT_DEATH(locator.AppendFeatureTypes(&types),
               "feature-extractor:505 .*FeatureLocators should not have an intrinsic type\\.");

  // An unknown nested type.
  FeatureDescriptor unknown("input");
  unknown.add_nested("chars");
  // Here the building itself fails, so the whole helper call sits inside the death check.
  EXPECT_DEATH(MakeParserFeature(unknown),
               "Unknown parser\\+index feature function component: 'chars'\\.");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
