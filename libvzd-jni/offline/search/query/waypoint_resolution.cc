/*
 * Settles each waypoint query of a directions request from the query itself, from the device's
 * position or from a place search. ResolveWaypoints appends a result and an internal element for a
 * query before looking at its kind, then hands both to the helper that fits. The two search
 * helpers write places through FillLocation and return an error for a refusal or a failed search,
 * while "nothing found" travels in the result's own status. ResolveWaypoints reads that status to
 * decide whether a position in the query can stand in for a place that was not found.
 */
#include "offline/search/query/waypoint_resolution.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using carmo_tarvex::directions::WaypointLocation;
using carmo_tarvex::directions::WaypointQuery;
using carmo_tarvex::directions::WaypointResult;
using vzd::directions::DirectionsRequest;

common::Status Refused() { return common::Status(common::kUnknown, 0); }

// Fills the location from the place; its access points go to data when
// data is given.
void FillLocation(const WaypointResponseProto_Place& place, WaypointLocation* location,
                  routing::InternalWaypointResultData* data) {
  // Position and feature id are written unconditionally, while description, name and full text are
  // copied only when present, so an absent one leaves no empty field set.
  WaypointQuery* query = location->mutable_waypoint_query();
  query->mutable_lat_lng()->set_lat_degrees(place.position().lat_degrees());
  query->mutable_lat_lng()->set_lng_degrees(place.position().lng_degrees());
  query->set_feature_id(place.place_id());
  if (place.has_description()) query->set_query(place.description());
  if (place.has_name()) location->mutable_address()->set_text_2(place.name());
  if (place.address_lines_size() > 0) {
    auto* lines = location->mutable_address()->mutable_texts_1();
    // Clearing first makes the place's lines replace those of the location instead of following
    // them; a place without lines leaves the location's lines alone.
    lines->Clear();
    for (const std::string& line : place.address_lines()) *lines->Add() = line;
  }
  if (place.has_full_text()) location->mutable_address()->set_text_3(place.full_text());
  if (data != nullptr) {
    for (const routing::AccessPointInfo& point : place.access_points()) *data->add_access_points() = point;
  }
}

// The whole query is taken over, text and resolution included, and marked found without a search.
// It need not have a position, so callers check has_lat_lng where that matters.
void CopyQuery(const WaypointQuery& query, WaypointResult* result) {
  *result->mutable_waypoint_location()->mutable_waypoint_query() = query;
  result->set_resolution_status(WaypointResult::RESOLUTION_STATUS_FOUND);
}

common::Status ResolveById(WaypointSearch* search, const common::RequestContext& context,
                           const DirectionsRequest& directions, const WaypointQuery& query,
                           WaypointResult* result, routing::InternalWaypointResultData* data) {
  // Set before the search, so that every way out except the single match leaves "not found"
  // behind.
  result->set_resolution_status(WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
  WaypointRequestProto request;
  request.set_place_id(query.feature_id());
  // Text and camera merely accompany the identifier and may be missing, whereas ResolveByText
  // refuses without them.
  if (query.has_query()) request.mutable_query()->set_text(query.query());
  if (directions.has_camera()) *request.mutable_query()->mutable_camera() = directions.camera();
  WaypointResponseProto response;
  common::Status status = search->SearchWaypoint(context, request, &response);
  if (!status.ok()) return status;
  // Two places for one identifier count as none, not as ambiguous; the caller may then fall back
  // to the query's position.
  if (response.places_size() == 1) {
    FillLocation(response.places(0), result->mutable_waypoint_location(), data);
    result->set_resolution_status(WaypointResult::RESOLUTION_STATUS_FOUND);
  }
  return common::Status();
}

common::Status ResolveByText(WaypointSearch* search, const common::RequestContext& context,
                             const DirectionsRequest& directions, const WaypointQuery& query,
                             WaypointResult* result, routing::InternalWaypointResultData* data) {
  // Tested before the request is built, so a refused query costs no search.
  if (!query.has_query() || !directions.has_camera()) return Refused();
  WaypointRequestProto request;
  request.mutable_query()->set_text(query.query());
  *request.mutable_query()->mutable_camera() = directions.camera();
  WaypointResponseProto response;
  common::Status status = search->SearchWaypoint(context, request, &response);
  if (!status.ok()) return status;
  if (response.places_size() == 0) {
    result->set_resolution_status(WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
    return common::Status();
  }
  // The first place becomes the main location and alone delivers access points; the rest become
  // alternatives in their given order. Three places give one main location, two alternatives and
  // the status "ambiguous".
  FillLocation(response.places(0), result->mutable_waypoint_location(), data);
  for (int i = 1; i < response.places_size(); ++i) {
    FillLocation(response.places(i), result->add_waypoint_locations(), nullptr);
  }
  result->set_resolution_status(response.places_size() == 1 ? WaypointResult::RESOLUTION_STATUS_FOUND
                                                            : WaypointResult::RESOLUTION_STATUS_AMBIGUOUS);
  return common::Status();
}

}  // namespace

common::Status ResolveWaypoints(
    WaypointSearch* search, const common::RequestContext& context,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response,
    zentrik::serix::RepeatedPtrField<routing::InternalWaypointResultData>* internal) {
  const DirectionsRequest& directions = request.directions_request();
  for (const WaypointQuery& query : directions.waypoint_queries()) {
    // Both elements are added before the kind is known, so a query that ends the walk still leaves
    // its pair, and index i means the same query in either list when both start empty.
    WaypointResult* result =
        response->mutable_directions_response()->mutable_directions()->add_waypoint_results();
    routing::InternalWaypointResultData* data = internal->Add();
    if (query.has_query()) result->set_text_5(query.query());
    common::Status status;
    switch (query.resolution()) {
      case WaypointQuery::RESOLUTION_FIND:
        // The identifier goes before the position, and the position before the text: a query with
        // position and text is copied without a search.
        if (query.has_feature_id()) {
          status = ResolveById(search, context, directions, query, result, data);
          // The fallback applies to a search that succeeded without a match; a failed search keeps
          // its error even when the query has a position.
          if (status.ok() && result->resolution_status() == WaypointResult::RESOLUTION_STATUS_NOT_FOUND &&
              query.has_lat_lng()) {
            CopyQuery(query, result);
          }
        } else if (query.has_lat_lng()) {
          CopyQuery(query, result);
        } else {
          status = ResolveByText(search, context, directions, query, result, data);
        }
        break;
      case WaypointQuery::RESOLUTION_2:
      case WaypointQuery::RESOLUTION_FIXED:
        CopyQuery(query, result);
        break;
      case WaypointQuery::RESOLUTION_DEVICE_LOCATION: {
        // Without a device position there is nothing to stand on: not found,
        // rather than the point (0, 0).
        if (!context.location().has_lat_lng()) {
          result->set_resolution_status(WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
          break;
        }
        CopyQuery(query, result);
        WaypointQuery* copy = result->mutable_waypoint_location()->mutable_waypoint_query();
        // The copy becomes a fixed point, so the result no longer refers to the device; the
        // query's other fields, such as its text, are kept.
        copy->set_resolution(WaypointQuery::RESOLUTION_FIXED);
        // The device position counts in units of 1e-7 degrees: 488582000 becomes 48.8582.
        copy->mutable_lat_lng()->set_lat_degrees(context.location().lat_lng().latitude_e7() * 1e-7);
        copy->mutable_lat_lng()->set_lng_degrees(context.location().lat_lng().longitude_e7() * 1e-7);
        break;
      }
      default:
        return Refused();
    }
    if (!status.ok()) return status;
  }
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
