// What an engine log site costs: a disabled (informational) site must cost
// about one call and allocate nothing; an enabled one formats and writes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/util/dbg/log.h"
#include "geo/render/kavri/base/log_entry_writer.h"

namespace {

std::atomic<long> g_allocations{0};

// Out of line, so that the compiler does not pair malloc and free across the
// replaced operators below.
__attribute__((noinline)) void* CountedAllocate(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void Release(void* p) { std::free(p); }

}  // namespace

// Counts every allocation of the process.
void* operator new(size_t size) {
  if (void* p = CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }

namespace {

class DiscardingWriter : public kavri::port::LogEntryWriter {
 public:
  void Write(kavri::port::LogSeverity, const std::string& text) override {
    benchmark::DoNotOptimize(text.data());
  }
};

void BM_DisabledLogSite(benchmark::State& state) {
  // The category comes from memory, as it would behind a site's own constant
  // after inlining across units; the gate is still tested every time.
  volatile uint32_t category = quillora::kLogCategoryFrameState;
  int frame = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    QN_LOG(category, "frame %d took %f ms", frame, 16.6);
    benchmark::DoNotOptimize(++frame);
  }
  state.counters["allocs_per_site"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DisabledLogSite);

// A site whose category is chosen at run time goes through one call.
void BM_DisabledRunTimeCategorySite(benchmark::State& state) {
  volatile uint32_t category = quillora::kLogCategoryCamera;
  int frame = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    quillora::LogForCategory(category, "frame %d took %f ms", frame, 16.6);
    benchmark::DoNotOptimize(++frame);
  }
  state.counters["allocs_per_site"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DisabledRunTimeCategorySite);

void BM_EnabledLogSiteToDiscardingWriter(benchmark::State& state) {
  DiscardingWriter writer;
  kavri::port::SetLogEntryWriter(&writer);
  int frame = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    QN_LOG(quillora::kLogCategoryWarning, "frame %d took %f ms", frame, 16.6);
    benchmark::DoNotOptimize(++frame);
  }
  state.counters["allocs_per_site"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
  kavri::port::SetLogEntryWriter(nullptr);
}
BENCHMARK(BM_EnabledLogSiteToDiscardingWriter);

void BM_StringPrintf(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const std::string text(static_cast<size_t>(length), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(StringPrintf("%s %d", text.c_str(), length));
}
BENCHMARK(BM_StringPrintf)->Arg(16)->Arg(1000)->Arg(4000);

}  // namespace
