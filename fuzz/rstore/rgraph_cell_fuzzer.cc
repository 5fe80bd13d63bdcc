// A road-graph cell loaded from an arbitrary header over arbitrary data
// files, with every table, arc, segment and note walked. Input: 2-byte
// little-endian header length, the RCellHeader bytes, 4-byte length of
// data file "000000000000000a", its bytes, then data file
// "000000000000000b" to the end.
#include <stddef.h>
#include <stdint.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/rgraph_notes.h"
#include "offline/routing/store/rgraph_segment.h"

using namespace carmo_vzd_offline::routing;  // NOLINT

namespace {

// Record counts come from the input's header, so a few bytes can claim billions of records; this
// cap keeps one input's walk short.
constexpr uint32_t kMaxWalk = 2000;

const std::string& Dir() { return FuzzRoot("rgraph_cell_fuzzer"); }

// Opened on the first call and shared by every later input; the pointer is never deleted, so no
// destructor runs for it at process exit.
std::shared_ptr<RoutingDB> Store() {
  static std::shared_ptr<RoutingDB>* store = [] {
    auto* s = new std::shared_ptr<RoutingDB>();
    RoutingDB::Open(Dir(), Dir(), s);
    return s;
  }();
  return *store;
}

// Truncating matters because both file names are reused for each input: a shorter file must not
// keep the tail of the previous one. The temporary stream closes at the end of the statement, so
// the bytes are written out before the graph is created.
void Put(const std::string& id, const uint8_t* p, size_t n) {
  std::ofstream(RGraphDataPath(id, Dir()), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

void WalkTable(LazyBlockTable& t) {
  for (uint32_t i = 0; i < t.record_count() && i < kMaxWalk; ++i) t.Get(i);
}

// Tries every kind from 0 to 11 on the segment, at most 50 notes each, and matches each note's
// subpath against the sample path twice, with different last arguments.
void WalkNotes(RGraphSegment& s, std::vector<RGraphSegment>* path) {
  for (int kind = 0; kind <= 11; ++kind) {
    int n = 0;
    for (RGraphPDataNoteIterator it(s, kind); !it.AtEnd() && n < 50; it.Next(), ++n) {
      it.GetNoteKey();
      it.GetSubNoteKey(1);
      RGraphNoteIterator::Subpath* sub = it.state()->subpath();
      for (int i = 0; i < sub->size() && i < 50; ++i) sub->NodeAt(i);
      RGraphNoteIterator::Subpath::MatchesPath(sub, *path, 0, -1, true);
      RGraphNoteIterator::Subpath::MatchesPath(sub, *path, 0, 0, false);
    }
  }
  carmo_directions::HasNoteWithValue(s, -2, -1);
  carmo_directions::HasNoteWithValue(s, 1, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const size_t header_length = data[0] | size_t{data[1]} << 8;
  // Guarantees that the four length bytes read through p below lie inside the input, and that the
  // subtraction for rest cannot wrap.
  if (2 + header_length + 4 > size) return 0;
  RCellHeader header;
  if (!header.ParseFromArray(data + 2, static_cast<int>(header_length))) return 0;
  const uint8_t* p = data + 2 + header_length;
  const size_t first = p[0] | size_t{p[1]} << 8 | size_t{p[2]} << 16 | size_t{p[3]} << 24;
  p += 4;
  const size_t rest = size - (p - data);
  // A length larger than what is left is clamped, not rejected: 1000 with 10 bytes left puts all
  // 10 in the first file and leaves the second empty.
  const size_t n0 = first < rest ? first : rest;
  Put("000000000000000a", p, n0);
  Put("000000000000000b", p + n0, rest - n0);

  std::unique_ptr<GlobalRGraph> graph;
  GlobalRGraph::Create(&graph, Dir(), Store());
  // The cell is given pointers to header and graph, so both are declared before it and outlive it.
  RCell cell(&header, graph.get(), 0);
  for (LazyBlockTable* t : {&cell.attribute_words(), &cell.arc_words(), &cell.note_bytes(),
                            &cell.note_lists(), &cell.polyline_countries(), &cell.external_refs(),
                            &cell.feature_ids(), &cell.polyline_groups()}) {
    WalkTable(*t);
  }
  cell.GetSmallData();
  const uint8_t *begin, *end;
  int kind;
  for (int i = 0; i < header.region_12().block_start_size() && i < 100; ++i) {
    cell.GetRegionBlob(i, &kind, &begin, &end);
  }
  cell.GetHeaderBlob(&begin, &end);
  // The first nodes, and the first of every block: a block's count may name
  // more nodes than any block holds, and the nodes after them are walked too.
  const uint32_t nodes = cell.nodes().record_count();
  auto walk_arcs = [&cell](uint32_t v) {
    for (uint32_t direction : {kOutgoing, kIncoming}) {
      RGraphArcIterator it;
      uint32_t n = 0;
      for (it.Init(&cell, v, direction); !it.at_end() && n < kMaxWalk; it.Next(), ++n) {
        cell.ResolveNodeRef(it.OtherEnd());
      }
    }
  };
  for (uint32_t v = 0; v < nodes && v < kMaxWalk; ++v) walk_arcs(v);
  for (uint32_t b = 1; b < cell.nodes().block_count() && b < 100; ++b) {
    const uint32_t first = cell.nodes().records_before(b);
    // Blocks starting below the cap were reached by the loop above. If block 0 claims 5000 nodes,
    // that loop stops after node 1999 and block 1 is entered here at node 5000. An empty block has
    // no first node of its own.
    if (first >= kMaxWalk && cell.nodes().block_records(b) > 0) walk_arcs(first);
  }
  const uint32_t segments = cell.segments().record_count();
  std::vector<RGraphSegment> path;
  // Up to four segments by index, whether or not they connect, serve as the path for every
  // WalkNotes call.
  for (uint32_t i = 0; i < segments && i < 4; ++i) path.emplace_back(&cell, i);
  for (uint32_t i = 0; i < segments && i < kMaxWalk; ++i) {
    RGraphSegment s(&cell, i);
    std::vector<std::pair<double, double>> points;
    s.GetPolyline(&points);
    s.GetLength();
    uint64_t id[2];
    s.GetFeatureId(id);
    s.GetCountryCode();
    s.GetNameKey();
    s.IsOfFeatureType(17);
    s.GetSuccessors();
    WalkNotes(s, &path);
  }
  graph->PrefetchSegmentsForNodes({{cell.id(), 0}});
  return 0;
}
