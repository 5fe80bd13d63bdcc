// The character features, their parser-level wrappers, the model-provider
// registry and the word bounds of the segmenter entry.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_transitions.h"
#include "nlp/tuxo/components/segmentation/mobile/character_tokens.h"
#include "nlp/tuxo/components/segmentation/mobile/model_provider.h"
#include "nlp/tuxo/components/segmentation/mobile/segmentation_features.h"
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

// Serves two small constant vocabularies. Their sizes matter as much as their entries, because the
// features number their special ids from the size upward: adding one entry here shifts the
// expected ids and domain sizes in the tests below.
class FixedProvider : public SegmentationModelProvider {
 public:
  FixedProvider() {
    chars_ = {{"a", 0}, {"b", 1}, {"c", 2}, {"\u0E01", 3}};
    // The key with a space inside matches only if a bigram is cut from the text by offsets;
    // joining the words of the two tokens would give "ac".
    bigrams_ = {{"ab", 0}, {"bc", 1}, {"a c", 2}};
  }
  const SegmentationVocabulary& CharVocabulary() const override { return chars_; }
  const SegmentationVocabulary& BigramVocabulary() const override { return bigrams_; }

 private:
  SegmentationVocabulary chars_;
  SegmentationVocabulary bigrams_;
};

// The parameter name is spelled out instead of taken from SegmentationModelProviderParameter(), so
// the tests notice if that name changes.
TaskSpec SpecNaming(const std::string& provider) {
  TaskSpec spec;
  TaskSpec_Parameter* parameter = spec.add_parameter();
  parameter->set_name("segmentation-model-provider-#%12");
  parameter->set_value(provider);
  return spec;
}

// Each test gets its own provider, registered before the body and removed after it. The registry
// is process-wide and holds a plain pointer, so an entry left behind would point into a destroyed
// fixture.
class SegmentationFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSegmentationModelProvider("fixed", &provider_);
    spec_ = SpecNaming("fixed");
  }
  void TearDown() override { UnregisterSegmentationModelProvider("fixed"); }

  // Creates and prepares a sentence feature as an extractor would.
  template <typename Family>
  std::unique_ptr<Family> Make(const FeatureDescriptor& descriptor) {
    // The order of these calls matters. Configure reads its parameters from the descriptor,
    // Initialize sizes the domain with what Configure stored, and DeclareWorkspaces derives the
    // workspace name from the same setting. The descriptor is passed by address, so the tests keep
    // it in a local variable that outlives the feature's use.
    std::unique_ptr<Family> feature(Family::Create(descriptor.type()));
    feature->set_descriptor(&descriptor);
    feature->Configure(&spec_);
    feature->Initialize(&spec_);
    feature->DeclareWorkspaces(&catalog_);
    return feature;
  }

  // Resetting the store first is essential: PrecomputeWorkspaces returns early when its workspace
  // is already present, so values of an earlier sentence would otherwise be reused. The reset
  // takes the catalog, so a feature has to be made before its values are asked for.
  std::vector<int64_t> ValuesAt(const SentenceFeature& feature, const Sentence& sentence,
                                const std::vector<int>& foci) {
    store_.Reset(catalog_);
    feature.PrecomputeWorkspaces(&store_, sentence);
    std::vector<int64_t> values;
    for (int focus : foci) values.push_back(feature.ValueAt(store_, sentence, focus));
    return values;
  }

  FixedProvider provider_;
  TaskSpec spec_;
  WorkspaceCatalog catalog_;
  WorkspaceStore store_;
};

// The name "char" exists in both families and must produce a different class in each, which the
// casts tell apart.
TEST_F(SegmentationFeaturesTest, RegisteredInBothFamilies) {
  std::unique_ptr<SentenceFeature> sentence_char(SentenceFeature::Create("char"));
  std::unique_ptr<ParserIndexFeature> parser_char(ParserIndexFeature::Create("char"));
  std::unique_ptr<SentenceFeature> hashed(SentenceFeature::Create("hashed-char"));
  std::unique_ptr<ParserIndexFeature> parser_bigram(ParserIndexFeature::Create("char-bigram"));
  EXPECT_NE(nullptr, dynamic_cast<CharFeatureFunction*>(sentence_char.get()));
  EXPECT_NE(nullptr, dynamic_cast<ParserCharFeatureFunction*>(parser_char.get()));
  EXPECT_NE(nullptr, dynamic_cast<HashedCharFeatureFunction*>(hashed.get()));
  EXPECT_NE(nullptr, dynamic_cast<ParserCharBigramFeatureFunction*>(parser_bigram.get()));
}

