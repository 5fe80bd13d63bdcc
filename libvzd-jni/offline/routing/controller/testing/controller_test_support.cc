/*
 * Sets up what the controller tests run on: started controllers over a pair of roots, serialized
 * tiles to feed them, and whole road graphs on disk. The graph writers lay out one cell with
 * segments, arcs, notes and a spatial index, and pass it to WriteCells, which commits it and
 * releases the store, so they are called before a controller is started on the same roots. Segment
 * numbers tie the parts of a cell together. For requests, the resolver takes positions as they
 * are, and the test flow changes only how the response is assembled, so the search itself is that
 * of DirectionsFlow.
 */
#include "offline/routing/controller/testing/controller_test_support.h"

#include <utility>

#include "offline/routing/directions/response_assembler_interface.h"
#include "offline/routing/store/testing/test_graph.h"
#include "serix/io/coded_stream.h"
#include "wendric/offline/client/proto/testing/payload_for_test.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

namespace {

// Runs the one-time start-up, which the queries wait for, and gives null if it fails. Whether the
// store was empty is not passed on.
template <typename T>
std::unique_ptr<T> Started(std::unique_ptr<T> controller) {
  bool empty = false;
  if (!controller->PerformExpensiveInitialization(&empty).ok()) return nullptr;
  return controller;
}

// Body and metadata are each serialized and wrapped as a payload of their own inside the tile. A
// null one leaves its field unset, which is how tests send metadata alone or a body alone.
std::string Tile(int kind, const zentrik::serix::MessageLite* body,
                 const zentrik::serix::MessageLite* metadata) {
  wendric::RoadGraphTileProto tile;
  tile.set_payload_type(static_cast<wendric::RoadGraphTileProto::PayloadType>(kind));
  if (body != nullptr) {
    *tile.mutable_tile() = wendric::testing_support::PlainPayload(body->SerializeAsString());
  }
  if (metadata != nullptr) {
    *tile.mutable_metadata() =
        wendric::testing_support::PlainPayload(metadata->SerializeAsString());
  }
  return tile.SerializeAsString();
}

}  // namespace

// The same `sys` goes to both file managers and to the controller, so a test that passes its own
// sees the file calls of all three.
std::unique_ptr<OfflineReroutingController> TestRoots::NewRerouting(common::Syscalls& sys) {
  std::unique_ptr<OfflineReroutingController> controller;
  OfflineReroutingController::Create(std::make_unique<common::PosixFileManager>(first(), sys),
                                     std::make_unique<common::PosixFileManager>(second(), sys),
                                     nullptr, &controller, sys);
  return Started(std::move(controller));
}

std::unique_ptr<OfflineRoutingController> TestRoots::NewRouting(WaypointResolverInterface* resolver,
                                                                DirectionsFlowFactory flows,
                                                                common::Syscalls& sys) {
  std::unique_ptr<OfflineRoutingController> controller;
  OfflineRoutingController::Create(std::make_unique<common::PosixFileManager>(first(), sys),
                                   std::make_unique<common::PosixFileManager>(second(), sys),
                                   resolver, std::move(flows), &controller, sys);
  // Started calls through the pointer, so a controller that could not be made has to be caught
  // here.
  if (controller == nullptr) return nullptr;
  return Started(std::move(controller));
}

// Opens the store without a controller, for tests that look at what is on disk; null when it
// cannot be opened.
std::shared_ptr<RoutingDB> TestRoots::OpenStore() {
  std::shared_ptr<RoutingDB> store;
  if (!RoutingDB::Open(first(), second(), &store).ok()) return nullptr;
  return store;
}

std::string RoutilesTile(const wendric::RoutilesForCell* body,
                         const wendric::RoutileDatasetMetadata* metadata) {
  return Tile(1, body, metadata);
}

std::string SnaptileTile(const wendric::Snaptile* body,
                         const wendric::SnaptileDatasetMetadata* metadata) {
  return Tile(2, body, metadata);
}

wendric::RoutilesForCell RoutilesCell(int x, int y, int blocks) {
  // One entry per wanted block, all alike: 3 blocks give three times {10, 0}.
  std::vector<std::pair<int, int>> nodes(static_cast<size_t>(blocks), {10, 0});
  wendric::RoutilesForCell cell = MakeFlatNetwork(x, y, 10, nodes, {}, 1);
  // With 0 blocks there is no routile 0 to put the country on.
  if (blocks > 0) cell.mutable_routiles(0)->add_countries()->set_country_code("DE");
  return cell;
}

