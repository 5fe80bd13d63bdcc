// The snapshot bytes of documents of 1k, 10k and 50k real one-quad strokes
// with the undo history of their adds, as the host gets them, against a plain
// serialize of the snapshot message the document gives. The documents are
// restored from a snapshot rather than built by Add, so that each is ready in
// a fraction of a second (also under a profiler); they hold what a document
// built stroke by stroke holds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/public/testing/stroke_bundle.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;

// The snapshot of `count` strokes added one by one on top, as Add records them.
proto::Snapshot AddedStrokes(int count) {
  const proto::ElementBundle stroke = quillora::testing::StrokeBundle(
      "", rect::FromPoints(0, 0, 6, 6), glm::vec4(0, 0, 0.5f, 0.5f));
  proto::Snapshot snapshot;
  for (int i = 0; i < count; ++i) {
    proto::ElementBundle* bundle = snapshot.add_element();
    *bundle = stroke;
    bundle->set_uuid(StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i));
    bundle->mutable_transform()->set_tx(static_cast<float>(i));
    snapshot.add_element_state_index(proto::ALIVE);
    proto::AddAction* add = snapshot.add_undo_action()->mutable_add_action();
    add->set_uuid(bundle->uuid());
    add->set_below_uuid("");
  }
  return snapshot;
}

// One document per size, made once for all benchmarks and repetitions.
SingleUserDocument& Restored(int count) {
  static std::map<int, std::shared_ptr<SingleUserDocument>>* documents =
      new std::map<int, std::shared_ptr<SingleUserDocument>>;
  std::shared_ptr<SingleUserDocument>& document = (*documents)[count];
  if (document == nullptr) {
    document = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(),
                                                      AddedStrokes(count));
    if (document->GetElementCount() != count) {
      std::fprintf(stderr, "restored snapshot benchmark: elements refused\n");
      std::abort();
    }
  }
  return *document;
}

void BM_RestoredDocumentWritesSnapshot(benchmark::State& state) {
  SingleUserDocument* document = &Restored(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(document->GetSnapshotBytes(false));
  }
}
BENCHMARK(BM_RestoredDocumentWritesSnapshot)
    ->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PlainSerialize(benchmark::State& state) {
  const proto::Snapshot snapshot = Restored(static_cast<int>(state.range(0))).GetSnapshot(false);
  for (auto _ : state) benchmark::DoNotOptimize(snapshot.SerializeAsString());
}
BENCHMARK(BM_PlainSerialize)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
