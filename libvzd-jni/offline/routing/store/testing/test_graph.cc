/*
 * Builds small road networks as routile messages, converts them into a store under temporary
 * directories and opens graphs over the result. Data starts in a TestBlock, which writes straight
 * into a routile owned by its TestCellBuilder; the builder keeps the cell-wide segment and
 * polyline counters, so blocks have to be filled one after another. Polyline points are held back
 * until Finish, which must run before the cell is used. TestGraphStore then passes finished cells
 * to a RegionConverter inside one transaction, and Commit has to precede reading. The network
 * generators drive the same builders and also return flat node and arc lists, and the last part
 * encodes a spatial index as a tagged binary tree.
 */
#include "offline/routing/store/testing/test_graph.h"

#include <string.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "base/logging.h"
#include "offline/routing/store/cell_records.h"
#include "offline/routing/store/rgraph_segment.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

using common::Status;

// ---- TestBlock ----------------------------------------------------------------------

int TestBlock::AddPolyline(const std::vector<LatLngE5>& points, bool same_group,
                           int country_index) {
  // Later blocks took their first polyline number from the running total when they were made, so
  // growing an earlier block would make two polylines share a number.
  cell_->CheckLastBlock(this, "polyline");
  // The first polyline of a block opens a group even with `same_group`, since there is none to
  // join.
  if (!same_group || groups_.empty()) groups_.emplace_back();
  groups_.back().push_back(points);
  routile_->add_shared_segments()->set_country_index(country_index);
  ++cell_->polylines_;
  // The result is cell-wide: with 5 polylines in earlier blocks, the second one added here gets 5
  // + 2 - 1 = 6.
  return first_polyline_ + routile_->shared_segments_size() - 1;
}

// `polyline` is the cell-wide number AddPolyline returned; subtracting first_polyline_ gives its
// place in this routile, so it must belong to this block.
void TestBlock::SetFeatureId(int polyline, uint64_t a, uint64_t b) {
  wendric::RoutileFeatureIdProto* id =
      routile_->mutable_shared_segments(polyline - first_polyline_)->mutable_feature_id();
  id->set_fixed64_1(a);
  id->set_fixed64_2(b);
}

// Adds a node along with the segment, which keeps segment i and node i of the routile paired.
// AddArc and SetNodeCost rely on that when they turn a segment number into a node position.
int TestBlock::AddSegment(int polyline, bool reversed, bool twin) {
  cell_->CheckLastBlock(this, "segment");
  wendric::RoutileSegment* s = routile_->add_segments();
  s->set_shared_segment_index(polyline);
  s->set_reversed(reversed);
  // The field is written for twins alone, so it is its being set, and not the value 0, that tells
  // them apart.
  if (twin) s->set_int32_2(0);
  routile_->add_nodes();
  ++cell_->segments_;
  return first_segment_ + routile_->segments_size() - 1;
}

// `from` is reduced to a position in this block, while `to` is stored as given. It may therefore
// name a node of another block, even one not made yet, or a number returned by AddExternalRef.
wendric::RoutileArc* TestBlock::AddArc(int from, int to, bool outgoing, int cost) {
  wendric::RoutileNode* node = routile_->mutable_nodes(from - first_segment_);
  wendric::RoutileArc* arc = outgoing ? node->add_outgoing_arcs() : node->add_incoming_arcs();
  arc->set_int32_1(to);
  arc->set_int32_3(cost);
  return arc;
}

void TestBlock::SetNodeCost(int segment, int base, int penalty) {
  wendric::RoutileNode* node = routile_->mutable_nodes(segment - first_segment_);
  node->set_int32_3(base);
  node->set_int32_4(penalty);
}

void TestBlock::AddAttributeEntry(wendric::RoutileArc* arc, int kind, int value, bool flag) {
  wendric::RoutileCostModifier* m = arc->add_cost_modifiers();
  m->set_int32_1(kind);
  m->set_int32_2(value);
  m->set_bool_4(flag);
}

// Builds on AddArc with its default cost of 1. The link is stored one higher, so link 1 is written
// as 2.
wendric::RoutileArc* TestBlock::AddShortcut(int from, int to, bool outgoing, int link,
                                            bool second_access) {
  wendric::RoutileArc* arc = AddArc(from, to, outgoing);
  arc->set_int32_6(link + 1);
  // Access masks 1 (31) and 6 (30) differ in bit 0 only.
  arc->set_int32_7(second_access ? 1 : 6);
  return arc;
}

