// The whole-document calls of the host, at 1k, 10k and 50k strokes (times per
// element, but for the count): the
// element count, the snapshot bytes as nativeGetSnapshot gives them and the
// fingerprint of snapshot bytes as nativeCalculateFingerprint computes it,
// each beside its floor (serializing the already built snapshot of the same
// document; hashing the same fingerprint input). Then a stroke, its undo and
// its redo with those calls between them.
//
// The process holds, besides the document, a heap shaped like an opened
// scene's: per stroke a copy of its bundle, its vertices and its id in a
// table, allocated after the document with short-lived blocks freed among
// them. The scene itself needs a GL context; its heap is what slows the
// allocator down.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "whole_document_fixture.h"
#include "public/document/storage/snapshot_sink.h"
#include "public/fingerprint/fingerprint.h"

namespace {

using namespace quillora;
using namespace quillora::bench;
using Clock = std::chrono::steady_clock;

struct SceneEntry {
  proto::ElementBundle bundle;
  std::vector<float> vertices;
};

struct Opened {
  std::shared_ptr<SingleUserDocument> document;
  std::unordered_map<std::string, SceneEntry> scene;
};

void HoldScene(int size, Opened* opened) {
  opened->scene.reserve(static_cast<size_t>(size));
  std::vector<std::unique_ptr<std::string>> passing;
  for (int i = 0; i < size; ++i) {
    passing.push_back(std::make_unique<std::string>(200 + i % 300, 'x'));
    SceneEntry& entry = opened->scene[StrokeUuid(i)];
    entry.bundle = StrokeNumber(i);
    entry.vertices.assign(48 + i % 64, 0.5f);
    if (i % 2 == 1) passing[static_cast<size_t>(i - 1)].reset();
  }
}

// One opened document (and scene heap) per size, made once per process.
Opened& OpenedOf(int size) {
  static auto* opened = new std::map<int, Opened>();
  auto found = opened->find(size);
  if (found == opened->end()) {
    found = opened->emplace(size, Opened()).first;
    found->second.document = OpenedDocument(size);
    HoldScene(size, &found->second);
  }
  return found->second;
}

// What nativeGetSnapshot hands the host: the bytes written once, sized
// first, into the host's new array (here a string of that size).
std::string SnapshotBytes(SingleUserDocument* document) {
  std::string bytes;
  StringSnapshotSink sink(&bytes);
  Check(document->WriteSnapshotBytes(false, &sink), "snapshot");
  return bytes;
}

// What nativeCalculateFingerprint computes from the host's bytes.
uint64_t FingerprintOfBytes(const std::string& bytes) {
  uint64_t fingerprint = 0;
  Check(CalculateFingerprintOfBytes(bytes.data(), static_cast<int>(bytes.size()), &fingerprint),
        "parse");
  return fingerprint;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
}

// The benchmarks of whole-document calls report the time of one call per
// element (manual time), so that sizes compare directly. Each iteration makes
// as many calls as cover 50,000 elements, so that every size takes about as
// long and the manual time adds up.
constexpr int kElementsPerIteration = 50000;

void PerElementSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(
      benchmark::kNanosecond);
}

template <typename Call>
void TimePerElement(benchmark::State& state, Call call) {
  const int size = static_cast<int>(state.range(0));
  const int calls = std::max(1, kElementsPerIteration / size);
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() /
                           (static_cast<double>(calls) * size));
  }
}

