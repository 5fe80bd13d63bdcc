// Compression and decompression speed of the block compressor on text-like
// and random data, beside LZ4 and a plain memcpy.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "zipko/zipko.h"
#ifdef ORV_BENCH_WITH_LZ4
#include <lz4.h>
#endif

namespace {

constexpr size_t kInputSize = 1 << 20;

const std::string& Input(int kind) {
  static const std::string* const inputs = [] {
    auto* s = new std::string[2];
    std::mt19937 rng(1);
    static const char* const kWords[] = {"Main Street ", "north ", "Avenue ", "the ", "Station ",
                                         "12", "Bridge Road ", "\n", "Park ", "of ", "lane "};
    while (s[0].size() < kInputSize) s[0] += kWords[rng() % 11];
    s[0].resize(kInputSize);
    s[1].resize(kInputSize);
    for (char& c : s[1]) c = static_cast<char>(rng());
    return s;
  }();
  return inputs[kind];
}

const char* KindName(int kind) { return kind == 0 ? "text" : "random"; }

void BM_ZipkoCompress(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    zipko::CompressToString(in.data(), in.size(), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(std::string(KindName(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(static_cast<double>(out.size()) / in.size()));
}
BENCHMARK(BM_ZipkoCompress)->Arg(0)->Arg(1);

void BM_ZipkoUncompress(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string packed;
  zipko::CompressToString(in.data(), in.size(), &packed);
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    if (!zipko::UncompressToBuffer(packed.data(), packed.size(), &out[0])) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ZipkoUncompress)->Arg(0)->Arg(1);

#ifdef ORV_BENCH_WITH_LZ4
void BM_Lz4Compress(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::vector<char> out(LZ4_compressBound(static_cast<int>(in.size())));
  int n = 0;
  for (auto _ : state) {
    n = LZ4_compress_default(in.data(), out.data(), static_cast<int>(in.size()),
                             static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(std::string(KindName(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(static_cast<double>(n) / in.size()));
}
BENCHMARK(BM_Lz4Compress)->Arg(0)->Arg(1);

void BM_Lz4Uncompress(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::vector<char> packed(LZ4_compressBound(static_cast<int>(in.size())));
  const int n = LZ4_compress_default(in.data(), packed.data(), static_cast<int>(in.size()),
                                     static_cast<int>(packed.size()));
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    if (LZ4_decompress_safe(packed.data(), &out[0], n, static_cast<int>(out.size())) < 0) {
      state.SkipWithError("decode");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Lz4Uncompress)->Arg(0)->Arg(1);
#endif

void BM_Memcpy(benchmark::State& state) {
  const std::string& in = Input(0);
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    memcpy(&out[0], in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Memcpy);

}  // namespace
