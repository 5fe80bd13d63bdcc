/*
 * Checks which segments EndpointFinder returns, in what order and at what cost, on small graphs
 * that FinderGraph builds from lists of roads. Most roads lie near 0.1 degree in cell (512, 511),
 * where one e5 unit is about 1.11 m in both directions. Segments are numbered in the order of the
 * roads, a twin right after its road, and the expected lists rely on that. Two tests feed
 * hand-built bytes to DecodeSpatialIndex, and the last compares the finder with a scan of all
 * roads.
 */
#include "offline/routing/directions/endpoint_finder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "offline/routing/store/testing/test_graph.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::BoundOfE5;
using testing_support::EncodeSpatialIndexForTest;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;
using testing_support::TestIndexedSegment;
using testing_support::TestIndexRef;

constexpr double kPi = 3.14159265358979323846;
// The literals in TileRect (1024 rows, 512 columns to a half turn) and the shift by 5 in the
// property test follow from this zoom and must change with it.
constexpr int kZoom = 10;
constexpr int32_t kDataset = 7;

// Degrees of latitude per metre.
double Deg(double meters) { return meters / kEarthRadiusMeters * 57.29577951308232; }

// The square of a tile at kZoom as a rectangle.
SpherixLatLngRect TileRect(int x, int y) {
  // Rows grow southward, so lat(y + 1) is the low end of the interval. The divisor is a double,
  // which keeps t / 1024 from truncating to 0.
  const auto lat = [](int t) {
    return 2 * std::atan(std::exp((0.5 - t / 1024.0) * 2 * kPi)) - kPi / 2;
  };
  return SpherixLatLngRect(SpherixLineInterval(lat(y + 1), lat(y)),
                           SpherixCircleInterval((x / 512.0 - 1) * kPi, ((x + 1) / 512.0 - 1) * kPi));
}

// Each flag changes how FinderGraph stores the road: with_twin adds a second segment on the same
// polyline, and restricted attaches a note to the segment.
struct Road {
  std::vector<LatLngE5> points;
  bool unpreferred = false;
  bool with_twin = false;
  bool restricted = false;
};

// One cell of roads; each road is one segment (and its twin when asked).
struct CellRoads {
  CellRoads(int cx, int cy, std::vector<Road> r, std::string raw = "",
            std::vector<TestIndexRef> references = {})
      : x(cx), y(cy), roads(std::move(r)), raw_index(std::move(raw)), refs(std::move(references)) {}
  int x, y;
  std::vector<Road> roads;
  std::string raw_index;  // replaces the encoded index when not empty
  std::vector<TestIndexRef> refs;
};

class FinderGraph {
 public:
  explicit FinderGraph(const std::vector<CellRoads>& cells,
                       const wendric::RoutileCostModelMetadata* cost_model = nullptr) {
    // The data set is added before its cells, and the graph is opened after the commit. The checks
    // are EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(store_.AddDataset(kDataset, kZoom, 1, 0, cost_model).ok());
    for (const CellRoads& c : cells) {
      int segments = 0;
      // The builder takes the segment count up front, so twins have to be counted before any
      // segment is added.
      for (const Road& r : c.roads) segments += r.with_twin ? 2 : 1;
      TestCellBuilder cell(c.x, c.y, kZoom, segments);
      TestBlock& b = cell.Block(0);
      std::vector<TestIndexedSegment> indexed;
      // Starts as the cell's square and grows with each road. The finder prunes by node distance,
      // so a road reaching outside its root rectangle could be missed.
      SpherixLatLngRect root = TileRect(c.x, c.y);
      for (const Road& r : c.roads) {
        const int p = b.AddPolyline(r.points);
        const int s = b.AddSegment(p);
        // TestSegment drops a segment when the cost model gives no node cost, so each segment gets
        // one.
        b.SetNodeCost(s, 1);
        if (r.unpreferred) b.SetUnpreferred(s);
        if (r.restricted) {
          // A note of the restricted kind's stored type.
          wendric::RoutileNote note;
          note.set_type(wendric::RoutileNote_Type_TYPE_16);
          b.SetNoteSets(s, -1, -1, b.AddNoteSet({b.AddNote(note)}));
        }
        indexed.push_back({static_cast<uint32_t>(s), BoundOfE5(r.points)});
        root = root.Union(BoundOfE5(r.points));
        if (r.with_twin) {
          // The twin reuses polyline p, since MakeCandidates groups segments by cell, direction
          // byte and polyline.
          const int t = b.AddSegment(p, false, true);
          b.SetNodeCost(t, 1);
          indexed.push_back({static_cast<uint32_t>(t), BoundOfE5(r.points)});
        }
      }
      b.SetSpatialIndex(c.raw_index.empty() ? EncodeSpatialIndexForTest(root, indexed, c.refs)
                                            : c.raw_index);
      EXPECT_TRUE(store_.AddCell(kDataset, cell.Finish(), 1).ok());
    }
    EXPECT_TRUE(store_.Commit().ok());
    graph_ = store_.NewGraphFor(kDataset);
  }
  GlobalRGraph* graph() { return graph_.get(); }