void BM_GetElementCount(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  SingleUserDocument* document = OpenedOf(size).document.get();
  for (auto _ : state) {
    const int count = document->GetElementCount();
    if (count != size) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_GetElementCount)->Apply(Sizes);

void BM_GetSnapshot(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  TimePerElement(state, [document] { benchmark::DoNotOptimize(SnapshotBytes(document)); });
}
BENCHMARK(BM_GetSnapshot)->Apply(PerElementSizes);

// The same bytes as a string of the document's own making (one walk that
// computes the fingerprint on the way; the native's path above walks twice,
// the fingerprint first, to size the host's array).
void BM_GetSnapshotString(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  TimePerElement(state,
                 [document] { benchmark::DoNotOptimize(document->GetSnapshotBytes(false)); });
}
BENCHMARK(BM_GetSnapshotString)->Apply(PerElementSizes);

// The snapshot message without history, as an engine takes it to replay the
// document's elements.
void BM_GetSnapshotMessage(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  TimePerElement(state, [document] { benchmark::DoNotOptimize(document->GetSnapshot(true)); });
}
BENCHMARK(BM_GetSnapshotMessage)->Apply(PerElementSizes);

// Floor: the serialization alone, of the snapshot the document gives.
void BM_SerializeBuiltSnapshot(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  const proto::Snapshot snapshot = document->GetSnapshot(false);
  TimePerElement(state, [&snapshot] { benchmark::DoNotOptimize(snapshot.SerializeAsString()); });
}
BENCHMARK(BM_SerializeBuiltSnapshot)->Apply(PerElementSizes);

void BM_FingerprintOfSnapshotBytes(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  const std::string bytes = SnapshotBytes(document);
  const uint64_t expected = static_cast<uint64_t>(document->GetSnapshot(true).fingerprint());
  bool right = true;
  TimePerElement(state, [&] { right = right && FingerprintOfBytes(bytes) == expected; });
  if (!right) state.SkipWithError("wrong fingerprint");
}
BENCHMARK(BM_FingerprintOfSnapshotBytes)->Apply(PerElementSizes);

// Floor: the same uuids and transforms, already in memory, through the
// fingerprint.
void BM_HashFingerprintInput(benchmark::State& state) {
  SingleUserDocument* document = OpenedOf(static_cast<int>(state.range(0))).document.get();
  const proto::Snapshot snapshot = document->GetSnapshot(true);
  std::vector<std::pair<std::string, proto::AffineTransform>> input;
  for (const proto::ElementBundle& bundle : snapshot.element()) {
    input.emplace_back(bundle.uuid(), bundle.transform());
  }
  const uint64_t expected = static_cast<uint64_t>(snapshot.fingerprint());
  bool right = true;
  TimePerElement(state, [&] {
    Fingerprinter fingerprinter;
    for (const auto& element : input) fingerprinter.AddTransform(element.first, element.second);
    right = right && fingerprinter.GetFingerprint().first == expected;
  });
  if (!right) state.SkipWithError("wrong fingerprint");
}
BENCHMARK(BM_HashFingerprintInput)->Apply(PerElementSizes);

// A stroke, its undo and its redo, each after the host's whole-document calls
// (count, snapshot bytes, their fingerprint); only the edit named is timed.
// The stroke keeps one uuid, revived by each add, so the document keeps its
// size.
enum Edit { kStroke = 0, kUndo = 1, kRedo = 2 };

long MinorFaults() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

template <typename Step>
double Seconds(Step step, long* faults) {
  const long before = MinorFaults();
  const auto start = Clock::now();
  step();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *faults += MinorFaults() - before;
  return seconds;
}

void WholeDocumentCalls(SingleUserDocument* document) {
  benchmark::DoNotOptimize(document->GetElementCount());
  const std::string bytes = SnapshotBytes(document);
  benchmark::DoNotOptimize(FingerprintOfBytes(bytes));
}

void BM_EditBetweenWholeCalls(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Edit timed = static_cast<Edit>(state.range(1));
  SingleUserDocument* document = OpenedOf(size).document.get();
  const proto::ElementBundle stroke = StrokeNumber(size);
  long faults[3] = {0, 0, 0};
  for (auto _ : state) {
    double seconds = 0;
    WholeDocumentCalls(document);
    const double add = Seconds([&] { Check(document->Add(stroke, ""), "stroke"); }, &faults[0]);
    WholeDocumentCalls(document);
    const double undo = Seconds([&] { Check(document->Undo(), "undo"); }, &faults[1]);
    WholeDocumentCalls(document);
    const double redo = Seconds([&] { Check(document->Redo(), "redo"); }, &faults[2]);
    seconds = timed == kStroke ? add : timed == kUndo ? undo : redo;
    // Back to the opened document: the stroke dead again, nothing to redo.
    Check(document->Undo(), "undo");
    state.SetIterationTime(seconds);
  }
  // Page faults of the timed edit: fresh pages show here.
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(faults[timed]), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditBetweenWholeCalls)
    ->ArgNames({"strokes", "edit"})
    ->ArgsProduct({{1000, 50000}, {kStroke, kUndo, kRedo}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);

// The same edits, each after the same 64 MB of other memory has been written
// instead of the whole-document calls: the caches are as cold at 1k as at
// 50k, so the rows show what the edit itself costs cold at either size.
void SweepCaches() {
  static auto* other = new std::vector<char>(size_t{64} << 20, 1);
  for (size_t i = 0; i < other->size(); i += 64) ++(*other)[i];
  benchmark::ClobberMemory();
}

void BM_EditAfterMemorySweep(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Edit timed = static_cast<Edit>(state.range(1));
  SingleUserDocument* document = OpenedOf(size).document.get();
  const proto::ElementBundle stroke = StrokeNumber(size);
  long faults = 0;
  for (auto _ : state) {
    SweepCaches();
    const double add = Seconds([&] { Check(document->Add(stroke, ""), "stroke"); }, &faults);
    SweepCaches();
    const double undo = Seconds([&] { Check(document->Undo(), "undo"); }, &faults);
    SweepCaches();
    const double redo = Seconds([&] { Check(document->Redo(), "redo"); }, &faults);
    Check(document->Undo(), "undo");
    state.SetIterationTime(timed == kStroke ? add : timed == kUndo ? undo : redo);
  }
}
BENCHMARK(BM_EditAfterMemorySweep)
    ->ArgNames({"strokes", "edit"})
    ->ArgsProduct({{1000, 50000}, {kStroke, kUndo, kRedo}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
