// MB/s of AES-128-CTR, AES-128-GCM and SHA-256 on the portable and the
// instruction path, next to memcpy and nettle over the same buffers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "copy_baseline.h"
#include "crypto/cipher/aead.h"
#include "crypto/cipher/cipher.h"
#include "crypto/cpu.h"
#include "crypto/digest/digest.h"
#include "crypto/testing/cpu_override.h"

#if ORV_BENCH_WITH_NETTLE
#include <nettle/aes.h>
#include <nettle/ctr.h>
#include <nettle/gcm.h>
#include <nettle/sha2.h>
#endif

namespace velcrypt {
namespace {

constexpr uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                              0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
constexpr uint8_t kNonce[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                                0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};

// Range argument: buffer size. Second argument: 1 for the instruction path.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int path : {0, 1}) {
    for (int size : {64, 1024, 16384, 1 << 20}) b->Args({size, path});
  }
}

void NettleSizes(benchmark::internal::Benchmark* b) {
  for (int size : {64, 1024, 16384, 1 << 20}) b->Arg(size);
}

bool SelectPath(benchmark::State& state, uint32_t wanted_bit) {
  if (state.range(1) == 1 && (CpuCapabilities() & wanted_bit) == 0) {
    state.SkipWithError("instruction path not available on this machine");
    return false;
  }
  return true;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> in(state.range(0), 1);
  orv_bench::CopyBaseline(state, in.data(), in.size());
}
BENCHMARK(BM_Memcpy)->Apply(NettleSizes);

void BM_AesCtr(benchmark::State& state) {
  if (!SelectPath(state, kCpuAesInstructions)) return;
  testing::ScopedCpuCapabilities force(state.range(1) ? CpuCapabilities() : 0);
  std::vector<uint8_t> buffer(state.range(0), 7);
  CipherContext* ctx = CipherContextNew();
  CipherEncryptInit(ctx, Aes128Ctr(), kKey, kNonce);
  for (auto _ : state) {
    int n = 0;
    CipherUpdate(ctx, buffer.data(), &n, buffer.data(), static_cast<int>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  CipherContextFree(ctx);
  SetBytes(state);
}
BENCHMARK(BM_AesCtr)->Apply(Sizes);

void BM_AesGcmSeal(benchmark::State& state) {
  if (!SelectPath(state, kCpuAesInstructions | kCpuPolynomialMultiply)) return;
  testing::ScopedCpuCapabilities force(state.range(1) ? CpuCapabilities() : 0);
  std::vector<uint8_t> in(state.range(0), 7), out(state.range(0) + 16);
  AeadContext ctx{};
  AeadContextInit(&ctx, Aes128Gcm(), kKey, 16, 16);
  for (auto _ : state) {
    size_t n = 0;
    AeadSeal(&ctx, out.data(), &n, out.size(), kNonce, 12, in.data(), in.size(), nullptr, 0);
    benchmark::DoNotOptimize(out.data());
  }
  AeadContextCleanup(&ctx);
  SetBytes(state);
}
BENCHMARK(BM_AesGcmSeal)->Apply(Sizes);

void BM_Sha256(benchmark::State& state) {
  if (!SelectPath(state, kCpuSha256Instructions)) return;
  testing::ScopedCpuCapabilities force(state.range(1) ? CpuCapabilities() : 0);
  std::vector<uint8_t> in(state.range(0), 7);
  uint8_t digest[32];
  for (auto _ : state) {
    DigestContext ctx;
    DigestContextInit(&ctx);
    DigestBegin(&ctx, Sha256Digest());
    DigestUpdate(&ctx, in.data(), in.size());
    DigestEnd(&ctx, digest, nullptr);
    DigestContextCleanup(&ctx);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}
BENCHMARK(BM_Sha256)->Apply(Sizes);

#if ORV_BENCH_WITH_NETTLE
void BM_NettleAesCtr(benchmark::State& state) {
  std::vector<uint8_t> buffer(state.range(0), 7);
  aes128_ctx aes;
  aes128_set_encrypt_key(&aes, kKey);
  uint8_t counter[16];
  std::memcpy(counter, kNonce, 16);
  for (auto _ : state) {
    ctr_crypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, counter,
              buffer.size(), buffer.data(), buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_NettleAesCtr)->Apply(NettleSizes);

void BM_NettleAesGcmSeal(benchmark::State& state) {
  std::vector<uint8_t> in(state.range(0), 7), out(state.range(0) + 16);
  gcm_aes128_ctx gcm;
  gcm_aes128_set_key(&gcm, kKey);
  for (auto _ : state) {
    gcm_aes128_set_iv(&gcm, 12, kNonce);
    gcm_aes128_encrypt(&gcm, in.size(), out.data(), in.data());
    gcm_aes128_digest(&gcm, 16, out.data() + in.size());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_NettleAesGcmSeal)->Apply(NettleSizes);

void BM_NettleSha256(benchmark::State& state) {
  std::vector<uint8_t> in(state.range(0), 7);
  uint8_t digest[32];
  for (auto _ : state) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, in.size(), in.data());
    sha256_digest(&ctx, 32, digest);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}
BENCHMARK(BM_NettleSha256)->Apply(NettleSizes);
#endif  // ORV_BENCH_WITH_NETTLE

}  // namespace
}  // namespace velcrypt
