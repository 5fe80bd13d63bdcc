/*
 * Answers directions and reroute requests from the offline road graph. Both entry points go
 * through RunRequest, which sets up the trace, statistics and timing around the actual work. That
 * work obtains waypoints, opens a graph and assigns cells to them, searches leg by leg, assembles
 * the response and finally releases the graph; a reroute then splices the new path into the old
 * trip. The response starts out as "no route", so an OK return does not by itself mean that a
 * route was found. The trace and statistics pointers are members shared by the steps, so a flow
 * serves one request at a time.
 */
#include "offline/routing/directions/directions_flow.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/logging.h"
#include "base/port/get_current_time_posix.h"
#include "offline/routing/describer/response_assembler.h"
#include "offline/routing/directions/leg_polyline.h"
#include "offline/routing/directions/reroute_splice.h"
#include "offline/routing/directions/waypoints.h"
#include "offline/routing/search/routile_path_searcher.h"

namespace carmo_vzd_offline {
namespace routing {

using common::Status;
using vzd::directions::DirectionsProto;
using vzd::directions::TarvexDirectionsRequestProto;
using vzd::directions::TarvexDirectionsResponseProto;

namespace {

// Zoom 15 has 2^15 = 32768 tiles along each axis, which is the value of kWholeGrid; the two have
// to change together.
constexpr int kTileZoom = 15;
constexpr int64_t kWholeGrid = 32768;
constexpr int kStatusRoutes = 0;
constexpr int kStatusNoRoute = 4;
constexpr int kOutcomeNotRouted = 1;
constexpr int kOutcomeOptionsNotApplied = 2;

Status Failed() { return Status(2, 0); }

// Packs x into the low 32 bits and y into the high 32. Corner(1, 2) is 0x0000000200000001. The
// casts through uint32_t keep a negative x from spreading its sign bits into y.
uint64_t Corner(int64_t x, int64_t y) {
  return static_cast<uint32_t>(x) | static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32;
}

DirectionsProto* DirectionsOf(TarvexDirectionsResponseProto* response) {
  return response->mutable_directions_response()->mutable_directions();
}

int TravelModeOf(const TarvexDirectionsRequestProto& request) {
  return request.directions_request().options().travel_mode_options().travel_mode();
}

// Response field 20, the result status and the travel mode, before any work.
void StartResponse(int travel_mode, TarvexDirectionsResponseProto* response) {
  response->set_kind_20(static_cast<vzd::directions::TarvexDirectionsResponseProto_Kind20>(2));
  DirectionsProto* d = DirectionsOf(response);
  // This status stands until a later step replaces it, so a path that returns early with OK, such
  // as one for waypoints outside the graph's coverage, already reports no route.
  d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(kStatusNoRoute));
  d->set_travel_mode(static_cast<carmo_tarvex::directions::TravelMode>(travel_mode));
}

void SetOutcome(int outcome, TarvexDirectionsResponseProto* response) {
  DirectionsOf(response)->mutable_offline_info()->set_outcome(
      static_cast<vzd::directions::OfflineInfo_Outcome>(outcome));
}

// At least two queries, no via point, and every position given lies on the earth.
Status CheckWaypointQueries(const TarvexDirectionsRequestProto& request) {
  const auto& r = request.directions_request();
  if (r.waypoint_queries_size() < 2 || r.via_points_size() != 0) return Failed();
  for (const auto& query : r.waypoint_queries()) {
    // A query without a position passes here and is left to the resolver.
    if (query.has_lat_lng() &&
        !IsEarthPosition(query.lat_lng().lat_degrees(), query.lat_lng().lng_degrees())) {
      LOG(WARNING) << "directions: a waypoint position off the earth refused";
      return Failed();
    }
  }
  return Status();
}

// Later steps read waypoint results by the index of the waypoint, so both lists must match the
// queries one to one before any routing starts.
Status CheckWaypointCounts(const TarvexDirectionsRequestProto& request, const DirectionsProto& d,
                           const InternalDirectionsRequestData& internal) {
  const int n = request.directions_request().waypoint_queries_size();
  return d.waypoint_results_size() == n && internal.waypoints_size() == n ? Status() : Failed();
}

// 0 when every waypoint resolved, 2 when one is ambiguous, 3 when one failed.
int ClassifyWaypointResults(const DirectionsProto& d) {
  int outcome = 0;
  for (const auto& result : d.waypoint_results()) {
    // Read as unsigned so that a negative value also counts as failed.
    const uint32_t status = static_cast<uint32_t>(result.resolution_status());
    if (status > 2) return 3;
    // The loop goes on after an ambiguous waypoint because a later failure outranks it: statuses
    // 2, 0, 3 give 3, while 0, 2, 1 give 2.
    if (status == 2) outcome = 2;
  }
  return outcome;
}

using StatsGetter = int64_t (GetDirectionsStatsProto::*)() const;
using StatsSetter = void (GetDirectionsStatsProto::*)(int64_t);

// Adds to the field's present value, so steps that run once per leg sum up over the request. Null
// statistics are skipped here, which spares the callers the check.
void AddStat(GetDirectionsStatsProto* stats, StatsGetter get, StatsSetter set, int64_t value) {
  if (stats != nullptr) (stats->*set)((stats->*get)() + value);
}
void SetStat(GetDirectionsStatsProto* stats, StatsSetter set, int64_t value) {
  if (stats != nullptr) (stats->*set)(value);
}

// These fields are overwritten rather than added to, because the graph keeps its own running
// totals. It needs a live graph, so it has to run before the graph is released.
void CopyGraphStats(const GlobalRGraph& graph, GetDirectionsStatsProto* stats) {
  if (stats == nullptr) return;
  const RoutingDB::Stats* store = graph.GetStoreStats();
  if (store != nullptr) {
    stats->set_int64_310(store->files_parsed);
    stats->set_int64_320(store->bytes_read);
    stats->set_int64_330(store->bytes_decompressed);
  }
  const GlobalRGraph::Stats& loads = graph.stats();
  stats->set_int64_510(loads.cells_loaded);
  stats->set_int64_520(loads.bytes_read);
  stats->set_int64_530(loads.plain_bytes_delivered);
  stats->set_int64_540(loads.prefetched_unused);
}

// Called once per leg with that leg's counters, giving totals for the whole request.
void AddSearchCounters(const SearchStats& s, GetDirectionsStatsProto* stats) {
  using P = GetDirectionsStatsProto;
  AddStat(stats, &P::searches, &P::set_searches, s.searches);
  AddStat(stats, &P::labels_queued, &P::set_labels_queued, s.labels_queued);
  AddStat(stats, &P::queue_updates, &P::set_queue_updates, s.priority_changes);
  AddStat(stats, &P::labels_settled, &P::set_labels_settled, s.labels_settled);
  AddStat(stats, &P::labels_stalled, &P::set_labels_stalled, s.labels_stalled);
  AddStat(stats, &P::meeting_candidates, &P::set_meeting_candidates, s.meeting_candidates);
  AddStat(stats, &P::missing_cells, &P::set_missing_cells, s.missing);
}

}  // namespace

// Accumulated and running time in nanoseconds; a start of 0 is stopped.
class DirectionsFlow::Stopwatch {
 public:
  explicit Stopwatch(const DirectionsFlow* flow) : flow_(flow) {}
  void Start() { start_ = flow_->Now(); }
  // Drops the time gathered so far, whereas Start keeps it and only begins a new stretch.
  void Restart() {
    accumulated_ = 0;
    Start();
  }
  void Stop() {
    // The running stretch must be added before start_ is cleared, since Running returns 0 for a
    // stopped watch.
    accumulated_ += Running();
    start_ = 0;
  }
  // Can be read while the watch is running. Division cuts off the remainder, so 1999999 ns reads
  // as 1 ms.
  int64_t ElapsedMs() const { return (accumulated_ + Running()) / 1000000; }