// Unlike segment and polyline numbers, the index is local to this block's routile; the same goes
// for note sets.
int TestBlock::AddNote(const wendric::RoutileNote& note) {
  *routile_->add_notes() = note;
  return routile_->notes_size() - 1;
}

int TestBlock::AddNoteSet(std::initializer_list<int> notes) {
  wendric::RoutileNoteSet* set = routile_->add_note_sets();
  for (int n : notes) set->add_note_indices(n);
  return routile_->note_sets_size() - 1;
}

// A negative index leaves its field unset, which keeps "no set" distinct from note set 0.
void TestBlock::SetNoteSets(int segment, int type_1, int type_22, int other) {
  wendric::RoutileSegment* s = routile_->mutable_segments(segment - first_segment_);
  if (type_1 >= 0) s->set_int32_5(type_1);
  if (type_22 >= 0) s->set_int32_6(type_22);
  if (other >= 0) s->set_int32_7(other);
}

// External references are numbered after the cell's local nodes. With 10 local nodes and two
// references in block 0, the first one added to block 1 gets 10 + 3 - 1 = 12. The local node count
// is read from the header at this moment, so it must be final before the first reference is added.
int TestBlock::AddExternalRef(int x, int y, int node_index) {
  wendric::RoutileExternalRef* e = routile_->add_external_refs();
  cell_->CheckNoLaterExternalRefs(this);
  e->mutable_cell_id()->set_x(x);
  e->mutable_cell_id()->set_y(y);
  e->set_node_index(node_index);
  // The stored table holds the blocks' references in block order.
  return cell_->cell_.header().local_node_count() + cell_->ExternalRefsUpTo(this) - 1;
}

void TestBlock::AddCountry(const std::string& code) {
  routile_->add_countries()->set_country_code(code);
}

void TestBlock::SetUnpreferred(int segment) {
  routile_->mutable_segments(segment - first_segment_)->set_bool_8(true);
}

// Turns the collected points into one multi-polyline per group. Coordinates are written as zigzag
// differences from the previous point, so (100, 200), (110, 210) becomes the differences 100, 200,
// 10, 10, stored as 200, 400, 20, 20.
void TestBlock::Finish() {
  for (const auto& group : groups_) {
    wendric::RoutileMultiPolyline* mp = routile_->add_multi_polylines();
    std::string bytes;
    // Starts at the origin for each group but carries over between polylines of a group: the first
    // point of the second polyline is relative to the last point of the first.
    LatLngE5 at(0, 0);
    for (size_t i = 0; i < group.size(); ++i) {
      for (const LatLngE5& p : group[i]) {
        PrefixVarint::Append32(&bytes, ZigZagEncode32(p.first - at.first));
        PrefixVarint::Append32(&bytes, ZigZagEncode32(p.second - at.second));
        at = p;
      }
      // The last polyline's point count is left out, as it follows from where the bytes end. A
      // group of one polyline has no counts.
      if (i + 1 < group.size()) mp->add_int32_2(static_cast<int32_t>(group[i].size()));
    }
    mp->set_bytes_1(bytes);
  }
  // Emptying the groups makes a second Finish add nothing, so geometry isn't written twice.
  groups_.clear();
}

// ---- TestCellBuilder --------------------------------------------------------------------

TestCellBuilder::TestCellBuilder(int x, int y, int level, int local_node_count) {
  wendric::RoutileCellHeader* h = cell_.mutable_header();
  h->mutable_cell_id()->set_x(x);
  h->mutable_cell_id()->set_y(y);
  h->set_level(level);
  h->set_local_node_count(local_node_count);
  // These two are starting values; a test can replace them through header().
  h->set_second_file_block_count(1);
  h->set_zlib_block_count(1 << 16);
}

// The new block captures the current totals as its first segment and polyline numbers, which is
// why earlier blocks are closed to both from here on. Blocks are held by pointer, so the returned
// reference survives growth of the vector.
TestBlock& TestCellBuilder::Block(int number) {
  wendric::Routile* r = cell_.add_routiles();
  r->mutable_header()->set_block_number(number);
  blocks_.emplace_back(new TestBlock(this, r, segments_, polylines_));
  return *blocks_.back();
}

