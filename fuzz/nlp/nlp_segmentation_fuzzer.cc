// Feeds arbitrary bytes to the natural-language runtime's readers: the task,
// sentence and network messages, the character features over a parsed
// sentence with arbitrary offsets, a segmentation walk over arbitrary text
// and the word bounds of arbitrary token spans.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nlp/tuxo/components/common/mobile/embedding_network.sx.h"
#include "nlp/tuxo/components/common/mobile/embedding_network_package.sx.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/common/mobile/task_definition.sx.h"
#include "nlp/tuxo/components/segmentation/mobile/binary_segment_transitions.h"
#include "nlp/tuxo/components/segmentation/mobile/character_tokens.h"
#include "nlp/tuxo/components/segmentation/mobile/model_provider.h"
#include "nlp/tuxo/components/segmentation/mobile/segmentation_features.h"
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"
#include "serix/io/coded_stream.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

// The do-while wrapper makes the macro a single statement, usable in an unbraced if. The condition
// is evaluated exactly once, whether or not NDEBUG is set, so callers may put work with side
// effects inside it.
#define FUZZ_ASSERT(condition) \
  do {                         \
    if (!(condition)) abort(); \
  } while (false)

// Knows only the characters "a" and space and the bigram "ab", so any other character or bigram of
// the input is absent from both vocabularies.
class FuzzProvider : public SegmentationModelProvider {
 public:
  FuzzProvider() : chars_{{"a", 0}, {" ", 1}}, bigrams_{{"ab", 0}} {}
  const SegmentationVocabulary& CharVocabulary() const override { return chars_; }
  const SegmentationVocabulary& BigramVocabulary() const override { return bigrams_; }

 private:
  SegmentationVocabulary chars_;
  SegmentationVocabulary bigrams_;
};

// The checking parse without its error log (which would flood the run): a
// complete, initialised message or false.
bool ParseQuietly(const std::string& bytes, ::zentrik::serix::MessageLite* message) {
  ::zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()));
  // The order counts: ConsumedEntireMessage asks about the parse that has just run on this stream,
  // so it must come after it.
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage() &&
         message->IsInitialized();
}

template <typename M>
void RoundTrip(const std::string& bytes) {
  M message;
  // Bytes that do not parse are no failure. The input is not compared with its serialised form
  // either, since one message can be encoded in several ways; only the first and second
  // serialisations must be equal.
  if (!ParseQuietly(bytes, &message)) return;
  const std::string once = message.SerializeAsString();
  M again;
  // This parse also fills `again`, which the next check serialises.
  FUZZ_ASSERT(ParseQuietly(once, &again));
  FUZZ_ASSERT(again.SerializeAsString() == once);
}

// Evaluates the three character features on every focus of `sentence`.
void EvaluateFeatures(const Sentence& sentence) {
  // Runs once per process, so the name "fuzz" is registered a single time, and the provider is
  // never deleted, so a pointer kept by the registry stays valid for later inputs.
  static FuzzProvider* provider = [] {
    auto* p = new FuzzProvider();
    RegisterSegmentationModelProvider("fuzz", p);
    return p;
  }();
  (void)provider;
  TaskSpec spec;
  TaskSpec_Parameter* parameter = spec.add_parameter();
  parameter->set_name(SegmentationModelProviderParameter());
  // Must be the name the provider was registered under above.
  parameter->set_value("fuzz");

  const char* types[] = {"char", "char-bigram", "hashed-char"};
  // Filled completely before any feature is created, because set_descriptor receives the address
  // of an element and a later growth of the vector would move it. Declared before `features`, it
  // is also destroyed after them.
  std::vector<FeatureDescriptor> descriptors;
  for (const char* type : types) descriptors.emplace_back(type);
  WorkspaceCatalog catalog;
  std::vector<std::unique_ptr<SentenceFeature>> features;
  for (const FeatureDescriptor& descriptor : descriptors) {
    features.emplace_back(SentenceFeature::Create(descriptor.type()));
    features.back()->set_descriptor(&descriptor);
    features.back()->Configure(&spec);
    features.back()->Initialize(&spec);
    features.back()->DeclareWorkspaces(&catalog);
  }
  WorkspaceStore store;
  // The catalog is shared, so the store is reset only after all three features have declared their
  // workspaces, and each feature precomputes before any value is asked.
  store.Reset(catalog);
  for (auto& feature : features) feature->PrecomputeWorkspaces(&store, sentence);
  for (auto& feature : features) {
    const int64_t domain = feature->feature_type()->DomainSize();
    // Covers two positions before the first token and one past the last: three tokens give -2 to
    // 3, and an empty sentence still gives -2 to 0.
    for (int focus = -2; focus <= sentence.token_size(); ++focus) {
      const int64_t value = feature->ValueAt(store, sentence, focus);
      FUZZ_ASSERT(value >= 0 && value < domain);
    }
  }
}

// Walks over the tokens of `sentence`, taking actions from `choices`.
void Walk(Sentence* sentence, const std::string& choices) {
  BinarySegmentTransitionSystem system;
  ParserState state(sentence,
                    std::unique_ptr<ParserTransitionState>(system.CreateTransitionState()));
  size_t i = 0;
  while (!system.IsFinal(state)) {
    // The results of these two calls are dropped; they run only so that every state reached is
    // read by them too.
    system.IsForced(state);
    system.ReferenceAction(state);
    // Only the low bit of a byte counts, and the bytes repeat when the walk is longer: "ab" gives
    // 1, 0, 1, 0. Empty choices take the default action, which also avoids a remainder by zero.
    const int action = choices.empty() ? system.DefaultAction(state)
                                       : (choices[i++ % choices.size()] & 1);
    system.PerformAction(action, &state);
    state.transition_state()->ToText(state);
  }
  // Writes into the same sentence the state was built over, replacing what a caller could read
  // from it before.
  state.transition_state()->WriteResult(state, false, sentence);
}

class SpanSegmenter : public TextSegmenter {
 public:
  explicit SpanSegmenter(const std::string& spans) : spans_(spans) {}
  bool IsReady() const override { return true; }
  bool Segment(const std::string&, std::vector<Token*>* tokens) override {
    // Four bytes make one token and a tail of one to three bytes is ignored. The signed 16-bit
    // ends may be negative, reversed or past the text; on a little-endian machine 02 00 05 00
    // gives start 2 and end 5.
    for (size_t i = 0; i + 4 <= spans_.size() && tokens->size() < 64; i += 4) {
      int16_t start, end;
      memcpy(&start, spans_.data() + i, 2);
      memcpy(&end, spans_.data() + i + 2, 2);
      Token* token = new Token();
      token->set_start(start);
      token->set_end(end);
      tokens->push_back(token);
    }
    return true;
  }

 private:
  std::string spans_;
};

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nlp_tuxo::mobile;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip<TaskSpec>(bytes);
  RoundTrip<EmbeddingNetworkProto>(bytes);
  RoundTrip<Sentence>(bytes);

  Sentence parsed;
  if (ParseQuietly(bytes, &parsed)) {
    // Must come before Walk, which modifies the sentence, so that the features see the offsets
    // exactly as parsed.
    EvaluateFeatures(parsed);
    Walk(&parsed, std::string());
  }

  // The text walk: the input is the text and its bytes are the actions.
  Sentence text;
  SetCharacterTokens(bytes, &text);
  EvaluateFeatures(text);
  Walk(&text, bytes);
  // Lets the first word start at 0. Ends are inclusive, so after a word 0 to 2 the next may start
  // at 3 but not at 2.
  int32_t previous_end = -1;
  for (const Token& word : text.token()) {
    FUZZ_ASSERT(word.start() > previous_end && word.start() <= word.end());
    FUZZ_ASSERT(static_cast<size_t>(word.end()) < bytes.size());
    FUZZ_ASSERT(word.break_before() >= BREAK_NONE && word.break_before() <= BREAK_LINE);
    previous_end = word.end();
  }

  TextSegmenterHolder holder;
  holder.segmenter.reset(new SpanSegmenter(bytes));
  uint32_t* bounds = nullptr;
  const int64_t words = SegmentToWordBounds(&holder, bytes.data(), bytes.size(), &bounds);
  uint64_t end = 0;
  for (int64_t i = 0; i < words; ++i) {
    // Both numbers of a pair advance the running end: (1, 3) and then (2, 4) give 4 and then 10.
    // The cast widens before the addition, so two large 32-bit values cannot wrap to a small sum
    // and pass.
    end += static_cast<uint64_t>(bounds[2 * i]) + bounds[2 * i + 1];
    FUZZ_ASSERT(end <= bytes.size());
  }
  free(bounds);
  return 0;
}