 private:
  int64_t Running() const {
    if (start_ <= 0) return 0;
    const int64_t now = flow_->Now();
    // The default clock is wall time, which can be set back; such a step counts as 0 rather than
    // as negative time.
    return now >= start_ ? now - start_ : 0;
  }
  const DirectionsFlow* flow_;
  int64_t start_ = 0;
  int64_t accumulated_ = 0;
};

DirectionsFlow::DirectionsFlow(GraphFactory graph_factory, DebugTextSink* sink,
                               ResponseMetadataWriter metadata, NanosClock clock)
    : graph_factory_(std::move(graph_factory)),
      sink_(sink),
      metadata_(std::move(metadata)),
      clock_(std::move(clock)) {}

// Writes an empty text to the sink one last time, so the sink must outlive the flow.
DirectionsFlow::~DirectionsFlow() { WriteText(""); }

int64_t DirectionsFlow::Now() const { return clock_ ? clock_() : base::WallTimeNanos(); }

void DirectionsFlow::WriteText(const std::string& text) {
  if (sink_ != nullptr) sink_->Write(text);
}

std::unique_ptr<DirectionsTrace> DirectionsFlow::PrepareRequest(const common::RequestContext&,
                                                                TarvexDirectionsResponseProto*) {
  // With no trace, trace_ stays null for the request and the response assembler is handed a null
  // trace.
  return nullptr;
}

std::unique_ptr<EndpointFinder> DirectionsFlow::CreateEndpointFinder(GlobalRGraph* graph) {
  return std::make_unique<EndpointFinder>(graph);
}

std::unique_ptr<PathSearcher> DirectionsFlow::CreatePathSearcher() {
  return std::make_unique<RoutilePathSearcher>();
}

// Runs one request between setup and cleanup. The watch is already running when it is passed to
// `run`, so steps inside can read the time since the request began.
Status DirectionsFlow::RunRequest(const common::RequestContext& context,
                                  const TarvexDirectionsRequestProto& request,
                                  TarvexDirectionsResponseProto* response,
                                  GetDirectionsStatsProto* stats,
                                  const std::function<Status(const Stopwatch&)>& run) {
  Stopwatch watch(this);
  watch.Start();
  std::unique_ptr<DirectionsTrace> trace = PrepareRequest(context, response);
  // The trace is owned by this call and trace_ only borrows it. The statistics belong to the
  // caller and are cleared so that the additions below start from zero.
  trace_ = trace.get();
  stats_ = stats;
  if (stats_ != nullptr) stats_->Clear();
  Status status = run(watch);
  // Metadata is written whatever the status of the run, so refused and failed requests get it too.
  if (context.has_event_id() && metadata_) {
    metadata_(context.event_id(), request.directions_request().logging_params(), response);
  }
  watch.Stop();
  SetStat(stats_, &GetDirectionsStatsProto::set_int64_100, watch.ElapsedMs());
  // Neither pointer may outlive the call: the trace is destroyed on return, and the caller may
  // drop the statistics.
  trace_ = nullptr;
  stats_ = nullptr;
  return status;
}

Status DirectionsFlow::GetDirections(WaypointResolverInterface* resolver,
                                     const common::RequestContext& context,
                                     const TarvexDirectionsRequestProto& request,
                                     TarvexDirectionsResponseProto* response,
                                     GetDirectionsStatsProto* stats) {
  // Capturing by reference works because RunRequest calls the function before it returns and does
  // not keep it.
  return RunRequest(context, request, response, stats, [&](const Stopwatch& watch) {
    return RunDirections(resolver, context, request, response, watch);
  });
}

Status DirectionsFlow::GetReroute(const common::RequestContext& context,
                                  const vzd::OfflineReroutingParametersProto& parameters,
                                  const TarvexDirectionsRequestProto& request,
                                  const TarvexDirectionsResponseProto& old_response,
                                  int32_t trip_index, TarvexDirectionsResponseProto* response,
                                  GetDirectionsStatsProto* stats) {
  return RunRequest(context, request, response, stats, [&](const Stopwatch&) {
    return RunReroute(context, parameters, request, old_response, trip_index, response);
  });
}

Status DirectionsFlow::RunDirections(WaypointResolverInterface* resolver,
                                     const common::RequestContext& context,
                                     const TarvexDirectionsRequestProto& request,
                                     TarvexDirectionsResponseProto* response,
                                     const Stopwatch& request_watch) {
  const int travel_mode = TravelModeOf(request);
  StartResponse(travel_mode, response);
  // Only travel mode 0 is routed here. For the others the call succeeds, and the response carries
  // the no-route status and the "not routed" outcome.
  if (travel_mode != 0) {
    SetOutcome(kOutcomeNotRouted, response);
    return Status();
  }
  VZD_RETURN_IF_ERROR(CheckWaypointQueries(request));
  if (resolver == nullptr) return Failed();
  InternalDirectionsRequestData internal;
  VZD_RETURN_IF_ERROR(resolver->ResolveWaypoints(context, request, response, &internal));
  // Measured from the start of the request, so it covers the preparation and query checks as well
  // as the resolving itself.
  AddStat(stats_, &GetDirectionsStatsProto::int64_110, &GetDirectionsStatsProto::set_int64_110,
          request_watch.ElapsedMs());
  DirectionsProto* d = DirectionsOf(response);
  VZD_RETURN_IF_ERROR(CheckWaypointCounts(request, *d, internal));
  const int outcome = ClassifyWaypointResults(*d);
  // An ambiguous or failed waypoint is an answer rather than an error: the response gets status 2
  // or 3 and the call returns OK without opening a graph.
  if (outcome != 0) {
    d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(outcome));
    return Status();
  }
  return RouteWaypoints(context, request, internal, response);
}

