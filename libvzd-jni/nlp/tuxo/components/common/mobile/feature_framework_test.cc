// Registries, feature descriptors and names, feature types, workspaces and
// integer parameters.
#include <unistd.h>

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "nlp/tuxo/components/common/mobile/feature_descriptor.h"
#include "nlp/tuxo/components/common/mobile/feature_function.h"
#include "nlp/tuxo/components/common/mobile/feature_types.h"
#include "nlp/tuxo/components/common/mobile/registry.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/common/mobile/workspace.h"

namespace nlp_tuxo {
namespace mobile {

// A family of its own for the registry tests.
class Widget : public RegisterableClass<Widget> {
 public:
  // Tests delete derived widgets through a Widget pointer, which needs a virtual destructor.
  virtual ~Widget() = default;
  virtual std::string Kind() const = 0;
};
template <>
struct ComponentRegistryName<Widget> {
  // This text becomes registry()->name and the family word in the fatal "Unknown widget component"
  // message.
  static constexpr char value[] = "widget";
};

namespace {

class RoundWidget : public Widget {
 public:
  std::string Kind() const override { return "round"; }
};
class SquareWidget : public Widget {
 public:
  std::string Kind() const override { return "square"; }
};
// The string is the key that Create looks up; the class name is kept as well, and the Lookup check
// below reads it back.
NLP_TUXO_REGISTER_COMPONENT(Widget, "round", RoundWidget);
NLP_TUXO_REGISTER_COMPONENT(Widget, "square", SquareWidget);

TEST(RegistryTest, CreatesByExactTypeName) {
  // Create hands over a raw pointer, and the unique_ptr takes ownership of it.
  std::unique_ptr<Widget> round(Widget::Create("round"));
  std::unique_ptr<Widget> square(Widget::Create("square"));
  EXPECT_EQ("round", round->Kind());
  EXPECT_EQ("square", square->Kind());
  EXPECT_STREQ("widget", Widget::registry()->name);
  EXPECT_STREQ("SquareWidget", Widget::registry()->Lookup("square").class_name);
}

TEST(RegistryTest, FamiliesHaveTheirNames) {
  EXPECT_STREQ("sentence+index feature function", SentenceFeature::registry()->name);
  EXPECT_STREQ("parser+index feature function", ParserIndexFeature::registry()->name);
  EXPECT_STREQ("parser feature function", ParserFeature::registry()->name);
}

TEST(RegistryDeathTest, UnknownNamesAreFatal) {
  // The expected text is a regular expression, hence the escaped dot. The capital R shows that
  // lookup is case-sensitive.
  EXPECT_DEATH(Widget::Create("Round"),
               "registry:167 Unknown widget component: 'Round'\\.");
  // The length 7 keeps the NUL and the x after "round". A comparison that stopped at the NUL would
  // find the round widget and not die.
  EXPECT_DEATH(Widget::Create(std::string("round\0x", 7)), "Unknown widget component");
  EXPECT_DEATH(SentenceFeature::Create("chars"),
               "Unknown sentence\\+index feature function component: 'chars'\\.");
  // A registry with nothing registered: even a key known to the Widget family fails, and the
  // message carries this registry's own name.
  ComponentRegistry<Widget> empty{"empty", nullptr};
  EXPECT_DEATH(empty.Lookup("round"), "Unknown empty component: 'round'\\.");
}

TEST(FeatureDescriptorTest, TextForms) {
  FeatureDescriptor bare("char");
  EXPECT_EQ("char", DescriptorText(bare));

  FeatureDescriptor argument_and_parameter("offset", 2);
  argument_and_parameter.add_parameter("p", "v");
  EXPECT_EQ("offset(2,p=\"v\")", DescriptorText(argument_and_parameter));

  FeatureDescriptor parameters_only("hashed-char");
  parameters_only.add_parameter("char_id_dimension", "500");
  // An empty value still prints its name and quotes.
  parameters_only.add_parameter("q", "");
  EXPECT_EQ("hashed-char(char_id_dimension=\"500\",q=\"\")", DescriptorText(parameters_only));

  FeatureDescriptor input("input", -1);
  input.add_nested("char-bigram");
  EXPECT_EQ("input(-1).char-bigram", FullDescriptorText(input));
  EXPECT_EQ("input(-1)", DescriptorText(input));

  FeatureDescriptor stack("stack", 1);
  // Children are added through the returned pointer, so they land inside the tree that stack owns.
  FeatureDescriptor* token = stack.add_nested("token");
  token->add_nested("char");
  token->add_nested("hashed-char");
  // The trailing space is part of the full form of a node with several children.
  EXPECT_EQ("stack(1).token { char hashed-char } ", FullDescriptorText(stack));
  FeatureDescriptor copy = stack;
  EXPECT_EQ(FullDescriptorText(stack), FullDescriptorText(copy));
}

// A bare function of the sentence family for name and parameter tests.
class PlainFeature : public SentenceFeature {};

TEST(GenericFeatureFunctionTest, NamesAndPrefixes) {
  FeatureDescriptor input("input");
  FeatureDescriptor* chr = input.add_nested("char");
  PlainFeature outer;
  outer.set_descriptor(&input);
  EXPECT_EQ("input.char", outer.FeatureName());
  // The prefix for inner functions is the descriptor's own text without its children; otherwise
  // the inner name below would contain "char" twice.
  EXPECT_EQ("input", outer.SubPrefix());

  PlainFeature inner;
  inner.set_descriptor(chr);
  // With the prefix "input" and the descriptor "char", the inner function arrives at the same name
  // as the outer one.
  inner.set_prefix(outer.SubPrefix());
  EXPECT_EQ("input.char", inner.FeatureName());
  EXPECT_EQ("input.char", inner.SubPrefix());

  // A given name wins; surrounding white space is dropped in both forms.
  chr->set_name("  mine\t");
  // The name was set after set_descriptor, so the feature reads the caller's descriptor rather
  // than a copy. The descriptor has to outlive the feature's use of it.
  EXPECT_EQ("mine", inner.FeatureName());
  FeatureDescriptor two("stack", 1);
  two.add_nested("a");
  two.add_nested("b");
  PlainFeature stack;
  stack.set_descriptor(&two);
  // FullDescriptorText would give "stack(1) { a b } " here; the feature name loses the final
  // space.
  EXPECT_EQ("stack(1) { a b }", stack.FeatureName());
  EXPECT_STREQ("sentence+index feature function", stack.RegistryName());
}

TEST(GenericFeatureFunctionTest, Parameters) {
  FeatureDescriptor descriptor("x");
  struct {
    const char* text;
    // The prefix picks the base: 0x10 is 16, and 017 is octal, 1 * 8 + 7 = 15. The last case is
    // the largest 32-bit int.
    int value;
  } cases[] = {{"0x10", 16}, {"017", 15}, {"-5", -5}, {"2147483647", 2147483647}};
  // Each text serves as both name and value, so one string finds the parameter and says what is
  // parsed.
  for (const auto& c : cases) descriptor.add_parameter(c.text, c.text);
  descriptor.add_parameter("dup", "1");
  descriptor.add_parameter("dup", "2");
  PlainFeature feature;
  feature.set_descriptor(&descriptor);
  for (const auto& c : cases) EXPECT_EQ(c.value, feature.GetIntParameter(c.text, 0)) << c.text;
  // The default is returned only because the name is absent; a value that is present but
  // unparsable aborts, as the death test below shows.
  EXPECT_EQ(7, feature.GetIntParameter("missing", 7));
  // With duplicate names the first one added wins. Names are case-sensitive, and a missing one
  // reads as an empty string.
  EXPECT_EQ("1", feature.GetParameter("dup"));
  EXPECT_EQ("", feature.GetParameter("Dup"));
}

TEST(GenericFeatureFunctionDeathTest, UnparsableIntegersAbort) {
  FeatureDescriptor descriptor("x");
  // In order: trailing text after digits, a hex prefix without digits, one more than the largest
  // 32-bit int, and a blank.
  const char* bad[] = {"12a", "0x", "2147483648", " "};
  for (const char* text : bad) descriptor.add_parameter(text, text);
  PlainFeature feature;
  feature.set_descriptor(&descriptor);
  // The death statement runs in a child process, so redirecting standard output there leaves the
  // test's own output alone.
  for (const char* text : bad) {
    // The message goes to standard output; send it where the test looks.
    EXPECT_DEATH(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          feature.GetIntParameter(text, 0);
        },
        std::string("Error parsing ") + text)
        << text;
  }
}

TEST(GenericFeatureFunctionDeathTest, SecondFeatureTypeIsFatal) {
  PlainFeature feature;
  // The first type is set in the parent process, so only the second call, made in the child, can
  // trip the check.
  feature.set_feature_type(new NumericFeatureType("a", 3));
  EXPECT_DEATH(feature.set_feature_type(new NumericFeatureType("b", 3)),
               "feature-extractor:278 Check failed: feature_type_ == nullptr ");
}

TEST(FeatureFunctionTest, SingleFeatureTypeAndDefaultValues) {
  PlainFeature feature;
  // Without a type the getter gives null, and AppendFeatureTypes adds nothing rather than a null
  // entry.
  EXPECT_EQ(nullptr, feature.SingleFeatureType());
  std::vector<FeatureType*> types;
  feature.AppendFeatureTypes(&types);
  EXPECT_TRUE(types.empty());
  auto* type = new NumericFeatureType("n", 4);
  feature.set_feature_type(type);
  EXPECT_EQ(type, feature.SingleFeatureType());
  // The default ValueAt is -1, which AppendValues leaves out.
  WorkspaceStore store;
  Sentence sentence;
  FeatureValueList values;
  // The store was never reset and the sentence is empty; the default needs neither.
  EXPECT_EQ(-1, feature.ValueAt(store, sentence, 0));
  feature.AppendValues(store, sentence, 0, &values);
  EXPECT_TRUE(values.empty());
}

TEST(FeatureTypesTest, ValueNamesAndDomains) {
  NumericFeatureType numeric("char continuous", 10);
  EXPECT_TRUE(numeric.is_continuous());
  // A negative value gets an empty name instead of a printed number.
  EXPECT_EQ("", numeric.ValueName(-1));
  EXPECT_EQ("7", numeric.ValueName(7));
  EXPECT_EQ(10, numeric.DomainSize());
  // The wrapped type covers 0 to 9, so 10 is the first free value and stands for the root. That
  // makes the domain 11, while smaller values keep the wrapped type's names.
  RootFeatureType root("root", numeric, 10);
  EXPECT_FALSE(root.is_continuous());
  EXPECT_EQ("<ROOT>", root.ValueName(10));
  EXPECT_EQ("3", root.ValueName(3));
  EXPECT_EQ(11, root.DomainSize());
}

TEST(WorkspaceTest, CatalogSharesEqualNames) {
  // The checks below on max_type_id and type_names().at(0) rest on this id being 0.
  EXPECT_EQ(0, VectorIntWorkspace::TypeId());
  WorkspaceCatalog catalog;
  EXPECT_EQ(-1, catalog.max_type_id());
  // Indices count the distinct names within one workspace type, so asking for "char" again returns
  // its earlier index 0.
  EXPECT_EQ(0, catalog.Request<VectorIntWorkspace>("char"));
  EXPECT_EQ(1, catalog.Request<VectorIntWorkspace>("char-bigram"));
  EXPECT_EQ(0, catalog.Request<VectorIntWorkspace>("char"));
  // This is the highest type id, not a slot count: two slots of one type still give 0.
  EXPECT_EQ(0, catalog.max_type_id());
  EXPECT_EQ("Vector", catalog.type_names().at(0));

  WorkspaceStore store;
  // Asking a store that was never reset is allowed and gives false.
  EXPECT_FALSE(store.Has<VectorIntWorkspace>(0));
  // Reset declares the catalog's slots, here 0 and 1, and leaves them empty until Set fills them.
  store.Reset(catalog);
  EXPECT_FALSE(store.Has<VectorIntWorkspace>(1));
  store.Set<VectorIntWorkspace>(1, std::make_unique<VectorIntWorkspace>(3, 9));
  EXPECT_TRUE(store.Has<VectorIntWorkspace>(1));
  // An index past the declared slots, or an unknown type id as in the next check, also answers
  // false instead of dying.
  EXPECT_FALSE(store.Has<VectorIntWorkspace>(2));
  EXPECT_FALSE(store.Has(5, 0));
  // The workspace holds three elements filled with 9, so index 2 is the last. Without a fill value
  // the elements start at 0.
  EXPECT_EQ(9, store.Get<VectorIntWorkspace>(1).element(2));
  EXPECT_EQ(0, VectorIntWorkspace(2).element(1));
  // A second Reset drops the stored workspaces, even with the same catalog.
  store.Reset(catalog);
  EXPECT_FALSE(store.Has<VectorIntWorkspace>(1));
}

TEST(WorkspaceDeathTest, UndeclaredSlotsAreFatal) {
  WorkspaceStore store;
  // No Reset has declared any slot, so Set dies. Get dies too where Has would return false, so
  // callers that are unsure must ask Has first.
  EXPECT_DEATH(store.Set<VectorIntWorkspace>(0, std::make_unique<VectorIntWorkspace>(1)),
               "was not declared");
  EXPECT_DEATH(store.Get<VectorIntWorkspace>(0), "was not precomputed");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
