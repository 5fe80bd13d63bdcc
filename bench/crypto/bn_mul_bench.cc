// Big-number products through BN_mul (8x8, Karatsuba or schoolbook by the
// operand lengths) against a plain schoolbook loop, from 16 words up.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "crypto/bn/bn.h"

namespace velcrypt {
namespace {

// The seed and length fix the words, so both benchmarks multiply the same pair from seeds 1 and 2.
// The low bit set in each word keeps the top one nonzero, so `used` counts no leading zero words.
void Fill(BigNum* bn, int words, uint64_t seed) {
  std::mt19937_64 rng(seed);
  BN_reserve_words(bn, words);
  for (int i = 0; i < words; ++i) bn->words[i] = rng() | 1;
  bn->used = words;
  bn->negative = 0;
}

void WordSizes(benchmark::internal::Benchmark* b) {
  for (int words = 16; words <= 1024; words *= 2) b->Arg(words);
  b->Arg(100)->Arg(300);
}

void BM_BnMul(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  BigNum a, b, r;
  BN_prepare(&a);
  BN_prepare(&b);
  BN_prepare(&r);
  Fill(&a, words, 1);
  Fill(&b, words, 2);
  BigNumScratch* scratch = BN_scratch_new();
  for (auto _ : state) {
    BN_mul(&r, &a, &b, scratch);
    benchmark::DoNotOptimize(r.words);
  }
  BN_scratch_free(scratch);
  BN_release(&a);
  BN_release(&b);
  BN_release(&r);
}
BENCHMARK(BM_BnMul)->Apply(WordSizes);

void BM_PlainSchoolbook(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  BigNum a, b;
  BN_prepare(&a);
  BN_prepare(&b);
  Fill(&a, words, 1);
  Fill(&b, words, 2);
  std::vector<uint64_t> r(2 * words);
  for (auto _ : state) {
    // The rows below add into r, so the last pass's product has to go first; the clearing is timed
    // too.
    std::fill(r.begin(), r.end(), 0);
    for (int i = 0; i < words; ++i) {
      unsigned __int128 carry = 0;
      for (int j = 0; j < words; ++j) {
        // This cannot overflow: with B = 2^64, the largest sum is (B-1)^2 + 2(B-1) = B^2 - 1,
        // exactly the 128-bit maximum.
        const unsigned __int128 t =
            static_cast<unsigned __int128>(a.words[i]) * b.words[j] + r[i + j] + carry;
        r[i + j] = static_cast<uint64_t>(t);
        carry = t >> 64;
      }
      // Earlier rows reached only r[i - 1 + words], so this word is still zero and can be assigned
      // rather than added to.
      r[i + words] = static_cast<uint64_t>(carry);
    }
    benchmark::DoNotOptimize(r.data());
  }
  BN_release(&a);
  BN_release(&b);
}
BENCHMARK(BM_PlainSchoolbook)->Apply(WordSizes);

}  // namespace
}  // namespace velcrypt
