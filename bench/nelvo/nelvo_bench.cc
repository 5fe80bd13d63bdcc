// The network runtime's storage and loading: the tensor memory pool next to
// malloc and free, parsing a 20 MB model of packed floats next to copying
// its bytes, and opening tensor packs of one size with few or many records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "copy_baseline.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"
#include "research/sorvik/learning/nelvo/tensor_pack.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/pack_writer.h"

namespace sorvik {
namespace nelvo {
namespace {

// One block stays in use so that the pool keeps its table, as during an
// evaluation; each iteration takes and returns a block of the given size.
void BM_PoolAllocateRelease(benchmark::State& state) {
  const uint64_t bytes = static_cast<uint64_t>(state.range(0));
  void* held = TensorMemoryPool::Allocate(bytes);
  for (auto _ : state) {
    void* const p = TensorMemoryPool::Allocate(bytes);
    benchmark::DoNotOptimize(p);
    TensorMemoryPool::Release(p, bytes);
  }
  TensorMemoryPool::Release(held, bytes);
}
BENCHMARK(BM_PoolAllocateRelease)->Arg(256)->Arg(64 << 10)->Arg(4 << 20);

void BM_MallocFree(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  void* held = malloc(bytes);
  for (auto _ : state) {
    void* const p = malloc(bytes);
    benchmark::DoNotOptimize(p);
    free(p);
  }
  free(held);
}
BENCHMARK(BM_MallocFree)->Arg(256)->Arg(64 << 10)->Arg(4 << 20);

// A network whose one parameter holds 5 Mi packed floats (20 MB).
const std::string& LargeModel() {
  static const std::string bytes = [] {
    std::vector<float> values(5 << 20);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 1000) * 0.25f;
    testing::GraphBuilder g;
    g.Input("x").Output("y").InlineParam(
        testing::PlainTensor("w", {1, 1, 1024, 5 << 10}, values));
    g.Op("Gemm", {"x", "w"}, {"y"});
    return g.Serialized();
  }();
  return bytes;
}

void BM_ParseLargeModel(benchmark::State& state) {
  const std::string& bytes = LargeModel();
  for (auto _ : state) {
    ComputeGraphProto graph;
    if (!graph.ParseFromString(bytes)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(graph.param_tensors(0).data().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseLargeModel)->Unit(benchmark::kMillisecond);

void BM_CopyLargeModel(benchmark::State& state) { orv_bench::CopyBaseline(state, LargeModel()); }
BENCHMARK(BM_CopyLargeModel)->Unit(benchmark::kMillisecond);

// Packs of 16 MiB of floats split into the given number of records.
void BM_OpenPack(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const int floats_per_record = (4 << 20) / records;
  testing::PackWriter writer;
  const std::vector<float> values(static_cast<size_t>(floats_per_record), 1.0f);
  for (int i = 0; i < records; ++i) {
    writer.Add("layer" + std::to_string(i) + "/weights", {1, 1, 1, floats_per_record}, values);
  }
  testing::ScratchDirectory dir;
  const std::string path = dir.Write("pack", writer.Bytes());
  for (auto _ : state) {
    TensorPack pack(path);
    benchmark::DoNotOptimize(pack.GetTensor("layer0/weights"));
  }
  state.counters["records"] = records;
}
BENCHMARK(BM_OpenPack)->Arg(4)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