void TestCellBuilder::CheckLastBlock(const TestBlock* block, const char* what) const {
  CHECK(blocks_.back().get() == block)
      << "a " << what << " added to a block after a later one was made would be misnumbered";
}

// Fails if a block after `block` already has an external reference, because those numbers have
// been handed out and a new one here would shift them. The flag is updated after the test, which
// exempts `block` itself.
void TestCellBuilder::CheckNoLaterExternalRefs(const TestBlock* block) const {
  bool later = false;
  for (const auto& b : blocks_) {
    if (later) {
      CHECK(b->routile_->external_refs_size() == 0)
          << "an external reference added to a block after a later block's would be misnumbered";
    }
    later = later || b.get() == block;
  }
}

// Counts in the order the blocks were made, including `block`, whose newest reference is already
// in the count when AddExternalRef asks.
int TestCellBuilder::ExternalRefsUpTo(const TestBlock* block) const {
  int n = 0;
  for (const auto& b : blocks_) {
    n += b->routile_->external_refs_size();
    if (b.get() == block) break;
  }
  return n;
}

// Returns a reference into the builder, so a caller that outlives the builder has to copy the
// cell.
const wendric::RoutilesForCell& TestCellBuilder::Finish() {
  for (auto& b : blocks_) b->Finish();
  return cell_;
}

// ---- TestGraphStore ------------------------------------------------------------------------

TestGraphStore::TestGraphStore(bool separate_roots) {
  // With one root, second_ points at first_ and both roles share a directory; otherwise
  // own_second_ owns the other one. The holder and converter take their paths from here, so
  // second_ must be set before them.
  if (separate_roots) own_second_ = std::make_unique<common::testing_support::ScopedTempDir>();
  second_ = separate_roots ? own_second_.get() : &first_;
  holder_ = std::make_unique<RoutingStoreHolder>(first_.path(), second_->path());
  converter_ = std::make_unique<RegionConverter>(holder_.get(), first_.path(), second_->path(),
                                                 kRegionProcessingMode);
}

TestGraphStore::~TestGraphStore() {
  // An uncommitted transaction is dropped first, then the converter's and this object's hold on
  // the store are released. The temporary directories are declared before the other members and so
  // are destroyed after them.
  if (converter_->is_open()) converter_->Abort();
  converter_->ReleaseStore();
  store_.reset();
}

Status TestGraphStore::EnsureBegun() {
  // The first write opens the transaction, and further writes join it while it stays open, so
  // tests need no explicit begin.
  return converter_->is_open() ? Status() : converter_->Begin();
}

Status TestGraphStore::AddDataset(int32_t dataset_id, int level, int block_count,
                                  int leading_blocks,
                                  const wendric::RoutileCostModelMetadata* cost_model) {
  VZD_RETURN_IF_ERROR(EnsureBegun());
  return AddTestDataset(converter_.get(), dataset_id, level, block_count, leading_blocks,
                        cost_model);
}

Status TestGraphStore::AddCell(int32_t dataset_id, const wendric::RoutilesForCell& cell,
                               int block_count, const std::string& region) {
  VZD_RETURN_IF_ERROR(EnsureBegun());
  return AddTestCell(converter_.get(), dataset_id, cell, block_count, region);
}

// The dataset id goes into both the request and the metadata, and the two must agree.
Status AddTestDataset(RegionConverter* converter, int32_t dataset_id, int level, int block_count,
                      int leading_blocks, const wendric::RoutileCostModelMetadata* cost_model) {
  RoutingMetadataRequest request;
  request.set_int_1(dataset_id);
  wendric::RoutileDatasetMetadata metadata;
  metadata.set_dataset_id(dataset_id);
  metadata.mutable_tiling_metadata()->set_level(level);
  metadata.mutable_tiling_metadata()->set_int32_3(block_count);
  metadata.mutable_tiling_metadata()->set_int32_6(leading_blocks);
  if (cost_model != nullptr) *metadata.add_cost_model_metadata() = *cost_model;
  return converter->AddRoutileDataset(request, metadata);
}

