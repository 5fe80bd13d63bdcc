// Base64 of collaboration-layer texts, against a plain copy of the same bytes
// and against OpenSSL's EVP block coder (which writes into a buffer the
// caller sized, where ours returns a new string).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "engine/util/proto/serialize.h"

namespace {

// Times Base64 encoding and decoding, and a plain copy, over one repeatable byte pattern. Inputs
// are built before the timed loops, and throughput counts the raw bytes, not the longer Base64
// text, so the rates compare directly. Both decoders read text made by Base64Encode. The pattern
// steps by 131, an odd number, so 256 consecutive bytes hold every value once: 7, 138, 13 and so
// on.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
  return s;
}

void BM_Base64Encode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        quillora::util::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Base64Decode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  const std::string text =
      quillora::util::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillora::util::Base64Decode(text, &out));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_CopyBaseline(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Constructed and destroyed in each pass, so the string's own setup is part of this baseline.
    std::string copy(bytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyBaseline)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_OpensslBase64Encode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock appends.
  // For 64 bytes: 22 groups, 88 characters, 89 bytes.
  std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(),
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size())));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpensslBase64Encode)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_OpensslBase64Decode(benchmark::State& state) {
  const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
  const std::string text =
      quillora::util::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // EVP_DecodeBlock writes three bytes for every four characters and keeps those that come from
  // padding, so the 88 characters of a 64-byte input need 66 bytes.
  std::vector<unsigned char> out(text.size() / 4 * 3);
  for (auto _ : state) {
    if (EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) < 0) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("EVP_DecodeBlock failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpensslBase64Decode)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_TransformRoundTrip(benchmark::State& state) {
  quillora::proto::AffineTransform t;
  t.set_tx(3.0f);
  t.set_scale_x(2.0f);
  t.set_rotation(0.7f);
  glm::mat4 m;
  quillora::proto::AffineTransform out;
  for (auto _ : state) {
    // The matrix is the only link between the two messages, so both conversions run in full each
    // pass.
    quillora::util::ReadFromProto(t, &m);
    quillora::util::WriteToProto(&out, m);
    benchmark::DoNotOptimize(out.rotation());
  }
}
BENCHMARK(BM_TransformRoundTrip);

}  // namespace
