// Float products split over the two-thread worker pool, and the thread count
// read from NELVO_NUM_THREADS. The fake kernel of mode 4 records each half
// (shape, operand pointers, thread) without computing; the float modes show
// that splitting does not change the result.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/matmul_worker_pool.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/tests/fake_quantized_kernels.h"
#include "research/sorvik/learning/nelvo/tests/matmul_reference.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FillRandom;
using testing::Operand;
using testing::KernelCall;

class MatMulPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    num_threads_override = 4;
    testing::InstallFakeQuantizedKernels();
  }
  void TearDown() override {
    matmul_mode = 0;
    num_threads_override = 0;
    testing::SetFakeKernelDelayMicros(0);
  }

  // The halves of one mode-4 product of m x k by n x k, in the order of
  // their share of C (the workers start them in either order).
  std::vector<KernelCall> Halves(int m, int n, int k) {
    a_.assign(static_cast<size_t>(m) * k, 0.0f);
    b_.assign(static_cast<size_t>(n) * k, 0.0f);
    c_.assign(static_cast<size_t>(m) * n, 0.0f);
    testing::InstallFakeQuantizedKernels();
    matmul_mode = 4;
    MatMul(Operand(m, k, a_.data()), Operand(n, k, b_.data()), Operand(m, n, c_.data()));
    matmul_mode = 0;
    std::vector<KernelCall> calls = testing::RecordedKernelCalls();
    std::sort(calls.begin(), calls.end(),
              [](const KernelCall& x, const KernelCall& y) { return x.c < y.c; });
    return calls;
  }

  std::vector<float> a_, b_, c_;
};

TEST_F(MatMulPoolTest, SplitsWholeRowsIntoTwoContiguousHalves) {
  std::vector<KernelCall> calls = Halves(5, 100, 300);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].m, 3);  // A's rows 0 to 2, C elements 0 to 299
  EXPECT_EQ(calls[0].a, a_.data());
  EXPECT_EQ(calls[0].c, c_.data());
  EXPECT_EQ(calls[1].m, 2);  // A's rows 3 and 4, C elements 300 to 499
  EXPECT_EQ(calls[1].a, a_.data() + 3 * 300);
  EXPECT_EQ(calls[1].c, c_.data() + 300);
  for (const KernelCall& call : calls) {
    EXPECT_EQ(call.n, 100);
    EXPECT_EQ(call.k, 300);
    EXPECT_EQ(call.b, b_.data());
    EXPECT_FALSE(pthread_equal(call.thread, pthread_self()));
  }
  EXPECT_FALSE(pthread_equal(calls[0].thread, calls[1].thread));

  calls = Halves(1, 1000, 200);  // one row of A: B's rows are split
  ASSERT_EQ(calls.size(), 2u);
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ(calls[h].m, 1);
    EXPECT_EQ(calls[h].n, 500);
    EXPECT_EQ(calls[h].k, 200);
    EXPECT_EQ(calls[h].a, a_.data());
    EXPECT_EQ(calls[h].b, b_.data() + h * 500 * 200);
    EXPECT_EQ(calls[h].c, c_.data() + h * 500);
  }
}

TEST_F(MatMulPoolTest, OnlyProductsAbove99999MultiplyAddsAreSplit) {
  struct Case {
    int threads, m, n, k;
    size_t halves;
  };
  const Case cases[] = {
      {4, 3, 1, 33333, 1},   // 99,999 multiply-adds
      {4, 4, 1, 25000, 2},   // 100,000
      {4, 1, 1, 200000, 1},  // a single element: nothing to split
      {2, 10, 100, 100, 2},
      {1, 10, 100, 100, 1},
      {-2, 10, 100, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.m << "x" << c.n << "x"
                                      << c.k);
    num_threads_override = c.threads;
    const std::vector<KernelCall> calls = Halves(c.m, c.n, c.k);
    ASSERT_EQ(calls.size(), c.halves);
    if (c.halves == 1) {
      EXPECT_TRUE(pthread_equal(calls[0].thread, pthread_self()));
    }
  }
}

TEST_F(MatMulPoolTest, AtMostTwoWorkersServeEveryProduct) {
  std::vector<pthread_t> threads;
  for (int threads_count : {2, 3, 8}) {
    num_threads_override = threads_count;
    for (int repeat = 0; repeat < 5; ++repeat) {
      for (const KernelCall& call : Halves(8, 50, 300)) threads.push_back(call.thread);
    }
  }
  std::vector<pthread_t> distinct;
  for (pthread_t t : threads) {
    bool seen = false;
    for (pthread_t d : distinct) seen |= pthread_equal(t, d) != 0;
    if (!seen) distinct.push_back(t);
  }
  EXPECT_EQ(distinct.size(), 2u);
}

TEST_F(MatMulPoolTest, RacingCallersAreServedOneProductAtATime) {
  testing::SetFakeKernelDelayMicros(300);
  constexpr int kProducts = 20;
  std::vector<float> a1(8 * 300), b1(50 * 300), c1(8 * 50), a2(8 * 300), b2(50 * 300),
      c2(8 * 50);
  matmul_mode = 4;
  auto caller = [](float* a, float* b, float* c) {
    for (int i = 0; i < kProducts; ++i) MatMul(Operand(8, 300, a), Operand(50, 300, b),
                                              Operand(8, 50, c));
  };
  std::thread first(caller, a1.data(), b1.data(), c1.data());
  std::thread second(caller, a2.data(), b2.data(), c2.data());
  first.join();
  second.join();
  EXPECT_EQ(testing::RecordedKernelCalls().size(), 4u * kProducts);
  EXPECT_FALSE(testing::FakeKernelsOverlappedAcrossProducts());
}