  // A position in cell (x, y) of slot 0.
  static WaypointPosition At(double lat, double lng, int cell_x, int cell_y) {
    WaypointPosition p = PositionFromLatLng(lat, lng);
    // The search starts from the cell named here, not from one derived from the coordinates, so a
    // test must pass the cell that holds its point.
    p.cell_key = PackCellId(0, cell_x, cell_y);
    return p;
  }

 private:
  TestGraphStore store_;
  // Declared after the store, so the graph is destroyed before it.
  std::unique_ptr<GlobalRGraph> graph_;
};

// Cell (512, 511) covers latitudes and longitudes 0 to 0.35 degree.
constexpr int kX = 512, kY = 511;

Road EastWest(int lat_e5, int lng_from_e5 = 9000, int lng_to_e5 = 11000) {
  // The order of the two longitudes gives the road its direction. The defaults put longitude 0.1
  // exactly halfway along it.
  return Road{{{lat_e5, lng_from_e5}, {lat_e5, lng_to_e5}}};
}

std::vector<uint32_t> SegmentsOf(const std::vector<EndpointCandidate>& candidates) {
  std::vector<uint32_t> out;
  // Takes the first node of each candidate, its own segment, and keeps the finder's order, nearest
  // first.
  for (const auto& c : candidates) out.push_back(c.nodes[0].first);
  return out;
}

TEST(EndpointFinderTest, KeepsRoadsWithinTwoMetresOfTheNearest) {
  // Two roads 4 e5 units (4.45 m) apart; the position lies between them.
  struct Case {
    double metres_to_first;
    std::vector<uint32_t> expected;
  };
  // At 1.0 m the other road is 3.45 m away, beyond 1.0 + 2. At 1.5 m it is 2.95 m away, within
  // 3.5. At 2.9 m it is 1.55 m away, so it comes first and the first road still fits below 3.55.
  const Case cases[] = {{1.0, {0}}, {1.5, {0, 1}}, {2.9, {1, 0}}};
  for (const Case& c : cases) {
    FinderGraph g({{kX, kY, {EastWest(10000), EastWest(9996)}}});
    ASSERT_NE(g.graph(), nullptr);
    EndpointFinder finder(g.graph());
    const auto found =
        finder.FindEndpoints({FinderGraph::At(0.1 - Deg(c.metres_to_first), 0.1, kX, kY)});
    EXPECT_EQ(SegmentsOf(found), c.expected) << c.metres_to_first;
    for (const auto& candidate : found) {
      EXPECT_EQ(candidate.extra_cost, 0);
      EXPECT_EQ(candidate.tag, 0);
      EXPECT_EQ(candidate.nodes[0].second, PackCellId(0, kX, kY));
      EXPECT_NEAR(candidate.fraction, 0.5, 1e-6);
    }
  }
}

