// Opening a document as an app does: the snapshot's bytes are parsed, a
// document is made from them, a new engine is given it, and frames are drawn
// until every element is in the scene and the host has heard of each. The
// documents hold N copies of one real finger stroke (drawn once through the
// line tool) under new uuids, for N of 1k, 10k and 50k.
//
// The open and its floor report their time per stroke (manual time divided
// by N), so the 50k row against the 1k row says whether the open grows
// linearly. The floor is what no open can skip: the document made from the
// bytes, and the worker's conversion of every element run alone.
//
// The conversion of that one stroke is also set against the stroke check,
// the decode of its meshes that a host's add goes through, and against its
// floor: the check plus zlib's own work on the arrays the host's record packs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/input/input_data.h"
#include "engine/processing/element_converters/bundle_proto_converter.h"
#include "engine/processing/scene_element_adder.h"
#include "engine/scene/data/common/stroke.h"
#include "engine_scene.h"
#include "meshblob/testing/blob_pieces.h"

namespace {

using namespace quillora;
using quillora::bench::kSceneSize;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "open benchmark: %s\n", what);
  std::abort();
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Keeps what the engine tells the host of added elements.
class RecordingHost : public GLHost {
 public:
  void ElementAdded(const proto::ElementBundle& bundle, const std::string&,
                    const proto::SourceDetails&) override {
    ++added;
    last = bundle;
  }
  int added = 0;
  proto::ElementBundle last;
};

// A triple-buffered engine on the pbuffer with its own empty document.
struct Engine {
  Engine() {
    engine = quillora::bench::MakeSceneEngine(
        host, clock, std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>()));
    graph = engine->root_controller().services().GetShared<SceneGraph>();
    // As an app that keeps its own copy: told of each element the document
    // brings in, with its compressed meshes.
    proto::Command callbacks;
    proto::SetCallbackFlags* set = callbacks.mutable_set_callback_flags();
    set->mutable_source_details()->set_origin(proto::SourceDetails::HOST);
    set->mutable_callback_flags()->set_attach_compressed_data(true);
    engine->handleCommand(callbacks);
  }

  void Frame() {
    clock->now += 1.0 / 60;
    engine->draw(clock->now);
  }

  size_t SceneSize() const { return graph->element_index().GetOrderedIds().size(); }

  std::shared_ptr<quillora::testing::FakeClock> clock =
      std::make_shared<quillora::testing::FakeClock>();
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::unique_ptr<QEngine> engine;
  std::shared_ptr<SceneGraph> graph;
};

