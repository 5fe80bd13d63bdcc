/*
 * Gathers found legs into the pieces of each trip, and leaves the response alone until Assemble
 * runs. AddPath extends the open piece and FinishPath closes it at a stop; Assemble then sets up
 * the language and titles and has the trips expand, describe and append themselves in the order
 * they were added. The trips share the owner's name cache, localization, title builder and unit
 * system, so one trip can affect the next. The first trip that fails ends the run with a failed
 * status, but the trips appended before it stay.
 */
#include "offline/routing/describer/response_assembler.h"

#include <time.h>

#include <utility>

#include "offline/routing/describer/token_path.h"
#include "offline/routing/proto/trip_update_token.sx.h"
#include "offline/routing/search/path_expander.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr int kStatusTrips = 0;
constexpr int kStatusFailed = 4;
// Stands for the units of the country the route starts in; DescribePiece replaces it once a
// segment is known.
constexpr uint32_t kUnitSystemOfRoute = 2;
constexpr int kPlainNoticeKind = 1;

vzd::directions::DirectionsProto* DirectionsOf(
    vzd::directions::TarvexDirectionsResponseProto* response) {
  return response->mutable_directions_response()->mutable_directions();
}

int64_t SystemSeconds() {
  return static_cast<int64_t>(time(nullptr));
}

}  // namespace

// A kind without an entry gives 0, and AppendToResponse still writes that 0; only the plain kind
// leaves the field unset.
uint32_t NoticeTypeOfKind(int32_t kind) {
  switch (kind) {
    case 2:
      return 16;
    case 3:
      return 15;
    case 4:
      return 4;
    case 5:
      return 18;
    case 6:
      return 19;
    case 7:
      return 2;
    case 8:
      return 17;
    default:
      return 0;
  }
}

bool ExpandPiece(GlobalRGraph* graph, const RoutingCostModel& model, const PathPiece& piece,
                 RGraphPath* path) {
  // After a failure `path` may hold the segments appended so far, without their fractions, so a
  // caller has to drop it.
  path->Clear();
  PathExpander expander;
  expander.Init(graph, piece.nodes, &model);
  // An empty expansion is a fault of the search; it describes as nothing.
  while (!expander.finished()) {
    if (expander.failed()) return false;
    const NodeRef node = expander.current();
    // A node pairs a segment index with a cell id. Both are looked up before the segment is built,
    // so a node the graph cannot resolve fails the piece instead of entering the path.
    RCell* cell = graph->GetCell(node.second);
    if (cell == nullptr || cell->Segment(static_cast<uint32_t>(node.first)) == nullptr) {
      return false;
    }
    path->Append(RGraphSegment(cell, static_cast<uint32_t>(node.first)));
    expander.Advance();
  }
  // A failure that also finishes the expander ends the loop before its own check, and is seen only
  // here.
  if (expander.failed()) return false;
  path->set_fractions(piece.start_fraction, piece.end_fraction);
  return true;
}

void TripAssembler::AddPath(const FoundPath& path) {
  if (path.nodes.empty()) return;
  // A piece opens with the first leg that has nodes, not at the stop before it, so the last stop
  // leaves no empty piece behind.
  if (piece_finished_) {
    pieces_.emplace_back();
    piece_finished_ = false;
    pieces_.back().start_fraction = path.origin_fraction;
  }
  // Legs in one piece share the node where they meet, so each leg after the first gives up its
  // first node: 0 1 2 and 2 3 4 join as 0 1 2 3 4.
  PathPiece& piece = pieces_.back();
  // A leg that does not resume at the last node is joined all the same,
  // without its first node.
  piece.nodes.insert(piece.nodes.end(), path.nodes.begin() + (piece.nodes.empty() ? 0 : 1),
                     path.nodes.end());
  // Each leg overwrites the end, so the last one counts, while the start stays that of the first
  // leg.
  piece.end_fraction = path.destination_fraction;
}

bool TripAssembler::FinishPath(const carmo_tarvex::directions::WaypointResult& result) {
  // Without an address the piece's destination stays null, and DescribePiece then writes an empty
  // destination.
  if (!pieces_.empty() && result.waypoint_location().has_address()) {
    pieces_.back().destination =
        std::make_unique<carmo_tarvex::directions::Address>(result.waypoint_location().address());
  }
  piece_finished_ = true;
  return true;
}