TEST(EndpointFinderTest, BearingAcceptsRoadsWithinATurnOfIt) {
  struct Case {
    const char* name;
    Road road;
    size_t expected;
  };
  // The test accepts 120 degrees either side of the road's direction. East (90) covers -30 to 210
  // and west (-90) covers -210 to 30, so both hold 0; south (180) covers 60 to 300 and does not.
  const Case cases[] = {
      {"east", EastWest(10000), 1},
      {"west", EastWest(10000, 11000, 9000), 1},
      {"south", Road{{{10100, 10000}, {9900, 10000}}}, 0},
      {"north", Road{{{9900, 10000}, {10100, 10000}}}, 1},
  };
  for (const Case& c : cases) {
    FinderGraph g({{kX, kY, {c.road}}});
    EndpointFinder finder(g.graph());
    // The offset goes both south and west so that the point lies beside each road and projects far
    // from its ends, where a single edge decides the bearing.
    WaypointPosition p = FinderGraph::At(0.1 - Deg(1), 0.1 - Deg(1), kX, kY);
    p.bearing = 0;
    EXPECT_EQ(finder.FindEndpoints({p}).size(), c.expected) << c.name;
  }
}

TEST(EndpointFinderTest, OnlyUnpreferredRoadsNearbyAddASecondPass) {
  Road near = EastWest(10000);
  near.unpreferred = true;
  FinderGraph g({{kX, kY, {near, EastWest(9910), EastWest(9000)}}});
  EndpointFinder finder(g.graph());
  // 1 m from the unpreferred road, 101 m from the next, 1114 m from the last.
  const auto found = finder.FindEndpoints({FinderGraph::At(0.1 - Deg(1), 0.1, kX, kY)});
  // The near road appears once, because the second pass refuses unpreferred segments. That pass
  // reaches 1 + 500 = 501 m, which takes in the road about 100 m off and leaves out the one more
  // than a kilometre away.
  ASSERT_EQ(SegmentsOf(found), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(found[0].extra_cost, 0);
  EXPECT_EQ(found[1].extra_cost, kUnpreferredExtraCost);
}

TEST(EndpointFinderTest, RestrictedRoadsCostTheDataSetsSurcharge) {
  struct Case {
    const char* name;
    bool has_model;
    int scale;
    int value;
    double expected;
  };
  // The surcharge is value / scale: 10 / 4 = 2.5 shows that the division is not an integer one,
  // and a scale of 0 gives 7 / 1 = 7.
  const Case cases[] = {
      {"no cost model", false, 0, 0, 0},
      {"value over scale", true, 4, 10, 2.5},
      {"zero scale counts as 1", true, 0, 7, 7},
  };
  for (const Case& c : cases) {
    Road road = EastWest(10000);
    road.restricted = true;
    wendric::RoutileCostModelMetadata model;
    model.set_scale(c.scale);
    model.set_int32_2(c.value);
    FinderGraph g({{kX, kY, {road, EastWest(9999)}}}, c.has_model ? &model : nullptr);
    EndpointFinder finder(g.graph());
    // Between the two roads: the restricted one and a plain one 1.1 m south.
    const auto found = finder.FindEndpoints({FinderGraph::At(0.1 - Deg(0.5), 0.1, kX, kY)});
    ASSERT_EQ(SegmentsOf(found), (std::vector<uint32_t>{0, 1})) << c.name;
    EXPECT_EQ(found[0].extra_cost, c.expected) << c.name;
    EXPECT_EQ(found[1].extra_cost, 0) << c.name;
  }
}

TEST(EndpointFinderTest, MergesTwinsIntoTheirPrimary) {
  Road twinned = EastWest(10000);
  twinned.with_twin = true;
  FinderGraph g({{kX, kY, {twinned}}});
  EndpointFinder finder(g.graph());
  // Two positions, one on either side of the road, give one candidate each; the tag is the
  // position's index in the list.
  const auto found = finder.FindEndpoints({FinderGraph::At(0.1 - Deg(1), 0.1, kX, kY),
                                           FinderGraph::At(0.1 + Deg(1), 0.1, kX, kY)});
  ASSERT_EQ(found.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(found[i].tag, i);
    ASSERT_EQ(found[i].nodes.size(), 2u);
    // The twin is segment 1, right after its road, and joins the candidate as a second node
    // instead of forming its own.
    EXPECT_EQ(found[i].nodes[1].first, 1u);
  }
}

TEST(EndpointFinderTest, NothingWithinFiveKilometres) {
  // The multiplication comes first, as 100 / 111 alone would truncate to 0: 600000 / 111 = 5405,
  // so the road lies at 4595, still inside the cell.
  FinderGraph g({{kX, kY, {EastWest(10000 - 6000 * 100 / 111)}}});  // about 6 km south
  EndpointFinder finder(g.graph());
  EXPECT_TRUE(finder.FindEndpoints({FinderGraph::At(0.1, 0.1, kX, kY)}).empty());
  // A position without a cell finds nothing either.
  EXPECT_TRUE(finder.FindEndpoints({PositionFromLatLng(0.1, 0.1)}).empty());
  EXPECT_TRUE(g.graph()->first_error().ok());
}

TEST(EndpointFinderTest, SearchesAcrossTheAntimeridian) {
  // The position lies in the last column, 100 m east of its road and 4 m
  // west of the road in column 0.
  const int lng_e5 = -17999999;
  FinderGraph g({{1023, kY, {EastWest(10000, 17999000, 17999900)}},
                 {0, kY, {EastWest(10000, lng_e5 + 3, lng_e5 + 100)}}});
  EndpointFinder finder(g.graph());
  // The home cell is searched first and yields its own road. The step east from column 1023 wraps
  // to column 0, whose road is nearer by far more than 2 m and evicts the first hit.
  const auto found = finder.FindEndpoints({FinderGraph::At(0.1 - Deg(1), 179.9999999, 1023, kY)});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].nodes[0].second, PackCellId(0, 0, kY));
  EXPECT_TRUE(g.graph()->first_error().ok());
}

