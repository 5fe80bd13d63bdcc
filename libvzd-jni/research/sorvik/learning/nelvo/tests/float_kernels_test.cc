// The wide form of the float kernels (AVX2 and FMA) against the portable
// one, bit for bit, through the operators that use them (sizes with vector
// tails, odd channel counts, every alignment of the dot products' heads,
// signed zeros and mixed magnitudes), and its Eigen product against the
// portable one over the shapes it takes and those it leaves; skipped where
// the processor runs only the portable form. The portable Eigen product
// against Eigen's product expression, everywhere.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/float_kernels.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/tests/matmul_reference.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::AlignedFloats;
using testing::OperatorCall;
using testing::Operand;

// Values in [-2, 2] with signed zeros and values 2^-20 and 2^20 times as
// large mixed in, so that sums cancel and products round differently.
std::vector<float> Mixed(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t kind = rng() % 16;
    v[i] = dist(rng);
    if (kind == 0) v[i] = -0.0f;
    if (kind == 1) v[i] = 0.0f;
    if (kind == 2) v[i] = std::ldexp(v[i], 20);
    if (kind == 3) v[i] = std::ldexp(v[i], -20);
  }
  return v;
}

::testing::AssertionResult SameBits(const std::vector<float>& portable,
                                    const std::vector<float>& wide) {
  if (portable.size() != wide.size()) {
    return ::testing::AssertionFailure() << portable.size() << " values against " << wide.size();
  }
  for (size_t i = 0; i < portable.size(); ++i) {
    if (std::memcmp(&portable[i], &wide[i], sizeof(float)) != 0) {
      return ::testing::AssertionFailure() << "value " << i << ": portable " << portable[i]
                                           << ", wide " << wide[i];
    }
  }
  return ::testing::AssertionSuccess();
}

class FloatKernelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const FloatKernels* form = Avx2FmaFloatKernels()) wide_.push_back(form);
    if (wide_.empty()) GTEST_SKIP() << "the processor runs only the portable form";
  }
  void TearDown() override {
    SetFloatKernels(nullptr);
    matmul_mode = 0;
    num_threads_override = 0;
  }
  // `run` under the portable form, then under each wide one.
  void ExpectSameBits(const std::function<std::vector<float>()>& run) {
    SetFloatKernels(&PortableFloatKernels());
    const std::vector<float> portable = run();
    for (const FloatKernels* form : wide_) {
      SetFloatKernels(form);
      const std::vector<float> wide = run();
      EXPECT_TRUE(SameBits(portable, wide)) << form->name;
    }
    SetFloatKernels(nullptr);
  }

  std::vector<const FloatKernels*> wide_;  // the forms the processor runs, widest last
};

TEST_F(FloatKernelsTest, TheWidestFormIsChosen) {
  const std::string widest = wide_.back()->name;
  EXPECT_EQ(widest, "avx2-fma");
  EXPECT_EQ(std::string(ActiveFloatKernels().name), widest);
  SetFloatKernels(&PortableFloatKernels());
  EXPECT_EQ(std::string(ActiveFloatKernels().name), "portable");
  SetFloatKernels(nullptr);
  EXPECT_EQ(std::string(ActiveFloatKernels().name), widest);
}

// The plain modes' loops: heads of every length (B's rows start at each
// offset from a 16-byte boundary), four-sum runs and tails, row counts
// around the wide form's block of 8.
TEST_F(FloatKernelsTest, PlainProductsMatch) {
  matmul_mode = 1;
  num_threads_override = 1;
  uint32_t seed = 1;
  for (int k : {0, 1, 3, 5, 6, 7, 8, 9, 13, 31, 64, 101}) {
    for (int m : {1, 7, 8, 9, 17}) {
      for (int b_offset : {0, 1, 2, 3}) {
        SCOPED_TRACE("k " + std::to_string(k) + ", m " + std::to_string(m) + ", B offset " +
                     std::to_string(b_offset));
        const int n = 5;
        const std::vector<float> a_values = Mixed(size_t(m) * k, seed++);
        const std::vector<float> b_values = Mixed(size_t(n) * k, seed++);
        AlignedFloats b(int64_t{n} * k, b_offset);
        std::copy(b_values.begin(), b_values.end(), b.data());
        std::vector<float> a = a_values;
        ExpectSameBits([&] {
          std::vector<float> c(size_t(m) * n, 7.0f);
          MatMul(Operand(m, k, a.data()), Operand(n, k, b.data()), Operand(m, n, c.data()));
          return c;
        });
      }
    }
  }
}

