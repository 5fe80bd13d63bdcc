/*
 * Compares the process-wide generator, value by value, with a local std::mt19937_64 given the same
 * seed. The generator's state carries over from test to test, so each test after the first reseeds
 * it before drawing, and the first depends on running before any other draw.
 */
#include "engine/util/globals/random_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace quillora {
namespace {

// Runs first in this process: nothing has drawn or seeded yet.
TEST(GlobalRandomEngineTest, A_DrawsBeforeAnyEngineFollowTheDefaultSeed) {
  std::mt19937_64 reference(5489u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(GlobalRandomEngine::Next(), reference()) << i;
}

TEST(GlobalRandomEngineTest, SeedingRestartsAsAFreshGenerator) {
  // The 10000th value of the default-seeded generator, as the standard gives it.
  GlobalRandomEngine::Seed(5489u);
  uint64_t value = 0;
  for (int i = 0; i < 10000; ++i) value = GlobalRandomEngine::Next();
  EXPECT_EQ(value, 9981545732273789042ull);

  // Zero and the all-ones value are the two ends of the 64-bit seed range.
  for (uint64_t seed : {0ull, 1ull, 0x123456789abcdefull, ~0ull}) {
    GlobalRandomEngine::Seed(seed);
    std::mt19937_64 reference(seed);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(GlobalRandomEngine::Next(), reference()) << seed;
  }
}

TEST(GlobalRandomEngineTest, UniformRealsComeFromTheSameSequence) {
  GlobalRandomEngine::Seed(77);
  std::mt19937_64 reference(77);
  // Separate distribution objects, so that state kept by one cannot influence the other.
  std::uniform_real_distribution<float> ours(0.0f, 1.0f);
  std::uniform_real_distribution<float> theirs(0.0f, 1.0f);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(GlobalRandomEngine::Draw(ours), theirs(reference));
}

TEST(GlobalRandomEngineTest, ConcurrentDrawsShareOneSequenceWithoutLossOrRepeat) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 5000;
  GlobalRandomEngine::Seed(42);
  // Sized before the threads start: each thread appends only to its own inner vector, so the test
  // needs no lock of its own.
  std::vector<std::vector<uint64_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kDraws; ++i) drawn[t].push_back(GlobalRandomEngine::Next());
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<uint64_t> all;
  for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
  std::mt19937_64 reference(42);
  std::vector<uint64_t> expected(all.size());
  for (uint64_t& v : expected) v = reference();
  // Scheduling decides which thread gets which value, so only the sorted collections can be
  // compared. A lost or repeated draw would still make them differ.
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

TEST(RandomUniformTest, ScalesTheNextValueIntoTheRange) {
  GlobalRandomEngine::Seed(123);
  std::mt19937_64 reference(123);
  for (int i = 0; i < 1000; ++i) {
    // The same arithmetic as RandomUniform with a = -2 and b - a = 5, so the results must be equal
    // to the last bit.
    const double want = -2.0 + 5.0 * (static_cast<double>(reference()) * 0x1p-64);
    const double got = RandomUniform(-2.0, 3.0);
    ASSERT_EQ(got, want) << i;
    ASSERT_GE(got, -2.0);
    ASSERT_LT(got, 3.0);
  }
}

TEST(RandomUniformTest, NeverReachesTheUpperBound) {
  // Doubles near 1e16 are 2 apart: without care about half the draws would
  // round up to b.
  const double a = 1e16;
  const double b = a + 2.0;
  GlobalRandomEngine::Seed(9);
  // No double lies between a and b, so a sum rounded up to b is stepped down to a, and every draw
  // gives a.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(RandomUniform(a, b), a) << i;
  EXPECT_EQ(RandomUniform(4.0, 4.0), 4.0);  // an empty range gives a
}

}  // namespace
}  // namespace quillora
