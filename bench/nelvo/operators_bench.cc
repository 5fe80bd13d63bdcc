// The operators against their floors: element-wise and copy operators next
// to a memcpy of their bytes; softmax and the logistic next to a plain expf
// loop over the same values; the scatter poolings next to a naive gather
// over the same windows; an LSTM step next to its eight Eigen products alone;
// a convolution next to im2col plus OpenBLAS and a depthwise convolution
// next to the memcpy of its bytes.
// Every benchmark runs at least 0.05 s per repetition (MinTime), which keeps
// the binary short under five repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "blas_peer.h"
#include "copy_baseline.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/registry.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {
namespace {

// A fixed seed gives the same values in every run. Two calls with the same seed and count also
// agree, which lets a peer benchmark work on the same data as the operator it is compared with.
std::vector<float> Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
  std::vector<float> v(n);
  for (float& x : v) x = dist(rng);
  return v;
}

// Fills a new b x h x w x d tensor from Random, so its values depend only on the element count and
// the seed.
std::unique_ptr<GenericTensor> Holder(int b, int h, int w, int d, uint32_t seed) {
  std::unique_ptr<GenericTensor> holder(new GenericTensor());
  Tensor<float>* t = holder->GetMutableTensor<float>();
  t->Resize(b, h, w, d, false);
  const std::vector<float> v = Random(static_cast<size_t>(t->count()), seed);
  std::copy(v.begin(), v.end(), t->data());
  return holder;
}