struct WindowCase {
  const char* what;
  testing::Shape in;
  int kh, kw, stride, multiplier;
  Local2DConnection::Padding padding;
};

OperatorProto Window(const char* type, const WindowCase& c) {
  OperatorProto proto = testing::Description(type);
  Local2DConnection* conn = proto.MutableExtension(Local2DConnection::ext);
  conn->set_padding(c.padding);
  conn->set_stride(c.stride);
  if (c.multiplier > 0) {
    proto.MutableExtension(DepthwiseConvParam::ext)->set_depth_multiplier(c.multiplier);
  }
  return proto;
}

// One window operator of the case on inputs, filters of `filter` shape and
// `biases` values made from consecutive seeds.
std::function<std::vector<float>()> WindowOperator(const char* type, const WindowCase& c,
                                                   testing::Shape filter, int biases,
                                                   uint32_t* seed) {
  const auto x = Mixed(size_t(c.in.batch) * c.in.height * c.in.width * c.in.depth, (*seed)++);
  const auto f = Mixed(size_t(filter.batch) * filter.height * filter.width * filter.depth, (*seed)++);
  const auto bias = Mixed(size_t(biases), (*seed)++);
  return [=] {
    OperatorCall call(Window(type, c));
    call.In(c.in, x).In(filter, f).In({1, 1, 1, biases}, bias);
    call.Compute();
    return call.OutValues();
  };
}

TEST_F(FloatKernelsTest, DepthwiseConvolutionsMatch) {
  using P = Local2DConnection;
  const WindowCase cases[] = {
      {"3x3 SAME, 8 channels", {1, 8, 8, 8}, 3, 3, 1, 1, P::SAME},
      {"3x3 SAME, 13 channels: a tail of 5", {2, 7, 9, 13}, 3, 3, 1, 1, P::SAME},
      {"3x3 SAME, 64 channels", {1, 6, 5, 64}, 3, 3, 1, 1, P::SAME},
      {"3x3 VALID stride 2, 33 channels", {1, 9, 9, 33}, 3, 3, 2, 1, P::VALID},
      {"3x3 SAME on a 1-wide image", {1, 4, 1, 16}, 3, 3, 1, 1, P::SAME},
      {"5x5 SAME: groups of five", {1, 6, 6, 40}, 5, 5, 1, 1, P::SAME},
      {"7x7 SAME: five, then one at a time", {1, 8, 8, 9}, 7, 7, 1, 1, P::SAME},
      {"2x4 SAME: three and one", {1, 5, 7, 17}, 2, 4, 1, 1, P::SAME},
      {"1x1 stride 3: windows that miss", {1, 7, 7, 24}, 1, 1, 3, 1, P::SAME},
      {"3x3 multiplier 2", {1, 4, 4, 3}, 3, 3, 1, 2, P::SAME},
      {"3x3 multiplier 5: below a vector", {1, 4, 4, 3}, 3, 3, 1, 5, P::SAME},
      {"3x3 multiplier 9: a vector and a tail", {1, 5, 5, 2}, 3, 3, 1, 9, P::SAME},
      {"3x3 multiplier 16", {1, 4, 5, 3}, 3, 3, 2, 16, P::VALID},
  };
  uint32_t seed = 100;
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int d = c.in.depth * c.multiplier;
    ExpectSameBits(WindowOperator("DepthwiseConv", c, {1, c.kh, c.kw, d}, d, &seed));
  }
}

TEST_F(FloatKernelsTest, LocallyConnectedLayersMatch) {
  using P = Local2DConnection;
  // Channel counts below and above the one-at-a-time limit of 5; pixels of
  // c floats put the dot products' starts at every 16-byte offset.
  const WindowCase cases[] = {
      {"5 channels: one at a time", {1, 4, 4, 5}, 3, 3, 1, 0, P::VALID},
      {"6 channels", {1, 4, 5, 6}, 3, 3, 1, 0, P::SAME},
      {"7 channels", {2, 5, 4, 7}, 2, 2, 1, 0, P::SAME},
      {"17 channels, stride 2", {1, 6, 6, 17}, 3, 3, 2, 0, P::VALID},
      {"33 channels", {1, 3, 3, 33}, 3, 3, 1, 0, P::SAME},
  };
  uint32_t seed = 200;
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int out_h = c.padding == P::SAME ? (c.in.height + c.stride - 1) / c.stride
                                           : (c.in.height - c.kh) / c.stride + 1;
    const int out_w = c.padding == P::SAME ? (c.in.width + c.stride - 1) / c.stride
                                           : (c.in.width - c.kw) / c.stride + 1;
    const int filters = out_h * out_w * 3;  // 3 output channels
    ExpectSameBits(
        WindowOperator("LocallyConnected", c, {filters, c.kh, c.kw, c.in.depth}, filters, &seed));
  }
}