wendric::RoutileDatasetMetadata RoutileMetadata(int32_t version) {
  wendric::RoutileDatasetMetadata m;
  m.set_dataset_id(version);
  m.mutable_tiling_metadata()->set_level(10);
  m.mutable_tiling_metadata()->set_int32_11(3);
  return m;
}

const RCellEntry* FindEntry(RoutingDB* store, const RoutingDB::PrimaryKey& key) {
  RCellEntry* entry = nullptr;
  // The false keeps the lookup from creating the entry, which would make every search succeed. A
  // failed lookup and a missing entry both give null.
  if (!store->FindOrCreateRCellEntry(key, false, &entry).ok()) return nullptr;
  return entry;
}

// The level is fixed at 10, as in the cells made here. The block count is part of the key, so it
// must be the one the cell was stored with.
RoutingDB::PrimaryKey Key(int x, int y, int version, int blocks) {
  RoutingDB::PrimaryKey key;
  key.x = x;
  key.y = y;
  key.level = 10;
  key.version = version;
  key.block_count = blocks;
  return key;
}

// Writes one dataset and its cells in a single conversion. The first failure is kept in the
// status, turns the remaining steps into no-ops and is what the caller gets; nothing is committed
// then.
common::Status WriteCells(const std::string& first, const std::string& second, int32_t version,
                          const std::vector<wendric::RoutilesForCell>& cells) {
  RoutingStoreHolder holder(first, second);
  RegionConverter converter(&holder, first, second, kRegionProcessingMode);
  common::Status status = converter.Begin();
  // The dataset is added before its cells, which refer to it by version.
  if (status.ok()) status = AddTestDataset(&converter, version, 10, 1);
  for (const wendric::RoutilesForCell& cell : cells) {
    if (status.ok()) status = AddTestCell(&converter, version, cell, 1);
  }
  if (status.ok()) {
    status = converter.Commit();
  } else if (converter.is_open()) {
    // A failed Begin may leave nothing open, and then there is nothing to abort.
    converter.Abort();
  }
  // Done on success and failure alike, so that the store is not held when the caller opens the
  // same roots.
  converter.ReleaseStore();
  return status;
}

namespace {

// The chain of WriteChainGraph in block b of a cell, in country "DE".
void AddChain(TestBlock& b, int segments) {
  b.AddCountry("DE");
  std::vector<TestIndexedSegment> indexed;
  SpherixLatLngRect root;
  for (int i = 0; i < segments; ++i) {
    // Each segment runs 100 units east at latitude 0.1 and starts where the one before ends.
    // Segment 2, for example, goes from longitude 10200 to 10300, which is 0.102 to 0.103 degrees.
    const std::vector<LatLngE5> points = {{10000, 10000 + 100 * i}, {10000, 10100 + 100 * i}};
    const int s = b.AddSegment(b.AddPolyline(points));
    b.SetNodeCost(s, 10);
    indexed.push_back({static_cast<uint32_t>(s), BoundOfE5(points)});
    // The root grows with each segment, because the index encoded at the end needs a rectangle
    // that covers all of them.
    root = root.Union(BoundOfE5(points));
  }
  // The loop counters are used as segment numbers, so the block must have no segments before this
  // call. A chain of n segments gets n - 1 arcs, and one of a single segment none.
  for (int i = 0; i + 1 < segments; ++i) {
    TestBlock::SetAdmittedFromOtherEnd(b.AddArc(i, i + 1, true));
  }
  b.SetSpatialIndex(EncodeSpatialIndexForTest(root, indexed, {}));
}

// A note set of the notes; -1 for none.
int NoteSet(TestBlock& b, const std::vector<wendric::RoutileNote>& notes) {
  if (notes.empty()) return -1;
  wendric::RoutileNoteSet* set = b.routile()->add_note_sets();
  for (const wendric::RoutileNote& n : notes) set->add_note_indices(b.AddNote(n));
  // Each call appends a set, even if an equal one exists, so the new set is the last.
  return b.routile()->note_sets_size() - 1;
}

// Merges `from` into `into` through its bytes. The parse runs the code of
// the library that made `into`: a resolver linked into another library (the
// Java tests' natives) must not set fields of its caller's messages with its
// own copy of the message runtime, whose empty-string default the caller
// would not recognise when it frees them.
bool MergeThroughBytes(const zentrik::serix::MessageLite& from,
                       zentrik::serix::MessageLite* into) {
  const std::string bytes = from.SerializeAsString();
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
  // This merges and does not clear first: what `into` already holds stays.
  return into->MergeFromCodedStream(&input);
}

// A row of the table in WriteGuidanceGraph. The type, turn type and side are numbers of the
// ManeuverAttributes enums, cast when the note is made; exit number 0 means none and leaves the
// field unset.
struct GuidanceManeuver {
  int at;  // the maneuver's segment; the next one is entered
  int type;
  int turn_type;
  int side;
  int exit_number;
};

}  // namespace