// Position and level of the key come from the cell's header, while the version is the dataset id
// and the block count is the caller's. A header changed through header() thus changes where the
// cell is stored.
Status AddTestCell(RegionConverter* converter, int32_t dataset_id,
                   const wendric::RoutilesForCell& cell, int block_count,
                   const std::string& region) {
  RoutingDB::PrimaryKey key;
  key.x = cell.header().cell_id().x();
  key.y = cell.header().cell_id().y();
  key.level = cell.header().level();
  key.version = dataset_id;
  key.block_count = block_count;
  VZD_RETURN_IF_ERROR(converter->ConvertRoutilesForCell(key, cell, 0));
  // An empty region name leaves the converted cell without a region entry. The entry is written
  // after the conversion succeeds, under the same key.
  if (region.empty()) return Status();
  return converter->db()->UpdateEntryString(region, key);
}

Status TestGraphStore::Commit() { return converter_->Commit(); }

// Acquired on the first call and kept, so later calls share one store; null when it can't be
// acquired. Call it after Commit to read what was written.
std::shared_ptr<RoutingDB> TestGraphStore::store() {
  if (store_ == nullptr) {
    Status s = holder_->Acquire(&store_);
    if (!s.ok()) return nullptr;
  }
  return store_;
}

std::unique_ptr<GlobalRGraph> TestGraphStore::NewGraph(common::Syscalls& sys) {
  std::unique_ptr<GlobalRGraph> graph;
  GlobalRGraph::Create(&graph, data_dir(), store(), sys);
  return graph;
}

std::unique_ptr<GlobalRGraph> TestGraphStore::NewGraphFor(int32_t dataset_id,
                                                          common::Syscalls& sys) {
  std::unique_ptr<GlobalRGraph> graph = NewGraph(sys);
  uint32_t slot = 0;
  // A fresh graph is expected to give its first dataset slot 0, and tests may rely on that number,
  // so another slot counts as failure too.
  if (!graph->RegisterDataset(dataset_id, &slot).ok() || slot != 0) return nullptr;
  return graph;
}

const RCellHeader* TestGraphStore::Header(int x, int y, int level, int32_t dataset_id) {
  const RCellHeader* header = nullptr;
  if (!store()->FindRCellHeader(x, y, level, dataset_id, &header).ok()) return nullptr;
  return header;
}

// Each node gets one polyline and one segment in order, so node i of the input is also segment i
// of the cell, and arcs can use the input numbers unchanged. `nodes_per_block` must be positive
// for the loop to advance.
wendric::RoutilesForCell MakeFlatNetwork(int x, int y, int level,
                                         const std::vector<std::pair<int, int>>& nodes,
                                         const std::vector<TestArc>& arcs, int nodes_per_block) {
  const int n = static_cast<int>(nodes.size());
  TestCellBuilder cell(x, y, level, n);
  // Grouping by tail lets each arc be written while the block that holds its tail is open. The
  // pointers refer to `arcs`, which isn't changed here.
  std::vector<std::vector<const TestArc*>> by_tail(nodes.size());
  for (const TestArc& a : arcs) by_tail[a.from].push_back(&a);
  for (int first = 0, block = 0; first < n; first += nodes_per_block, ++block) {
    TestBlock& b = cell.Block(block);
    const int end = std::min(n, first + nodes_per_block);
    for (int i = first; i < end; ++i) {
      // Gives nodes distinct short diagonals, wrapping after 1000: node 2345 runs from (345, 2) to
      // (346, 3).
      const int p = b.AddPolyline({{i % 1000, i / 1000}, {i % 1000 + 1, i / 1000 + 1}});
      b.AddSegment(p);
      b.SetNodeCost(i, nodes[i].first, nodes[i].second);
    }
    for (int i = first; i < end; ++i) {
      for (const TestArc* a : by_tail[i]) {
        TestBlock::SetAdmittedFromOtherEnd(b.AddArc(a->from, a->to, true, a->cost));
      }
    }
  }
  return cell.Finish();
}

// Node costs are drawn first, then arc costs in row order. A 3 x 2 grid has 2 * 2 * 2 + 2 * 3 * 1
// = 14 arcs. `max_cost` must be at least 1.
TestGrid MakeGrid(int width, int height, int max_cost, uint32_t seed) {
  std::mt19937 rng(seed);
  // A plain remainder is used because std::mt19937's output is fixed by the standard while that of
  // the standard distributions isn't; a seed so gives the same network on each platform.
  auto cost = [&] { return 1 + static_cast<int>(rng() % static_cast<uint32_t>(max_cost)); };
  TestGrid g;
  for (int i = 0; i < width * height; ++i) g.nodes.push_back({cost(), 0});
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const int i = r * width + c;
      if (c + 1 < width) {
        g.arcs.push_back({i, i + 1, cost()});
        g.arcs.push_back({i + 1, i, cost()});
      }
      if (r + 1 < height) {
        g.arcs.push_back({i, i + width, cost()});
        g.arcs.push_back({i + width, i, cost()});
      }
    }
  }
  return g;
}