Status DirectionsFlow::RouteWaypoints(const common::RequestContext& context,
                                      const TarvexDirectionsRequestProto& request,
                                      const InternalDirectionsRequestData& internal,
                                      TarvexDirectionsResponseProto* response) {
  // Both checks are made again so that routing does not depend on the caller having made them.
  VZD_RETURN_IF_ERROR(CheckWaypointQueries(request));
  DirectionsProto* d = DirectionsOf(response);
  VZD_RETURN_IF_ERROR(CheckWaypointCounts(request, *d, internal));
  WaypointList waypoints = ExtractWaypoints(context, request, *d, internal);
  if (waypoints.size() < 2) return Failed();
  std::unique_ptr<GlobalRGraph> graph;
  bool covered = false;
  VZD_RETURN_IF_ERROR(PrepareGraph(&waypoints, &graph, &covered));
  if (!covered) return Status();
  std::vector<FoundPath> paths;
  // The two corners span the whole tile grid, so directions are searched without an area limit,
  // unlike reroutes.
  Status searched = SearchLegs(waypoints, Corner(0, 0), Corner(kWholeGrid, kWholeGrid),
                               graph.get(), &paths);
  if (searched.ok()) {
    // Also reached with no paths at all; the assembler then completes a response without a trip.
    searched = AssembleResponse(waypoints, graph.get(), context, request, paths, response);
  }
  return FinishGraph(&graph, std::move(searched));
}