common::Status WriteChainGraph(const std::string& first, const std::string& second,
                               int32_t version, int segments) {
  // Level 10 has 1024 columns, so longitude 0.1 falls in column 512, which reaches from 0 to about
  // 0.35 degrees. From the start at 0.1, about 250 segments of 0.001 degrees fit before the chain
  // leaves the cell.
  TestCellBuilder cell(512, 511, 10, segments);
  AddChain(cell.Block(0), segments);
  return WriteCells(first, second, version, {cell.Finish()});
}

common::Status WriteGuidanceGraph(const std::string& first, const std::string& second,
                                  int32_t version) {
  // `from` is included and `to` is not: {0, 4} names segments 0 to 3.
  struct NamedRange {
    int from;
    int to;
    const char* name;
  };
  const NamedRange names[] = {
      {0, 4, "Main Street"}, {4, 10, "Oak Avenue"}, {12, 40, "A1"},
      {42, kGuidanceSegments, "Elm Road"}};
  // Just the segments that the name ranges leave out, so a ramp has no road name.
  const int ramps[] = {10, 11, 40, 41};
  // Each maneuver sits on the last segment before the change. Main Street ends with segment 3 and
  // Oak Avenue begins with 4, so the turn is at 3 and its note names nodes 3 and 4.
  const GuidanceManeuver maneuvers[] = {
      {3, 3, 2, 2, 0},    // turn right onto Oak Avenue
      {9, 5, 0, 2, 0},    // the ramp on the right
      {11, 8, 0, 3, 0},   // merge onto A1
      {39, 6, 0, 2, 0},   // the exit on the right
      {41, 11, 2, 2, 2},  // the roundabout's second exit onto Elm Road
  };
  TestCellBuilder cell(512, 511, 10, kGuidanceSegments);
  TestBlock& b = cell.Block(0);
  AddChain(b, kGuidanceSegments);
  // The notes are gathered per segment first, because SetNoteSets takes all three kinds of a
  // segment in one call.
  std::vector<std::vector<wendric::RoutileNote>> name_notes(kGuidanceSegments);
  std::vector<std::vector<wendric::RoutileNote>> maneuver_notes(kGuidanceSegments);
  std::vector<std::vector<wendric::RoutileNote>> other_notes(kGuidanceSegments);
  for (const NamedRange& r : names) {
    for (int i = r.from; i < r.to; ++i) {
      wendric::RoutileNote n;
      n.set_type(wendric::RoutileNote_Type_TYPE_NAME);
      n.mutable_name()->set_text(r.name);
      n.mutable_name()->set_language("en");
      n.mutable_name()->set_flags(1);
      name_notes[i].push_back(n);
    }
  }
  for (int i : ramps) {
    wendric::RoutileNote n;
    n.set_type(static_cast<wendric::RoutileNote_Type>(kRampNoteType));
    other_notes[i].push_back(n);
  }
  for (const GuidanceManeuver& m : maneuvers) {
    wendric::RoutileNote n;
    n.set_type(wendric::RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
    n.add_node_numbers(m.at);
    n.add_node_numbers(m.at + 1);
    wendric::ManeuverAttributes* a = n.add_maneuver_attributes();
    a->set_start_offset(0);
    a->set_maneuver_type(static_cast<wendric::ManeuverAttributes_ManeuverType>(m.type));
    a->set_turn_type(static_cast<wendric::ManeuverAttributes_TurnType>(m.turn_type));
    a->set_side(static_cast<wendric::ManeuverAttributes_Side>(m.side));
    if (m.exit_number != 0) a->set_exit_number(m.exit_number);
    a->set_grouping(wendric::ManeuverAttributes_Grouping_GROUPING_OPENS_STEP);
    maneuver_notes[m.at].push_back(n);
  }
  for (int i = 0; i < kGuidanceSegments; ++i) {
    // Most lists are empty; NoteSet turns those into -1, so no segment needs a case of its own.
    b.SetNoteSets(i, NoteSet(b, name_notes[i]), NoteSet(b, maneuver_notes[i]),
                  NoteSet(b, other_notes[i]));
  }
  return WriteCells(first, second, version, {cell.Finish()});
}

namespace {

constexpr int kCityOriginE5 = 10000;
constexpr int kCitySpacingE5 = 50;

wendric::RoutileNote NameNote(const std::string& name) {
  wendric::RoutileNote n;
  n.set_type(wendric::RoutileNote_Type_TYPE_NAME);
  n.mutable_name()->set_text(name);
  n.mutable_name()->set_language("en");
  n.mutable_name()->set_flags(1);
  return n;
}

}  // namespace

// Writes a square grid of streets with a cheap staircase from intersection (0, 0) to (steps,
// steps), which draws the route there and carries the maneuvers. `steps` must be less than `side`,
// or the staircase would leave the grid.
common::Status WriteGridCity(const std::string& first, const std::string& second,
                             int32_t version, int side, int steps) {
  // Streets (directed) by the intersection they leave and their heading:
  // 0 east, 1 north, 2 west, 3 south; -1 where the grid ends.
  const int n = side * side;
  std::vector<int> street(static_cast<size_t>(n) * 4, -1);
  // Four slots per intersection, row by row: with side 4, the street north from column 1, row 2 is
  // at (2 * 4 + 1) * 4 + 1 = 37. The result is a reference, as the same lambda fills the table.
  // Column and row are not checked, so they must lie in the grid.
  auto at = [&](int c, int r, int heading) -> int& { return street[(r * side + c) * 4 + heading]; };
  const int dc[] = {1, 0, -1, 0}, dr[] = {0, 1, 0, -1};
  // There are `side` rows and `side` columns of side - 1 streets each, and each street counts once
  // per direction: 24 for side 3. The cell and the maneuver table are sized by this, so it must
  // equal the number of segments added.
  const int count = 4 * side * (side - 1);
  TestCellBuilder cell(512, 511, 10, count);
  TestBlock& b = cell.Block(0);
  b.AddCountry("DE");
  std::vector<int> row_names(side), column_names(side);
  for (int i = 0; i < side; ++i) {
    row_names[i] = b.AddNoteSet({b.AddNote(NameNote("Row " + std::to_string(i) + " Street"))});
    column_names[i] =
        b.AddNoteSet({b.AddNote(NameNote("Column " + std::to_string(i) + " Avenue"))});
  }
  std::vector<TestIndexedSegment> indexed;
  SpherixLatLngRect root;
  auto e5 = [](int c, int r) {
    return LatLngE5{kCityOriginE5 + kCitySpacingE5 * r, kCityOriginE5 + kCitySpacingE5 * c};
  };
  auto on_staircase = [&](int c, int r, int heading) {
    // With 2 steps the staircase is (0, 0), (1, 0), (1, 1), (2, 1), (2, 2): east along row c from
    // column c, then north along column r + 1.
    return (heading == 0 && r == c && c < steps) || (heading == 1 && c == r + 1 && r < steps);
  };
  // Each street once as a polyline, travelled both ways.
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      // East and north are enough, since the west and south streets are the backward segments of
      // these. All four headings would add each street twice.
      for (int heading : {0, 1}) {
        const int c2 = c + dc[heading], r2 = r + dr[heading];
        if (c2 >= side || r2 >= side) continue;
        const std::vector<LatLngE5> points = {e5(c, r), e5(c2, r2)};
        const int p = b.AddPolyline(points);
        const int forward = b.AddSegment(p), backward = b.AddSegment(p, /*reversed=*/true);
        at(c, r, heading) = forward;
        // The way back leaves from the far end in the opposite heading: east (0) becomes west (2),
        // north (1) becomes south (3).
        at(c2, r2, heading + 2) = backward;
        // Only the forward direction is cheap, so the staircase attracts routes going up but not
        // those coming back.
        b.SetNodeCost(forward, on_staircase(c, r, heading) ? 1 : 10);
        b.SetNodeCost(backward, 10);
        const int names = heading == 0 ? row_names[r] : column_names[c];
        b.SetNoteSets(forward, names, -1, -1);
        b.SetNoteSets(backward, names, -1, -1);
        const SpherixLatLngRect bound = BoundOfE5(points);
        indexed.push_back({static_cast<uint32_t>(forward), bound});
        indexed.push_back({static_cast<uint32_t>(backward), bound});
        root = root.Union(bound);
      }
    }
  }
  // Turns at the far end of each street onto every street leaving there
  // but the way back; a turn off the staircase onto it carries its
  // maneuver.
  for (int r = 0; r < side; ++r) {
    // This needs a pass of its own: a street can lead onto one that the loop above adds later, so
    // the table must be complete first.
    for (int c = 0; c < side; ++c) {
      for (int heading = 0; heading < 4; ++heading) {
        const int from = at(c, r, heading);
        if (from < 0) continue;
        // `from` exists, so its far end is inside the grid and the lookup below stays in range.
        const int c2 = c + dc[heading], r2 = r + dr[heading];
        for (int turn = 0; turn < 4; ++turn) {
          const int to = at(c2, r2, turn);
          if (to < 0 || turn == (heading + 2) % 4) continue;
          TestBlock::SetAdmittedFromOtherEnd(b.AddArc(from, to, true));
        }
      }
    }
  }
  std::vector<int> maneuvers(count, -1);
  // A staircase of 2 * steps streets has one turn fewer, and the last street has none. With 2
  // steps, k runs from 0 to 2; with 0 steps the loop does not run.
  for (int k = 0; k + 1 < 2 * steps; ++k) {
    // Street k of the staircase: east from (k/2, k/2) when k is even, else
    // north from (k/2 + 1, k/2); the next one turns left (onto north) or
    // right (onto east).
    const int from = k % 2 == 0 ? at(k / 2, k / 2, 0) : at(k / 2 + 1, k / 2, 1);
    const int to = k % 2 == 0 ? at(k / 2 + 1, k / 2, 1) : at(k / 2 + 1, k / 2 + 1, 0);
    wendric::RoutileNote note;
    note.set_type(wendric::RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
    note.add_node_numbers(from);
    note.add_node_numbers(to);
    wendric::ManeuverAttributes* a = note.add_maneuver_attributes();
    a->set_start_offset(0);
    a->set_maneuver_type(static_cast<wendric::ManeuverAttributes_ManeuverType>(3));
    a->set_turn_type(static_cast<wendric::ManeuverAttributes_TurnType>(2));
    a->set_side(static_cast<wendric::ManeuverAttributes_Side>(k % 2 == 0 ? 1 : 2));
    a->set_grouping(wendric::ManeuverAttributes_Grouping_GROUPING_OPENS_STEP);
    maneuvers[from] = b.AddNoteSet({b.AddNote(note)});
  }
  for (int r = 0; r < steps; ++r) {
    for (int heading : {0, 1}) {
      const int s = heading == 0 ? at(r, r, 0) : at(r + 1, r, 1);
      if (s >= 0 && maneuvers[s] >= 0) {
        // The call takes all three kinds of sets, so the names given above are passed again along
        // with the maneuver. The last street of the staircase has no maneuver and keeps its first
        // call.
        b.SetNoteSets(s, heading == 0 ? row_names[r] : column_names[r + 1], maneuvers[s], -1);
      }
    }
  }
  b.SetSpatialIndex(EncodeSpatialIndexForTest(root, indexed, {}, 16));
  return WriteCells(first, second, version, {cell.Finish()});
}