// ---- Grid city ----------------------------------------------------------------------------

namespace {

// Directions from an intersection: east, north, west, south (a left turn
// is the next one, a right turn the previous one).
constexpr int kRowStep[4] = {0, 1, 0, -1};
// Indexed together with kRowStep: direction 1 adds a row and direction 3 takes one away. Adding 2
// modulo 4 reverses a direction.
constexpr int kColumnStep[4] = {1, 0, -1, 0};

// One allowed movement from a street to the next, kept in the two forms the city needs: `base` and
// `entries` go into the stored arc, and `routing_cost` is their sum for the flat list.
struct CityTurn {
  int from;  // global node numbers
  int to;
  int base;
  std::vector<std::pair<int, bool>> entries;  // (value, penalty)
  int routing_cost;                           // -1: forbidden
};

// Pure geometry of the city: which directed streets exist, their class and which cell holds an
// intersection. It keeps no state beyond the sizes, so MakeGridCity can ask again at any stage and
// get the same answer.
class CityLayout {
 public:
  CityLayout(int side, int cell_side) : side_(side), cell_side_(cell_side) {
    // Rounds up, so a side of 10 with cells of 4 gives 3 cells per row, the last one 2
    // intersections wide.
    cells_per_row_ = (side + cell_side - 1) / cell_side;
  }
  // Tells whether a street leaves (r, c) in direction d. Row 2 runs east only and row 6 west only;
  // column 2 runs along direction 1 and column 6 along direction 3.
  bool Street(int r, int c, int d) const {
    const int r2 = r + kRowStep[d], c2 = c + kColumnStep[d];
    if (r2 < 0 || r2 >= side_ || c2 < 0 || c2 >= side_) return false;
    // One-way rows and columns, alternating in direction.
    if (kRowStep[d] == 0 && r % 4 == 2) return d == ((r / 4) % 2 == 0 ? 0 : 2);
    if (kColumnStep[d] == 0 && c % 4 == 2) return d == ((c / 4) % 2 == 0 ? 1 : 3);
    return true;
  }
  // 0 arterial, 1 collector, 2 residential.
  static int RoadClass(int r, int c, int d) {
    const int line = kRowStep[d] == 0 ? r : c;
    return line % 8 == 0 ? 0 : line % 4 == 0 ? 1 : 2;
  }
  int CellOf(int r, int c) const { return (r / cell_side_) * cells_per_row_ + c / cell_side_; }
  int cell_count() const { return cells_per_row_ * cells_per_row_; }
  // Cell coordinates start at 1. With 3 cells per row, cell 5 lies at x = 3, y = 2.
  int CellX(int cell) const { return 1 + cell % cells_per_row_; }
  int CellY(int cell) const { return 1 + cell / cells_per_row_; }
  // The intersections of a cell, row by row.
  template <typename Visit>
  void ForEachIntersection(int cell, Visit visit) const {
    const int r0 = (cell / cells_per_row_) * cell_side_, c0 = (cell % cells_per_row_) * cell_side_;
    // Clipping at side_ handles the narrower cells at the far edges.
    for (int r = r0; r < std::min(side_, r0 + cell_side_); ++r) {
      for (int c = c0; c < std::min(side_, c0 + cell_side_); ++c) visit(r, c);
    }
  }

 private:
  int side_;
  int cell_side_;
  int cells_per_row_;
};

}  // namespace

