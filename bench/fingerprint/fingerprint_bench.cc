// The fingerprint of 1000 elements against a bare MD5 of the bytes it feeds:
// the difference is the matrix rounding and the per-element calls.
#include <benchmark/benchmark.h>

#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "engine/util/md5/md5.h"
#include "public/fingerprint/fingerprint.h"

namespace {

constexpr int kElements = 1000;

std::vector<std::string> Uuids() {
  std::vector<std::string> uuids;
  for (int i = 0; i < kElements; ++i) {
    uuids.push_back("0a1b2c3d-0000-4000-8000-" + std::to_string(100000000000 + i));
  }
  return uuids;
}

void BM_FingerprintElements(benchmark::State& state) {
  const std::vector<std::string> uuids = Uuids();
  glm::mat4 matrix(1.0f);
  matrix[3][0] = 12.5f;
  for (auto _ : state) {
    quillora::Fingerprinter fingerprinter;
    for (const std::string& uuid : uuids) fingerprinter.AddElement(uuid, matrix);
    benchmark::DoNotOptimize(fingerprinter.GetFingerprint());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_FingerprintElements);

// Baseline: the same bytes, prepared beforehand, through one running digest.
void BM_Md5OfTheSameBytes(benchmark::State& state) {
  const std::vector<std::string> uuids = Uuids();
  std::vector<std::string> fed;
  std::string matrix_bytes(64, '\0');
  for (const std::string& uuid : uuids) fed.push_back(uuid + matrix_bytes);
  for (auto _ : state) {
    Md5Context context;
    Md5Init(&context);
    for (const std::string& bytes : fed) Md5Update(&context, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(Md5Final(&context));
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Md5OfTheSameBytes);

}  // namespace