// C = A x B^T by Eigen's product expression, as the baseline build runs it:
// the bits every form keeps.
std::vector<float> ExpressionProduct(int m, int n, int k, const std::vector<float>& a,
                                     const std::vector<float>& b) {
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  std::vector<float> c(size_t(m) * n);
  Eigen::Map<const RowMajor> a_map(a.data(), m, k), b_map(b.data(), n, k);
  Eigen::Map<RowMajor>(c.data(), m, n).noalias() = a_map * b_map.transpose();
  return c;
}

struct ProductShape {
  int m, n, k;
};

// The coefficient-wise (small), matrix-vector and blocked shapes, B's rows in
// and out of whole 16-row steps, depths cut into blocks (long k) and not,
// depths the two builds would cut apart (1024 x 16 x 1000, 16 x 1024 x 2000,
// 600 x 96 x 1000), blocks of packed rows too large to keep between products
// (16 x 4096 x 1000); also the benchmarks' squares and the convolution
// shapes. They run one after the other, so that the kept packing buffers
// grow and shrink.
constexpr ProductShape kProductShapes[] = {
    {3, 5, 7},       {1, 100, 300},    {37, 1, 64},       {64, 64, 64},      {97, 33, 301},
    {97, 48, 301},   {5, 32, 2000},    {13, 17, 1000},    {129, 65, 33},     {33, 64, 64},
    {64, 33, 64},    {24, 16, 5000},   {256, 256, 256},   {1024, 1024, 1024}, {1, 1000, 1024},
    {196, 256, 1152}, {1024, 32, 144}, {784, 128, 1152},  {1024, 24, 216},   {2, 16, 1},
    {1024, 16, 1000}, {16, 1024, 2000}, {600, 96, 1000},  {16, 4096, 1000},  {35, 48, 0},
    {2, 1, 30}};

std::string ShapeName(const ProductShape& s) {
  return std::to_string(s.m) + " x " + std::to_string(s.n) + " x " + std::to_string(s.k);
}

// The portable product keeps the product expression's bits on every
// processor.
TEST(PortableEigenProductTest, GivesTheExpressionsBits) {
  uint32_t seed = 300;
  for (const ProductShape& s : kProductShapes) {
    SCOPED_TRACE(ShapeName(s));
    const std::vector<float> a = Mixed(size_t(s.m) * s.k, seed++);
    const std::vector<float> b = Mixed(size_t(s.n) * s.k, seed++);
    std::vector<float> portable(size_t(s.m) * s.n, 7.0f);
    PortableFloatKernels().eigen_gemm(s.m, s.n, s.k, a.data(), b.data(), portable.data());
    EXPECT_TRUE(SameBits(ExpressionProduct(s.m, s.n, s.k, a, b), portable));
  }
}

// The wide Eigen product, and mode 0 which runs it, give the portable one's
// bits.
TEST_F(FloatKernelsTest, TheWideEigenProductGivesThePortableBits) {
  uint32_t seed = 300;
  for (const ProductShape& s : kProductShapes) {
    SCOPED_TRACE(ShapeName(s));
    std::vector<float> a = Mixed(size_t(s.m) * s.k, seed++);
    std::vector<float> b = Mixed(size_t(s.n) * s.k, seed++);
    std::vector<float> portable(size_t(s.m) * s.n, 7.0f), wide(portable.size(), 7.0f);
    std::vector<float> mode0(portable.size(), 7.0f);
    PortableFloatKernels().eigen_gemm(s.m, s.n, s.k, a.data(), b.data(), portable.data());
    for (const FloatKernels* form : wide_) {
      SCOPED_TRACE(form->name);
      form->eigen_gemm(s.m, s.n, s.k, a.data(), b.data(), wide.data());
      EXPECT_TRUE(SameBits(portable, wide));
    }
    num_threads_override = 1;
    MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
           Operand(s.m, s.n, mode0.data()));
    EXPECT_TRUE(SameBits(portable, mode0));
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