// Works in three passes: number the streets, list the turns between them, then write the cells.
// Turns can lead into cells numbered later, so numbering has to be complete before the turns are
// made. The random draws depend on the order of these loops; reordering them changes the city a
// seed yields.
TestCity MakeGridCity(int side, int cell_side, int nodes_per_block, uint32_t seed) {
  std::mt19937 rng(seed);
  auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  const CityLayout layout(side, cell_side);
  TestCity city;
  // Number the streets cell by cell.
  std::vector<int> node_of(static_cast<size_t>(side) * side * 4, -1);
  // Doubles as the counter that hands out local node numbers and, after the loop, as the size of
  // each cell.
  std::vector<int> cell_nodes(layout.cell_count(), 0);
  std::vector<std::pair<int, int>> ends;  // per node: (start, end) intersections
  for (int cell = 0; cell < layout.cell_count(); ++cell) {
    layout.ForEachIntersection(cell, [&](int r, int c) {
      for (int d = 0; d < 4; ++d) {
        if (!layout.Street(r, c, d)) continue;
        // The global number is the position in `refs`. Visiting cell by cell makes a cell's nodes
        // consecutive, which the first_node sums below depend on.
        const int id = static_cast<int>(city.refs.size());
        node_of[(r * side + c) * 4 + d] = id;
        city.refs.push_back({static_cast<uint32_t>(cell_nodes[cell]++),
                             PackCellId(0, layout.CellX(cell), layout.CellY(cell))});
        const int road_class = CityLayout::RoadClass(r, c, d);
        // Arterials cost 3 to 5, collectors 6 to 9 and residential streets 10 to 20; residential
        // streets alone can carry a penalty, 0 to 2.
        const int base = road_class == 0 ? 3 + draw(3) : road_class == 1 ? 6 + draw(4) : 10 + draw(11);
        city.nodes.push_back({base, road_class == 2 ? draw(3) : 0});
        ends.push_back({r * side + c, (r + kRowStep[d]) * side + c + kColumnStep[d]});
      }
    });
  }
  // The turns, and per node the turns leaving and entering it.
  std::vector<CityTurn> turns;
  std::vector<std::vector<int>> leaving(city.refs.size()), entering(city.refs.size());
  for (int from = 0; from < static_cast<int>(city.refs.size()); ++from) {
    const int r = ends[from].second / side, c = ends[from].second % side;
    const int r0 = ends[from].first / side, c0 = ends[from].first % side;
    // Recovers the street's direction from its two ends. They are neighbours by construction, so
    // the search stops at one of the four directions.
    int d = 0;
    while (r0 + kRowStep[d] != r || c0 + kColumnStep[d] != c) ++d;
    for (int d2 = 0; d2 < 4; ++d2) {
      // Skips the U-turn and directions with no street, so the node_of lookup below can't yield
      // -1.
      if (d2 == (d + 2) % 4 || !layout.Street(r, c, d2)) continue;
      CityTurn t;
      t.from = from;
      t.to = node_of[(r * side + c) * 4 + d2];
      if (d2 == d) {
        // About one in nine straight turns costs 256 to 319, the others 1 or 2.
        t.base = draw(9) == 0 ? 256 + draw(64) : 1 + draw(2);
      } else if (d2 == (d + 3) % 4) {
        // A right turn totals 5 to 7: base 2 to 4 plus its entry of 3.
        t.base = 2 + draw(3);
        t.entries = {{3, false}};
      } else if (draw(13) == 0) {
        // The entry with value 0 forbids this turn, whatever its base.
        t.base = 4;
        t.entries = {{0, false}};
      } else {
        // An ordinary left turn totals 11 to 14: base 4 to 7, plus 5, plus a penalty of 2.
        t.base = 4 + draw(4);
        t.entries = {{5, false}, {2, true}};
      }
      t.routing_cost = t.base;
      // The forbidding entry stands alone in its turn; an entry after it would be added to -1 and
      // lift the ban.
      for (const auto& e : t.entries) t.routing_cost = e.first == 0 ? -1 : t.routing_cost + e.first;
      // A forbidden turn is missing from the flat list but stays in `turns`, so it is still stored
      // in the cells with its entry.
      if (t.routing_cost >= 0) city.arcs.push_back({t.from, t.to, t.routing_cost});
      const int index = static_cast<int>(turns.size());
      leaving[from].push_back(index);
      // Turns within a cell aren't listed as entering, since their outgoing arc serves both ends.
      // Turns between cells need a second copy at the target.
      if (city.refs[t.to].second != city.refs[from].second) entering[t.to].push_back(index);
      turns.push_back(std::move(t));
    }
  }
  // The cells: nodes in blocks, then their arcs.
  for (int cell = 0; cell < layout.cell_count(); ++cell) {
    // The largest cell sets the count, rounded up: 10 nodes at 4 per block need 3 blocks.
    city.block_count = std::max(city.block_count,
                                (cell_nodes[cell] + nodes_per_block - 1) / nodes_per_block);
  }
  std::vector<int> first_node(layout.cell_count() + 1, 0);
  for (int cell = 0; cell < layout.cell_count(); ++cell) {
    // Running sums: cells of 5 and 7 nodes give 0, 5, 12, so local node 3 of the second cell is
    // global node 8.
    first_node[cell + 1] = first_node[cell] + cell_nodes[cell];
  }
  for (int cell = 0; cell < layout.cell_count(); ++cell) {
    const uint32_t id = PackCellId(0, layout.CellX(cell), layout.CellY(cell));
    TestCellBuilder builder(layout.CellX(cell), layout.CellY(cell), 10, cell_nodes[cell]);
    // Shared by the cell's blocks, so a foreign node gets one reference, in the block that first
    // needs it. A block's arcs are finished before the next block is made, which satisfies the
    // order AddExternalRef demands.
    std::unordered_map<int, int> external;  // global node -> number in this cell
    for (int first = 0, block = 0; first < cell_nodes[cell]; first += nodes_per_block, ++block) {
      TestBlock& b = builder.Block(block);
      const int end = std::min(cell_nodes[cell], first + nodes_per_block);
      // The number of `node` as seen from this cell.
      auto number_of = [&](int node) {
        if (city.refs[node].second == id) return static_cast<int>(city.refs[node].first);
        auto found = external.find(node);
        if (found != external.end()) return found->second;
        const NodeRef& ref = city.refs[node];
        const int n = b.AddExternalRef(CellX(ref.second), CellY(ref.second),
                                       static_cast<int>(ref.first));
        external.emplace(node, n);
        return n;
      };
      auto add_turn = [&](const CityTurn& t, int at, int other, bool outgoing) {
        // Stores the base cost and not the routing cost; the entries appended below supply the
        // rest, and using the sum would count them twice.
        wendric::RoutileArc* arc = b.AddArc(at, number_of(other), outgoing, t.base);
        // A turn that leaves the cell doesn't get this bit, as its target cell holds an incoming
        // copy of it.
        if (outgoing && city.refs[other].second == id) TestBlock::SetAdmittedFromOtherEnd(arc);
        for (const auto& e : t.entries) {
          TestBlock::AddAttributeEntry(arc, kCostAdjustmentKind, e.first, e.second);
        }
      };
      for (int local = first; local < end; ++local) {
        const int node = first_node[cell] + local;
        const int r0 = ends[node].first / side, c0 = ends[node].first % side;
        const int r1 = ends[node].second / side, c1 = ends[node].second % side;
        // Neighbouring intersections lie 50 units, or 0.0005 degrees, apart.
        const int p = b.AddPolyline({{r0 * 50, c0 * 50}, {r1 * 50, c1 * 50}});
        b.AddSegment(p);
        b.SetNodeCost(local, city.nodes[node].first, city.nodes[node].second);
      }
      for (int local = first; local < end; ++local) {
        const int node = first_node[cell] + local;
        for (int t : leaving[node]) add_turn(turns[t], local, turns[t].to, true);
        for (int t : entering[node]) add_turn(turns[t], local, turns[t].from, false);
      }
    }
    // Copies the cell, because the builder it lives in ends with this iteration.
    city.cells.push_back(builder.Finish());
  }
  return city;
}