// A name counts only in the family it was registered for: "hashed-char" exists for sentences, yet
// is as fatal for the parser family as a wrong capital. The messages are matched as regular
// expressions, hence the escaped plus signs and dots.
TEST(SegmentationRegistryDeathTest, LookupsAreCaseSensitive) {
  EXPECT_DEATH(SentenceFeature::Create("Char"),
               "Unknown sentence\\+index feature function component: 'Char'\\.");
  EXPECT_DEATH(ParserIndexFeature::Create("hashed-char"),
               "Unknown parser\\+index feature function component: 'hashed-char'\\.");
}

// The lengths cover each path of the hash: 0 and 4 bytes leave no tail, 1 and 5 leave one byte, 2
// and 3 leave two and three. The Thai character is E0 B8 81, whose bytes above 0x7F would give
// another result if they were read as signed.
TEST(MurmurHash2Test, GoldenValues) {
  struct {
    const char* bytes;
    uint32_t hash;
  } cases[] = {{"", 0xb93d6a4a},     {"a", 0x59f316c0},    {"ab", 0xa2873466},
               {"abc", 0x4fac543d},  {"abcd", 0x87a1b830}, {"abcde", 0x877e88cc},
               {"\u0E01", 0x9cf6dacc}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.hash, MurmurHash2(c.bytes, strlen(c.bytes), 0xBEEF)) << c.bytes;
  }
}

// The first value worked out: 0x59f316c0 is 1509103296, which leaves 909 when divided by 999. The
// tab gets no special id here and is hashed like other bytes, unlike in the "char" feature.
TEST_F(SegmentationFeaturesTest, HashedCharValuesAndRange) {
  Sentence sentence;
  SetCharacterTokens("a\t\u0E01", &sentence);
  FeatureDescriptor descriptor("hashed-char");
  auto feature = Make<SentenceFeature>(descriptor);
  // 0x59f316c0 % 999, 0x358c0ccd % 999, 0x9cf6dacc % 999; 999 outside.
  EXPECT_EQ((std::vector<int64_t>{909, 35, 623, 999, 999, 999}),
            ValuesAt(*feature, sentence, {0, 1, 2, 3, -1, -2}));
  EXPECT_EQ(1000, feature->feature_type()->DomainSize());
  EXPECT_EQ("hashed-char", feature->feature_type()->name());

  // Dimension 2: every character hashes to 0, outside is 1.
  FeatureDescriptor small("hashed-char");
  // Two is the smallest dimension that Configure accepts.
  small.add_parameter("char_id_dimension", "2");
  auto two = Make<SentenceFeature>(small);
  EXPECT_EQ((std::vector<int64_t>{0, 0, 0, 1}), ValuesAt(*two, sentence, {0, 1, 2, 3}));
  EXPECT_EQ("hashed-char(char_id_dimension=\"2\")", two->feature_type()->name());
  // Different dimensions keep their own workspaces in one store.
  feature->PrecomputeWorkspaces(&store_, sentence);
  // The last reset saw a catalog with both "hashed-char" and "hashed-char:2", so the store has a
  // slot for each feature and filling one leaves the other intact.
  EXPECT_EQ(909, feature->ValueAt(store_, sentence, 0));
  EXPECT_EQ(0, two->ValueAt(store_, sentence, 0));
}

// The text gives five tokens: "a" and the Thai letter are in the vocabulary, the tab and the space
// are whitespace, and "z" is unknown. Positions 5 and -1 lie on either side of the sentence.
TEST_F(SegmentationFeaturesTest, CharValues) {
  Sentence sentence;
  SetCharacterTokens("a\tz\u0E01 ", &sentence);
  FeatureDescriptor descriptor("char");
  auto feature = Make<SentenceFeature>(descriptor);
  // V = 4: whitespace 4, unknown 5, outside 6.
  EXPECT_EQ((std::vector<int64_t>{0, 4, 5, 3, 4, 6, 6}),
            ValuesAt(*feature, sentence, {0, 1, 2, 3, 4, 5, -1}));
  EXPECT_EQ(7, feature->feature_type()->DomainSize());
}