TEST(EndpointFinderTest, FollowsExternalReferencesAndSkipsThoseOffTheGrid) {
  // The road lies in the north neighbour, which the reference names; a
  // reference leaving the grid's rows is skipped.
  CellRoads home{kX, kY, {EastWest(5000)}, "", {{0, -1, 0}, {0, -600, 0}}};
  FinderGraph g({home, {kX, kY - 1, {EastWest(35200, 9000, 11000)}}});
  EndpointFinder finder(g.graph());
  // Just inside the home cell, 1 m south of its north edge.
  const double edge = 2 * std::atan(std::exp((0.5 - 511 / 1024.0) * 2 * kPi)) - kPi / 2;
  const double lat = edge * 57.29577951308232;
  const auto found = finder.FindEndpoints({FinderGraph::At(lat - Deg(1), 0.1, kX, kY)});
  // The outward search reaches this neighbour too; the pass's done set keeps its road from being
  // reported twice.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].nodes[0].second, PackCellId(0, kX, kY - 1));
}

std::string Varint(uint32_t v) {
  std::string s;
  PrefixVarint::Append32(&s, v);
  return s;
}
std::string Rect(double lat_lo, double lat_hi, double lng_lo, double lng_hi) {
  std::string s;
  for (double v : {lat_lo, lat_hi, lng_lo, lng_hi}) {
    uint64_t bits;
    // Copies the bits of the double and then writes them low byte first by shifting, so the result
    // does not depend on the host's byte order.
    memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(bits >> (8 * i)));
  }
  return s;
}

// The malformed blocks of the decoder test, each cut or broken in one place.
std::vector<std::pair<const char*, std::string>> MalformedBlocks() {
  const std::string root = Varint(1) + Rect(0, 0.01, 0, 0.01);
  // A leaf here is a header with the byte length of the segment list above two low bits, then the
  // list, then the byte length of the references: one byte holding segment 0 and no references.
  const std::string leaf = Varint(1 << 2 | 2) + Varint(0) + Varint(0);
  return {
      {"count only", Varint(1)},
      {"rectangle cut", Varint(1) + Rect(0, 0.01, 0, 0.01).substr(0, 20)},
      {"no root node", root},
      {"segment list past the end", root + Varint(9 << 2 | 2) + Varint(0)},
      {"varint cut in the segment list", root + Varint(1 << 2 | 2) + "\xC0" + Varint(0)},
      {"references past the end", root + Varint(1 << 2 | 2) + Varint(0) + Varint(6) + "\x01"},
      {"reference triple cut", root + Varint(1 << 2 | 2) + Varint(0) + Varint(2) + "\x01\x01"},
      {"second child missing", root + Varint(1) + leaf},
      {"deep nesting", root + std::string(64, '\x01')},
  };
}

