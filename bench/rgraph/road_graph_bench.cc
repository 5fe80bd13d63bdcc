/*
 * Times three jobs of the road graph store (loading a cell, walking its arcs, looking up segment
 * records), each beside a plain counterpart: reading and inflating a file, walking CSR arrays,
 * indexing a vector. One fixture, built on first use, supplies the same random graph both as a
 * committed store and as arrays. Benchmarks that need the store open a graph of their own on it.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/common/io/syscalls.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int kBlocks = 4;
constexpr int kNodesPerBlock = 2000;
constexpr int kNodes = kBlocks * kNodesPerBlock;
// With 8,000 nodes this stores 24,000 arcs; each is seen from both ends, so a full walk in both
// directions visits 48,000.
constexpr int kArcsPerNode = 3;
constexpr int kDataset = 1;

// One stored cell of kNodes nodes with random local arcs, and the same
// graph as CSR arrays (outgoing and incoming).
struct Fixture {
  TestGraphStore store;
  std::vector<uint32_t> out_offsets, out_targets, in_offsets, in_targets;

  Fixture() {
    // The fixed seed gives the same graph in each run, so figures from different runs can be
    // compared.
    std::mt19937 rng(7);
    TestCellBuilder cell(1, 1, 10, kNodes);
    std::vector<std::vector<uint32_t>> out(kNodes), in(kNodes);
    for (int b = 0; b < kBlocks; ++b) {
      TestBlock& block = cell.Block(b);
      for (int k = 0; k < kNodesPerBlock; ++k) {
        const int p = block.AddPolyline({{static_cast<int>(rng() % 1000), 0}, {k, 5}});
        const int node = block.AddSegment(p);
        // Arc 0 may end at any of the 8,000 nodes; the others stay in their block, which for b = 2
        // means nodes 4000 to 5999.
        for (int a = 0; a < kArcsPerNode; ++a) {
          // Mostly within the block, as road cells are.
          const uint32_t to = a == 0 ? rng() % kNodes : b * kNodesPerBlock + rng() % kNodesPerBlock;
          const bool outgoing = rng() % 2 == 0;
          block.AddArc(node, static_cast<int>(to), outgoing, 1 + rng() % 200);
          if (outgoing) {
            out[node].push_back(to);
          } else {
            in[node].push_back(to);
          }
        }
      }
    }
    // The chain stops at the first failure, and the order matters: the cell names the dataset, and
    // the commit comes after both.
    if (!store.AddDataset(kDataset, 10, kBlocks).ok() ||
        !store.AddCell(kDataset, cell.Finish(), kBlocks).ok() || !store.Commit().ok()) {
      abort();
    }
    // The reverse index makes every stored arc visible from both ends.
    std::vector<std::vector<uint32_t>> all_out(kNodes), all_in(kNodes);
    // An arc from 5 to 9 stored at node 5 puts 9 in all_out[5] and 5 in all_in[9]. The same arc
    // stored at node 9 as incoming leads to the same two entries. Repeated arcs and loops are
    // kept, so the counts match the stored ones.
    for (uint32_t v = 0; v < kNodes; ++v) {
      for (uint32_t t : out[v]) {
        all_out[v].push_back(t);
        all_in[t].push_back(v);
      }
      for (uint32_t t : in[v]) {
        all_in[v].push_back(t);
        all_out[t].push_back(v);
      }
    }
    // Joins the lists into one array, where list v takes positions offsets[v] up to but not
    // including offsets[v + 1]. The lists {3, 4}, {} and {1} give offsets 0, 2, 2, 3 and targets
    // 3, 4, 1. The leading 0 makes one entry more than there are lists, so v + 1 can be read for
    // the last node too.
    auto flatten = [](const std::vector<std::vector<uint32_t>>& lists,
                      std::vector<uint32_t>* offsets, std::vector<uint32_t>* targets) {
      offsets->push_back(0);
      for (const auto& l : lists) {
        targets->insert(targets->end(), l.begin(), l.end());
        offsets->push_back(static_cast<uint32_t>(targets->size()));
      }
    };
    flatten(all_out, &out_offsets, &out_targets);
    flatten(all_in, &in_offsets, &in_targets);
  }
  std::unique_ptr<GlobalRGraph> Graph() {
    auto graph = store.NewGraph();
    uint32_t slot;
    graph->RegisterDataset(kDataset, &slot);
    return graph;
  }
};

Fixture& TheFixture() {
  static Fixture* f = new Fixture();
  return *f;
}

// A new graph in each round keeps cells loaded by earlier rounds out of play, and its teardown
// counts in the time. Cold refers to the graph alone: nothing here empties the system's file
// cache.
void BM_ColdCellLoad(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    auto graph = f.Graph();
    RCell* cell = graph->GetCell(PackCellId(0, 1, 1));
    for (uint32_t b = 0; b < cell->nodes().block_count(); ++b) {
      benchmark::DoNotOptimize(cell->nodes().GetBlock(b));
      benchmark::DoNotOptimize(cell->segments().GetBlock(b));
    }
  }
}
BENCHMARK(BM_ColdCellLoad);

// The cold load's work without the graph: the cell's plain slices, zlib
// compressed once, read with pread and inflated.
void BM_RawReadAndInflatePlainSlices(benchmark::State& state) {
  Fixture& f = TheFixture();
  auto graph = f.Graph();
  const RCellHeader& h = *f.store.Header(1, 1, 10, kDataset);
  std::vector<std::string> compressed;
  std::vector<size_t> sizes;
  for (int i = 0; i < h.slices_size(); ++i) {
    SliceBuffer plain;
    if (!graph->ReadSlice(h, i, &plain).ok()) abort();
    compressed.push_back(common::ZlibCompress(plain.bytes.data(),
                                              static_cast<size_t>(plain.length)));
    sizes.push_back(static_cast<size_t>(plain.length));
  }
  // The slices lie end to end with no lengths between them; the reader finds slice i by adding up
  // the compressed sizes kept in memory.
  const std::string path = f.store.data_dir() + "/plain_slices";
  {
    // The library may call this function several times to settle the iteration count, and
    // truncating makes each call start from an empty file.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (const std::string& c : compressed)
      common::WriteFully(common::DefaultSyscalls(), fd, c.data(), c.size());
    close(fd);
  }
  const int fd = open(path.c_str(), O_RDONLY);
  std::string in, out;
  for (auto _ : state) {
    int64_t offset = 0;
    for (size_t i = 0; i < compressed.size(); ++i) {
      in.resize(compressed[i].size());
      common::PReadFully(common::DefaultSyscalls(), fd, &in[0], in.size(), offset);
      offset += static_cast<int64_t>(in.size());
      out.resize(sizes[i]);
      benchmark::DoNotOptimize(
          common::ZlibInflateExactly(in.data(), in.size(), &out[0], out.size()));
    }
  }
  close(fd);
}
BENCHMARK(BM_RawReadAndInflatePlainSlices);

void BM_ArcIterator(benchmark::State& state) {
  Fixture& f = TheFixture();
  auto graph = f.Graph();
  RCell* cell = graph->GetCell(PackCellId(0, 1, 1));
  int64_t arcs = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t v = 0; v < kNodes; ++v) {
      for (uint32_t direction : {kOutgoing, kIncoming}) {
        RGraphArcIterator it;
        for (it.Init(cell, v, direction); !it.at_end(); it.Next()) {
          sum += it.OtherEnd();
          ++arcs;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  // The count covers all rounds, and kIsRate divides it by the elapsed time.
  state.counters["arcs_per_second"] =
      benchmark::Counter(static_cast<double>(arcs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArcIterator);

void BM_CsrArrayWalk(benchmark::State& state) {
  Fixture& f = TheFixture();
  int64_t arcs = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t v = 0; v < kNodes; ++v) {
      for (uint32_t i = f.out_offsets[v]; i < f.out_offsets[v + 1]; ++i) sum += f.out_targets[i];
      for (uint32_t i = f.in_offsets[v]; i < f.in_offsets[v + 1]; ++i) sum += f.in_targets[i];
      arcs += f.out_offsets[v + 1] - f.out_offsets[v] + f.in_offsets[v + 1] - f.in_offsets[v];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["arcs_per_second"] =
      benchmark::Counter(static_cast<double>(arcs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CsrArrayWalk);

void BM_LazyBlockTableGet(benchmark::State& state) {
  Fixture& f = TheFixture();
  auto graph = f.Graph();
  RCell* cell = graph->GetCell(PackCellId(0, 1, 1));
  for (uint32_t i = 0; i < kNodes; ++i) cell->Segment(i);  // decoded once
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kNodes; ++i) sum += cell->Segment(i)->polyline_index;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_LazyBlockTableGet);

void BM_PlainArrayIndex(benchmark::State& state) {
  Fixture& f = TheFixture();
  auto graph = f.Graph();
  RCell* cell = graph->GetCell(PackCellId(0, 1, 1));
  std::vector<SegmentRecord> records;
  // The records are copied out, so the timed loop reads one contiguous array without calling the
  // cell.
  for (uint32_t i = 0; i < kNodes; ++i) records.push_back(*cell->Segment(i));
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kNodes; ++i) sum += records[i].polyline_index;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainArrayIndex);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