TEST_F(SegmentationFeaturesTest, CharBigramValues) {
  Sentence one;
  SetCharacterTokens("a", &one);
  FeatureDescriptor descriptor("char-bigram");
  auto feature = Make<SentenceFeature>(descriptor);
  // V = 3: unknown 3, outside 4. One token has no bigram.
  EXPECT_EQ((std::vector<int64_t>{4}), ValuesAt(*feature, one, {0}));
  EXPECT_EQ(5, feature->feature_type()->DomainSize());

  Sentence sentence;
  SetCharacterTokens("abcb", &sentence);
  // "ab" and "bc" are known and "cb" is not. Position 3 holds the last character, which has no
  // right neighbour, so it counts as outside just like -1.
  EXPECT_EQ((std::vector<int64_t>{0, 1, 3, 4, 4}),
            ValuesAt(*feature, sentence, {0, 1, 2, 3, -1}));

  // Keys are slices of the text: bytes between the two tokens belong to it.
  Sentence gapped;
  // The slice runs from the start of the first token to the end of the second, bytes 0 to 2, and
  // so includes the space that no token covers.
  gapped.set_text("a c");
  Token* a = gapped.add_token();
  a->set_word("a");
  a->set_start(0);
  a->set_end(0);
  Token* c = gapped.add_token();
  c->set_word("c");
  c->set_start(2);
  c->set_end(2);
  EXPECT_EQ((std::vector<int64_t>{2}), ValuesAt(*feature, gapped, {0}));
  // Offsets beyond the text have no key.
  c->set_end(9);
  // The end offset 9 is not below the text size of 3, so the slot keeps the unknown id it was
  // created with.
  EXPECT_EQ((std::vector<int64_t>{3}), ValuesAt(*feature, gapped, {0}));
}

// The wrappers add one id above those of the sentence feature and use it for focus -1, the root.
// Other positions without a token keep the ordinary outside id, so a model can tell the two
// situations apart.
TEST_F(SegmentationFeaturesTest, ParserWrappersGiveTheRootItsOwnValue) {
  Sentence sentence;
  SetCharacterTokens("ab", &sentence);
  ParserState state(&sentence, nullptr);
  FeatureDescriptor input("input", -1);
  input.add_nested("char");
  input.add_nested("char-bigram");
  std::unique_ptr<ParserFeature> feature(ParserFeature::Create("input"));
  feature->set_descriptor(&input);
  feature->Configure(&spec_);
  feature->Initialize(&spec_);
  feature->DeclareWorkspaces(&catalog_);
  store_.Reset(catalog_);
  feature->PrecomputeWorkspaces(&store_, state);

  FeatureValueList values;
  feature->AppendValues(store_, state, &values);  // focus -1
  ASSERT_EQ(2, values.size());
  // char: V = 4, root 7 in a domain of 8; char-bigram: V = 3, root 5 of 6.
  EXPECT_EQ(7, values.value(0));
  EXPECT_EQ(5, values.value(1));
  EXPECT_EQ(8, values.type(0)->DomainSize());
  EXPECT_EQ(6, values.type(1)->DomainSize());
  EXPECT_EQ("<ROOT>", values.type(0)->ValueName(7));
  EXPECT_EQ("input(-1).char", values.type(0)->name());

  state.Advance();
  // AppendValues adds to the list, so without clearing, index 0 would still hold the root value.
  values.Clear();
  feature->AppendValues(store_, state, &values);  // focus 0
  EXPECT_EQ(0, values.value(0));
  EXPECT_EQ(0, values.value(1));
  // Three advances in all move the state past the two tokens. The focus is then -2 and not -1,
  // which keeps the end of the input distinct from the root.
  state.Advance();
  state.Advance();
  values.Clear();
  feature->AppendValues(store_, state, &values);  // focus -2: the outside ids
  EXPECT_EQ(6, values.value(0));
  EXPECT_EQ(4, values.value(1));
  // Both wrappers share the workspaces of their sentence features.
  EXPECT_EQ(2u, catalog_.workspace_names().at(VectorIntWorkspace::TypeId()).size());
}

// Both providers are locals in a process-wide registry, so the test has to unregister them before
// it returns.
TEST(ModelProviderTest, LookupsByTaskParameter) {
  FixedProvider first;
  FixedProvider second;
  RegisterSegmentationModelProvider("one", &first);
  RegisterSegmentationModelProvider("two", &second);
  EXPECT_EQ("segmentation-model-provider-#%12", SegmentationModelProviderParameter());
  EXPECT_EQ(&first, FindSegmentationModelProvider("one"));
  EXPECT_EQ(nullptr, FindSegmentationModelProvider("One"));
  EXPECT_EQ(nullptr, GetSegmentationModelProvider(nullptr));
  TaskSpec without;
  EXPECT_EQ(nullptr, GetSegmentationModelProvider(&without));
  TaskSpec unknown = SpecNaming("three");
  EXPECT_EQ(nullptr, GetSegmentationModelProvider(&unknown));
  // "two" is added before "one", so finding the second provider shows that the first matching
  // parameter wins.
  TaskSpec both = SpecNaming("two");
  TaskSpec_Parameter* later = both.add_parameter();
  later->set_name("segmentation-model-provider-#%12");
  later->set_value("one");
  EXPECT_EQ(&second, GetSegmentationModelProvider(&both));
  UnregisterSegmentationModelProvider("one");
  UnregisterSegmentationModelProvider("two");
  EXPECT_EQ(nullptr, FindSegmentationModelProvider("one"));
}