TEST(SpatialIndexTest, MalformedBlocksEndThePassWithoutCandidates) {
  for (const auto& c : MalformedBlocks()) {
    // A vector of exactly the block's size, so that a read past the end leaves the allocation
    // instead of meeting a string's terminator.
    const std::vector<uint8_t> exact(c.second.begin(), c.second.end());
    std::vector<SpatialIndexNode> nodes;
    EXPECT_FALSE(DecodeSpatialIndex(exact.data(), exact.data() + exact.size(), &nodes)) << c.first;

    CellRoads cell{kX, kY, {EastWest(10000)}, c.second, {}};
    FinderGraph g({cell});
    EndpointFinder finder(g.graph());
    EXPECT_TRUE(finder.FindEndpoints({FinderGraph::At(0.1 - Deg(1), 0.1, kX, kY)}).empty())
        << c.first;
    // A block that does not decode ends the pass with no candidates but records no error in the
    // graph.
    EXPECT_TRUE(g.graph()->first_error().ok()) << c.first;
  }
}

TEST(SpatialIndexTest, DecodesSplitsSegmentsAndReferences) {
  // An inner node splitting the latitudes 3 * 2^-20 below the midpoint,
  // then one splitting the longitudes 2^-20 east of the centre.
  const std::string block = Varint(5) + Rect(-0.5, 0.5, 1.0, 2.0) + Varint(0 | 4 | 2 << 3) +
                            Varint(1 | 1 << 3) + Varint(2 << 2 | 2) + Varint(3) + Varint(4) +
                            Varint(3) + Varint(3) + Varint(4) + Varint(2) +
                            Varint(0 << 2 | 2) + Varint(0) + Varint(0 << 2 | 2) + Varint(0);
  const std::vector<uint8_t> exact(block.begin(), block.end());
  std::vector<SpatialIndexNode> nodes;
  ASSERT_TRUE(DecodeSpatialIndex(exact.data(), exact.data() + exact.size(), &nodes));
  ASSERT_EQ(nodes.size(), 5u);
  const double d = std::ldexp(1.0, -20);
  // Nodes are stored depth first: node 1 is followed by its own children 2 and 3, so the root's
  // second child is node 4.
  EXPECT_EQ(nodes[0].children[0], 1);
  EXPECT_EQ(nodes[0].children[1], 4);
  EXPECT_DOUBLE_EQ(nodes[1].rect.lat().lo(), -3 * d);  // north part
  EXPECT_DOUBLE_EQ(nodes[4].rect.lat().hi(), -3 * d);
  EXPECT_DOUBLE_EQ(nodes[2].rect.lng().hi(), 1.5 + 1 * d);  // west part
  EXPECT_DOUBLE_EQ(nodes[3].rect.lng().lo(), 1.5 + 1 * d);
  // After the first index each value is the gap less one: 3, then 3 + 4 + 1 = 8.
  EXPECT_EQ(nodes[2].segments, (std::vector<uint32_t>{3, 8}));
  ASSERT_EQ(nodes[2].refs.size(), 1u);
  // The steps are zigzag coded: 3 stands for -2 and 4 for 2, while the block is plain.
  EXPECT_EQ(nodes[2].refs[0].dx, -2);
  EXPECT_EQ(nodes[2].refs[0].dy, 2);
  EXPECT_EQ(nodes[2].refs[0].block, 2u);
  EXPECT_TRUE(nodes[3].is_leaf());
}

