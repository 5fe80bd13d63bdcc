// Two threads multiplying at once in mode 6: products from float data
// (through pexmul's global context) and per-row products (through the
// kernels' own context, one at a time) each still equal the naive model.
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/quantized_model.h"

namespace sorvik {
namespace nelvo {
namespace {

// Each result is computed by the naive model before any thread starts, then recomputed by MatMul
// from two threads at once, twenty rounds each. A thread works on its own Product, which holds
// inputs, ranges and expected output together, so the threads share only the global settings and
// whatever MatMul itself keeps. The settings are therefore written before the second thread starts
// and reset after it is joined.
struct Product {
  int32_t m, n, k;
  std::vector<float> a, b;
  std::vector<uint8_t> a_codes, b_codes;
  std::vector<float> b_row_min, b_row_max, c_row_min, c_row_max;
  std::vector<float> want_float;
  std::vector<uint8_t> want_per_row;
};

// Both a and b are stored as rows of k values, so b is n by k and entry (i, j) of the m by n
// result combines row i of a with row j of b. The seed fixes the inputs, so a failure repeats.
Product MakeProduct(int32_t m, int32_t n, int32_t k, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  std::uniform_int_distribution<int> code(0, 255);
  Product p;
  p.m = m, p.n = n, p.k = k;
  // The product is taken in 64 bits, so a large m and k cannot overflow the loop bound.
  for (int64_t i = 0; i < int64_t{m} * k; ++i) {
    p.a.push_back(value(rng));
    p.a_codes.push_back(static_cast<uint8_t>(code(rng)));
  }
  for (int64_t i = 0; i < int64_t{n} * k; ++i) {
    p.b.push_back(value(rng));
    p.b_codes.push_back(static_cast<uint8_t>(code(rng)));
  }
  // A sum of k products of values in [-1, 1] lies within -k to k; the output range covers 0.3 of
  // that, -36 to 36 for k = 120.
  const float c_end = 0.3f * k;
  for (int32_t j = 0; j < n; ++j) {
    // The minimum differs per row, from -1.0 in row 0 to -1.29 in row 29, so using one row's range
    // for another changes the quantization.
    p.b_row_min.push_back(-1.0f - 0.01f * j);
    p.b_row_max.push_back(1.0f);
    p.c_row_min.push_back(-c_end);
    p.c_row_max.push_back(c_end);
  }
  p.want_float = testing::ModelGemmFromFloat(p.a, p.b, m, n, k, -1, 1, -1, 1, -c_end, c_end);
  p.want_per_row = testing::ModelGemmPerRow(p.a_codes, p.b_codes, m, n, k, -1, 1, p.b_row_min,
                                            p.b_row_max, p.c_row_min, p.c_row_max);
  return p;
}

MatMulOperand Record(int32_t rows, int32_t cols, float* data, uint8_t* codes) {
  MatMulOperand r;
  r.rows = rows;
  r.cols = cols;
  r.data = data;
  r.data_u8 = codes;
  r.min = -1;
  r.max = 1;
  return r;
}

// Alternates the two kinds of product; returns the number that differed.
int RunProducts(Product* p, int rounds) {
  int wrong = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<float> c(size_t(p->m) * p->n);
    MatMulOperand rc = Record(p->m, p->n, c.data(), nullptr);
    // The float product takes one range for the whole output. Entry 0 can stand for it because
    // MakeProduct gives each output row the same range.
    rc.min = p->c_row_min[0], rc.max = p->c_row_max[0];
    MatMul(Record(p->m, p->k, p->a.data(), nullptr), Record(p->n, p->k, p->b.data(), nullptr), rc);
    // The comparison is bit for bit, with no tolerance, and adds at most one per round however
    // many entries differ.
    wrong += std::memcmp(c.data(), p->want_float.data(), c.size() * sizeof(float)) != 0;

    std::vector<uint8_t> codes(size_t(p->m) * p->n);
    MatMulOperand ra = Record(p->m, p->k, nullptr, p->a_codes.data());
    MatMulOperand rb = Record(p->n, p->k, nullptr, p->b_codes.data());
    rb.row_min = p->b_row_min, rb.row_max = p->b_row_max;
    MatMulOperand rcu = Record(p->m, p->n, nullptr, codes.data());
    rcu.row_min = p->c_row_min, rcu.row_max = p->c_row_max;
    MatMul(ra, rb, rcu);
    wrong += codes != p->want_per_row;
  }
  return wrong;
}

TEST(QuantizedThreadsTest, TwoThreadsInModeSixGetTheirOwnProducts) {
  matmul_mode = 6;
  num_threads_override = 2;  // each product may use a library worker too
  Product first = MakeProduct(40, 30, 120, 1);
  Product second = MakeProduct(1, 50, 200, 2);
  // Each thread writes its own element, and both are read only after the join, so no lock is
  // needed.
  int wrong[2] = {0, 0};
  std::thread other([&] { wrong[1] = RunProducts(&second, 20); });
  wrong[0] = RunProducts(&first, 20);
  other.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
  // EXPECT_EQ does not leave the test on failure, so the globals are reset for later tests in the
  // process either way.
  matmul_mode = 0;
  num_threads_override = 0;
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