// Ends the use of the graph and picks the status to report. The counters are copied first because
// the graph may be gone afterwards.
Status DirectionsFlow::FinishGraph(std::unique_ptr<GlobalRGraph>* graph, Status searched) {
  CopyGraphStats(**graph, stats_);
  // The graph's own error goes before the search status, because a search stopped by such an error
  // returns just the general failure.
  if (!(*graph)->first_error().ok()) return common::CopyStatus((*graph)->first_error());
  if (!searched.ok()) return searched;
  Stopwatch watch(this);
  watch.Start();
  // Released explicitly so that the time it takes is counted in the statistics. On the error
  // returns above, the caller's pointer releases it instead.
  graph->reset();
  AddStat(stats_, &GetDirectionsStatsProto::int64_180, &GetDirectionsStatsProto::set_int64_180,
          watch.ElapsedMs());
  return Status();
}

// Opens the graph and gives each waypoint position its cell. `covered` is meaningful only when OK
// is returned; OK with `covered` false means that the cells could not be assigned.
Status DirectionsFlow::PrepareGraph(WaypointList* waypoints, std::unique_ptr<GlobalRGraph>* graph,
                                    bool* covered) {
  *covered = true;
  Status made = graph_factory_(graph);
  // Adds nothing to the total but writes the field even if the factory failed.
  AddStat(stats_, &GetDirectionsStatsProto::int64_120, &GetDirectionsStatsProto::set_int64_120, 0);
  VZD_RETURN_IF_ERROR(std::move(made));
  if (*graph == nullptr) return Failed();
  Stopwatch watch(this);
  watch.Start();
  // Mirrors the waypoint list entry by entry, so that position k of waypoint i can be matched
  // again when the cell ids are copied back.
  std::vector<std::vector<WaypointCellRecord>> lists;
  for (const auto& entry : *waypoints) {
    lists.emplace_back();
    for (const WaypointPosition& p : entry) {
      WaypointCellRecord r;
      // A position without a tile keeps the record's default coordinates, yet still gets a record,
      // so the indexes stay aligned.
      if (p.tile_x != kNoTile) {
        r.x = static_cast<int32_t>(p.tile_x);
        r.y = static_cast<int32_t>(p.tile_y);
      }
      lists.back().push_back(r);
    }
  }
  bool assigned = false;
  VZD_RETURN_IF_ERROR((*graph)->AssignWaypointCells(&lists, &assigned));
  *covered = assigned;
  if (assigned) {
    for (size_t i = 0; i < lists.size(); ++i) {
      for (size_t k = 0; k < lists[i].size(); ++k) (*waypoints)[i][k].cell_key = lists[i][k].cell_id;
    }
  }
  AddStat(stats_, &GetDirectionsStatsProto::int64_120, &GetDirectionsStatsProto::set_int64_120,
          watch.ElapsedMs());
  return common::CopyStatus((*graph)->first_error());
}