// One operator with its inputs and output holders, computed per iteration.
class Bench {
 public:
  // Creates all output holders up front; out_ keeps raw pointers to them in the same order, which
  // is the form Compute takes.
  explicit Bench(const OperatorProto& proto, int outputs = 1)
      : op_(Registry::CreateOperator(proto)), out_holders_(static_cast<size_t>(outputs)) {
    for (auto& o : out_holders_) {
      o.reset(new GenericTensor());
      out_.push_back(o.get());
    }
  }
  // Calls must follow the operator's input order. The raw pointer is taken before the move, which
  // leaves holder null; it stays valid when in_holders_ grows, because the tensor itself does not
  // move.
  void In(std::unique_ptr<GenericTensor> holder) {
    in_.push_back(holder.get());
    in_holders_.push_back(std::move(holder));
  }
  // The same inputs and output holders serve all iterations. bytes is the count credited to one
  // iteration; callers pass 0 where a byte rate is not the measure.
  void Run(benchmark::State& state, int64_t bytes) {
    for (auto _ : state) {
      op_->Compute(in_, &out_);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
  }
  // Lets a benchmark give an output its starting contents before Run, as BM_LstmStep does.
  GenericTensor* out(size_t i) { return out_holders_[i].get(); }

 private:
  std::unique_ptr<Operator> op_;
  std::vector<std::unique_ptr<GenericTensor>> in_holders_;
  std::vector<std::unique_ptr<GenericTensor>> out_holders_;
  std::vector<const GenericTensor*> in_;
  std::vector<GenericTensor*> out_;
};

OperatorProto Type(const std::string& type) {
  OperatorProto proto;
  proto.set_type(type);
  return proto;
}

// 1 x 64 x 64 x 32 floats: 512 KiB, beyond the first two cache levels.
constexpr int kSide = 64, kDepth = 32;
constexpr int64_t kBytes = int64_t{kSide} * kSide * kDepth * 4;

void BM_ElementWise(benchmark::State& state, const char* type, int inputs) {
  Bench b(Type(type));
  b.In(Holder(1, kSide, kSide, kDepth, 1));
  // The second input has one value per channel, applied across all 64 x 64 positions. The reported
  // bytes count only the first input.
  if (inputs == 2) b.In(Holder(1, 1, 1, kDepth, 2));
  b.Run(state, kBytes);
}
BENCHMARK_CAPTURE(BM_ElementWise, Copy, "Copy", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, Relu, "Relu", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, Relu6, "Relu6", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, Softsign, "SoftsignActivation", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, Logistic, "LogisticActivation", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, Tanh, "TanhActivation", 1)->MinTime(0.05);
BENCHMARK_CAPTURE(BM_ElementWise, AddPerChannel, "Add", 2)->MinTime(0.05);

void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
  orv_bench::CopyBaseline(state, std::string(static_cast<size_t>(kBytes), '\1'));
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->MinTime(0.05);

// The floor of the exponentials: expf once per value.
void BM_ScalarExpfLoop(benchmark::State& state) {
  const std::vector<float> x = Random(static_cast<size_t>(kBytes / 4), 3);
  std::vector<float> y(x.size());
  for (auto _ : state) {
    for (size_t i = 0; i < x.size(); ++i) y[i] = expf(x[i]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ScalarExpfLoop)->MinTime(0.05);

// Softmax over the same count: 128 positions of 1024 classes.
void BM_Softmax(benchmark::State& state) {
  Bench b(Type("SoftmaxActivation"));
  // 128 x 1024 is 131,072 floats, the same as kBytes / 4, so the byte rate compares directly with
  // the expf loop.
  b.In(Holder(128, 1, 1, 1024, 4));
  b.Run(state, kBytes);
}
BENCHMARK(BM_Softmax)->MinTime(0.05);

OperatorProto Pool(const char* type) {
  OperatorProto proto = Type(type);
  Local2DConnection* c = proto.MutableExtension(Local2DConnection::ext);
  c->set_ksize(3);
  c->set_stride(2);
  c->set_padding(Local2DConnection::SAME);
  return proto;
}

constexpr int kPoolSide = 56, kPoolDepth = 64;

void BM_Pool(benchmark::State& state, const char* type) {
  Bench b(Pool(type));
  b.In(Holder(1, kPoolSide, kPoolSide, kPoolDepth, 5));
  b.Run(state, int64_t{kPoolSide} * kPoolSide * kPoolDepth * 4);
}
BENCHMARK_CAPTURE(BM_Pool, Max, "MaxPool")->MinTime(0.05);
BENCHMARK_CAPTURE(BM_Pool, Average, "AveragePool")->MinTime(0.05);

// The same maxima gathered window by window.
void BM_NaiveGatherMaxPool(benchmark::State& state) {
  // Copies the extension out, since the proto returned by Pool is destroyed at the end of this
  // statement.
  Local2DConnection conn = Pool("MaxPool").GetExtension(Local2DConnection::ext);
  CompleteKernelSize(&conn);
  int32_t oh, ow, pt, pl;
  // Output size and padding come from the runtime's own helper, so the windows here follow the
  // same rule as the operator.
  ComputeOutputSizeAndPadding(kPoolSide, kPoolSide, conn, &oh, &ow, &pt, &pl);
  // The seed and count match the input of BM_Pool.
  const std::vector<float> x = Random(size_t{kPoolSide} * kPoolSide * kPoolDepth, 5);
  std::vector<float> y(static_cast<size_t>(oh) * ow * kPoolDepth);
  for (auto _ : state) {
    for (int oy = 0; oy < oh; ++oy)
      for (int ox = 0; ox < ow; ++ox) {
        float* o = &y[(static_cast<size_t>(oy) * ow + ox) * kPoolDepth];
        // lowest() is the most negative float, whereas min() is a small positive one and would win
        // over a window of negative values.
        std::fill(o, o + kPoolDepth, std::numeric_limits<float>::lowest());
        for (int ky = 0; ky < 3; ++ky) {
          const int iy = oy * 2 + ky - pt;
          // Positions outside the input are skipped, not read as zero, because a zero would beat
          // an all-negative window. With pt = 0, oy = 27 covers rows 54, 55 and 56, and row 56 is
          // dropped.
          if (iy < 0 || iy >= kPoolSide) continue;
          for (int kx = 0; kx < 3; ++kx) {
            const int ix = ox * 2 + kx - pl;
            if (ix < 0 || ix >= kPoolSide) continue;
            // Channels of one pixel are adjacent, so the innermost loop runs over contiguous
            // floats in both in and o.
            const float* in = &x[(static_cast<size_t>(iy) * kPoolSide + ix) * kPoolDepth];
            for (int c = 0; c < kPoolDepth; ++c) o[c] = std::max(o[c], in[c]);
          }
        }
      }
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kPoolSide} * kPoolSide * kPoolDepth * 4);
}
BENCHMARK(BM_NaiveGatherMaxPool)->MinTime(0.05);

// A 3 x 3 SAME convolution against im2col plus OpenBLAS sgemm on the same
// item and filters, both on one thread. Args: side, input depth, filters.
void ConvShapes(benchmark::internal::Benchmark* b) {
  b->Args({32, 16, 32})->Args({28, 128, 128})->ArgNames({"side", "in", "out"})->UseRealTime();
}

void SetConvFlops(benchmark::State& state) {
  const double side = double(state.range(0));
  // Each of the side x side positions takes 9 x in multiply-adds per filter, counted as two
  // operations each. For 32, 16, 32 that is 2 x 1024 x 9 x 16 x 32 = 9,437,184 per iteration.
  state.counters["flops"] =
      benchmark::Counter(2.0 * side * side * 9 * double(state.range(1)) * double(state.range(2)),
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Conv3x3(benchmark::State& state) {
  const int side = int(state.range(0)), in = int(state.range(1)), filters = int(state.range(2));
  OperatorProto proto = Type("Conv");
  proto.MutableExtension(Local2DConnection::ext)->set_padding(Local2DConnection::SAME);
  Bench b(proto);
  b.In(Holder(1, side, side, in, 40));
  // The filters are the second input, one 3 x 3 x in block per filter; the 3 x 3 size is given
  // only by this shape, not in the proto.
  b.In(Holder(filters, 3, 3, in, 41));
  // The override is a global, so it is set just around Run and put back to 0 for the benchmarks
  // that follow.
  num_threads_override = 1;
  b.Run(state, 0);
  num_threads_override = 0;
  SetConvFlops(state);
}
BENCHMARK(BM_Conv3x3)->Apply(ConvShapes)->MinTime(0.05);

void BM_Im2colBlasConv3x3(benchmark::State& state) {
  const int side = int(state.range(0)), in = int(state.range(1)), filters = int(state.range(2));
  // Seeds 40 and 41 with the same counts reproduce the input and filters of BM_Conv3x3.
  const std::vector<float> x = Random(size_t(side) * side * in, 40);
  const std::vector<float> w = Random(size_t(filters) * 9 * in, 41);
  // patches starts empty and is sized by the first BlasConv3x3 call; later iterations reuse its
  // storage.
  std::vector<float> patches, out(size_t(side) * side * filters);
  for (auto _ : state) {
    nelvo_bench::BlasConv3x3(side, in, filters, x.data(), w.data(), &patches, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetConvFlops(state);
}
BENCHMARK(BM_Im2colBlasConv3x3)->Apply(ConvShapes)->MinTime(0.05);

// A 3 x 3 depthwise convolution over the 512 KiB tensor against a memcpy of
// its bytes (BM_MemcpyOfTheSameBytes).
void BM_DepthwiseConv3x3(benchmark::State& state) {
  OperatorProto proto = Type("DepthwiseConv");
  proto.MutableExtension(Local2DConnection::ext)->set_padding(Local2DConnection::SAME);
  Bench b(proto);
  b.In(Holder(1, kSide, kSide, kDepth, 44));
  // One 3 x 3 filter per channel, so the last dimension is the input depth and there is no filter
  // count.
  b.In(Holder(1, 3, 3, kDepth, 45));
  b.Run(state, kBytes);
}
BENCHMARK(BM_DepthwiseConv3x3)->MinTime(0.05);

// An LSTM cell of 256 cells over 128 inputs, 4 sequences.
constexpr int kInputs = 128, kCells = 256, kBatch = 4;

void BM_LstmStep(benchmark::State& state) {
  Bench b(Type("LSTM"), 2);
  b.In(Holder(kBatch, 1, 1, kInputs, 6));
  b.In(Holder(1, 1, 1, 1, 7));
  b.In(Holder(1, 1, 1, 1, 7));
  // Shapes of inputs 3 to 17, in the order they are passed. A row starting with kCells is a weight
  // matrix and one starting with 1 is a vector: eight matrices and seven vectors. The third group
  // has one vector fewer, so the table cannot be generated by repeating a group of four.
  const int sizes[15][2] = {{kCells, kInputs}, {1, kCells}, {kCells, kCells}, {1, kCells},
                            {kCells, kInputs}, {1, kCells}, {kCells, kCells}, {1, kCells},
                            {kCells, kInputs}, {1, kCells}, {kCells, kCells},
                            {kCells, kInputs}, {1, kCells}, {kCells, kCells}, {1, kCells}};
  for (int k = 0; k < 15; ++k) b.In(Holder(sizes[k][0], 1, 1, sizes[k][1], 10 + k));
  // Both outputs get kBatch x kCells values before the first step. The temporary holder dies at
  // the end of the statement, so the output is given a clone.
  b.out(0)->Reset(Holder(kBatch, 1, 1, kCells, 30)->GetTensor<float>().Clone());
  b.out(1)->Reset(Holder(kBatch, 1, 1, kCells, 31)->GetTensor<float>().Clone());
  b.Run(state, 0);
}
BENCHMARK(BM_LstmStep)->MinTime(0.05);

void BM_LstmEightProductsAlone(benchmark::State& state) {
  // Eigen matrices are column-major by default, so each of the four sequences is one contiguous
  // column.
  const Eigen::MatrixXf x = Eigen::MatrixXf::Random(kInputs, kBatch);
  const Eigen::MatrixXf h = Eigen::MatrixXf::Random(kCells, kBatch);
  // The four matrices hold equal values but have separate storage, so each pass of the loop reads
  // its own weights.
  std::vector<Eigen::MatrixXf> wx(4, Eigen::MatrixXf::Random(kInputs, kCells));
  std::vector<Eigen::MatrixXf> wh(4, Eigen::MatrixXf::Random(kCells, kCells));
  Eigen::MatrixXf acc(kCells, kBatch);
  for (auto _ : state) {
    for (int g = 0; g < 4; ++g) {
      // noalias lets Eigen write into acc without a temporary. The transposed 256 x 128 weights
      // times the 128 x 4 input give 256 x 4; the next line adds the second product, making two
      // per pass and eight per iteration.
      acc.noalias() = wx[g].transpose() * x;
      acc.noalias() += wh[g].transpose() * h;
      // acc is overwritten in the next pass, so each result is marked as used here.
      benchmark::DoNotOptimize(acc.data());
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LstmEightProductsAlone)->MinTime(0.05);

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
