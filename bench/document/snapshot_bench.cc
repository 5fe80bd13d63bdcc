// Writing (the bytes as the host gets them) and reading a 10k-element
// snapshot through a document, against a plain serialize and parse of the
// same snapshot message. The strokes are
// real one-quad strokes, so reading takes the path documents take and no
// element is refused.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/public/testing/stroke_bundle.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;

constexpr int kElements = 10000;

std::shared_ptr<SingleUserDocument> FilledDocument() {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  const proto::ElementBundle stroke = quillora::testing::StrokeBundle(
      "", rect::FromPoints(0, 0, 6, 6), glm::vec4(0, 0, 0.5f, 0.5f));
  for (int i = 0; i < kElements; ++i) {
    proto::ElementBundle bundle = stroke;
    bundle.set_uuid(StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i));
    bundle.mutable_transform()->set_tx(static_cast<float>(i));
    if (!document->Add(bundle, "")) {
      std::fprintf(stderr, "snapshot benchmark: element %d refused\n", i);
      std::abort();
    }
  }
  return document;
}

// Built once for all benchmarks and repetitions.
SingleUserDocument& Filled() {
  static const auto document = FilledDocument();
  return *document;
}

const proto::Snapshot& FilledSnapshot() {
  static const proto::Snapshot* snapshot = new proto::Snapshot(Filled().GetSnapshot(false));
  return *snapshot;
}

void BM_DocumentWritesSnapshot(benchmark::State& state) {
  SingleUserDocument* document = &Filled();
  for (auto _ : state) {
    benchmark::DoNotOptimize(document->GetSnapshotBytes(false));
  }
}
BENCHMARK(BM_DocumentWritesSnapshot)->Unit(benchmark::kMillisecond);

void BM_PlainSerialize(benchmark::State& state) {
  const proto::Snapshot& snapshot = FilledSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(snapshot.SerializeAsString());
}
BENCHMARK(BM_PlainSerialize)->Unit(benchmark::kMillisecond);

void BM_DocumentReadsSnapshot(benchmark::State& state) {
  const std::string bytes = FilledSnapshot().SerializeAsString();
  for (auto _ : state) {
    proto::Snapshot snapshot;
    snapshot.ParseFromString(bytes);
    benchmark::DoNotOptimize(
        SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot));
  }
}
BENCHMARK(BM_DocumentReadsSnapshot)->Unit(benchmark::kMillisecond);

void BM_PlainParse(benchmark::State& state) {
  const std::string bytes = FilledSnapshot().SerializeAsString();
  for (auto _ : state) {
    proto::Snapshot snapshot;
    benchmark::DoNotOptimize(snapshot.ParseFromString(bytes));
  }
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

}  // namespace