// Random short roads over four cells against a scan of every segment.
TEST(EndpointFinderPropertyTest, AgreesWithABruteForceScan) {
  constexpr int kRoadsPerCell = 40;
  // A fixed seed, so that a failing trial can be repeated.
  std::mt19937 rng(17);
  std::vector<CellRoads> cells = {{kX, kY, {}}, {kX + 1, kY, {}}, {kX, kY - 1, {}},
                                  {kX + 1, kY - 1, {}}};
  std::vector<std::vector<LatLngE5>> all;
  std::vector<uint32_t> cell_of;
  for (size_t c = 0; c < cells.size(); ++c) {
    const SpherixLatLngRect r = TileRect(cells[c].x, cells[c].y);
    std::uniform_real_distribution<double> lat(r.lat().lo() * 57.29577951308232 * 1e5,
                                               r.lat().hi() * 57.29577951308232 * 1e5);
    std::uniform_real_distribution<double> lng(r.lng().lo() * 57.29577951308232 * 1e5,
                                               r.lng().hi() * 57.29577951308232 * 1e5);
    std::uniform_int_distribution<int> step(-300, 300);
    for (int i = 0; i < kRoadsPerCell; ++i) {
      Road road;
      LatLngE5 at(static_cast<int>(lat(rng)), static_cast<int>(lng(rng)));
      road.points.push_back(at);
      for (int k = 0; k < 2; ++k) {
        at = {at.first + step(rng), at.second + step(rng)};
        road.points.push_back(at);
      }
      cells[c].roads.push_back(road);
      all.push_back(road.points);
      cell_of.push_back(static_cast<uint32_t>(c));
    }
  }
  FinderGraph g(cells);
  EndpointFinder finder(g.graph());
  // Two opposite corners of the 2 by 2 block of cells; their union covers all four.
  const SpherixLatLngRect area = TileRect(kX, kY).Union(TileRect(kX + 1, kY - 1));
  std::uniform_real_distribution<double> lat(area.lat().lo() * 57.29577951308232,
                                             area.lat().hi() * 57.29577951308232);
  std::uniform_real_distribution<double> lng(area.lng().lo() * 57.29577951308232,
                                             area.lng().hi() * 57.29577951308232);
  int found_any = 0, found_in_other_cell = 0;
  for (int trial = 0; trial < 60; ++trial) {
    WaypointPosition p = PositionFromLatLng(lat(rng), lng(rng));
    // Tile numbers are at zoom 15, and dropping 5 bits gives the square at zoom 10.
    const int cx = static_cast<int>(p.tile_x >> 5), cy = static_cast<int>(p.tile_y >> 5);
    p.cell_key = PackCellId(0, cx, cy);
    const SpherixPoint point = SpherixLatLng(p.latitude, p.longitude).ToPoint();
    std::vector<std::pair<double, std::pair<uint32_t, uint32_t>>> scan;
    for (size_t i = 0; i < all.size(); ++i) {
      std::vector<SpherixLatLng> v;
      for (const auto& e5 : all[i]) v.emplace_back(E5ToRadians(e5.first), E5ToRadians(e5.second));
      int next = 0;
      const double d = SpherixPoint::Angle(point, SpherixPolyline(v).Project(point, &next));
      const uint32_t c = cell_of[i];
      // Segment numbers restart in each cell, and without twins every cell has 40: road 85 is
      // segment 5 of cell 2.
      scan.push_back({d, {PackCellId(0, cells[c].x, cells[c].y), static_cast<uint32_t>(i % kRoadsPerCell)}});
    }
    std::sort(scan.begin(), scan.end());
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (const auto& s : scan) {
      // The same two limits as HitSet::CurrentLimit, applied to the sorted scan, where scan[0] is
      // the nearest road.
      if (s.first > EndpointDistances::kSearchLimit ||
          s.first > scan[0].first + EndpointDistances::kWindow) {
        break;
      }
      expected.insert(s.second);
    }
    std::set<std::pair<uint32_t, uint32_t>> found;
    // A node holds the segment first and the cell second; the pair is swapped to match the scan.
    // Comparing sets leaves the order of the candidates untested.
    for (const auto& c : finder.FindEndpoints({p})) found.insert({c.nodes[0].second, c.nodes[0].first});
    EXPECT_EQ(found, expected) << "trial " << trial;
    found_any += found.empty() ? 0 : 1;
    for (const auto& f : found) found_in_other_cell += f.first != p.cell_key ? 1 : 0;
  }
  // The scan is not trivially empty and reaches into neighbouring cells.
  EXPECT_GT(found_any, 40);
  EXPECT_GT(found_in_other_cell, 0);
  EXPECT_TRUE(g.graph()->first_error().ok());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
