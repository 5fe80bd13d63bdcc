// MD5 throughput against OpenSSL's EVP MD5 over the same bytes in memory.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "engine/util/md5/md5.h"

namespace {

// 64 MiB, the longest input hashed here. Data() holds just this many bytes and the loops do not
// check sizes against it, so a larger Arg would read past its end.
constexpr size_t kLargeInput = 64 << 20;

// Filled on the first call and shared from then on. Each benchmark calls it before its loop, which
// keeps the fill out of the timing.
const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kLargeInput);
    uint32_t x = 12345;
    for (uint8_t& b : d) {
      // Wraps modulo 2^32; the fixed seed gives the same bytes in every run. The top byte is kept
      // because the low bits of such a generator repeat after short periods: the first x is
      // 3554416254, stored as 211.
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return d;
  }();
  return data;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
}

void BM_Md5(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t>& data = Data();
  uint8_t digest[kMd5DigestSize];
  for (auto _ : state) {
    Md5Hash(data.data(), size, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Md5)->Apply(Sizes);
BENCHMARK(BM_Md5)->Arg(kLargeInput)->UseRealTime()->Unit(benchmark::kMillisecond);

// The digest fetched and its context made once, outside the timed loop.
void BM_OpensslMd5(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t>& data = Data();
  uint8_t digest[EVP_MAX_MD_SIZE];
  EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    unsigned int n = 0;
    // Init restarts the one context for each message. A failed fetch stops here before the context
    // is used, and the break still reaches the frees below.
    if (md5 == nullptr || EVP_DigestInit_ex2(ctx, md5, nullptr) != 1 ||
        EVP_DigestUpdate(ctx, data.data(), size) != 1 ||
        EVP_DigestFinal_ex(ctx, digest, &n) != 1) {
      state.SkipWithError("EVP MD5 failed");
      break;
    }
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md5);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_OpensslMd5)->Apply(Sizes);
BENCHMARK(BM_OpensslMd5)->Arg(kLargeInput)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Md5IncrementalSmallPieces(benchmark::State& state) {
  const size_t piece = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t>& data = Data();
  constexpr size_t kSize = 1 << 20;
  for (auto _ : state) {
    Md5Context context;
    Md5Init(&context);
    // The piece must divide kSize, or the last update would hash more than the bytes counted
    // below: 4 gives 262144 updates, 16 gives 65536.
    for (size_t at = 0; at < kSize; at += piece) Md5Update(&context, data.data() + at, piece);
    benchmark::DoNotOptimize(Md5Final(&context));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Md5IncrementalSmallPieces)->Arg(4)->Arg(16);

}  // namespace