// Fractions give points along a street: column 1.5 and row 0 is latitude 0.1, longitude 0.10075.
// The result has latitude first, although the column, which sets the longitude, is the first
// parameter.
std::pair<double, double> GridCityLatLng(double column, double row) {
  return {(kCityOriginE5 + kCitySpacingE5 * row) * 1e-5,
          (kCityOriginE5 + kCitySpacingE5 * column) * 1e-5};
}

// Both pairs are latitude and longitude in degrees, the order in which GridCityLatLng returns
// them.
vzd::directions::TarvexDirectionsRequestProto LatLngRequest(std::pair<double, double> from,
                                                            std::pair<double, double> to) {
  vzd::directions::TarvexDirectionsRequestProto request;
  auto* dr = request.mutable_directions_request();
  dr->mutable_options()->mutable_travel_mode_options()->set_travel_mode(
      static_cast<carmo_tarvex::directions::TravelMode>(0));
  for (const auto& p : {from, to}) {
    auto* q = dr->add_waypoint_queries();
    q->mutable_lat_lng()->set_lat_degrees(p.first);
    q->mutable_lat_lng()->set_lng_degrees(p.second);
  }
  return request;
}

vzd::directions::TarvexDirectionsRequestProto ChainRequest(double from_lng, double to_lng) {
  // Latitude 0.1 is where the chain lies, so a longitude alone picks the segment: 0.1005 is the
  // middle of segment 0, 0.1025 that of segment 2.
  return LatLngRequest({0.1, from_lng}, {0.1, to_lng});
}