// ---- Spatial index ------------------------------------------------------------------------

namespace {

bool Meets(const SpherixLatLngRect& a, const SpherixLatLngRect& b) { return a.Intersects(b); }

// Appends the subtree over `rect` and returns its node count.
uint32_t EncodeIndexNode(const SpherixLatLngRect& rect, const std::vector<TestIndexedSegment>& all,
                         const std::vector<uint32_t>& members, const std::vector<TestIndexRef>& refs,
                         size_t leaf_size, int depth, std::string* out) {
  // The depth limit ends the recursion when more than `leaf_size` bounds overlap at one spot,
  // where further splitting would never part them.
  if (members.size() <= leaf_size || depth >= 16) {
    std::vector<uint32_t> indexes;
    for (uint32_t m : members) indexes.push_back(all[m].index);
    std::sort(indexes.begin(), indexes.end());
    // Removing duplicates matters for the coding below: equal neighbours would give a gap of -1,
    // which wraps as unsigned.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::string list;
    for (size_t i = 0; i < indexes.size(); ++i) {
      // Stores the first index and then the gaps less one: 3, 4, 9 becomes 3, 0, 4.
      PrefixVarint::Append32(&list, i == 0 ? indexes[0] : indexes[i] - indexes[i - 1] - 1);
    }
    std::string ref_bytes;
    for (const TestIndexRef& r : refs) {
      PrefixVarint::Append32(&ref_bytes, ZigZagEncode32(r.dx));
      PrefixVarint::Append32(&ref_bytes, ZigZagEncode32(r.dy));
      PrefixVarint::Append32(&ref_bytes, r.block);
    }
    // The low two bits tag the node: 2 is a leaf, while inner nodes write 0 or 1. The rest is the
    // list's length in bytes, so a 3-byte list gives 3 << 2 | 2 = 14.
    PrefixVarint::Append32(out, static_cast<uint32_t>(list.size()) << 2 | 2);
    out->append(list);
    PrefixVarint::Append32(out, static_cast<uint32_t>(ref_bytes.size()));
    out->append(ref_bytes);
    return 1;
  }
  // Offset 0: the split lies at the centre.
  const bool by_longitude = rect.lng().GetLength() >= rect.lat().GetLength();
  SpherixLatLngRect first, second;
  if (by_longitude) {
    const double mid = 0.5 * (rect.lng().lo() + rect.lng().hi());
    first = SpherixLatLngRect(rect.lat(), SpherixCircleInterval(rect.lng().lo(), mid));
    second = SpherixLatLngRect(rect.lat(), SpherixCircleInterval(mid, rect.lng().hi()));
  } else {
    const double mid = 0.5 * (rect.lat().lo() + rect.lat().hi());
    // The upper latitudes come first here, whereas a longitude split puts the lower half first.
    // The order of the halves is the order of the subtrees in the output.
    first = SpherixLatLngRect(SpherixLineInterval(mid, rect.lat().hi()), rect.lng());
    second = SpherixLatLngRect(SpherixLineInterval(rect.lat().lo(), mid), rect.lng());
  }
  PrefixVarint::Append32(out, by_longitude ? 1 : 0);
  uint32_t count = 1;
  for (const SpherixLatLngRect* half : {&first, &second}) {
    std::vector<uint32_t> inside;
    for (uint32_t m : members) {
      // A segment that meets both halves goes into both, so it can appear in several leaves.
      if (Meets(all[m].bound, *half)) inside.push_back(m);
    }
    // Subtrees follow their parent directly, first half before second. The count takes in the node
    // itself: a tree with 3 leaves has 5 nodes.
    count += EncodeIndexNode(*half, all, inside, refs, leaf_size, depth + 1, out);
  }
  return count;
}

// Writes the low byte first by shifting, so the result doesn't depend on the host's byte order:
// 1.0 gives six zero bytes, then F0, 3F.
void AppendDouble(std::string* out, double v) {
  uint64_t bits = 0;
  memcpy(&bits, &v, sizeof(v));
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>(bits >> (8 * i)));
}

}  // namespace

