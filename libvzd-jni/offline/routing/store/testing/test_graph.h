// Test-only writer of road graphs: small networks written as downloaded
// routiles are (one routile per block), converted by the store's own
// converter, committed into a real store under temporary roots, and read
// back through a fresh GlobalRGraph.
//
//   TestCellBuilder cell(/*x=*/3, /*y=*/4, /*level=*/10, /*local_node_count=*/3);
//   TestBlock& b = cell.Block(0);
//   const int p = b.AddPolyline({{100, 200}, {110, 210}});
//   const int s0 = b.AddSegment(p), s1 = b.AddSegment(p, /*reversed=*/true);
//   b.AddArc(s0, s1, /*outgoing=*/true);
//   TestGraphStore store;
//   store.AddDataset(7, 10, 1);
//   store.AddCell(7, cell.Finish(), 1);
//   store.Commit();
//   std::unique_ptr<GlobalRGraph> graph = store.NewGraph();
#ifndef VZD_OFFLINE_ROUTING_STORE_TESTING_TEST_GRAPH_H_
#define VZD_OFFLINE_ROUTING_STORE_TESTING_TEST_GRAPH_H_

#include <stdint.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/region_converter.h"
#include "offline/routing/store/rgraph.h"
#include "util/geometry/spherix_latlngrect.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

// One routile: the segments (= graph nodes) of one block and what hangs on
// them. Indexes of segments and polylines are cell-wide.
class TestBlock {
 public:
  // A polyline of (lat, lng) points in 1e-5 degrees; a new group starts
  // unless `same_group` and the block has one.
  int AddPolyline(const std::vector<LatLngE5>& points, bool same_group = false,
                  int country_index = 0);
  void SetFeatureId(int polyline, uint64_t a, uint64_t b);
  // A segment with its node; `twin` makes it the twin of the earlier
  // segment with the same polyline and direction.
  int AddSegment(int polyline, bool reversed = false, bool twin = false);
  // An arc stored at `from` (a segment of this block) naming node number
  // `to`, in its outgoing or incoming list.
  wendric::RoutileArc* AddArc(int from, int to, bool outgoing, int cost = 1);
  // The base and penalty costs of a segment's node (both 0 until set: a
  // base cost of 0 makes the node unusable).
  void SetNodeCost(int segment, int base, int penalty = 0);
  // Appends an attribute entry to the arc: kind 15 adds `value` to its
  // cost (0 forbids it); `flag` marks a penalty entry.
  static void AddAttributeEntry(wendric::RoutileArc* arc, int kind, int value, bool flag = false);
  // Clears the arc's admission bit (packed arcs are admitted by default).
  static void SetNotAdmitted(wendric::RoutileArc* arc) { arc->set_int32_5(0); }
  // Sets the second access bit, which admits the arc where it is found
  // from its other end (through the reverse index).
  static void SetAdmittedFromOtherEnd(wendric::RoutileArc* arc) { arc->set_int32_7(1); }
  // A shortcut arc (link value `link` >= 1); `second_access` sets the bit
  // that lets the reverse index see it.
  wendric::RoutileArc* AddShortcut(int from, int to, bool outgoing, int link, bool second_access);
  // A note of the routile; its index for AddNoteSet.
  int AddNote(const wendric::RoutileNote& note);
  int AddNoteSet(std::initializer_list<int> notes);
  // Note sets of a segment: type-1 notes, type-22 notes, all others.
  void SetNoteSets(int segment, int type_1, int type_22, int other);
  // The node number of a new external reference to node `node_index` of
  // cell (x, y). The stored table lists the references block by block, so
  // once a later block has one, adding one here is a fatal error.
  int AddExternalRef(int x, int y, int node_index);
  void AddCountry(const std::string& code);
  // Marks a segment as not preferred as an endpoint.
  void SetUnpreferred(int segment);
  // The block's spatial-index bytes (see EncodeSpatialIndexForTest).
  void SetSpatialIndex(const std::string& bytes) { routile_->set_bytes_8(bytes); }

  wendric::Routile* routile() { return routile_; }

 private:
  friend class TestCellBuilder;
  TestBlock(class TestCellBuilder* cell, wendric::Routile* routile, int first_segment,
            int first_polyline)
      : cell_(cell),
        routile_(routile),
        first_segment_(first_segment),
        first_polyline_(first_polyline) {}
  void Finish();

  TestCellBuilder* cell_;
  wendric::Routile* routile_;
  int first_segment_;
  int first_polyline_;
  // Per group, its polylines' points.
  std::vector<std::vector<std::vector<LatLngE5>>> groups_;
};

class TestCellBuilder {
 public:
  TestCellBuilder(int x, int y, int level, int local_node_count);
  // Blocks in increasing order; a block number skipped stays empty.
  // Segments and polylines are numbered cell-wide in block order: only the
  // block made last may take new ones (anything else is a fatal error).
  TestBlock& Block(int number);
  wendric::RoutileCellHeader* header() { return cell_.mutable_header(); }
  int segment_count() const { return segments_; }
  int polyline_count() const { return polylines_; }
  const wendric::RoutilesForCell& Finish();

 private:
  friend class TestBlock;
  void CheckLastBlock(const TestBlock* block, const char* what) const;
  void CheckNoLaterExternalRefs(const TestBlock* block) const;
  // External references of the blocks up to and including `block`.
  int ExternalRefsUpTo(const TestBlock* block) const;

