// What one edit costs in documents of 1,000, 10,000 and 50,000 real one-quad
// strokes: add, undo, redo, remove, set the transform of and replace one
// element; then whole documents built by Add, made from a snapshot and, as
// the floor, the plain parse of that snapshot. The documents are made from
// snapshots, so that a document whose edits grow with its size can still be
// measured at 50,000.
//
// Each edit is timed on its own (manual time); the step that puts the
// document back (the undo of a remove, the redo of an undo) is not timed, so
// the document keeps its size over the iterations. Adds are the exception:
// they grow the document, so they run a fixed number of times on a fresh one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/testing/stroke_bundle.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;
using Clock = std::chrono::steady_clock;

constexpr int kAddsPerRun = 100;

std::string Uuid(int i) { return StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i); }

const proto::ElementBundle& Stroke() {
  static const proto::ElementBundle* stroke = new proto::ElementBundle(
      quillora::testing::StrokeBundle("", rect::FromPoints(0, 0, 6, 6), glm::vec4(0, 0, 0.5f, 0.5f)));
  return *stroke;
}

proto::ElementBundle StrokeNumber(int i) {
  proto::ElementBundle bundle = Stroke();
  bundle.set_uuid(Uuid(i));
  bundle.mutable_transform()->set_tx(static_cast<float>(i));
  return bundle;
}

// The snapshot of a document that got `size` strokes by Add, one on top of
// the other: the strokes, their states and the undo stack of their adds.
proto::Snapshot BuildSnapshot(int size) {
  proto::Snapshot snapshot;
  snapshot.mutable_page_properties();
  for (int i = 0; i < size; ++i) {
    *snapshot.add_element() = StrokeNumber(i);
    snapshot.add_element_state_index(proto::ALIVE);
    proto::AddAction* add = snapshot.add_undo_action()->mutable_add_action();
    add->set_uuid(Uuid(i));
    add->set_below_uuid("");
  }
  return snapshot;
}

const proto::Snapshot& SnapshotOf(int size) {
  static auto* snapshots = new std::map<int, proto::Snapshot>();
  auto found = snapshots->find(size);
  if (found == snapshots->end()) found = snapshots->emplace(size, BuildSnapshot(size)).first;
  return found->second;
}

std::shared_ptr<SingleUserDocument> FreshDocument(int size) {
  auto document = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(),
                                                         SnapshotOf(size));
  if (document->IsEmpty() != (size == 0)) {
    std::fprintf(stderr, "edit benchmark: snapshot of %d strokes not read\n", size);
    std::abort();
  }
  return document;
}

// One document per size for the edits that leave it as they found it.
SingleUserDocument& SharedDocument(int size) {
  static auto* documents = new std::map<int, std::shared_ptr<SingleUserDocument>>();
  auto found = documents->find(size);
  if (found == documents->end()) found = documents->emplace(size, FreshDocument(size)).first;
  return *found->second;
}

void Check(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "edit benchmark: %s refused\n", what);
  std::abort();
}

template <typename Step>
double Seconds(Step step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// A new stroke on top.
void BM_Add(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  auto document = FreshDocument(size);
  int next = size;
  for (auto _ : state) {
    const proto::ElementBundle bundle = StrokeNumber(next++);
    state.SetIterationTime(Seconds([&] { Check(document->Add(bundle, ""), "add"); }));
  }
}
BENCHMARK(BM_Add)->Apply(Sizes)->Iterations(kAddsPerRun);

// Undo of the add on top of the undo stack, and its redo.
void BM_Undo(benchmark::State& state) {
  SingleUserDocument& document = SharedDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { Check(document.Undo(), "undo"); }));
    Check(document.Redo(), "redo");
  }
}
BENCHMARK(BM_Undo)->Apply(Sizes);

void BM_Redo(benchmark::State& state) {
  SingleUserDocument& document = SharedDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Check(document.Undo(), "undo");
    state.SetIterationTime(Seconds([&] { Check(document.Redo(), "redo"); }));
  }
}
BENCHMARK(BM_Redo)->Apply(Sizes);

// The stroke in the middle of the z-order.
void BM_Remove(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  SingleUserDocument& document = SharedDocument(size);
  const std::vector<std::string> middle{Uuid(size / 2)};
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { Check(document.Remove(middle), "remove"); }));
    Check(document.Undo(), "undo of remove");
  }
}
BENCHMARK(BM_Remove)->Apply(Sizes);

void BM_SetTransforms(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  SingleUserDocument& document = SharedDocument(size);
  proto::ElementMutation mutation;
  mutation.add_uuid(Uuid(size / 2));
  *mutation.add_transform() = StrokeNumber(size + 1).transform();
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { Check(document.ApplyMutation(mutation), "mutation"); }));
    Check(document.Undo(), "undo of mutation");
  }
}
BENCHMARK(BM_SetTransforms)->Apply(Sizes);

// The stroke in the middle replaced by one other; the undo leaves that one
// dead, and the next replace revives it, so the document keeps its size.
void BM_Replace(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  SingleUserDocument& document = SharedDocument(size);
  const std::vector<proto::ElementBundle> replacement{StrokeNumber(size + 1)};
  const std::vector<std::string> middle{Uuid(size / 2)};
  for (auto _ : state) {
    state.SetIterationTime(
        Seconds([&] { Check(document.Replace(replacement, middle), "replace"); }));
    Check(document.Undo(), "undo of replace");
  }
}
BENCHMARK(BM_Replace)->Apply(Sizes);

// Whole documents: built stroke by stroke, made from the snapshot of the
// same document, and the parse of that snapshot's bytes. Only the making is
// timed: the destruction of what was made (its many small blocks handed back
// to the allocator) is not part of any of the three.
void Whole(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_BuildByAdd(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::vector<proto::ElementBundle> strokes;
  for (int i = 0; i < size; ++i) strokes.push_back(StrokeNumber(i));
  for (auto _ : state) {
    std::shared_ptr<SingleUserDocument> document;
    state.SetIterationTime(Seconds([&] {
      document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
      for (const proto::ElementBundle& stroke : strokes) Check(document->Add(stroke, ""), "add");
    }));
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_BuildByAdd)->Apply(Whole);

// The same by the engine's event for each drawn stroke: stored as it comes,
// without the decoding of the stroke that a host's add goes through.
void BM_BuildByEngineAdd(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::vector<proto::ElementBundle> strokes;
  for (int i = 0; i < size; ++i) strokes.push_back(StrokeNumber(i));
  proto::SourceDetails engine;
  engine.set_origin(proto::SourceDetails::ENGINE);
  for (auto _ : state) {
    std::shared_ptr<SingleUserDocument> document;
    state.SetIterationTime(Seconds([&] {
      document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
      for (const proto::ElementBundle& stroke : strokes) document->ElementAdded(stroke, "", engine);
    }));
    Check(!document->IsEmpty(), "engine add");
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_BuildByEngineAdd)->Apply(Whole);

void BM_CreateFromSnapshot(benchmark::State& state) {
  const proto::Snapshot& snapshot = SnapshotOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::shared_ptr<SingleUserDocument> document;
    state.SetIterationTime(Seconds([&] {
      document =
          SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
    }));
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_CreateFromSnapshot)->Apply(Whole);

void BM_PlainParse(benchmark::State& state) {
  const std::string bytes = SnapshotOf(static_cast<int>(state.range(0))).SerializeAsString();
  for (auto _ : state) {
    proto::Snapshot snapshot;
    state.SetIterationTime(Seconds([&] { Check(snapshot.ParseFromString(bytes), "parse"); }));
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_PlainParse)->Apply(Whole);

}  // namespace
