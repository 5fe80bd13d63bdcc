// Cost of turning pattern texts into programs: parsing alone, and parsing,
// simplifying and compiling, for the library's typical fixed patterns and for
// large Unicode classes.
#include <memory>

#include "benchmark/benchmark.h"
#include "pattr/program.h"
#include "pattr/regexp.h"

namespace {

// Multiplies before dividing, since 2 / 3 alone is 0 in integers: 16,777,216 / 3 gives 5,592,405.
constexpr int64_t kForwardBudget = (8 << 20) * 2 / 3;

const char* const kPatterns[] = {
    ".*/rgraph-(.*)\\.data",
    "[A-Z][A-Z][A-Z]|[a-z][a-z][a-z]",
    "(?i)\\bmain\\s+st(?:reet)?\\b",
    "\\p{Greek}+|\\p{Cyrillic}+",
    "[^\\p{L}\\p{N}]+",
};

void BM_Parse(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  for (auto _ : state) {
    pattr::Regexp* re = pattr::Regexp::Parse(pattern, pattr::kPerlFlags, nullptr);
    benchmark::DoNotOptimize(re);
    // Released inside the loop, so the time covers freeing the Regexp as well as parsing.
    re->Release();
  }
  state.SetLabel(pattern);
}
// DenseRange includes both ends, so 0 to 4 covers the five patterns; a longer kPatterns needs a
// higher end in all three registrations.
BENCHMARK(BM_Parse)->DenseRange(0, 4);

void BM_ParseAndCompile(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  for (auto _ : state) {
    pattr::Regexp* re = pattr::Regexp::Parse(pattern, pattr::kPerlFlags, nullptr);
    std::unique_ptr<pattr::Program> prog(pattr::CompileForward(re, kForwardBudget));
    benchmark::DoNotOptimize(prog.get());
    // Overwritten on each pass, so the report shows the last program's size, not a sum.
    state.counters["instructions"] = prog->size();
    re->Release();
  }
  state.SetLabel(pattern);
}
BENCHMARK(BM_ParseAndCompile)->DenseRange(0, 4);

void BM_CompileReverse(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  // Parsed once outside the loop, so only reverse compilation and freeing the program are timed;
  // re has to live until the last pass.
  pattr::Regexp* re = pattr::Regexp::Parse(pattern, pattr::kPerlFlags, nullptr);
  for (auto _ : state) {
    std::unique_ptr<pattr::Program> prog(pattr::CompileReverse(re, kForwardBudget / 2));
    benchmark::DoNotOptimize(prog.get());
  }
  re->Release();
  state.SetLabel(pattern);
}
BENCHMARK(BM_CompileReverse)->DenseRange(0, 4);

}  // namespace
