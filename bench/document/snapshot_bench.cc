// Writing and reading a 10k-element snapshot through a document, against a
// plain serialize and parse of the same snapshot message.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;

constexpr int kElements = 10000;

std::shared_ptr<SingleUserDocument> FilledDocument() {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (int i = 0; i < kElements; ++i) {
    proto::ElementBundle bundle;
    bundle.set_uuid(StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i));
    bundle.mutable_transform()->set_tx(static_cast<float>(i));
    proto::Stroke* stroke = bundle.mutable_element()->mutable_stroke();
    stroke->mutable_lod()->Add()->set_ctm_blob(std::string(200, 'x'));
    for (int p = 0; p < 20; ++p) stroke->add_x(p);
    document->Add(bundle, "");
  }
  return document;
}

void BM_DocumentWritesSnapshot(benchmark::State& state) {
  const auto document = FilledDocument();
  for (auto _ : state) {
    benchmark::DoNotOptimize(document->GetSnapshot(false).SerializeAsString());
  }
}
BENCHMARK(BM_DocumentWritesSnapshot)->Unit(benchmark::kMillisecond);

void BM_PlainSerialize(benchmark::State& state) {
  const proto::Snapshot snapshot = FilledDocument()->GetSnapshot(false);
  for (auto _ : state) benchmark::DoNotOptimize(snapshot.SerializeAsString());
}
BENCHMARK(BM_PlainSerialize)->Unit(benchmark::kMillisecond);

void BM_DocumentReadsSnapshot(benchmark::State& state) {
  const std::string bytes = FilledDocument()->GetSnapshot(false).SerializeAsString();
  for (auto _ : state) {
    proto::Snapshot snapshot;
    snapshot.ParseFromString(bytes);
    benchmark::DoNotOptimize(
        SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot));
  }
}
BENCHMARK(BM_DocumentReadsSnapshot)->Unit(benchmark::kMillisecond);

void BM_PlainParse(benchmark::State& state) {
  const std::string bytes = FilledDocument()->GetSnapshot(false).SerializeAsString();
  for (auto _ : state) {
    proto::Snapshot snapshot;
    benchmark::DoNotOptimize(snapshot.ParseFromString(bytes));
  }
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

}  // namespace
