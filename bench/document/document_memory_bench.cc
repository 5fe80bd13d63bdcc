// What a document keeps in memory per stroke at 1k, 10k and 50k strokes,
// and the peak that the host's whole-document calls add on top of it. Every
// allocation of the process is counted (operator new and delete replaced),
// so the counters are heap bytes as the allocator hands them out, its own
// headers included; the times of this binary are not comparable with others.
//
//   BM_OpenedBytesPerStroke: the document restored from a snapshot of N adds,
//     without (history:0) and with (history:1) the undo history of the adds;
//     storage_bytes_per_stroke is the heap the open leaves, per stroke.
//   BM_PeakOverLoop: the open from the host's bytes (parsed, then read; the
//     bytes themselves not counted, as they are the host's), then a loop of a
//     stroke, its undo and redo, each followed by the snapshot bytes as the
//     host gets them, their fingerprint and the count. open_peak_over_opened
//     and loop_peak_over_opened are the highest heap during the open and
//     during the loop over the heap the open leaves.
//     path:0 opens, takes the bytes and the fingerprint through snapshot
//     messages (parse the whole snapshot, serialize a built one, parse it),
//     path:1 as the natives do (the document read from the bytes one bundle
//     at a time, the bytes written once into the host's array).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <cstring>

#include "public/fingerprint/fingerprint.h"
#include "snapshot_host.h"
#include "whole_document_fixture.h"

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void Count(void* block) {
  const int64_t live = g_live += static_cast<int64_t>(malloc_usable_size(block));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

void* Allocate(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  Count(block);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  g_live -= static_cast<int64_t>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }

namespace {

using namespace quillora;
using namespace quillora::bench;

std::shared_ptr<SingleUserDocument> Open(int size, bool history) {
  proto::Snapshot snapshot = AddedStrokes(size);
  if (!history) snapshot.clear_undo_action();
  return SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
}

void BM_OpenedBytesPerStroke(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool history = state.range(1) != 0;
  int64_t kept = 0;
  for (auto _ : state) {
    const int64_t before = g_live.load();
    auto document = Open(size, history);
    kept = g_live.load() - before;
    benchmark::DoNotOptimize(document);
  }
  state.counters["storage_bytes_per_stroke"] = static_cast<double>(kept) / size;
  state.counters["bundle_bytes"] = static_cast<double>(StrokeNumber(size / 2).ComputeByteSize());
}
// The counters do not vary: one run of each.
BENCHMARK(BM_OpenedBytesPerStroke)
    ->ArgNames({"strokes", "history"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void WholeDocumentCalls(SingleUserDocument* document, bool messages) {
  benchmark::DoNotOptimize(document->GetElementCount());
  uint64_t fingerprint = 0;
  if (messages) {
    const std::string bytes = document->GetSnapshot(false).SerializeAsString();
    proto::Snapshot parsed;
    Check(parsed.ParseFromString(bytes), "parse");
    fingerprint = CalculateFingerprint(parsed);
  } else {
    HostArraySink array;
    Check(document->WriteSnapshotBytes(false, &array), "snapshot");
    Check(CalculateFingerprintOfBytes(array.data(), static_cast<int>(array.size()), &fingerprint),
          "parse");
  }
  benchmark::DoNotOptimize(fingerprint);
}

void BM_PeakOverLoop(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool messages = state.range(1) == 0;
  // The host's bytes, outside the count as a Java array would be.
  const std::string input = AddedStrokes(size).SerializeAsString();
  double open_peak = 0;
  double loop_peak = 0;
  for (auto _ : state) {
    const int64_t before = g_live.load();
    g_peak = before;
    // The whole snapshot parsed, then read; or, as nativeCreateInMemoryDocument,
    // read one bundle at a time.
    const std::shared_ptr<SingleUserDocument> document = OpenFromSnapshotBytes(input, !messages);
    Check(document != nullptr, "read");
    const int64_t opened = g_live.load() - before;
    open_peak = static_cast<double>(g_peak.load() - before) / static_cast<double>(opened);
    g_peak = g_live.load();
    const proto::ElementBundle stroke = StrokeNumber(size);
    for (int i = 0; i < 3; ++i) {
      Check(document->Add(stroke, ""), "stroke");
      WholeDocumentCalls(document.get(), messages);
      Check(document->Undo(), "undo");
      WholeDocumentCalls(document.get(), messages);
      Check(document->Redo(), "redo");
      WholeDocumentCalls(document.get(), messages);
      Check(document->Undo(), "undo");
    }
    loop_peak = static_cast<double>(g_peak.load() - before) / static_cast<double>(opened);
  }
  state.counters["open_peak_over_opened"] = open_peak;
  state.counters["loop_peak_over_opened"] = loop_peak;
}
// The message path at the smaller sizes only: at 50k it takes seconds.
BENCHMARK(BM_PeakOverLoop)
    ->ArgNames({"strokes", "path"})
    ->ArgsProduct({{1000, 10000}, {0}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOverLoop)
    ->ArgNames({"strokes", "path"})
    ->ArgsProduct({{1000, 10000, 50000}, {1}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
