/*
 * Times the write and read paths of the routing store, most of them beside a barer benchmark that
 * does less work on similar data. Commits through RoutingDB stand against plain file writes, cell
 * conversion against compression alone, and segment block decoding against a bare varint loop.
 * Inputs are synthetic and built before the timed loop, from fixed formulas, so that runs see the
 * same data. Benchmarks that touch the disk work in a temporary directory of their own and remove
 * it at the end; a step that fails aborts the process, so no figure comes from a partial run.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/common/io/syscalls.h"
#include "offline/routing/store/cell_records.h"
#include "offline/routing/store/rcell_converter.h"
#include "offline/routing/store/routing_db.h"
#include "offline/routing/store/testing/stored_cell_reader.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the six X's inside the string itself, so the returned path is the created
// directory. The caller has to remove it.
std::string TempDir() {
  std::string t = fs::temp_directory_path().string() + "/rstore_bench_XXXXXX";
  if (mkdtemp(&t[0]) == nullptr) abort();
  return t;
}

// A header with four slices of 900 bytes, 1000 apart, all shifted by i: for i = 5 the third slice
// runs from 2005 to 2905. Two values of i thus give headers that differ.
RCellHeader SomeHeader(int i) {
  RCellHeader h;
  h.mutable_routile_cell_header()->set_level(9);
  for (int s = 0; s < 4; ++s) {
    RCellSliceProto* slice = h.add_slices();
    slice->set_start_offset(1000 * s + i);
    slice->set_end_offset(1000 * s + 900 + i);
  }
  h.add_data_file_ids("0123456789abcdef");
  h.add_data_file_ids("fedcba9876543210");
  return h;
}

// One commit that rewrites `superblocks` superblocks of one cell each.
void BM_Commit(benchmark::State& state) {
  const int superblocks = static_cast<int>(state.range(0));
  const std::string dir = TempDir();
  std::shared_ptr<RoutingDB> db;
  if (!RoutingDB::Open(dir, dir, &db).ok()) abort();
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < superblocks; ++i) {
      // The round number shifts the slice offsets, so each commit stores headers unlike those of
      // the round before: the first slice is 0 to 900 in round 0 and 1 to 901 in round 1.
      db->SetRCellHeader({i, 0, 9, 1, 1}, SomeHeader(round));
    }
    if (!db->WriteAll().ok()) abort();
    ++round;
  }
  // Let go of the store before its directory is deleted under it.
  db.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_Commit)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The same bytes written the bare way: each superblock file written and
// fsynced, the index written, fsynced and renamed.
void BM_BareWrites(benchmark::State& state) {
  const int superblocks = static_cast<int>(state.range(0));
  const std::string dir = TempDir();
  RCellSuperblock b;
  *b.add_cells()->mutable_header() = SomeHeader(0);
  // Serializing and compressing happen once, ahead of the loop, so the loop times file operations
  // and little else. Every superblock file gets these same bytes.
  const std::string superblock = EncodeLengthPrefixedZlib(b.SerializeAsString());
  RCellIndex index;
  for (int i = 0; i < superblocks; ++i) index.add_superblocks()->set_name(std::to_string(i));
  const std::string index_bytes = EncodeLengthPrefixedZlib(index.SerializeAsString());
  auto put = [](const std::string& path, const std::string& bytes) {
    // O_TRUNC makes later iterations rewrite the superblock files from empty instead of failing on
    // or appending to existing ones.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
    fsync(fd);
    close(fd);
  };
  for (auto _ : state) {
    for (int i = 0; i < superblocks; ++i) put(dir + "/s" + std::to_string(i), superblock);
    put(dir + "/index.tmp", index_bytes);
    // The rename takes index.tmp away, so each iteration creates it anew and replaces the previous
    // index in one step.
    rename((dir + "/index.tmp").c_str(), (dir + "/index").c_str());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BareWrites)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A sink that only counts.
class NullSink : public DataSink {
 public:
  // The bytes are dropped and only the length is added, which keeps disk time out of the
  // conversion benchmark while size() still reports how much was appended.
  Status Append(const char*, int64_t length) override {
    size_ += static_cast<uint64_t>(length);
    return Status();
  }
  Status Close() override { return Status(); }
  uint64_t size() const override { return size_; }

 private:
  uint64_t size_ = 0;
};

// A cell of `blocks` routiles, each with a few hundred segments and arcs.
wendric::RoutilesForCell BenchCell(int blocks, bool zlib) {
  wendric::RoutilesForCell cell;
  cell.mutable_header()->set_level(12);
  // Either all blocks are counted as zlib or none, so a run never mixes the two kinds.
  cell.mutable_header()->set_zlib_block_count(zlib ? blocks : 0);
  uint32_t x = 1;
  // A linear congruential generator that wraps modulo 2^32. It starts from 1 on every call, so
  // equal arguments give equal cells; the first value is 1103527590, which makes the first node's
  // field 590.
  auto next = [&x] { return x = x * 1103515245u + 12345u; };
  for (int b = 0; b < blocks; ++b) {
    wendric::Routile* r = cell.add_routiles();
    r->mutable_header()->set_block_number(b);
    for (int i = 0; i < 400; ++i) {
      wendric::RoutileSegment* s = r->add_segments();
      // Segments i and i + 1, for even i, share one index and differ in direction. In block 1,
      // segments 4 and 5 both get 202, the second reversed. The 400 segments use exactly the 200
      // indices the block adds below.
      s->set_shared_segment_index(b * 200 + i / 2);  // numbered across the cell
      s->set_reversed(i % 2);
      wendric::RoutileNode* n = r->add_nodes();
      n->set_int32_3(next() % 1000);
      for (int a = 0; a < 2; ++a) {
        wendric::RoutileArc* arc = n->add_outgoing_arcs();
        arc->set_int32_1(next() % 60000);
        arc->set_int32_3(next() % 200);
      }
    }
    for (int i = 0; i < 200; ++i) r->add_shared_segments()->set_country_index(0);
  }
  return cell;
}

void BM_ConvertCell(benchmark::State& state) {
  const bool zlib = state.range(0) == 1;
  const wendric::RoutilesForCell cell = BenchCell(8, zlib);
  int64_t bytes = 0;
  for (auto _ : state) {
    // New sinks for each conversion, so their sizes start at zero.
    NullSink a, b;
    RCellHeader h;
    if (!BuildRCell(cell, 8, kSameRoot, {"a", "b"}, {false, false}, {&a, &b}, &h).ok()) abort();
    for (const RCellSliceProto& s : h.slices()) {
      // Throughput counts int64_5 where a slice has it, and the stored length otherwise.
      bytes += s.has_int64_5() ? s.int64_5() : s.end_offset() - s.start_offset();
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(zlib ? "zlib blocks" : "xz blocks");
}
BENCHMARK(BM_ConvertCell)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The plain slices the converter makes of the same cell, read back.
std::vector<std::string> PlainSlices(bool zlib) {
  const wendric::RoutilesForCell cell = BenchCell(8, zlib);
  const std::string dir = TempDir();
  std::vector<std::string> slices;
  {
    auto a = FileDataSinkImpl::Create(dir + "/rgraph-a.data", common::DefaultSyscalls());
    auto b = FileDataSinkImpl::Create(dir + "/rgraph-b.data", common::DefaultSyscalls());
    if (!a.ok() || !b.ok()) abort();
    RCellHeader h;
    // Both sinks are closed before any slice is read back from their files. The sinks stay owned
    // by a and b; the converter gets plain pointers.
    if (!BuildRCell(cell, 8, kSeparateRoots, {"a", "b"}, {false, false}, {a->get(), b->get()}, &h)
             .ok() ||
        !(*a)->Close().ok() || !(*b)->Close().ok()) {
      abort();
    }
    for (int i = 0; i < h.slices_size(); ++i) {
      std::string plain;
      if (!testing_support::ReadSliceForTest(h, i, dir, &plain).ok()) abort();
      slices.push_back(std::move(plain));
    }
  }
  fs::remove_all(dir);
  return slices;
}

// Converts the cell and reads its slices once, outside the timing. The rate is per byte of input,
// not of compressed output.
void BM_CompressorsAlone(benchmark::State& state) {
  const bool zlib = state.range(0) == 1;
  const std::vector<std::string> slices = PlainSlices(zlib);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& s : slices) {
      const std::string packed =
          zlib ? common::ZlibCompress(s.data(), s.size()) : common::XzCompress(s.data(), s.size(), 0);
      benchmark::DoNotOptimize(packed.data());
      bytes += static_cast<int64_t>(s.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(zlib ? "zlib level 9" : "xz preset 0");
}
BENCHMARK(BM_CompressorsAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Records follow a pattern: every third has a fourth argument of i / 3, the others -1. Record 6
// gets 0, 3 and 2, record 7 gets 1, 3 and -1.
std::string SegmentBlock(int n) {
  std::vector<SegmentRecord> records;
  for (int i = 0; i < n; ++i) {
    records.push_back(MakeSegmentRecord(i % 2, false, static_cast<uint32_t>(i / 2),
                                        i % 3 == 0 ? i / 3 : -1, 1000 + i, 2000 + i, 3000 + i));
  }
  std::string block;
  EncodeSegmentBlock(records, &block);
  return block;
}

void BM_DecodeSegmentBlock(benchmark::State& state) {
  const int n = 4096;
  const std::string block = SegmentBlock(n);
  // Allocated once at full size and overwritten by every decode, so allocation is not timed.
  std::vector<SegmentRecord> out(n);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(block.data());
  for (auto _ : state) {
    if (!DecodeSegmentBlock(p, p + block.size(), n, out.data())) abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.size());
}
BENCHMARK(BM_DecodeSegmentBlock);

void BM_DecodeNodeBlock(benchmark::State& state) {
  const int n = 4096;
  std::vector<NodeToWrite> nodes;
  // The last field runs from 0 down to -4095, so the block also holds negative values.
  for (int i = 0; i < n; ++i) nodes.push_back({0, 0, static_cast<uint32_t>(i), -i});
  std::string block;
  EncodeNodeBlock(nodes, &block);
  std::vector<NodeRecord> out(n);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(block.data());
  for (auto _ : state) {
    if (!DecodeNodeBlock(p, p + block.size(), n, nullptr, nullptr, out.data())) abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.size());
}
BENCHMARK(BM_DecodeNodeBlock);

// The floor: the same bytes read as a plain run of varints.
void BM_RawVarintLoop(benchmark::State& state) {
  // The same 4096 records as in BM_DecodeSegmentBlock, so the two byte rates compare directly.
  const std::string block = SegmentBlock(4096);
  const uint8_t* p0 = reinterpret_cast<const uint8_t*>(block.data());
  const uint8_t* end = p0 + block.size();
  for (auto _ : state) {
    uint32_t sum = 0, v;
    // Each parse returns where the next varint starts; the loop ends at the block's end or on a
    // null return.
    for (const uint8_t* p = p0; p != nullptr && p < end;) {
      p = PrefixVarint::Parse32WithLimit(p, end, &v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.size());
}
BENCHMARK(BM_RawVarintLoop);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