bool TripAssembler::AppendToResponse(vzd::directions::TarvexDirectionsResponseProto* response) {
  // A trip appended while a piece is open is described as far as it goes.
  vzd::directions::CompactPolylineProto polyline;
  // One writer serves all pieces, so the points of a later piece are numbered on from those before
  // it.
  TripPolylineWriter writer(&polyline);
  SegmentTotals totals;
  wendric::RouteNoticeList notices;
  std::set<std::string> countries;
  wendric::TripRequeryToken token;
  wendric::TripRequeryToken_Version3* version3 = token.mutable_version3();
  // The trip is built in a copy and in local messages, and the response is touched only after the
  // last piece succeeds; this is how a failure appends nothing.
  carmo_tarvex::directions::Trip trip = trip_;
  for (const PathPiece& piece : pieces_) {
    // Each piece adds one path to the trip and one to the token, so both lists run in the same
    // order.
    if (!DescribePiece(piece, trip.add_paths(), &totals, &notices, version3->add_paths(), &writer,
                       &countries)) {
      return false;
    }
  }
  // The token is encoded after the loop, when its paths are filled in, then wrapped as bytes in
  // the update token.
  version3->set_creation_time_seconds(owner_->clock_ ? owner_->clock_() : SystemSeconds());
  wendric::EncodedTripRequeryToken encoded;
  wendric::EncodeRequeryToken(token, &encoded);
  carmo_directions::TripUpdateToken update;
  update.set_bytes_1(encoded.SerializeAsString());
  trip.set_trip_update_token(update.SerializeAsString());

  // Merging waits until every piece has added its notices, and comes before they are copied into
  // the summary.
  wendric::MergeNotices(&notices, owner_->localization_.get());
  carmo_tarvex::directions::Summary* summary = trip.mutable_summary();
  // The unit system is read after the pieces, because describing them may have replaced the value
  // that stands for the route's own units.
  SetSummaryTotals(totals, owner_->unit_system_, summary);
  summary->set_travel_mode(static_cast<carmo_tarvex::directions::TravelMode>(0));
  summary->set_title(owner_->titles_->BuildTitle().title);
  for (const wendric::RouteNotice& n : notices.notices) {
    carmo_tarvex::directions::Notice* notice = summary->add_notices();
    notice->set_text(n.text);
    notice->set_kind_1(static_cast<carmo_tarvex::directions::Notice::Kind1>(1));
    if (n.kind != kPlainNoticeKind) {
      notice->set_notice_kind(
          static_cast<carmo_tarvex::directions::Notice::NoticeKind>(NoticeTypeOfKind(n.kind)));
    }
  }
  // The set gives each code once and in sorted order, however often the route crosses a border.
  for (const std::string& code : countries) trip.add_texts_12(code);

  vzd::directions::DirectionsProto* d = DirectionsOf(response);
  *d->add_compact_polylines() = std::move(polyline);
  // Taken after the polyline is added, so the first trip gets index 0.
  trip.set_compact_polyline_index(d->compact_polylines_size() - 1);
  *d->add_trips() = std::move(trip);
  return true;
}

bool TripAssembler::DescribePiece(const PathPiece& piece, carmo_tarvex::directions::Path* path,
                                  SegmentTotals* totals, wendric::RouteNoticeList* notices,
                                  wendric::TripRequeryToken_Version3_Path* token_path,
                                  TripPolylineWriter* polyline, std::set<std::string>* countries) {
  RGraphPath expanded;
  if (!ExpandPiece(owner_->graph_, owner_->cost_model_, piece, &expanded)) return false;
  // The choice is stored in the owner, so later pieces and trips keep the first country's units
  // even across a border. An empty expansion has no segment to ask and leaves the choice open.
  if (owner_->unit_system_ == kUnitSystemOfRoute && expanded.num_segments() > 0) {
    owner_->unit_system_ = static_cast<uint32_t>(
        CountryOfSegment(*static_cast<RGraphSegment*>(expanded.segment(0))).enum_2());
  }
  PathDescriber describer(owner_->graph_, &expanded, owner_->waypoints_, owner_->unit_system_,
                          owner_->localization_.get(), owner_->options_, owner_->trace_,
                          &owner_->cache_, path, polyline, owner_->titles_.get(), notices);
  describer.Describe();
  SegmentTotals::Add(totals, describer.totals());
  countries->insert(describer.countries().begin(), describer.countries().end());
  carmo_tarvex::directions::Destination* destination = path->mutable_destination();
  if (piece.destination != nullptr) *destination->mutable_address() = *piece.destination;
  wendric::TokenPathSampler sampler(&expanded, 0, wendric::kTokenMaxPoints,
                                    wendric::kTokenSpacingMeters, wendric::kTokenMaxDistanceMeters);
  sampler.BuildTokenPath({}, token_path);
  return true;
}

ResponseAssembler::ResponseAssembler(GlobalRGraph* graph, const common::RequestContext* context,
                                     const WaypointList* waypoints, uint32_t unit_system,
                                     const vzd::directions::Options* options,
                                     vzd::directions::TarvexDirectionsResponseProto* response,
                                     DirectionsTrace* trace, SecondsClock clock)
    : graph_(graph),
      context_(context),
      waypoints_(waypoints),
      response_(response),
      unit_system_(unit_system),
      options_(options),
      trace_(trace),
      clock_(std::move(clock)) {}

ResponseAssembler::~ResponseAssembler() = default;

TripAssemblerInterface* ResponseAssembler::AddTrip() {
  trips_.push_back(NewTripAssembler());
  // The assembler keeps ownership; the pointer survives growth of `trips_`, which moves only the
  // owning pointers.
  return trips_.back().get();
}

std::unique_ptr<TripAssembler> ResponseAssembler::NewTripAssembler() {
  return std::make_unique<TripAssembler>(this);
}

int ResponseAssembler::Assemble() {
  vzd::directions::DirectionsProto* d = DirectionsOf(response_);
  int status = kStatusTrips;
  if (trips_.empty()) {
    status = kStatusFailed;
  } else {
    // The title builder takes a pointer to the localization, so that is created and given its
    // language first.
    localization_ = std::make_unique<OfflineLocalization>();
    if (context_ != nullptr) localization_->SetLanguageFromRequestContext(*context_);
    titles_ = std::make_unique<wendric::RouteTitleBuilder>(localization_.get());
    for (const auto& trip : trips_) {
      if (!trip->AppendToResponse(response_)) {
        status = kStatusFailed;
        break;
      }
    }
  }
  // Written on success too, so the field is present even when the status is 0.
  d->set_status(static_cast<carmo_tarvex::directions::DirectionsStatus>(status));
  return status;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
