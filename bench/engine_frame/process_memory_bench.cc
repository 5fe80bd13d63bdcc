// The resident size of one process holding a document and its opened scene
// (a triple-buffered engine on the pbuffer of the GL harness), and the peak
// of a loop of what a host does with it: a stroke, its undo and its redo,
// each followed by the whole-document calls (the count, the snapshot bytes
// into a new array of the host's, their fingerprint from a copy of that
// array, as the natives take a Java array's elements).
//
// Counters, in MB and as ratios of the resident size after the open
// (VmRSS once the scene holds every stroke and the host's bytes are gone):
//   opened_mb: that resident size;
//   open_peak: the high-water mark (VmHWM) of the open over it;
//   loop_peak: the high-water mark of the loop over it;
//   open_peak_mb: the open's high-water mark itself.
// Each run is a child process of its own (the GL context is made there), so
// that no earlier run's memory counts as its own; the open's own leftovers do
// count, as they would in an app.
// path:0 opens and writes as the natives did before: the whole snapshot
// parsed, then the document made from it; the bytes written into a string,
// then copied into the host's array. path:1 as they do now: the document
// read from the bytes one bundle at a time, the bytes written once into the
// host's array.
//
// The high-water mark is reset through /proc/self/clear_refs before each
// part; where the kernel refuses, the counters are not reported.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "public/fingerprint/fingerprint.h"
#include "snapshot_host.h"

namespace {

using namespace quillora;
using namespace quillora::bench;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "process memory benchmark: %s\n", what);
  std::abort();
}

// A line of /proc/self/status in kB.
double StatusMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length + 1) / 1024.0;
  }
  return 0;
}

// Starts a new high-water mark at the present resident size.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void WholeDocumentCalls(SingleUserDocument* document, bool now) {
  benchmark::DoNotOptimize(document->GetElementCount());
  HostArraySink array;
  if (now) {
    Check(document->WriteSnapshotBytes(false, &array), "snapshot");
  } else {
    const std::string bytes = document->GetSnapshotBytes(false);
    array.Begin(bytes.size());
    array.Append(bytes.data(), bytes.size());
  }
  const size_t size = array.size();
  // The native's copy of the array's elements.
  std::unique_ptr<char[]> elements(new char[size]);
  std::memcpy(elements.get(), array.data(), size);
  uint64_t fingerprint = 0;
  Check(CalculateFingerprintOfBytes(elements.get(), static_cast<int>(size), &fingerprint),
        "fingerprint");
  benchmark::DoNotOptimize(fingerprint);
}

std::string SnapshotOf(int strokes) {
  proto::Snapshot snapshot;
  proto::Rect* page = snapshot.mutable_page_properties()->mutable_bounds();
  page->set_xhigh(kSceneSize);
  page->set_yhigh(kSceneSize);
  for (int i = 0; i < strokes; ++i) {
    *snapshot.add_element() = quillora::testing::StrokeBundle(SceneUuid(i), SceneQuad(i),
                                                              kSceneColor);
    snapshot.add_element_state_index(proto::ALIVE);
  }
  return snapshot.SerializeAsString();
}

struct Opened {
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
  std::shared_ptr<quillora::testing::FakeClock> clock =
      std::make_shared<quillora::testing::FakeClock>();
  std::shared_ptr<SingleUserDocument> document;
  std::unique_ptr<QEngine> engine;
  std::shared_ptr<SceneGraph> graph;

  size_t SceneSize() const { return graph->element_index().GetOrderedIds().size(); }
  // Frames until the scene holds `count` elements.
  void DrawUntil(size_t count) {
    for (int i = 0; i < 1000000 && SceneSize() != count; ++i) {
      clock->now += 1.0 / 60;
      engine->draw(clock->now);
    }
    Check(SceneSize() == count, "the scene did not follow the document");
    for (int i = 0; i < 3; ++i) {
      clock->now += 1.0 / 60;
      engine->draw(clock->now);
    }
  }
};

struct Measured {
  double opened_mb = 0, open_peak_mb = 0, loop_peak_mb = 0;
  bool reset = true;
};

Measured OpenAndLoop(int strokes, bool now) {
  Measured m;
  Opened o;
  o.engine = MakeSceneEngine(
      o.host, o.clock, std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>()));
  o.graph = o.engine->root_controller().services().GetShared<SceneGraph>();
  m.reset = ResetPeak() && m.reset;
  {
    const std::string bytes = SnapshotOf(strokes);
    o.document = OpenFromSnapshotBytes(bytes, now);
    Check(o.document != nullptr, "read");
    o.engine->setDocument(o.document);
    o.DrawUntil(static_cast<size_t>(strokes));
  }
  m.opened_mb = StatusMb("VmRSS:");
  m.open_peak_mb = StatusMb("VmHWM:");
  m.reset = ResetPeak() && m.reset;
  const proto::ElementBundle stroke =
      quillora::testing::StrokeBundle(SceneUuid(strokes), SceneQuad(strokes), kSceneColor);
  const size_t n = static_cast<size_t>(strokes);
  for (int i = 0; i < 2; ++i) {
    Check(o.document->Add(stroke, ""), "stroke");
    o.DrawUntil(n + 1);
    WholeDocumentCalls(o.document.get(), now);
    Check(o.document->Undo(), "undo");
    o.DrawUntil(n);
    WholeDocumentCalls(o.document.get(), now);
    Check(o.document->Redo(), "redo");
    o.DrawUntil(n + 1);
    WholeDocumentCalls(o.document.get(), now);
    Check(o.document->Undo(), "undo");
    o.DrawUntil(n);
  }
  m.loop_peak_mb = StatusMb("VmHWM:");
  return m;
}

void BM_ProcessPeakOverLoop(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  const bool now = state.range(1) != 0;
  Measured m;
  for (auto _ : state) {
    int pipe_ends[2];
    Check(pipe(pipe_ends) == 0, "pipe");
    const pid_t child = fork();
    Check(child >= 0, "fork");
    if (child == 0) {
      close(pipe_ends[0]);
      const Measured measured = OpenAndLoop(strokes, now);
      const bool written =
          write(pipe_ends[1], &measured, sizeof(measured)) == static_cast<ssize_t>(sizeof(measured));
      _exit(written ? 0 : 1);
    }
    close(pipe_ends[1]);
    const bool read_all =
        read(pipe_ends[0], &m, sizeof(m)) == static_cast<ssize_t>(sizeof(m));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Check(read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the measuring child failed");
  }
  if (!m.reset) {
    state.SkipWithError("the kernel does not reset the high-water mark");
    return;
  }
  state.counters["opened_mb"] = m.opened_mb;
  state.counters["open_peak_mb"] = m.open_peak_mb;
  state.counters["open_peak"] = m.open_peak_mb / m.opened_mb;
  state.counters["loop_peak"] = m.loop_peak_mb / m.opened_mb;
}
// One run each: the counters are sizes. The earlier path at the smaller
// sizes only, which keeps the binary within seconds.
BENCHMARK(BM_ProcessPeakOverLoop)
    ->ArgNames({"strokes", "path"})
    ->ArgsProduct({{1000, 10000}, {0}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessPeakOverLoop)
    ->ArgNames({"strokes", "path"})
    ->ArgsProduct({{1000, 10000, 50000}, {1}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
