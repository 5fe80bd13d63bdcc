// Parse and serialize throughput of the engine's largest messages against a
// hand-written decoder and encoder of the same messages (the floor of the
// wire format) and memcpy of the same bytes: a document snapshot of 1,000
// strokes (each with a mesh blob, 100 delta-coded input points and a
// transform) and a stroke outline of 100,000 packed floats.
#include <cstring>
#include <string>

#include "benchmark/benchmark.h"
#include "copy_baseline.h"
#include "hand_written_document_codec.h"
#include "wire_floor_bench.h"
#include "proto/document.sx.h"
#include "proto/export.sx.h"

namespace {

namespace proto = quillora::proto;

// MakePlainSnapshot repeats these values field by field, so a change to a count, a formula or a
// constant here needs the same change there, or the engine and the hand-written codec are timed on
// different messages.
proto::Snapshot MakeSnapshot() {
  proto::Snapshot snapshot;
  snapshot.mutable_page_properties()->mutable_bounds()->set_xhigh(1000.0f);
  for (int i = 0; i < 1000; ++i) {
    proto::ElementBundle* bundle = snapshot.add_element();
    bundle->set_uuid("0000-" + std::to_string(100000 + i));
    proto::Stroke* stroke = bundle->mutable_element()->mutable_stroke();
    stroke->set_shader_type(proto::VERTEX_COLORED);
    proto::LOD* lod = stroke->add_lod();
    lod->set_coverage(1.0f);
    // The fill byte is i cut to a char, so it repeats after 256 strokes: strokes 1 and 257 carry
    // the same 400 bytes.
    lod->set_ctm_blob(std::string(400, static_cast<char>(i)));
    for (int p = 0; p < 100; ++p) {
      // The remainder keeps each value in -32 to 31: for i = 0, p = 10 gives x = 70 % 64 - 32 =
      // -26 and y = 50 % 64 - 32 = 18.
      stroke->add_x((p * 7 + i) % 64 - 32);
      stroke->add_y((p * 5 + i) % 64 - 32);
      stroke->add_t(16);
    }
    stroke->set_start_time_ms(1700000000000LL + i);
    proto::AffineTransform* t = bundle->mutable_transform();
    t->set_tx(static_cast<float>(i));
    t->set_ty(-static_cast<float>(i));
    t->set_scale_x(1.5f);
    t->set_scale_y(1.5f);
    t->set_rotation(0.25f);
    // One state goes in per bundle, so entry i of this list belongs to element i.
    snapshot.add_element_state_index(proto::ALIVE);
  }
  snapshot.set_fingerprint(0x123456789abcdefLL);
  return snapshot;
}

// Each of the 50,000 points adds one x and one y, which makes the 100,000 floats. Steps of a half
// and a quarter are exact in a float, so point 3 is exactly 1.5 and -0.75.
proto::StrokeOutline MakeOutline() {
  proto::StrokeOutline outline;
  for (int i = 0; i < 50000; ++i) {
    outline.add_x(static_cast<float>(i) * 0.5f);
    outline.add_y(static_cast<float>(i) * -0.25f);
  }
  outline.set_rgba(0x336699ffu);
  return outline;
}

// The same contents in the hand-written codec's structs.
document_floor::Snapshot MakePlainSnapshot() {
  document_floor::Snapshot snapshot;
  snapshot.bounds_xhigh = 1000.0f;
  for (int i = 0; i < 1000; ++i) {
    document_floor::Bundle& bundle = snapshot.element.emplace_back();
    bundle.uuid = "0000-" + std::to_string(100000 + i);
    document_floor::Stroke& stroke = bundle.stroke;
    stroke.shader_type = proto::VERTEX_COLORED;
    stroke.lod.push_back({1.0f, std::string(400, static_cast<char>(i))});
    for (int p = 0; p < 100; ++p) {
      stroke.x.push_back((p * 7 + i) % 64 - 32);
      stroke.y.push_back((p * 5 + i) % 64 - 32);
      stroke.t.push_back(16);
    }
    stroke.start_time_ms = 1700000000000LL + i;
    // The values go in by position, as tx, ty, the two scales and the rotation, so their order
    // must follow the struct's members.
    bundle.transform = {static_cast<float>(i), -static_cast<float>(i), 1.5f, 1.5f, 0.25f};
    snapshot.element_state_index.push_back(proto::ALIVE);
  }
  snapshot.fingerprint = 0x123456789abcdefLL;
  return snapshot;
}

document_floor::Outline MakePlainOutline() {
  document_floor::Outline outline;
  for (int i = 0; i < 50000; ++i) {
    outline.x.push_back(static_cast<float>(i) * 0.5f);
    outline.y.push_back(static_cast<float>(i) * -0.25f);
  }
  outline.rgba = 0x336699ffu;
  return outline;
}

// The input is serialized once before the loop, and one message object takes all the parses, so
// its construction and destruction stay out of the time.
template <typename T>
void Parse(benchmark::State& state, const T& message) {
  const std::string bytes = message.SerializeAsString();
  T parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parsed.ParseFromString(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

// The string lives outside the loop and is cleared rather than replaced, so the room it has grown
// to can serve the next round.
template <typename T>
void Serialize(benchmark::State& state, const T& message) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    message.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}

// The message is built on the first call and shared by the benchmarks that use it. The static
// holds a pointer that is never deleted, so no destructor runs at exit. The call is an argument of
// the timed helpers, so the build is finished before their loops start.
const proto::Snapshot& Snapshot() {
  static const proto::Snapshot* snapshot = new proto::Snapshot(MakeSnapshot());
  return *snapshot;
}

const proto::StrokeOutline& Outline() {
  static const proto::StrokeOutline* outline = new proto::StrokeOutline(MakeOutline());
  return *outline;
}

const document_floor::Snapshot& PlainSnapshot() {
  static const auto* snapshot = new document_floor::Snapshot(MakePlainSnapshot());
  return *snapshot;
}

const document_floor::Outline& PlainOutline() {
  static const auto* outline = new document_floor::Outline(MakePlainOutline());
  return *outline;
}

void BM_ParseSnapshot1000Strokes(benchmark::State& state) { Parse(state, Snapshot()); }
void BM_SerializeSnapshot1000Strokes(benchmark::State& state) { Serialize(state, Snapshot()); }
void BM_MemcpySnapshot1000Strokes(benchmark::State& state) {
  orv_bench::CopyBaseline(state, Snapshot().SerializeAsString());
}
void BM_ParseStrokeOutline100kFloats(benchmark::State& state) { Parse(state, Outline()); }
void BM_SerializeStrokeOutline100kFloats(benchmark::State& state) { Serialize(state, Outline()); }
void BM_MemcpyStrokeOutline100kFloats(benchmark::State& state) {
  orv_bench::CopyBaseline(state, Outline().SerializeAsString());
}

// The helper gets the engine's bytes along with the plain structs, so both must describe the same
// snapshot.
void BM_WireFloorParseSnapshot1000Strokes(benchmark::State& state) {
  orv_bench::WireFloorParse(state, Snapshot().SerializeAsString(), PlainSnapshot());
}
void BM_WireFloorSerializeSnapshot1000Strokes(benchmark::State& state) {
  orv_bench::WireFloorSerialize(state, Snapshot().SerializeAsString(), PlainSnapshot());
}
void BM_WireFloorParseStrokeOutline100kFloats(benchmark::State& state) {
  orv_bench::WireFloorParse(state, Outline().SerializeAsString(), PlainOutline());
}
void BM_WireFloorSerializeStrokeOutline100kFloats(benchmark::State& state) {
  orv_bench::WireFloorSerialize(state, Outline().SerializeAsString(), PlainOutline());
}

// By default the library runs benchmarks in the order of registration, so the floor's figures come
// out ahead of the engine's.
BENCHMARK(BM_WireFloorParseSnapshot1000Strokes);
BENCHMARK(BM_WireFloorSerializeSnapshot1000Strokes);
BENCHMARK(BM_WireFloorParseStrokeOutline100kFloats);
BENCHMARK(BM_WireFloorSerializeStrokeOutline100kFloats);
BENCHMARK(BM_ParseSnapshot1000Strokes);
BENCHMARK(BM_SerializeSnapshot1000Strokes);
BENCHMARK(BM_MemcpySnapshot1000Strokes);
BENCHMARK(BM_ParseStrokeOutline100kFloats);
BENCHMARK(BM_SerializeStrokeOutline100kFloats);
BENCHMARK(BM_MemcpyStrokeOutline100kFloats);

}  // namespace