struct SplitShape {
  int m, n, k;
};
const SplitShape kSplitShapes[] = {{5, 100, 300}, {1, 1000, 200}, {9, 40, 301}, {2, 1000, 51}};

TEST_F(MatMulPoolTest, PlainModesGiveTheUnsplitResultBitForBit) {
  for (int mode : {1, 2}) {
    for (const SplitShape& s : kSplitShapes) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << s.m << "x" << s.n << "x"
                                        << s.k);
      std::vector<float> a(s.m * s.k), b(s.n * s.k), split(s.m * s.n), whole(s.m * s.n);
      FillRandom(a.data(), a.size(), 5);
      FillRandom(b.data(), b.size(), 6);
      matmul_mode = mode;
      num_threads_override = 4;
      MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
             Operand(s.m, s.n, split.data()));
      num_threads_override = 1;
      MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
             Operand(s.m, s.n, whole.data()));
      EXPECT_EQ(0, std::memcmp(split.data(), whole.data(), whole.size() * sizeof(float)));
    }
  }
}

// Eigen sums in a shape-dependent order, so a split product equals, half by
// half, Eigen's product of each half's own shape (not the unsplit product).
TEST_F(MatMulPoolTest, EigenHalvesEqualTheProductsOfTheirOwnShapes) {
  for (const SplitShape& s : kSplitShapes) {
    SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << "x" << s.k);
    std::vector<float> a(s.m * s.k), b(s.n * s.k), split(s.m * s.n), halves(s.m * s.n);
    FillRandom(a.data(), a.size(), 7);
    FillRandom(b.data(), b.size(), 8);
    MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
           Operand(s.m, s.n, split.data()));
    if (s.m != 1) {
      const int first = (s.m + 1) / 2;
      FloatGemmEigen(false, true, true, first, s.n, s.k, 1, a.data(), s.k, b.data(), s.k, 0,
                     halves.data(), s.n);
      FloatGemmEigen(false, true, true, s.m - first, s.n, s.k, 1, a.data() + first * s.k, s.k,
                     b.data(), s.k, 0, halves.data() + first * s.n, s.n);
    } else {
      const int first = (s.n + 1) / 2;
      FloatGemmEigen(false, true, true, 1, first, s.k, 1, a.data(), s.k, b.data(), s.k, 0,
                     halves.data(), first);
      FloatGemmEigen(false, true, true, 1, s.n - first, s.k, 1, a.data(), s.k,
                     b.data() + first * s.k, s.k, 0, halves.data() + first, s.n - first);
    }
    EXPECT_EQ(0, std::memcmp(split.data(), halves.data(), halves.size() * sizeof(float)));
    testing::ExpectNearDoubleProduct(a.data(), b.data(), split.data(), s.m, s.n, s.k);
  }
}

int FailToStart(pthread_t*, void* (*)(void*), void*) { return EAGAIN; }

// Splits a product with no worker able to start; reports where the halves ran.
void SplitWithoutWorkers() {
  testing::InstallFakeQuantizedKernels();
  SetMatMulThreadStarter(&FailToStart);
  num_threads_override = 4;
  matmul_mode = 4;
  std::vector<float> a(5 * 300), b(100 * 300), c(5 * 100);
  MatMul(Operand(5, 300, a.data()), Operand(100, 300, b.data()), Operand(5, 100, c.data()));
  const std::vector<KernelCall> calls = testing::RecordedKernelCalls();
  bool ok = calls.size() == 2 && calls[0].m == 3 && calls[1].m == 2;
  for (const KernelCall& call : calls) ok &= pthread_equal(call.thread, pthread_self()) != 0;
  fprintf(stderr, "halves on the caller: %s\n", ok ? "yes" : "no");
  exit(0);
}

// In a fresh process, so that the pool has no workers yet.
TEST(MatMulPoolDeathTest, WorkersThatCannotStartLeaveTheHalvesToTheCaller) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SplitWithoutWorkers(), ::testing::ExitedWithCode(0), "halves on the caller: yes");
}

// Reports the thread count twice, changing the variable in between.
void ReportThreadCounts() {
  fprintf(stderr, "threads [%d]\n", GetNumThreads());
  setenv("NELVO_NUM_THREADS", "5", 1);  // read once: later changes are not seen
  fprintf(stderr, "again [%d]\n", GetNumThreads());
  exit(0);
}

// Each case reads the variable at the first call of a fresh process.
TEST(NumThreadsDeathTest, ThreadCountFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string processors = std::to_string(sysconf(_SC_NPROCESSORS_CONF));
  const struct {
    const char* value;  // null: unset
    std::string want;
  } cases[] = {
      {nullptr, processors}, {"1", "1"}, {"0", processors}, {"", processors},
      {"abc", processors},   {"-2", "-2"}, {" 3x", "3"}, {"99999999999", "2147483647"},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      unsetenv("NELVO_NUM_THREADS");
    } else {
      setenv("NELVO_NUM_THREADS", c.value, 1);
    }
    EXPECT_EXIT(ReportThreadCounts(), ::testing::ExitedWithCode(0),
                "threads \\[" + c.want + "\\]\nagain \\[" + c.want + "\\]")
        << (c.value == nullptr ? "unset" : c.value);
  }
  unsetenv("NELVO_NUM_THREADS");
}

TEST(NumThreadsTest, OverrideWins) {
  num_threads_override = 3;
  EXPECT_EQ(GetNumThreads(), 3);
  num_threads_override = -1;
  EXPECT_EQ(GetNumThreads(), -1);
  num_threads_override = 0;
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
