// Base64 of the base library against OpenSSL's EVP block coder over the same
// bytes (OpenSSL reads the standard alphabet with pad characters, ours the
// web-safe text, which is up to two characters shorter).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "ovra/strings/escaping.h"

namespace {

// Times encoding and decoding the same patterned bytes with both coders, at three sizes. Inputs
// are prepared before each timed loop, and throughput counts raw bytes in either direction, so the
// figures compare although the text is longer.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  // 131 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 138, 13 and
  // so on.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
  return s;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(1 << 20); }

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EncodeWebSafe(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    ovra::EncodeWebSafeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeWebSafe)->Apply(Sizes);

void BM_DecodeWebSafe(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  std::string text, out;
  ovra::EncodeWebSafeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  // Checked once before timing, because the loop itself does not look at the decoder's answer.
  if (!ovra::DecodeWebSafeBase64(text.data(), static_cast<int64_t>(text.size()), &out) ||
      out != bytes) {
    state.SkipWithError("the text does not decode to its bytes");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ovra::DecodeWebSafeBase64(text.data(), static_cast<int64_t>(text.size()), &out));
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeWebSafe)->Apply(Sizes);

void BM_OpensslEncode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock appends:
  // 64 bytes make 22 groups, so 89.
  std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(
        text.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_OpensslEncode)->Apply(Sizes);

void BM_OpensslDecode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  std::string text;
  ovra::EncodeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes,
  // so 64 bytes come back as 66; the buffer must hold those too.
  std::vector<unsigned char> out(text.size() / 4 * 3);
  for (auto _ : state) {
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) {
      state.SkipWithError("EVP_DecodeBlock failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_OpensslDecode)->Apply(Sizes);

}  // namespace
