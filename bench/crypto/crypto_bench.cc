// MB/s of AES-128-CTR, AES-128-GCM and SHA-256 on the portable and the
// instruction path, next to memcpy and OpenSSL over the same buffers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "copy_baseline.h"
#include "crypto/cipher/aead.h"
#include "crypto/cipher/cipher.h"
#include "crypto/cpu.h"
#include "crypto/digest/digest.h"
#include "crypto/testing/cpu_override.h"

namespace velcrypt {
namespace {

constexpr uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                              0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
// CTR takes all 16 bytes as its initial counter block; both GCM benchmarks use only the first 12.
constexpr uint8_t kNonce[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                                0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};

// Range argument: buffer size. Second argument: 1 for the instruction path.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int path : {0, 1}) {
    for (int size : {64, 1024, 16384, 1 << 20}) b->Args({size, path});
  }
}

// The sizes repeat those in Sizes, without the path argument. Keep the two lists equal, or a
// peer's row has no counterpart to compare with.
void PeerSizes(benchmark::internal::Benchmark* b) {
  for (int size : {64, 1024, 16384, 1 << 20}) b->Arg(size);
}

// Path 0 runs on any machine. On false the run is already marked as skipped, so the caller must
// return before it sets up contexts or enters the loop.
bool SelectPath(benchmark::State& state, uint32_t wanted_bit) {
  if (state.range(1) == 1 && (CpuCapabilities() & wanted_bit) == 0) {
    state.SkipWithError("instruction path not available on this machine");
    return false;
  }
  return true;
}

// Call this after the timed loop, when iterations() holds the final count. The cast widens the
// product to 64 bits: 10,000 passes over 1 MiB are already above 10^10 bytes.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> in(state.range(0), 1);
  orv_bench::CopyBaseline(state, in.data(), in.size());
}
BENCHMARK(BM_Memcpy)->Apply(PeerSizes);

void BM_AesCtr(benchmark::State& state) {
  if (!SelectPath(state, kCpuAesInstructions)) return;
  // The override lives until the function returns, so the key setup in CipherEncryptInit runs
  // under the same capability set as the timed updates. SelectPath has to come first, because it
  // tests the machine's own capabilities.
  testing::ScopedCpuCapabilities force(state.range(1) ? CpuCapabilities() : 0);
  std::vector<uint8_t> buffer(state.range(0), 7);
  CipherContext* ctx = CipherContextNew();
  CipherEncryptInit(ctx, Aes128Ctr(), kKey, kNonce);
  for (auto _ : state) {
    int n = 0;
    // The buffer is encrypted in place and the context is not set up again, so each pass takes the
    // previous pass's output as its input and key setup stays out of the time.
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
  // The output has 16 bytes more than the input, for the tag: a 64-byte buffer seals into 80
  // bytes.
  std::vector<uint8_t> in(state.range(0), 7), out(state.range(0) + 16);
  AeadContext ctx{};
  AeadContextInit(&ctx, Aes128Gcm(), kKey, 16, 16);
  for (auto _ : state) {
    size_t n = 0;
    // Each pass seals the same input with the same 12 nonce bytes, so the passes do equal work;
    // the key setup was done once, before the loop.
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
    // The context's init and cleanup are inside the timed loop here, while BM_OpensslSha256 makes
    // its context once and reuses it. At 64 bytes this fixed cost weighs the most.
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

// OpenSSL's EVP over the same buffers, with its contexts set up outside the
// timed loop as ours are.
void BM_OpensslAesCtr(benchmark::State& state) {
  std::vector<uint8_t> buffer(state.range(0), 7);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, kKey, kNonce);
  for (auto _ : state) {
    int n = 0;
    // EVP calls return 1 on success. SkipWithError only marks the run and does not leave the loop,
    // so the break is needed.
    if (EVP_EncryptUpdate(ctx, buffer.data(), &n, buffer.data(), static_cast<int>(buffer.size())) != 1) {
      state.SkipWithError("EVP_EncryptUpdate failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  SetBytes(state);
}
BENCHMARK(BM_OpensslAesCtr)->Apply(PeerSizes);

void BM_OpensslAesGcmSeal(benchmark::State& state) {
  std::vector<uint8_t> in(state.range(0), 7), out(state.range(0) + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The cipher and key are set once with no nonce; the loop supplies the nonce for each message.
  EVP_EncryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, kKey, nullptr);
  for (auto _ : state) {
    int n = 0, tail = 0;
    // Null cipher and key arguments keep the expanded key and only restart the message with its
    // nonce. The order matters: the tag can be read only after the final call, and it goes right
    // behind the ciphertext, as in the 16 spare bytes of `out`. The chain stops at the first call
    // that fails.
    const bool sealed =
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, kNonce) == 1 &&
        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.data() + in.size()) == 1;
    if (!sealed) {
      state.SkipWithError("EVP AES-128-GCM seal failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  SetBytes(state);
}
BENCHMARK(BM_OpensslAesGcmSeal)->Apply(PeerSizes);

void BM_OpensslSha256(benchmark::State& state) {
  std::vector<uint8_t> in(state.range(0), 7);
  uint8_t digest[32];
  // Fetched once, so the lookup of the algorithm by name is not repeated in every timed init. It
  // is owned here and freed after the context that uses it.
  EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    unsigned int n = 0;
    if (EVP_DigestInit_ex2(ctx, sha256, nullptr) != 1 ||
        EVP_DigestUpdate(ctx, in.data(), in.size()) != 1 ||
        EVP_DigestFinal_ex(ctx, digest, &n) != 1) {
      state.SkipWithError("EVP SHA-256 failed");
      break;
    }
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(sha256);
  SetBytes(state);
}
BENCHMARK(BM_OpensslSha256)->Apply(PeerSizes);

}  // namespace
}  // namespace velcrypt
