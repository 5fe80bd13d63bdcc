/*
 * Times the encoding and decoding of stroke meshes, the check that a stroke decodes, the
 * conversion of a line into a mesh and the hand-off of a task to a worker. Each is set against a
 * bare version: zlib on the same byte planes, the tessellator alone, or a thread with a condition
 * variable. WavyLine feeds Converted, which feeds Fixture; Fixture encodes the mesh, takes the
 * blob apart into raw planes and packs them again, so the zlib loops get the data the codec
 * handles. That preparation stays outside the timed loops.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <glm/vec4.hpp>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/geometry/tess/tessellation.h"
#include "engine/processing/element_converters/line_converter.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/public/testing/stroke_bundle.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "meshblob/ctm.h"
#include "meshblob/testing/blob_pieces.h"

namespace quillora {
namespace {

// A wavy stroke of `points` centre points with a varying radius and colour.
FatLine WavyLine(int points) {
  FatLine line(20, TipType::Round, 30, 30);
  // Red swings between 0 and 1 with the input time, which advances 0.01 per point, so neighbouring
  // points differ slightly in colour.
  line.set_vertex_callback([](const vertex&, float, InputTimeS time, float, vertex* v,
                              std::vector<vertex>*) {
    v->color = glm::vec4(0.5f + 0.5f * std::sin(static_cast<float>(time)), 0.2f, 0.7f, 1.0f);
  });
  for (int i = 0; i < points; ++i) {
    line.set_radius(4 + 2 * std::sin(i * 0.3f), 0);
    line.Extrude(vertex(glm::vec2(3.0f * i, 20 * std::sin(i * 0.15f))), 0.01 * i, false, true);
  }
  line.BuildEndCap();
  return line;
}

std::unique_ptr<ProcessedLine> Converted(int points) {
  // The last three flags are all false here, while BM_LineConverter sets the first two of them, so
  // the meshes of the two need not match.
  LineConverter converter({WavyLine(points)}, glm::mat4(1.0f), nullptr, ColoredVertShader, false,
                          false, false);
  return converter.CreateProcessedElement(ElementId(5));
}

// Shared by BM_LodEncode and Fixture, so the floors unpack blobs encoded with the same flags as
// the timed ones.
const CallbackFlags kBlobs(true, false, false);

void BM_LodEncode(benchmark::State& state) {
  const auto line = Converted(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const Stroke stroke = Stroke::CreateFromProcessedLine("ab-1", *line, kBlobs);
    bytes = stroke.message().lod(0).ctm_blob().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["vertices"] = line->meshes[0]->verts.size();
  state.counters["blob_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LodEncode)->Arg(30)->Arg(500)->Arg(2000);

// The byte planes the blob's arrays hold, read back with the test walker.
std::vector<std::vector<uint8_t>> Planes(const std::string& blob_text) {
  std::vector<std::vector<uint8_t>> planes;
  for (auto& a : testing::Mg2PackedArrays({blob_text.begin(), blob_text.end()})) {
    planes.push_back(std::move(a.planes));
  }
  return planes;
}

// The planes again packed as the coder packs them (the same bytes).
std::vector<std::vector<uint8_t>> Packed(const std::vector<std::vector<uint8_t>>& planes) {
  std::vector<std::vector<uint8_t>> packed;
  for (const auto& p : planes) {
    // size goes in as the capacity and comes back as the packed length; compressBound makes the
    // capacity enough for any input of this length.
    uLongf size = compressBound(p.size());
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, p.data(), p.size(), 4);
    z.resize(size);
    packed.push_back(std::move(z));
  }
  return packed;
}

struct Fixture {
  // The order matters because each step reads an earlier one: the stroke is encoded from line, the
  // planes are read from the stroke's blob, and packed is made from the planes.
  explicit Fixture(int points) : line(Converted(points)) {
    stroke = Stroke::CreateFromProcessedLine("ab-1", *line, kBlobs);
    vc = line->meshes[0]->verts.size();
    tc = static_cast<uint32_t>(line->meshes[0]->idx.size() / 3);
    planes = Planes(stroke.message().lod(0).ctm_blob());
    packed = Packed(planes);
  }
  std::unique_ptr<ProcessedLine> line;
  Stroke stroke;
  uint32_t vc;
  uint32_t tc;
  std::vector<std::vector<uint8_t>> planes;
  std::vector<std::vector<uint8_t>> packed;
};

void BM_Compress2Planes(benchmark::State& state) {
  const Fixture f(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(1 << 20);
  for (auto _ : state) {
    for (const auto& p : f.planes) {
      // compress2 overwrites size with the packed length, so the capacity is set again for every
      // plane. The call also sets up and frees a deflate state each time, a cost
      // BM_DeflateResetPlanes leaves out.
      uLongf size = out.size();
      compress2(out.data(), &size, p.data(), p.size(), 4);
      benchmark::DoNotOptimize(size);
    }
  }
}
BENCHMARK(BM_Compress2Planes)->Arg(30)->Arg(500)->Arg(2000);

// The floor of an encode that writes compress2's bytes: the same planes
// through one stream, reset for each (what deflateInit would set up again).
void BM_DeflateResetPlanes(benchmark::State& state) {
  const Fixture f(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(1 << 20);
  z_stream stream{};
  deflateInit(&stream, 4);
  for (auto _ : state) {
    for (const auto& p : f.planes) {
      // Rewinds the stream but keeps its memory and level 4. Each plane then becomes a complete
      // zlib stream in one Z_FINISH call, provided out has room for it.
      deflateReset(&stream);
      stream.next_in = const_cast<Bytef*>(p.data());
      stream.avail_in = static_cast<uInt>(p.size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      benchmark::DoNotOptimize(deflate(&stream, Z_FINISH));
    }
  }
  deflateEnd(&stream);
}
BENCHMARK(BM_DeflateResetPlanes)->Arg(30)->Arg(500)->Arg(2000);

void BM_LodDecode(benchmark::State& state) {
  const Fixture f(static_cast<int>(state.range(0)));
  Stroke read;
  proto::ElementBundle bundle;
  bundle.set_uuid("ab-1");
  f.stroke.CopyToElement(bundle.mutable_element());
  // Marks the transform as present, with default values, before the bundle is read.
  bundle.mutable_transform();
  Stroke::ReadFromProtoBundle(bundle, &read);
  Mesh mesh;
  for (auto _ : state) {
    // Only this decode is timed: the bundle is read once above, and mesh is declared outside the
    // loop, so its construction does not count.
    read.GetMesh(0, &mesh);
    benchmark::DoNotOptimize(mesh.verts.data());
  }
  state.counters["vertices"] = mesh.verts.size();
}
BENCHMARK(BM_LodDecode)->Arg(500)->Arg(2000);

void BM_UncompressPlanes(benchmark::State& state) {
  const Fixture f(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(1 << 20);
  for (auto _ : state) {
    for (const auto& z : f.packed) {
      // Set again for each array, because uncompress reads it as the capacity and overwrites it
      // with the unpacked length.
      uLongf size = out.size();
      uncompress(out.data(), &size, z.data(), z.size());
      benchmark::DoNotOptimize(size);
    }
  }
}
BENCHMARK(BM_UncompressPlanes)->Arg(500)->Arg(2000);

// What a host's add of a one-quad stroke spends deciding whether it decodes,
// against its floor: inflating the level's three arrays through one reused
// zlib stream, into a buffer with room for inflate's fast path.
const proto::ElementBundle& OneQuadBundle() {
  // Made once and never freed, so both one-quad benchmarks work on the same bundle and the
  // reference stays valid.
  static const auto* bundle = new proto::ElementBundle(testing::StrokeBundle(
      "0a1b2c3d-0000-4000-8000-000000000001", rect::FromPoints(0, 0, 6, 6),
      glm::vec4(0, 0, 0.5f, 0.5f)));
  return *bundle;
}

void BM_CheckOneQuadStroke(benchmark::State& state) {
  const proto::ElementBundle& bundle = OneQuadBundle();
  // A bundle refused early would time only the refusal, so the check must succeed once before the
  // loop.
  if (Stroke::CheckProtoBundle(bundle) != Stroke::Check::kDecodes) {
    state.SkipWithError("the one-quad stroke does not decode");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Stroke::CheckProtoBundle(bundle));
}
BENCHMARK(BM_CheckOneQuadStroke);

void BM_InflateOneQuadStreams(benchmark::State& state) {
  const proto::Stroke& stroke = OneQuadBundle().element().stroke();
  const std::vector<std::vector<uint8_t>> planes = Planes(stroke.lod(0).ctm_blob());
  const std::vector<std::vector<uint8_t>> packed = Packed(planes);
  std::vector<uint8_t> out(1024);
  z_stream stream{};
  inflateInit(&stream);
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      // Keeps the allocated state, so the loop pays for inflating and not for inflateInit.
      inflateReset(&stream);
      stream.next_in = const_cast<Bytef*>(packed[i].data());
      stream.avail_in = static_cast<uInt>(packed[i].size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      benchmark::DoNotOptimize(inflate(&stream, Z_NO_FLUSH));
    }
  }
  inflateEnd(&stream);
}
BENCHMARK(BM_InflateOneQuadStreams);

// About 27000 indices: the conversion (tessellation, refinement, colour
// smoothing, packing) against its tessellation alone.
constexpr int kLinePoints = 7200;

void BM_LineConverter(benchmark::State& state) {
  const std::vector<FatLine> lines = {WavyLine(kLinePoints)};
  size_t indices = 0;
  for (auto _ : state) {
    LineConverter converter(lines, glm::mat4(1.0f), nullptr, ColoredVertShader, true, true, false);
    const auto line = converter.CreateProcessedElement(ElementId(5));
    indices = line->meshes[0]->idx.size();
    benchmark::DoNotOptimize(indices);
  }
  state.counters["indices"] = static_cast<double>(indices);
}
BENCHMARK(BM_LineConverter)->Unit(benchmark::kMillisecond);

void BM_BareTessellation(benchmark::State& state) {
  const FatLine line = WavyLine(kLinePoints);
  Tesselator tesselator;
  for (auto _ : state) {
    // Starts each pass from an empty mesh, so the index count read after the loop is that of one
    // tessellation.
    tesselator.Clear();
    tesselator.Tessellate(line, true);
    benchmark::DoNotOptimize(tesselator.mesh().idx.data());
  }
  state.counters["indices"] = static_cast<double>(tesselator.mesh().idx.size());
}
BENCHMARK(BM_BareTessellation)->Unit(benchmark::kMillisecond);

// One task from push to post-execute, the GL thread polling as a frame loop
// would.
class NopTask : public Task {
 public:
  void Execute() override {}
  void OnPostExecute() override { done = true; }
  // A plain bool, so the polling loop relies on OnPostExecute running on the thread that calls
  // ServiceMainThreadTasks.
  bool done = false;
};

void BM_TaskHandOff(benchmark::State& state) {
  // The host is never told of sequence points here: no engine listener.
  auto frame_state =
      std::make_shared<FrameState>(std::make_shared<testing::RecordingPlatform>(), nullptr);
  TaskRunner runner(frame_state);
  for (auto _ : state) {
    // A new task each round, since done is never set back; its allocation is part of the time.
    auto task = std::make_shared<NopTask>();
    runner.PushTask(task);
    while (!task->done) runner.ServiceMainThreadTasks();
  }
}
BENCHMARK(BM_TaskHandOff);

// The same round trip through a bare worker and condition variable.
void BM_ConditionVariableHandOff(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable wake;
  bool pending = false;
  bool completed = false;
  bool stop = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The predicate covers spurious wakeups and a notify that comes before the wait. The mutex
      // is released while the worker sleeps, which lets the benchmark loop set pending.
      wake.wait(lock, [&] { return pending || stop; });
      if (stop) return;
      pending = false;
      completed = true;
    }
  });
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      pending = true;
    }
    wake.notify_all();
    // Polls under the mutex instead of sleeping, much as BM_TaskHandOff polls its runner, and
    // clears completed for the next round.
    for (;;) {
      std::lock_guard<std::mutex> lock(mutex);
      if (completed) {
        completed = false;
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex so the worker cannot miss it between testing the predicate and going to
    // sleep.
    stop = true;
  }
  wake.notify_all();
  // The worker uses the locals by reference, and destroying a joinable std::thread ends the
  // program, so it is joined before they go out of scope.
  worker.join();
}
BENCHMARK(BM_ConditionVariableHandOff);

}  // namespace
}  // namespace quillora

BENCHMARK_MAIN();