// One finger stroke of 32 samples across the page, as the host is told of it.
proto::ElementBundle DrawTouchStroke() {
  Engine e;
  proto::Command page;
  page.mutable_page_bounds()->set_xhigh(kSceneSize);
  page.mutable_page_bounds()->set_yhigh(kSceneSize);
  e.engine->handleCommand(page);
  proto::Command tool;
  proto::ToolParams* params = tool.mutable_tool_params();
  params->set_tool(proto::Line);
  params->set_brush_type(proto::ROUND_BRUSH);
  params->set_rgba(0x000000FFu);
  params->mutable_line_size()->set_size(3);
  e.engine->handleCommand(tool);
  double time = e.clock->now;
  for (int i = 0; i < 32; ++i) {
    const uint32_t flags =
        i == 0 ? input::TDown | input::InContact : (i == 31 ? input::TUp : input::InContact);
    time += 1.0 / 120;
    e.engine->dispatchInput(input::kTouchInputType, 1, flags, time, 30.0f + 6.0f * i,
                            60.0f + 2.0f * i, 0, 1, 0, 0);
  }
  e.clock->now = time;
  for (int i = 0; i < 10000 && e.host->added == 0; ++i) {
    e.Frame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Check(e.host->added == 1, "the line tool stroke did not reach the host");
  Check(Stroke::CheckProtoBundle(e.host->last) == Stroke::Check::kDecodes,
        "the line tool stroke does not decode");
  return e.host->last;
}

const proto::ElementBundle& TouchStroke() {
  static const auto* stroke = new proto::ElementBundle(DrawTouchStroke());
  return *stroke;
}

std::string UuidOf(int i) {
  char uuid[40];
  std::snprintf(uuid, sizeof(uuid), "0a1b2c3d-0000-4000-8000-%012x", i);
  return uuid;
}

// The snapshot bytes of `strokes` copies of the stroke, with the page; made
// once per size.
const std::string& SnapshotBytes(int strokes) {
  static auto* made = new std::map<int, std::string>();
  std::string& bytes = (*made)[strokes];
  if (!bytes.empty()) return bytes;
  proto::Snapshot snapshot;
  proto::Rect* page = snapshot.mutable_page_properties()->mutable_bounds();
  page->set_xhigh(kSceneSize);
  page->set_yhigh(kSceneSize);
  for (int i = 0; i < strokes; ++i) {
    proto::ElementBundle* bundle = snapshot.add_element();
    *bundle = TouchStroke();
    bundle->set_uuid(UuidOf(i));
  }
  bytes = snapshot.SerializeAsString();
  return bytes;
}

std::shared_ptr<SingleUserDocument> DocumentFrom(const std::string& bytes) {
  proto::Snapshot snapshot;
  Check(snapshot.ParseFromString(bytes), "parse");
  return SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
}

// The whole open. Counters: the milliseconds of the document's making, of
// setDocument, of the frames until the last element, and the frames drawn.
void BM_OpenPerStroke(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  const std::string& bytes = SnapshotBytes(strokes);
  double create = 0, set = 0, frames = 0, frame_count = 0;
  for (auto _ : state) {
    auto e = std::make_unique<Engine>();
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SingleUserDocument> document = DocumentFrom(bytes);
    const auto created = std::chrono::steady_clock::now();
    e->engine->setDocument(document);
    const auto linked = std::chrono::steady_clock::now();
    int drawn = 0;
    while (e->host->added < strokes && drawn < 1000000) {
      e->Frame();
      ++drawn;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(end - start) / strokes);
    Check(e->host->added == strokes && e->SceneSize() == static_cast<size_t>(strokes),
          "the open did not bring every element into the scene");
    create += Seconds(created - start);
    set += Seconds(linked - created);
    frames += Seconds(end - linked);
    frame_count += drawn;
    state.PauseTiming();
    e.reset();
    document.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["create_ms"] = create * 1e3 / n;
  state.counters["set_document_ms"] = set * 1e3 / n;
  state.counters["frames_ms"] = frames * 1e3 / n;
  state.counters["frames"] = frame_count / n;
}

// The document made from the bytes, then the worker's part of every
// element's adder (its conversion), one after the other on this thread.
void BM_OpenFloorPerStroke(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  const std::string& bytes = SnapshotBytes(strokes);
  proto::Snapshot snapshot;
  Check(snapshot.ParseFromString(bytes), "parse");
  for (auto _ : state) {
    auto e = std::make_unique<Engine>();
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SingleUserDocument> document = DocumentFrom(bytes);
    const auto created = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<SceneElementAdder>> adders;
    adders.reserve(strokes);
    for (const proto::ElementBundle& bundle : snapshot.element()) {
      adders.push_back(std::make_unique<SceneElementAdder>(
          std::make_unique<BundleProtoConverter>(bundle), e->graph, SourceDetails::FromHost(0),
          bundle.uuid(), kInvalidElementId));
    }
    const auto converting = std::chrono::steady_clock::now();
    for (const auto& adder : adders) adder->Execute();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime((Seconds(created - start) + Seconds(end - converting)) / strokes);
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    adders.clear();
    e.reset();
    document.reset();
    state.ResumeTiming();
  }
}

// Size by size, so that a size is measured with no larger open behind it.
// One open per repetition; the larger sizes repeat less, which keeps the
// binary within a minute (their own repetitions override the run's, and
// name the benchmark: /repeats:9 for 1k, the size whose open is shortest
// and so the most at the mercy of the machine's load).
const bool registered = [] {
  for (const auto& [strokes, repetitions] : {std::pair{1000, 9}, {10000, 3}, {50000, 1}}) {
    for (const auto& [name, run] : {std::pair{"BM_OpenFloorPerStroke", &BM_OpenFloorPerStroke},
                                    {"BM_OpenPerStroke", &BM_OpenPerStroke}}) {
      benchmark::RegisterBenchmark(name, run)
          ->Arg(strokes)->Iterations(1)->Repetitions(repetitions)->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

// The worker's part of one stroke's adder: its conversion to a processed
// line and, for a source the host is told of (as in the open above), the
// element record the host gets, its meshes encoded again.
void RunConvertOneStroke(benchmark::State& state, const SourceDetails& source) {
  Engine e;
  const proto::ElementBundle& bundle = TouchStroke();
  SceneElementAdder adder(std::make_unique<BundleProtoConverter>(bundle), e.graph, source,
                          bundle.uuid(), kInvalidElementId);
  for (auto _ : state) adder.Execute();
  state.counters["bundle_bytes"] = static_cast<double>(bundle.SerializeAsString().size());
}

void BM_ConvertOneStroke(benchmark::State& state) {
  RunConvertOneStroke(state, SourceDetails::FromHost(0));
}
BENCHMARK(BM_ConvertOneStroke);

// The same for a source the host is not told of: the conversion alone.
void BM_ConvertOneStrokeUntold(benchmark::State& state) {
  RunConvertOneStroke(state, SourceDetails::FromEngineInternal());
}
BENCHMARK(BM_ConvertOneStrokeUntold);

// The check of the same stroke: whether its meshes decode.
void BM_CheckOneStroke(benchmark::State& state) {
  const proto::ElementBundle& bundle = TouchStroke();
  for (auto _ : state) benchmark::DoNotOptimize(Stroke::CheckProtoBundle(bundle));
}
BENCHMARK(BM_CheckOneStroke);

// The floor of the conversion the host is told of: the check, and zlib
// deflating the arrays the host record's blobs pack, through one stream kept
// and reset for each (the strongest general way to make those bytes). The
// arrays are read back out of the record the adder writes, and deflating
// each is checked to give the record's own bytes.
void BM_ConvertOneStrokeFloor(benchmark::State& state) {
  const proto::ElementBundle& bundle = TouchStroke();
  const std::unique_ptr<ProcessedLine> line =
      BundleProtoConverter(bundle).CreateProcessedElement(ElementId(1));
  Check(line != nullptr, "the stroke does not convert");
  const Stroke record =
      Stroke::CreateFromProcessedLine(bundle.uuid(), *line, CallbackFlags(true, false, false));
  std::vector<quillora::testing::PackedArray> arrays;
  for (const proto::LOD& lod : record.message().lod()) {
    const std::string& blob = lod.ctm_blob();
    for (auto& a : quillora::testing::Mg2PackedArrays({blob.begin(), blob.end()})) {
      arrays.push_back(std::move(a));
    }
  }
  size_t most = 0;
  for (const auto& a : arrays) most = std::max<size_t>(most, compressBound(a.planes.size()));
  std::vector<uint8_t> out(most);
  z_stream stream{};
  Check(deflateInit(&stream, 4) == Z_OK, "deflateInit");
  const auto deflate_all = [&] {
    bool same = true;
    for (const auto& a : arrays) {
      deflateReset(&stream);
      stream.next_in = const_cast<Bytef*>(a.planes.data());
      stream.avail_in = static_cast<uInt>(a.planes.size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      same &= deflate(&stream, Z_FINISH) == Z_STREAM_END &&
              std::equal(a.packed.begin(), a.packed.end(), out.begin(), out.end() - stream.avail_out);
    }
    return same;
  };
  Check(deflate_all(), "the kept stream does not make the record's bytes");
  for (auto _ : state) {
    benchmark::DoNotOptimize(Stroke::CheckProtoBundle(bundle));
    benchmark::DoNotOptimize(deflate_all());
  }
  deflateEnd(&stream);
  size_t planes = 0;
  for (const auto& a : arrays) planes += a.planes.size();
  state.counters["arrays"] = static_cast<double>(arrays.size());
  state.counters["plane_bytes"] = static_cast<double>(planes);
}
BENCHMARK(BM_ConvertOneStrokeFloor);

}  // namespace

BENCHMARK_MAIN();
