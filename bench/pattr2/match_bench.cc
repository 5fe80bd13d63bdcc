// Scan throughput over 1-32 MiB of text that holds no match (the whole text
// is read), per-match cost of each capture engine, and linear time on
// patterns that make backtracking engines exponential or cubic.
// GCC's own <regex> trips its maybe-uninitialized warning when instantiated.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cstring>
#include <random>
#include <regex>
#include <string>

#include "benchmark/benchmark.h"
#include "pattr/pattr.h"
#include "pattr/program.h"

#ifdef PATTR_BENCH_WITH_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

// Lower-case words and spaces; no upper-case letters and no digits. One text
// serves all sizes: callers take a prefix of it.
const std::string& Text(size_t size) {
  static std::string text;
  if (text.size() < size) {
    std::mt19937 rng(1);
    text.clear();
    while (text.size() < size) {
      int len = 1 + static_cast<int>(rng() % 8);
      for (int i = 0; i < len; i++) text.push_back(static_cast<char>('a' + rng() % 26));
      text.push_back(' ');
    }
  }
  return text;
}

StringPiece Slice(size_t size) { return StringPiece(Text(size).data(), size); }

// A literal-prefix pattern (a fixed start followed by more), one whose every
// match begins with one byte, and one made of classes only.
const char* const kScanPatterns[] = {
    "XYZZY[a-z]+",
    "Q[a-z]*[0-9]",
    "[a-z]+[0-9]",
};

void SetScanCounters(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ScanPattr(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(1)) << 20;
  StringPiece text = Slice(size);
  pattr::PATTR re(kScanPatterns[state.range(0)]);
  for (auto _ : state) {
    bool m = pattr::PATTR::MatchAnywhere(text, re);
    benchmark::DoNotOptimize(m);
  }
  SetScanCounters(state, size);
  state.SetLabel(kScanPatterns[state.range(0)]);
}
BENCHMARK(BM_ScanPattr)->ArgsProduct({{0, 1, 2}, {1, 8, 32}})->Unit(benchmark::kMillisecond);

void BM_ScanMemchr(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0)) << 20;
  StringPiece text = Slice(size);
  for (auto _ : state) {
    const void* p = std::memchr(text.data(), 'X', text.size());
    benchmark::DoNotOptimize(p);
  }
  SetScanCounters(state, size);
}
BENCHMARK(BM_ScanMemchr)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// std::regex is far slower; 1 MiB shows the ratio.
void BM_ScanStdRegex(benchmark::State& state) {
  size_t size = static_cast<size_t>(1) << 20;
  StringPiece text = Slice(size);
  std::regex re(kScanPatterns[state.range(0)]);
  for (auto _ : state) {
    bool m = std::regex_search(text.data(), text.data() + text.size(), re);
    benchmark::DoNotOptimize(m);
  }
  SetScanCounters(state, size);
  state.SetLabel(kScanPatterns[state.range(0)]);
}
BENCHMARK(BM_ScanStdRegex)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#ifdef PATTR_BENCH_WITH_PCRE2
// The interpreter by default; with `jit` the pattern is compiled to machine
// code first (pcre2_match then runs the compiled code).
struct Pcre2 {
  explicit Pcre2(const std::string& pattern, bool jit = false) {
    int err;
    PCRE2_SIZE off;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err,
                         &off, nullptr);
    if (jit) jit_ok = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    md = pcre2_match_data_create_from_pattern(code, nullptr);
  }
  ~Pcre2() {
    pcre2_match_data_free(md);
    pcre2_code_free(code);
  }
  int Match(StringPiece text) {
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md,
                       nullptr);
  }
  pcre2_code* code;
  pcre2_match_data* md;
  bool jit_ok = false;
};

void BM_ScanPcre2(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(1)) << 20;
  StringPiece text = Slice(size);
  Pcre2 re(kScanPatterns[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(re.Match(text));
  SetScanCounters(state, size);
  state.SetLabel(kScanPatterns[state.range(0)]);
}
BENCHMARK(BM_ScanPcre2)->ArgsProduct({{0, 1, 2}, {1, 8, 32}})->Unit(benchmark::kMillisecond);

void BM_ScanPcre2Jit(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(1)) << 20;
  StringPiece text = Slice(size);
  Pcre2 re(kScanPatterns[state.range(0)], /*jit=*/true);
  if (!re.jit_ok) {
    state.SkipWithError("PCRE2 built without its JIT");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(re.Match(text));
  SetScanCounters(state, size);
  state.SetLabel(kScanPatterns[state.range(0)]);
}
BENCHMARK(BM_ScanPcre2Jit)->ArgsProduct({{0, 1, 2}, {1, 8, 32}})->Unit(benchmark::kMillisecond);
#endif

// Nanoseconds per match with three groups, engine by engine, on the
// program of the compiled pattern.
enum Engine { kDfaOnly, kNfa, kOnePass, kBacktrack, kChosen };

void BM_MatchWithCaptures(benchmark::State& state) {
  pattr::PATTR re("(\\d+)-(\\d+)-(\\d+)");
  pattr::Program* prog = re.forward_program();
  std::string text = "2026-12-21";
  StringPiece groups[4];
  bool failed;
  Engine engine = static_cast<Engine>(state.range(0));
  for (auto _ : state) {
    bool m = false;
    switch (engine) {
      case kDfaOnly:
        m = prog->SearchWithDfa(text, text, pattr::kAnchoredSearch, pattr::kWholeText, groups,
                                &failed);
        break;
      case kNfa:
        m = prog->SearchWithNfa(text, text, pattr::kAnchoredSearch, pattr::kWholeText, groups, 4);
        break;
      case kOnePass:
        m = prog->SearchWithOnePass(text, text, pattr::kAnchoredSearch, pattr::kWholeText, groups,
                                    4);
        break;
      case kBacktrack:
        m = prog->SearchWithBacktrack(text, text, pattr::kAnchoredSearch, pattr::kWholeText,
                                      groups, 4);
        break;
      case kChosen:
        m = re.MatchSpan(text, 0, text.size(), pattr::kAnchorBothEnds, groups, 4);
        break;
    }
    benchmark::DoNotOptimize(m);
  }
  static const char* const kNames[] = {"dfa (no groups)", "nfa", "one-pass", "backtrack",
                                       "compiled pattern"};
  state.SetLabel(kNames[engine]);
}
BENCHMARK(BM_MatchWithCaptures)->DenseRange(0, 4);

// Unanchored with groups on a longer text: DFA forward, reverse DFA, then a
// capture engine over the exact match.
void BM_FindWithCaptures(benchmark::State& state) {
  pattr::PATTR re("(\\w+)@(\\w+)\\.com");
  std::string text = Slice(4096).ToString() + " someone@example.com";
  StringPiece groups[3];
  for (auto _ : state) {
    bool m = re.MatchSpan(text, 0, text.size(), pattr::kUnanchoredMatch, groups, 3);
    benchmark::DoNotOptimize(m);
  }
  SetScanCounters(state, text.size());
}
BENCHMARK(BM_FindWithCaptures);

// (a?){n}a{n} on n bytes of a: exponential for backtracking engines.
std::string NestedOptional(int n) {
  std::string p;
  for (int i = 0; i < n; i++) p += "a?";
  for (int i = 0; i < n; i++) p += "a";
  return p;
}

void BM_PathologicalOptionalPattr(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  pattr::PATTR re(NestedOptional(n));
  std::string text(n, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(pattr::PATTR::MatchWhole(text, re));
  state.SetComplexityN(n);
}
BENCHMARK(BM_PathologicalOptionalPattr)->RangeMultiplier(2)->Range(8, 256)->Complexity();

void BM_PathologicalOptionalStdRegex(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::regex re(NestedOptional(n));
  std::string text(n, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_match(text, re));
}
BENCHMARK(BM_PathologicalOptionalStdRegex)->DenseRange(8, 16, 4);

// a*a*a*b on n bytes of a: no match, cubic for backtracking engines.
void BM_PathologicalStarsPattr(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  pattr::PATTR re("a*a*a*b");
  pattr::PATTR groups("(a*)(a*)(a*)b");
  std::string text(n, 'a');
  StringPiece g[4];
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattr::PATTR::MatchAnywhere(text, re));
    benchmark::DoNotOptimize(groups.MatchSpan(text, 0, text.size(), pattr::kUnanchoredMatch, g, 4));
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_PathologicalStarsPattr)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

void BM_PathologicalStarsStdRegex(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::regex re("a*a*a*b");
  std::string text(n, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_search(text, re));
}
BENCHMARK(BM_PathologicalStarsStdRegex)->Arg(25)->Arg(50)->Arg(100);

#ifdef PATTR_BENCH_WITH_PCRE2
void BM_PathologicalOptionalPcre2(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Pcre2 re("^(?:" + NestedOptional(n) + ")$");
  std::string text(n, 'a');
  int rc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rc = re.Match(text));
  state.SetLabel(rc == PCRE2_ERROR_MATCHLIMIT ? "match limit hit" : "");
}
BENCHMARK(BM_PathologicalOptionalPcre2)->DenseRange(8, 24, 4);

void BM_PathologicalStarsPcre2(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Pcre2 re("a*a*a*b");
  std::string text(n, 'a');
  int rc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rc = re.Match(text));
  state.SetLabel(rc == PCRE2_ERROR_MATCHLIMIT ? "match limit hit" : "");
}
BENCHMARK(BM_PathologicalStarsPcre2)->Arg(1000)->Arg(4000)->Arg(16000);
#endif

}  // namespace
