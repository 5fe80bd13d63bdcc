// Parse and serialize throughput of flat, nested and packed messages against
// a hand-written decoder and encoder of the same messages (the floor of the
// wire format) and memcpy of the same bytes; repeated-field appends against
// std::vector; moves and vector growth against the plain structs; the gzip
// stream against raw zlib inflate.
#include <zlib.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench_messages.sx.h"
#include "benchmark/benchmark.h"
#include "copy_baseline.h"
#include "hand_written_codec.h"
#include "wire_floor_bench.h"
#include "serix/io/gzip_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/repeated_field.h"

namespace {

// Field for field the same values as MakePlainFlat: the floor benchmarks pair the two makers, so a
// value changed in one must change in the other. By the plain codec's Size the message takes 131
// bytes.
serix_bench::Flat MakeFlat() {
  serix_bench::Flat m;
  m.set_a(123456);
  m.set_b(-9876543210LL);
  m.set_c(42);
  // Zigzag turns -17 into 33, a single varint byte, while the -1 in l is sign-extended to 64 bits
  // and takes ten.
  m.set_d(-17);
  m.set_e(0xdeadbeef);
  m.set_f(0x0123456789abcdefULL);
  m.set_g(3.25f);
  m.set_h(-1.5e100);
  m.set_i(true);
  // At 27 and 40 characters, j and k outgrow the inline buffer of the usual std::string
  // implementations, so a copy of the plain struct allocates for both.
  m.set_j("a string of moderate length");
  m.set_k(std::string(40, '\x7f'));
  m.set_l(-1);
  return m;
}

void Fill(serix_bench::Tree* node, int depth, int fanout) {
  node->set_value(depth);
  node->set_label("node");
  if (depth == 0) return;
  for (int i = 0; i < fanout; ++i) Fill(node->add_children(), depth - 1, fanout);
}

serix_bench::Tree MakeTree() {
  serix_bench::Tree tree;
  // Depth 6 with fanout 4 gives 1 + 4 + 16 + 64 + 256 + 1024 + 4096 nodes; MakePlainTree must use
  // the same two numbers.
  Fill(&tree, 6, 4);  // 5461 nodes
  return tree;
}

serix_bench::Floats MakeFloats() {
  serix_bench::Floats m;
  // 262,144 floats of 4 bytes make 1 MiB of payload.
  for (int i = 0; i < (1 << 20) / 4; ++i) m.add_values(static_cast<float>(i) * 0.5f);
  return m;
}

template <typename M>
void BM_Parse(benchmark::State& state, M (*make)()) {
  const std::string bytes = make().SerializeAsString();
  M message;
  for (auto _ : state) {
    benchmark::DoNotOptimize(message.ParseFromString(bytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

template <typename M>
void BM_Serialize(benchmark::State& state, M (*make)()) {
  const M message = make();
  std::string out;
  for (auto _ : state) {
    message.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  // out still holds the last serialization, whose size stands for every iteration because the
  // message never changes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}

template <typename M>
void BM_Memcpy(benchmark::State& state, M (*make)()) {
  orv_bench::CopyBaseline(state, make().SerializeAsString());
}

serix_floor::Flat MakePlainFlat() {
  serix_floor::Flat m;
  m.a = 123456;
  m.b = -9876543210LL;
  m.c = 42;
  m.d = -17;
  m.e = 0xdeadbeef;
  m.f = 0x0123456789abcdefULL;
  m.g = 3.25f;
  m.h = -1.5e100;
  m.i = true;
  m.j = "a string of moderate length";
  m.k = std::string(40, '\x7f');
  m.l = -1;
  return m;
}

void FillPlain(serix_floor::Tree* node, int depth, int fanout) {
  node->value = depth;
  node->label = "node";
  if (depth == 0) return;
  // The children are made before the recursion takes references to them, so the vector does not
  // grow while a reference is in use.
  node->children.resize(fanout);
  for (auto& child : node->children) FillPlain(&child, depth - 1, fanout);
}

serix_floor::Tree MakePlainTree() {
  serix_floor::Tree tree;
  FillPlain(&tree, 6, 4);
  return tree;
}

serix_floor::Floats MakePlainFloats() {
  serix_floor::Floats m;
  for (int i = 0; i < (1 << 20) / 4; ++i) m.values.push_back(static_cast<float>(i) * 0.5f);
  return m;
}

template <typename M, typename Plain>
void BM_WireFloorParse(benchmark::State& state, M (*make)(), Plain (*plain)()) {
  // The bytes come from the generated message and the struct from its plain twin, so the
  // comparison holds only if both makers build the same content.
  orv_bench::WireFloorParse(state, make().SerializeAsString(), plain());
}

template <typename M, typename Plain>
void BM_WireFloorSerialize(benchmark::State& state, M (*make)(), Plain (*plain)()) {
  orv_bench::WireFloorSerialize(state, make().SerializeAsString(), plain());
}

// The argument after the function names the case, as in BM_WireFloorParse/flat, and the template
// types are deduced from the makers that follow it.
BENCHMARK_CAPTURE(BM_WireFloorParse, flat, &MakeFlat, &MakePlainFlat);
BENCHMARK_CAPTURE(BM_WireFloorSerialize, flat, &MakeFlat, &MakePlainFlat);
BENCHMARK_CAPTURE(BM_WireFloorParse, tree, &MakeTree, &MakePlainTree);
BENCHMARK_CAPTURE(BM_WireFloorSerialize, tree, &MakeTree, &MakePlainTree);
BENCHMARK_CAPTURE(BM_WireFloorParse, packed_floats_1mib, &MakeFloats, &MakePlainFloats);
BENCHMARK_CAPTURE(BM_WireFloorSerialize, packed_floats_1mib, &MakeFloats, &MakePlainFloats);

BENCHMARK_CAPTURE(BM_Parse, flat, &MakeFlat);
BENCHMARK_CAPTURE(BM_Serialize, flat, &MakeFlat);
BENCHMARK_CAPTURE(BM_Memcpy, flat, &MakeFlat);
BENCHMARK_CAPTURE(BM_Parse, tree, &MakeTree);
BENCHMARK_CAPTURE(BM_Serialize, tree, &MakeTree);
BENCHMARK_CAPTURE(BM_Memcpy, tree, &MakeTree);
BENCHMARK_CAPTURE(BM_Parse, packed_floats_1mib, &MakeFloats);
BENCHMARK_CAPTURE(BM_Serialize, packed_floats_1mib, &MakeFloats);
BENCHMARK_CAPTURE(BM_Memcpy, packed_floats_1mib, &MakeFloats);

// A message moved to another variable and back, against the same two moves
// of the plain struct: both take the contents over, so neither grows with
// the message.
template <typename M>
void BM_MoveThereAndBack(benchmark::State& state, M (*make)()) {
  M a = make();
  for (auto _ : state) {
    // The first move takes the contents out of a and the second puts them back, so each iteration
    // starts with the full message. Passing the addresses to DoNotOptimize keeps the compiler from
    // dropping the pair.
    M b(std::move(a));
    benchmark::DoNotOptimize(&b);
    a = std::move(b);
    benchmark::DoNotOptimize(&a);
  }
}

template <typename Plain>
void BM_PlainMoveThereAndBack(benchmark::State& state, Plain (*make)()) {
  Plain a = make();
  for (auto _ : state) {
    Plain b(std::move(a));
    benchmark::DoNotOptimize(&b);
    a = std::move(b);
    benchmark::DoNotOptimize(&a);
  }
}

BENCHMARK_CAPTURE(BM_MoveThereAndBack, flat, &MakeFlat);
BENCHMARK_CAPTURE(BM_PlainMoveThereAndBack, flat, &MakePlainFlat);
BENCHMARK_CAPTURE(BM_MoveThereAndBack, tree, &MakeTree);
BENCHMARK_CAPTURE(BM_PlainMoveThereAndBack, tree, &MakePlainTree);

// 10,000 copies of one message pushed into a vector that grows as it goes,
// against the same for the plain struct: growth moves the elements, so what
// is left is the copies themselves.
template <typename M>
void BM_VectorOfCopies(benchmark::State& state, M (*make)()) {
  const M one = make();
  for (auto _ : state) {
    // Nothing is reserved, so the reallocations on the way to 10,000 are timed, and so is
    // destroying the copies at the end of the iteration.
    std::vector<M> v;
    for (int i = 0; i < 10000; ++i) v.push_back(one);
    benchmark::DoNotOptimize(v.data());
  }
}

BENCHMARK_CAPTURE(BM_VectorOfCopies, flat, &MakeFlat);
BENCHMARK_CAPTURE(BM_VectorOfCopies, plain_flat, &MakePlainFlat);

void BM_RepeatedScalarFieldAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    zentrik::serix::RepeatedScalarField<int32_t> field;
    for (int i = 0; i < n; ++i) field.Add(i);
    benchmark::DoNotOptimize(field.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_RepeatedScalarFieldAdd)->Arg(16)->Arg(1024)->Arg(1 << 16);

void BM_VectorPushBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_VectorPushBack)->Arg(16)->Arg(1024)->Arg(1 << 16);

const std::string& GzipData() {
  // Built on the first call and kept for the life of the process, so the reference stays valid.
  // Both gzip benchmarks call this before their loops, which leaves the compression untimed.
  static const std::string* data = [] {
    std::string plain;
    // Since 31 is 7 modulo 8, the letters run backwards (a, h, g, ...), and i / 97 adds a shift
    // every 97 characters: positions 96 and 97 are both a.
    for (int i = 0; i < (4 << 20); ++i) plain.push_back(static_cast<char>("abcdefgh"[(i * 31 + i / 97) % 8]));
    z_stream z = {};
    // 31 is 15 + 16: a 32 KiB window with a gzip header and trailer instead of the zlib ones.
    deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound takes the initialized stream so that it can allow for the gzip wrapper. Room
    // for the worst case lets one deflate call with Z_FINISH complete the stream; the string is
    // then cut to total_out.
    std::string* out = new std::string(deflateBound(&z, plain.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(&plain[0]);
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
    z.avail_out = static_cast<uInt>(out->size());
    deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return out;
  }();
  return *data;
}

void BM_GzipInputStream(benchmark::State& state) {
  const std::string& compressed = GzipData();
  int64_t total = 0;
  for (auto _ : state) {
    zentrik::serix::io::ArrayInputStream sub(compressed.data(), static_cast<int>(compressed.size()));
    zentrik::serix::io::GzipInputStream in(&sub);
    const void* data;
    int size;
    while (in.Next(&data, &size)) total += size;
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_GzipInputStream);

void BM_RawInflate(benchmark::State& state) {
  const std::string& compressed = GzipData();
  std::vector<unsigned char> buffer(65536);
  int64_t total = 0;
  for (auto _ : state) {
    z_stream z = {};
    // 15 + 32 allows a 32 KiB window and detects a gzip or zlib header by itself.
    inflateInit2(&z, 15 + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int result;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      result = inflate(&z, Z_NO_FLUSH);
      // The room inflate left in the buffer tells how much it wrote. The 4 MiB need at least 64
      // rounds of 64 KiB; Z_STREAM_END, or an error, ends the loop.
      total += buffer.size() - z.avail_out;
    } while (result == Z_OK);
    inflateEnd(&z);
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_RawInflate);

}  // namespace