// Describes a leg for the debug sink. The factor 57.29577951308232 turns radians into degrees, so
// a latitude of 0.5 prints as 28.647890. Each position ends in a space, including the last one
// before the bracket.
std::string DirectionsFlow::LegText(const GlobalRGraph& graph,
                                    const std::vector<WaypointPosition>& origins,
                                    const std::vector<WaypointPosition>& destinations) const {
  const DatasetEntry* first = graph.Dataset(0);
  std::string text = "dataset_version:" + std::to_string(first == nullptr ? 0 : first->dataset_id());
  const auto positions = [&text](const char* name, const std::vector<WaypointPosition>& list) {
    text += name;
    for (const WaypointPosition& p : list) {
      char buffer[160];
      std::snprintf(buffer, sizeof(buffer), "%f,%f(bearing=%f) ", p.latitude * 57.29577951308232,
                    p.longitude * 57.29577951308232, p.bearing * 57.29577951308232);
      text += buffer;
    }
    text += "]";
  };
  positions(" src_waypoint:[", origins);
  positions(" dst_waypoint:[", destinations);
  return text;
}

Status DirectionsFlow::SearchLegs(const WaypointList& waypoints, uint64_t low, uint64_t high,
                                  GlobalRGraph* graph, std::vector<FoundPath>* paths) {
  // Whatever the way out, the finder and searcher go and the sink learns of it.
  struct EndText {
    DirectionsFlow* flow;
    // Declared before the finder and searcher and therefore destroyed after them, on every return
    // from this function.
    ~EndText() { flow->WriteText(""); }
  } end_text{this};
  Stopwatch watch(this);
  watch.Start();
  std::unique_ptr<EndpointFinder> finder = CreateEndpointFinder(graph);
  std::unique_ptr<PathSearcher> searcher = CreatePathSearcher();
  searcher->SetGraph(graph);
  using P = GetDirectionsStatsProto;
  for (size_t leg = 0; leg + 1 < waypoints.size(); ++leg) {
    // The first leg may start from any alternative of the first waypoint.
    std::vector<WaypointPosition> origins = waypoints[0];
    if (leg > 0) {
      // The tag is the index of the alternative where the previous leg ended. The next leg starts
      // from that one alone, or the legs would not join: after ending at tag 2 of waypoint 1, leg
      // 1 starts from waypoints[1][2].
      const uint32_t t = paths->back().destination_tag;
      if (t >= waypoints[leg].size()) return Failed();
      origins = {waypoints[leg][t]};
    }
    const std::vector<WaypointPosition>& destinations = waypoints[leg + 1];
    if (sink_ != nullptr) WriteText(LegText(*graph, origins, destinations));
    // One searcher serves all legs, so it is reset before the bounds and endpoints of this leg are
    // given to it.
    searcher->Reset();
    searcher->SetSearchParameters(low, high);
    VZD_RETURN_IF_ERROR(AddLegEndpoints(origins, destinations, graph, searcher.get(), finder.get()));
    AddStat(stats_, &P::endpoint_finding_ms, &P::set_endpoint_finding_ms, watch.ElapsedMs());
    watch.Restart();
    paths->emplace_back();
    const bool found = searcher->Search(&paths->back());
    watch.Stop();
    AddStat(stats_, &P::path_search_ms, &P::set_path_search_ms, watch.ElapsedMs());
    AddSearchCounters(*searcher->GetStats(), stats_);
    // Checked before `found`, because a graph that failed to load could otherwise pass for a route
    // that does not exist.
    if (!graph->first_error().ok()) return Failed();
    if (!found) {
      // One leg without a path means no route at all. The legs found so far are dropped, and OK
      // with an empty list tells the caller so.
      paths->clear();
      return Status();
    }
    // Starts timing the endpoints of the next leg, leaving out the search just counted.
    watch.Restart();
  }
  return Status();
}