common::Status PositionResolver::ResolveWaypoints(
    const common::RequestContext&, const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response,
    InternalDirectionsRequestData* internal) {
  // Both messages are filled locally and reach the caller's only through MergeThroughBytes, which
  // is why no field of `response` or `internal` is set directly.
  vzd::directions::TarvexDirectionsResponseProto results;
  InternalDirectionsRequestData positions;
  auto* directions = results.mutable_directions_response()->mutable_directions();
  for (const auto& query : request.directions_request().waypoint_queries()) {
    *directions->add_waypoint_results()->mutable_waypoint_location()->mutable_waypoint_query() =
        query;
    // Every query becomes one waypoint with a single access point at exactly the position asked
    // for.
    auto* location = positions.add_waypoints()->add_access_points()->mutable_location();
    location->set_lat_degrees(query.lat_lng().lat_degrees());
    location->set_lng_degrees(query.lat_lng().lng_degrees());
    // Counts waypoints, not calls: a request with two positions adds 2.
    ++resolved;
  }
  if (!MergeThroughBytes(results, response) || !MergeThroughBytes(positions, internal)) {
    return common::Status(2, 0);
  }
  return common::Status();
}

namespace {

// One object serves as the assembler of the response and of each trip, so the paths of all trips
// are counted together. It keeps a plain pointer to the response, which must outlive it.
class OneTripAssembler : public ResponseAssemblerInterface, public TripAssemblerInterface {
 public:
  explicit OneTripAssembler(vzd::directions::TarvexDirectionsResponseProto* response)
      : response_(response) {}
  TripAssemblerInterface* AddTrip() override { return this; }
  void AddPath(const FoundPath&) override { ++paths_; }
  bool FinishPath(const carmo_tarvex::directions::WaypointResult&) override { return true; }
  int Assemble() override {
    auto* d = response_->mutable_directions_response()->mutable_directions();
    // Any number of paths gives status 0 and one trip with one empty path; no path gives status 4
    // and no trip. The same number goes into the response and back to the caller.
    const int status = paths_ > 0 ? 0 : 4;
    if (paths_ > 0) d->add_trips()->add_paths();
    d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(status));
    return status;
  }

 private:
  vzd::directions::TarvexDirectionsResponseProto* response_;
  int paths_ = 0;
};

class TestFlow : public DirectionsFlow {
 public:
  using DirectionsFlow::DirectionsFlow;
  std::unique_ptr<ResponseAssemblerInterface> CreateResponseAssembler(
      const common::RequestContext&, const WaypointList&, int32_t, const vzd::directions::Options&,
      vzd::directions::TarvexDirectionsResponseProto* response, DirectionsTrace*,
      GlobalRGraph*) override {
    return std::make_unique<OneTripAssembler>(response);
  }
};

}  // namespace

DirectionsFlowFactory TestDirectionsFlows() {
  // Each call makes a new flow, which takes over the graph factory it is given.
  return [](GraphFactory graphs, DebugTextSink* sink) -> std::unique_ptr<DirectionsFlow> {
    return std::make_unique<TestFlow>(std::move(graphs), sink);
  };
}

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline
