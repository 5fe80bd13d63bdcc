// One costly loop tessellated three ways: alone in a fresh tessellator,
// late in a batch after the heaviest loops we can build, and in a heap whose
// free space lies scattered in small chunks between blocks that live on.
// The sweep walks its mesh by pointer and takes every vertex, edge and face
// from malloc on its own, so where malloc puts them shows in its time. Each
// loop's floor is the sweep's own first step, sorting its points by x then y.
//
// Loops are named by a spec, so that the loops measured can be re-pointed:
//   "comb N DEGREES"         loop_shapes::Comb(N) turned by DEGREES
//   "comb N DEGREES mirror"  the same mirrored in x (x -> -x) after turning
//   "comb_repeats N"         Comb(N) mirrored in x, each point that comes
//                            after both its neighbours (by x, then y) twice
//   "smooth_star N"          loop_shapes::SmoothStar(N)
//   "random_star N"          N points at even angles, random radii 0.5e6..1.5e6
//   "snowflake LEVEL"        loop_shapes::Snowflake(LEVEL)
//   "zigzag N RADIANS"       loop_shapes::Zigzag(N) turned by RADIANS
//   "braid PERIODS"          loop_shapes::Braid(PERIODS), 2 PERIODS crossings
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "loop_sort_floor.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/tessellator.h"

namespace {

namespace shapes = vzd_map::loop_shapes;

std::vector<int32_t> MirroredInX(std::vector<int32_t> xy) {
  for (size_t i = 0; i < xy.size(); i += 2) xy[i] = -xy[i];
  return xy;
}

bool ComesBefore(const int32_t* a, const int32_t* b) {
  return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

// Each point that comes after both its neighbours given twice: the repeats
// are where the sweep ends a stretch of the outline.
std::vector<int32_t> TurnsRepeated(const std::vector<int32_t>& xy) {
  const size_t n = xy.size() / 2;
  std::vector<int32_t> out;
  for (size_t i = 0; i < n; ++i) {
    const int32_t* p = &xy[2 * i];
    const bool turn = ComesBefore(&xy[2 * ((i + n - 1) % n)], p) && ComesBefore(&xy[2 * ((i + 1) % n)], p);
    for (int k = turn ? 2 : 1; k > 0; --k) out.insert(out.end(), {p[0], p[1]});
  }
  return out;
}

std::vector<int32_t> BuildLoop(const std::string& spec) {
  char kind[32] = {}, flag[16] = {};
  double a = 0, b = 0;
  const int fields = sscanf(spec.c_str(), "%31s %lf %lf %15s", kind, &a, &b, flag);
  const int n = static_cast<int>(a);
  if (fields >= 3 && strcmp(kind, "comb") == 0) {
    std::vector<int32_t> xy = shapes::Comb(n, b * M_PI / 180);
    return fields == 4 && strcmp(flag, "mirror") == 0 ? MirroredInX(std::move(xy)) : xy;
  }
  if (fields >= 2 && strcmp(kind, "comb_repeats") == 0) return TurnsRepeated(MirroredInX(shapes::Comb(n)));
  if (fields >= 2 && strcmp(kind, "smooth_star") == 0) return shapes::SmoothStar(n);
  if (fields >= 2 && strcmp(kind, "random_star") == 0) return shapes::RandomRadii(n, 1);
  if (fields >= 2 && strcmp(kind, "snowflake") == 0) return shapes::Snowflake(n);
  if (fields >= 3 && strcmp(kind, "zigzag") == 0) return shapes::Zigzag(n, b);
  if (fields >= 2 && strcmp(kind, "braid") == 0) return shapes::Braid(n);
  return {};
}

// Made once per process: the largest take longer to make than to tessellate.
const std::vector<int32_t>& Loop(const std::string& spec) {
  static std::map<std::string, std::vector<int32_t>> loops;
  auto it = loops.find(spec);
  if (it == loops.end()) it = loops.emplace(spec, BuildLoop(spec)).first;
  return it->second;
}

// The heaviest loops we can build, added before the loop measured late in a
// batch; together they stay within the batch's index budget with room for it.
const char* const kHeavyBatch[] = {
    "comb_repeats 15998", "comb 11582 0.3 mirror", "comb 11582 1 mirror", "comb 11582 3 mirror",
    "smooth_star 200000", "zigzag 262144 0.3",   "snowflake 8",         "comb 100002 63",
};

// Adds the loop as Java does, its points prepared for it alone; whether it
// was tessellated (a refused loop adds nothing and would pass for a fast one).
bool AddWholeLoop(vzd_map::Tessellator* t, const std::vector<int32_t>& xy) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  const size_t before = t->indices().size();
  t->SetIntPoints(xy.data(), n);
  t->set_synthetic_base(n);
  return n >= 3 && t->AddLoop(0, n) == vzd_map::LoopResult::kAdded && t->indices().size() > before;
}

void SetCounters(benchmark::State& state, const std::vector<int32_t>& xy) {
  const double n = static_cast<double>(xy.size() / 2);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.counters["point_time"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each iteration's tessellator is made outside the timing, so that only the
// loop's own tessellation is measured.
void MeasureInFreshTessellators(benchmark::State& state, const std::vector<int32_t>& xy) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
    state.ResumeTiming();
    if (!AddWholeLoop(t.get(), xy)) {
      state.SkipWithError("loop not tessellated");
      break;
    }
    benchmark::DoNotOptimize(t->indices().data());
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  SetCounters(state, xy);
}

void BM_LoopAlone(benchmark::State& state, const char* spec) {
  MeasureInFreshTessellators(state, Loop(spec));
}

void BM_LoopLateInBatch(benchmark::State& state, const char* spec) {
  const std::vector<int32_t>& xy = Loop(spec);
  std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t->Clear();
    // A batch loop that the budgets refuse leaves the batch lighter: the
    // counter below shows how many the batch held.
    added = 0;
    for (const char* heavy : kHeavyBatch) added += AddWholeLoop(t.get(), Loop(heavy));
    state.ResumeTiming();
    if (!AddWholeLoop(t.get(), xy)) {
      state.SkipWithError("loop not tessellated late in the batch");
      break;
    }
    benchmark::DoNotOptimize(t->indices().data());
  }
  SetCounters(state, xy);
  state.counters["batch_loops_added"] = added;
}

// Blocks of the sizes the sweep allocates, 32 to 200 bytes, over
// `bytes`, a random half of them freed: the heap's free space is then
// scattered in small chunks between blocks that live on. The other half is
// freed and the heap trimmed when the heap goes out of scope.
class FragmentedHeap {
 public:
  explicit FragmentedHeap(size_t bytes) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(32, 200);
    for (size_t used = 0; used < bytes;) {
      const int s = size(rng);
      blocks_.push_back(malloc(s));
      used += s;
    }
    std::bernoulli_distribution half(0.5);
    for (void*& b : blocks_) {
      if (half(rng)) {
        free(b);
        b = nullptr;
      }
    }
  }
  ~FragmentedHeap() {
    for (void* b : blocks_) free(b);
    malloc_trim(0);
  }
  FragmentedHeap(const FragmentedHeap&) = delete;
  FragmentedHeap& operator=(const FragmentedHeap&) = delete;

 private:
  std::vector<void*> blocks_;
};

constexpr size_t kFragmentedBytes = size_t{300} << 20;

void BM_LoopInFragmentedHeap(benchmark::State& state, const char* spec) {
  const std::vector<int32_t>& xy = Loop(spec);
  const FragmentedHeap heap(kFragmentedBytes);
  // The first allocations after the frees sort the freed chunks into malloc's
  // bins once; that is the fragmenting's cost, not the loop's.
  {
    std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
    AddWholeLoop(t.get(), xy);
  }
  MeasureInFreshTessellators(state, xy);
}

// The points copied into a scratch vector, as the tessellator copies its
// loop, and sorted by x then y.
void BM_SortLoopPoints(benchmark::State& state, const char* spec) {
  const std::vector<int32_t>& xy = Loop(spec);
  if (xy.empty()) {
    state.SkipWithError("no such loop");
    return;
  }
  bench_map::SortLoopPointsEachIteration(state, xy);
  SetCounters(state, xy);
}

// The loops measured: whole loops at the face-work budget and cut loops of
// every kind. Each iteration of a loop late in a batch rebuilds the batch
// (about 2 s, untimed) and each run in a fragmented heap fragments it anew
// (about a second), so all run a fixed few iterations: at the five
// repetitions of bench.sh the binary takes about five minutes.
#define VZD_LOOP(name, spec)                                                              \
  BENCHMARK_CAPTURE(BM_LoopAlone, name, spec)->Unit(benchmark::kMillisecond)->Iterations(2); \
  BENCHMARK_CAPTURE(BM_LoopLateInBatch, name, spec)                                        \
      ->Unit(benchmark::kMillisecond)->Iterations(1);                                      \
  BENCHMARK_CAPTURE(BM_LoopInFragmentedHeap, name, spec)                                   \
      ->Unit(benchmark::kMillisecond)->Iterations(2);                                      \
  BENCHMARK_CAPTURE(BM_SortLoopPoints, name, spec)->Unit(benchmark::kMillisecond)->Iterations(20)

// The comb at the whole-loop budgets, tessellated whole.
VZD_LOOP(comb_5790_turned_0_3_mirrored, "comb 5790 0.3 mirror");
VZD_LOOP(comb_11582_mirrored, "comb 11582 0 mirror");
VZD_LOOP(comb_11582_turned_0_3_mirrored, "comb 11582 0.3 mirror");
VZD_LOOP(comb_11582_turned_1_mirrored, "comb 11582 1 mirror");
VZD_LOOP(comb_11582_turned_3_mirrored, "comb 11582 3 mirror");
VZD_LOOP(comb_repeats_15998, "comb_repeats 15998");
VZD_LOOP(smooth_star_200000, "smooth_star 200000");
VZD_LOOP(zigzag_262144_turned_0_3, "zigzag 262144 0.3");
VZD_LOOP(braid_of_65536_crossings, "braid 32768");
VZD_LOOP(snowflake_8, "snowflake 8");
VZD_LOOP(comb_100002_turned_63, "comb 100002 63");
VZD_LOOP(comb_262138_turned_45, "comb 262138 45");

}  // namespace