Status DirectionsFlow::AddLegEndpoints(const std::vector<WaypointPosition>& origins,
                                       const std::vector<WaypointPosition>& destinations,
                                       GlobalRGraph* graph, PathSearcher* searcher,
                                       EndpointFinder* finder) {
  // Turns the extra cost into the integer units of the search, using the scale of the dataset at
  // the level of the first node's cell. An extra cost of 1.26 with a scale of 10 gives 12.6,
  // rounded to 13.
  const auto cost_of = [graph](const EndpointCandidate& c) {
    const int32_t scale =
        FirstCostModel(GetDatasetMetadata(*graph, CellLevelOf(c.nodes[0].second))).scale();
    return static_cast<uint32_t>(std::lrint(c.extra_cost * scale));
  };
  for (int side = 0; side < 2; ++side) {
    const std::vector<EndpointCandidate> candidates =
        finder->FindEndpoints(side == 0 ? origins : destinations);
    if (!graph->first_error().ok()) return Failed();
    for (const EndpointCandidate& c : candidates) {
      // Must come before cost_of, which reads the first node without a check.
      if (c.nodes.empty()) continue;
      const std::vector<NodeRef> refs =
          side == 0 ? std::vector<NodeRef>{c.nodes[0]} : c.nodes;
      searcher->AddEndpoint(side, refs, cost_of(c), static_cast<uint32_t>(c.tag), c.fraction);
    }
  }
  return Status();
}

// The context, waypoints and options are passed by address, so they must stay alive as long as the
// assembler does.
std::unique_ptr<ResponseAssemblerInterface> DirectionsFlow::CreateResponseAssembler(
    const common::RequestContext& context, const WaypointList& waypoints, int32_t route_option,
    const vzd::directions::Options& options, TarvexDirectionsResponseProto* response,
    DirectionsTrace* trace, GlobalRGraph* graph) {
  return std::make_unique<ResponseAssembler>(graph, &context, &waypoints,
                                             static_cast<uint32_t>(route_option), &options,
                                             response, trace);
}