  wendric::RoutilesForCell cell_;
  std::vector<std::unique_ptr<TestBlock>> blocks_;
  int segments_ = 0;
  int polylines_ = 0;
};

// A network of one cell: node i costs nodes[i] (base, penalty); every arc
// is stored as an outgoing arc of its tail and admitted from both ends. Nodes fill blocks of
// `nodes_per_block` in order; each node has a polyline of its own.
struct TestArc {
  int from;
  int to;
  int cost;
};
wendric::RoutilesForCell MakeFlatNetwork(int x, int y, int level,
                                         const std::vector<std::pair<int, int>>& nodes,
                                         const std::vector<TestArc>& arcs, int nodes_per_block);
// A width x height grid of nodes (node = row * width + column) with arcs
// both ways between neighbours; node and arc costs 1..max_cost from `seed`.
struct TestGrid {
  std::vector<std::pair<int, int>> nodes;
  std::vector<TestArc> arcs;
};
TestGrid MakeGrid(int width, int height, int max_cost, uint32_t seed);

// A side x side grid of intersections split into square cells of
// `cell_side` intersections (cell (i, j) at x = 1 + i, y = 1 + j, level 10).
// A graph node is a directed street between neighbouring intersections and
// lies in the cell of its start; every fourth row and column in between is
// one-way; three road classes price the nodes. An arc is a turn onto a
// street leaving the node's end (no U-turns): straight ahead in the short
// arc format (some, past a traffic light, dear enough for the medium one),
// right turns with one cost entry, left turns with a cost and a penalty
// entry (the long format), and some left turns forbidden. A turn into
// another cell goes through an external reference and is also stored as an
// incoming arc at its target, so that both directions see it.
struct TestCity {
  std::vector<wendric::RoutilesForCell> cells;
  int block_count = 0;  // of every cell
  // The same network over global node numbers (in cell order): node costs
  // (base, penalty) and the arcs' routing costs, forbidden arcs left out.
  std::vector<NodeRef> refs;
  std::vector<std::pair<int, int>> nodes;
  std::vector<TestArc> arcs;
};
TestCity MakeGridCity(int side, int cell_side, int nodes_per_block, uint32_t seed);

// A segment as a spatial index lists it, and a reference to an index block
// of another cell.
struct TestIndexedSegment {
  uint32_t index;
  SpherixLatLngRect bound;
};
struct TestIndexRef {
  int32_t dx;
  int32_t dy;
  uint32_t block;
};
// A spatial-index block over `root`: nodes split at their centres (the
// longitudes when wider) until at most `leaf_size` segments remain or 16
// levels are reached; each leaf lists every segment whose bound meets its
// rectangle and carries all of `refs`.
std::string EncodeSpatialIndexForTest(const SpherixLatLngRect& root,
                                      const std::vector<TestIndexedSegment>& segments,
                                      const std::vector<TestIndexRef>& refs, size_t leaf_size = 4);
// The bound of a polyline given in 1e-5 degrees.
SpherixLatLngRect BoundOfE5(const std::vector<LatLngE5>& points);

// The writes of TestGraphStore, into the open transaction of any store.
common::Status AddTestDataset(RegionConverter* converter, int32_t dataset_id, int level,
                              int block_count, int leading_blocks = 0,
                              const wendric::RoutileCostModelMetadata* cost_model = nullptr);
common::Status AddTestCell(RegionConverter* converter, int32_t dataset_id,
                           const wendric::RoutilesForCell& cell, int block_count,
                           const std::string& region = "region");

// A real store under temporary roots (one directory, or two).
class TestGraphStore {
 public:
  explicit TestGraphStore(bool separate_roots = false);
  ~TestGraphStore();

  // `level` is the tiling level; cells count as the dataset's when they
  // have `block_count` blocks.
  common::Status AddDataset(int32_t dataset_id, int level, int block_count, int leading_blocks = 0,
                            const wendric::RoutileCostModelMetadata* cost_model = nullptr);
  // The cell under (x, y, level of its header, dataset, block count), in
  // region `region` (empty: in none).
  common::Status AddCell(int32_t dataset_id, const wendric::RoutilesForCell& cell, int block_count,
                         const std::string& region = "region");
  common::Status Commit();
  std::shared_ptr<RoutingDB> store();
  std::unique_ptr<GlobalRGraph> NewGraph(common::Syscalls& sys = common::DefaultSyscalls());
  // A new graph with the dataset registered in slot 0; null when it fails.
  std::unique_ptr<GlobalRGraph> NewGraphFor(int32_t dataset_id,
                                            common::Syscalls& sys = common::DefaultSyscalls());

  const std::string& data_dir() const { return second_->path(); }
  const RCellHeader* Header(int x, int y, int level, int32_t dataset_id);

 private:
  common::Status EnsureBegun();

  common::testing_support::ScopedTempDir first_;
  std::unique_ptr<common::testing_support::ScopedTempDir> own_second_;
  const common::testing_support::ScopedTempDir* second_;
  std::unique_ptr<RoutingStoreHolder> holder_;
  std::unique_ptr<RegionConverter> converter_;
  std::shared_ptr<RoutingDB> store_;
};

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_TESTING_TEST_GRAPH_H_
