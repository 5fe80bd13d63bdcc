// A segmentation walk with hashed-character features over a sentence of
// characters: per-sentence precomputation and per-step evaluation.
#include <memory>
#include <string>

#include "benchmark/benchmark.h"
#include "nlp/tuxo/components/segmentation/mobile/binary_segment_transitions.h"
#include "nlp/tuxo/components/segmentation/mobile/character_tokens.h"
#include "nlp/tuxo/components/segmentation/mobile/segmentation_features.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

// The i / 3 term shifts the walk through the seven pieces, so the text repeats only after 21
// characters. Indices 0 to 3 pick "a", "c", U+0E01 and a space. The two U+0E characters take three
// bytes each in UTF-8.
std::string MixedText(int characters) {
  const char* pieces[] = {"a", "b", " ", "\u0E01", "\u0E30", "c", "\n"};
  std::string text;
  for (int i = 0; i < characters; ++i) text += pieces[(i * 5 + i / 3) % 7];
  return text;
}

void BM_WalkWithHashedFeatures(benchmark::State& benchmark_state) {
  Sentence base;
  SetCharacterTokens(MixedText(static_cast<int>(benchmark_state.range(0))), &base);
  FeatureDescriptor input("input");
  FeatureDescriptor* token = input.add_nested("token");
  token->add_nested("hashed-char");
  // The feature is given a pointer to input, which is declared earlier and so outlives it. The
  // workspaces are declared before the loop because each iteration resets its store from the
  // catalog.
  std::unique_ptr<ParserFeature> feature(ParserFeature::Create("input"));
  feature->set_descriptor(&input);
  feature->Configure(nullptr);
  feature->Initialize(nullptr);
  WorkspaceCatalog catalog;
  feature->DeclareWorkspaces(&catalog);
  BinarySegmentTransitionSystem system;
  int64_t checksum = 0;
  for (auto _ : benchmark_state) {
    // WriteResult writes into the sentence, so each iteration walks a fresh copy; the copy is part
    // of the time.
    Sentence sentence = base;
    ParserState state(&sentence,
                      std::unique_ptr<ParserTransitionState>(system.CreateTransitionState()));
    WorkspaceStore store;
    store.Reset(catalog);
    feature->PrecomputeWorkspaces(&store, state);
    FeatureValueList values;
    while (!system.IsFinal(state)) {
      values.Clear();
      feature->AppendValues(store, state, &values);
      checksum += values.value(0);
      // No model is involved: unless the system forces an action, the low bit of the first feature
      // value picks action 0 or 1.
      const int action = system.IsForced(state) ? system.DefaultAction(state)
                                                : static_cast<int>(values.value(0) & 1);
      system.PerformAction(action, &state);
    }
    state.transition_state()->WriteResult(state, false, &sentence);
    benchmark::DoNotOptimize(sentence.token_size());
  }
  benchmark::DoNotOptimize(checksum);
  // Items are characters, not sentences.
  benchmark_state.SetItemsProcessed(benchmark_state.iterations() * benchmark_state.range(0));
}
BENCHMARK(BM_WalkWithHashedFeatures)->Arg(16)->Arg(1024);

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