Status DirectionsFlow::AssembleResponse(const WaypointList& waypoints, GlobalRGraph* graph,
                                        const common::RequestContext& context,
                                        const TarvexDirectionsRequestProto& request,
                                        const std::vector<FoundPath>& paths,
                                        TarvexDirectionsResponseProto* response) {
  Stopwatch watch(this);
  watch.Start();
  const auto& dr = request.directions_request();
  std::unique_ptr<ResponseAssemblerInterface> assembler = CreateResponseAssembler(
      context, waypoints, static_cast<int32_t>(dr.distance_units()), dr.options(), response,
      trace_, graph);
  DirectionsProto* d = DirectionsOf(response);
  if (!paths.empty()) {
    TripAssemblerInterface* trip = assembler->AddTrip();
    // There is one path between each pair of neighbouring waypoints, so three waypoints need two
    // paths. The check also guards the index i + 1 used below.
    if (paths.size() + 1 != waypoints.size() ||
        static_cast<size_t>(d->waypoint_results_size()) != waypoints.size()) {
      return Failed();
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      trip->AddPath(paths[i]);
      // Path i ends at waypoint i + 1, so result 0, the origin, is never passed here.
      trip->FinishPath(d->waypoint_results(static_cast<int>(i + 1)));
    }
  }
  assembler->Assemble();
  const auto& options = dr.options();
  // Read after Assemble because the status starts as "no route"; the remark about options not
  // applied belongs only on a response that has routes.
  if (d->status() == kStatusRoutes &&
      (options.flag_7() || options.driving_options().flag_1() ||
       options.driving_options().flag_2())) {
    SetOutcome(kOutcomeOptionsNotApplied, response);
  }
  AddStat(stats_, &GetDirectionsStatsProto::int64_150, &GetDirectionsStatsProto::set_int64_150,
          watch.ElapsedMs());
  // Assembling uses the graph too, so an error raised during it is caught here.
  if (!graph->first_error().ok()) return Failed();
  return Status();
}

Status DirectionsFlow::RunReroute(const common::RequestContext& context,
                                  const vzd::OfflineReroutingParametersProto& parameters,
                                  const TarvexDirectionsRequestProto& request,
                                  const TarvexDirectionsResponseProto& old_response,
                                  int32_t trip_index, TarvexDirectionsResponseProto* response) {
  const int travel_mode = TravelModeOf(request);
  StartResponse(travel_mode, response);
  // The travel-mode rule of directions holds for reroutes too.
  if (travel_mode != 0) {
    SetOutcome(kOutcomeNotRouted, response);
    return Status();
  }
  SpherixPolyline old_leg;
  VZD_RETURN_IF_ERROR(GetLegPolyline(old_response, trip_index, 0, &old_leg));
  // Empty without a device position: no origin, so no graph either.
  WaypointList waypoints = BuildRerouteWaypoints(context, parameters, old_leg);
  // A reroute has exactly one leg: the origin, and a second waypoint whose alternatives are places
  // to rejoin the old leg.
  if (waypoints.size() != 2) return Failed();
  std::unique_ptr<GlobalRGraph> graph;
  bool covered = false;
  VZD_RETURN_IF_ERROR(PrepareGraph(&waypoints, &graph, &covered));
  if (!covered) return Status();

  // The search is confined to tiles around the waypoints, widened by the margin given in the
  // parameters.
  const TileBounds bounds =
      RerouteSearchBounds(parameters.route_area_margin_meters(), waypoints, kTileZoom);
  std::vector<FoundPath> paths;
  bool has_rejoin = false;
  WaypointPosition rejoin;
  Status searched = SearchLegs(waypoints, Corner(bounds.x_low, bounds.y_low),
                               Corner(bounds.x_high, bounds.y_high), graph.get(), &paths);
  if (searched.ok() && !paths.empty()) {
    const uint32_t t = paths.back().destination_tag;
    if (t >= waypoints[1].size()) {
      searched = Failed();
    } else {
      // Copied because the splice needs it after the graph has been finished.
      rejoin = waypoints[1][t];
      has_rejoin = true;
      // No resolver runs for a reroute, so the waypoint results are filled in here. This has to
      // precede AssembleResponse, which refuses a result count that differs from the waypoints.
      searched = FillRerouteWaypointResults(waypoints, static_cast<int>(t),
                                            DirectionsOf(response)->mutable_waypoint_results());
    }
  }
  if (searched.ok()) {
    searched = AssembleResponse(waypoints, graph.get(), context, request, paths, response);
  }
  VZD_RETURN_IF_ERROR(FinishGraph(&graph, std::move(searched)));
  // Without a route there is nothing to splice, and the response goes out with the status it has.
  if (DirectionsOf(response)->status() != kStatusRoutes) return Status();
  if (!has_rejoin) return Failed();
  // Joins the new path to the old trip at the rejoin alternative's index on the old leg's
  // polyline.
  return SpliceReroute(old_response, trip_index, old_leg, rejoin.polyline_index, response);
}

}  // namespace routing
}  // namespace carmo_vzd_offline