TEST(SegmentationFeaturesDeathTest, ConfigurationErrorsAreFatal) {
  FeatureDescriptor chr("char");
  std::unique_ptr<SentenceFeature> feature(SentenceFeature::Create("char"));
  feature->set_descriptor(&chr);
  TaskSpec unknown = SpecNaming("nobody");
  // The provider is looked up in Initialize, so a name nobody registered goes unnoticed until
  // then.
  EXPECT_DEATH(feature->Initialize(&unknown), "feature char needs the segmentation model provider");

  FeatureDescriptor one("hashed-char");
  one.add_parameter("char_id_dimension", "1");
  std::unique_ptr<SentenceFeature> hashed(SentenceFeature::Create("hashed-char"));
  hashed->set_descriptor(&one);
  // Configure reads the descriptor and ignores the spec, so null is enough here.
  EXPECT_DEATH(hashed->Configure(nullptr), "Check failed: char_id_dimension_ >= 2");
}

// Hands out the spans it was given as word tokens.
class SpanSegmenter : public TextSegmenter {
 public:
  explicit SpanSegmenter(std::vector<std::pair<int, int>> spans) : spans_(std::move(spans)) {}
  bool IsReady() const override { return true; }
  // The tokens carry offsets but no word, so the bounds have to come from the offsets alone.
  bool Segment(const std::string& text, std::vector<Token*>* tokens) override {
    seen_text_ = text;
    for (const auto& span : spans_) {
      Token* token = new Token();
      token->set_start(span.first);
      token->set_end(span.second);
      tokens->push_back(token);
    }
    return true;
  }
  // Public so that the test can compare the text that arrived with the one it passed as pointer
  // and length.
  std::string seen_text_;

 private:
  std::vector<std::pair<int, int>> spans_;
};

// Each word yields two numbers: the bytes skipped since the previous word's end, and its length in
// bytes. For spans 0-1 and 8-11 the first word gives 0 and 2; the second starts 6 bytes after
// offset 2 and is 4 long. One bad span makes the whole call return 0, even when an earlier span
// was valid.
TEST(SegmentToWordBoundsTest, BoundsAndFailures) {
  const std::string text = "ab cd   efgh";
  struct Case {
    std::vector<std::pair<int, int>> spans;
    int64_t words;
    std::vector<uint32_t> bounds;
  } cases[] = {
      {{{0, 1}, {3, 4}}, 2, {0, 2, 1, 2}},
      {{{5, 7}}, 1, {5, 3}},
      {{}, 0, {}},
      {{{0, 1}, {8, 11}}, 2, {0, 2, 6, 4}},
      {{{0, 1}, {1, 2}}, 0, {}},   // starts at the previous end
      {{{-1, 1}}, 0, {}},          // negative start
      {{{3, 2}}, 0, {}},           // ends before its start
      {{{3, 3}, {0, 1}}, 0, {}},   // out of order
      {{{10, 12}}, 0, {}},         // beyond the text
  };
  for (const Case& c : cases) {
    TextSegmenterHolder holder;
    auto* segmenter = new SpanSegmenter(c.spans);
    // The holder owns the segmenter; the raw pointer stays valid for reading seen_text_ while the
    // holder lives.
    holder.segmenter.reset(segmenter);
    uint32_t* bounds = nullptr;
    EXPECT_EQ(c.words, SegmentToWordBounds(&holder, text.data(), text.size(), &bounds));
    EXPECT_EQ(text, segmenter->seen_text_);
    if (c.words > 0) {
      ASSERT_NE(nullptr, bounds);
      EXPECT_EQ(c.bounds, std::vector<uint32_t>(bounds, bounds + 2 * c.words));
    }
    // The array belongs to the caller and is released with free, not delete[]. For the cases
    // without words the pointer may be null, which free accepts.
    free(bounds);
    // Without a bounds array the count comes back unchecked.
    EXPECT_EQ(static_cast<int64_t>(c.spans.size()),
              SegmentToWordBounds(&holder, text.data(), text.size(), nullptr));
  }
  // Starting from a non-null address shows that the call itself clears the pointer, even without a
  // holder.
  uint32_t* bounds = reinterpret_cast<uint32_t*>(&bounds);
  EXPECT_EQ(0, SegmentToWordBounds(nullptr, text.data(), text.size(), &bounds));
  EXPECT_EQ(nullptr, bounds);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