std::string EncodeSpatialIndexForTest(const SpherixLatLngRect& root,
                                      const std::vector<TestIndexedSegment>& segments,
                                      const std::vector<TestIndexRef>& refs, size_t leaf_size) {
  std::vector<uint32_t> members;
  for (uint32_t i = 0; i < segments.size(); ++i) {
    // Members are positions in `segments`, not the `index` values written to the leaves. Segments
    // that miss the root are dropped here.
    if (Meets(segments[i].bound, root)) members.push_back(i);
  }
  std::string tree;
  // The node count precedes the tree in the output but is known only once the tree is encoded,
  // hence the separate buffer.
  const uint32_t count = EncodeIndexNode(root, segments, members, refs, leaf_size, 0, &tree);
  std::string out;
  PrefixVarint::Append32(&out, count);
  AppendDouble(&out, root.lat().lo());
  AppendDouble(&out, root.lat().hi());
  AppendDouble(&out, root.lng().lo());
  AppendDouble(&out, root.lng().hi());
  return out + tree;
}

// Points are (latitude, longitude) pairs; with no points the result is the default-constructed
// rectangle.
SpherixLatLngRect BoundOfE5(const std::vector<LatLngE5>& points) {
  SpherixLatLngRect bound;
  for (const LatLngE5& p : points) {
    bound.AddPoint(SpherixLatLng(E5ToRadians(p.first), E5ToRadians(p.second)));
  }
  return bound;
}

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline
