// Interchange-valid UTF-8 scanning against memchr over the same buffer.
#include <string.h>

#include <string>

#include "benchmark/benchmark.h"
#include "util/utf8/unilib.h"

namespace {

// ASCII text, or text with a two- or three-byte character every few bytes.
std::string Text(size_t n, bool mixed) {
  static const char kAscii[] = "The quick brown fox jumps over the lazy dog. ";
  static const char kMixed[] = "Stra\xc3\x9f" "e \xe4\xb8\xad\xe6\x96\x87 caf\xc3\xa9 ";
  const char* unit = mixed ? kMixed : kAscii;
  std::string s;
  while (s.size() < n) s += unit;
  s.resize(n);
  while (!IsInterchangeValidUtf8(s.data(), s.size())) s.pop_back();  // no cut character
  return s;
}

void BM_SpanInterchangeValid(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(SpanInterchangeValidUtf8(text.data(), text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SpanInterchangeValid)->ArgsProduct({{64, 4096, 1 << 20}, {0, 1}});

// memchr for a byte that is not there: a full pass over the same buffer.
void BM_Memchr(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(memchr(text.data(), '\x01', text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Memchr)->ArgsProduct({{64, 4096, 1 << 20}, {0, 1}});

}  // namespace
