// Timing a hand-written codec (Serialize and Parse found beside its plain
// struct) on the bytes of a generated message, after checking that it writes
// and reads exactly those bytes: otherwise the pair would compare different
// work.
#ifndef ORV_BENCH_COMMON_WIRE_FLOOR_BENCH_H_
#define ORV_BENCH_COMMON_WIRE_FLOOR_BENCH_H_

#include <benchmark/benchmark.h>

#include <string>

#include "wire_floor.h"

namespace orv_bench {

template <typename Plain>
bool SameBytes(benchmark::State& state, const std::string& expected, const Plain& plain) {
  std::string ours;
  Serialize(plain, &ours);
  Plain back;
  if (ours != expected || !Parse(wire::Reader(ours.data(), ours.size()), &back)) {
    state.SkipWithError("the hand-written codec does not match the message's bytes");
    return false;
  }
  return true;
}

template <typename Plain>
void WireFloorParse(benchmark::State& state, const std::string& bytes, const Plain& plain) {
  if (!SameBytes(state, bytes, plain)) return;
  Plain parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Parse(wire::Reader(bytes.data(), bytes.size()), &parsed));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

template <typename Plain>
void WireFloorSerialize(benchmark::State& state, const std::string& bytes, const Plain& plain) {
  if (!SameBytes(state, bytes, plain)) return;
  std::string out;
  for (auto _ : state) {
    Serialize(plain, &out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}

}  // namespace orv_bench

#endif  // ORV_BENCH_COMMON_WIRE_FLOOR_BENCH_H_
