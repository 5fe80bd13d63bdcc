#include "offline/search/metadata/response_metadata.h"

#include "offline/search/metadata/event_id.h"
#include "ovra/strings/escaping.h"
#include "wireless/qestral/proto/click_tracking.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using carmo_tarvex::directions::Step;
using carmo_tarvex::directions::StepGroup;
using carmo_tarvex::directions::Trip;
using carmo_tarvex::directions::WaypointLocation;
using carmo_tarvex::directions::WaypointResult;

// Writes one response's metadata; `next_index` is the position of the next
// parameter written.
class MetadataWriter {
 public:
  explicit MetadataWriter(const std::string& event_id) : event_id_(event_id) {}

  void Search(vzd::TarvexSearchResponseProto* response) {
    for (int i = 0; i < response->places_size(); ++i) Place(response->mutable_places(i));
    if (response->has_directions_response()) Directions(response->mutable_directions_response());
    if (!response->has_event_id()) response->set_event_id(event_id_);
  }

  void Suggest(vzd::TarvexSuggestResponseProto* response) {
    if (!response->has_suggestion_contents()) return;
    vzd::SuggestionContentsProto* contents = response->mutable_suggestion_contents();
    for (int i = 0; i < contents->suggestion_entries_size(); ++i) {
      Entry(contents->mutable_suggestion_entries(i));
    }
    if (!contents->has_event_id()) contents->set_event_id(event_id_);
  }

  void Place(vzd::TarvexPlaceProto* place) {
    vzd::TarvexClickTrackingInfoProto* info = place->mutable_click_tracking_info();
    if (!info->has_event_id()) info->set_event_id(event_id_);
    if (!info->has_click_tracking_token()) info->set_click_tracking_token(Next(kPlaceElement));
  }

  void Directions(vzd::directions::TarvexDirectionsResponseProto* wrapper) {
    if (!wrapper->has_directions_response()) return;
    vzd::directions::DirectionsResponse* response = wrapper->mutable_directions_response();
    if (response->has_directions()) {
      vzd::directions::DirectionsProto* directions = response->mutable_directions();
      for (int i = 0; i < directions->waypoint_results_size(); ++i) {
        Waypoint(directions->mutable_waypoint_results(i));
      }
      for (int i = 0; i < directions->trips_size(); ++i) TripMetadata(directions->mutable_trips(i));
    }
    if (!response->has_event_id()) response->set_event_id(event_id_);
  }

 private:
  void Entry(vzd::SuggestionEntryProto* entry) {
    if (entry->has_suggestion()) Suggestion(entry->mutable_suggestion());
    if (entry->has_search_response()) Search(entry->mutable_search_response());
    if (entry->has_search_request() && entry->search_request().has_suggest_searchbox_stats()) {
      vzd::SuggestSearchboxStatsProto* stats =
          entry->mutable_search_request()->mutable_suggest_searchbox_stats();
      if (!stats->has_event_id()) stats->set_event_id(event_id_);
    }
    for (int i = 0; i < entry->suggestions_size(); ++i) Suggestion(entry->mutable_suggestions(i));
  }

  void Suggestion(vzd::SuggestionProto* suggestion) {
    if (!suggestion->has_event_id()) suggestion->set_event_id(event_id_);
    if (!suggestion->has_click_tracking_token()) {
      suggestion->set_click_tracking_token(Next(kSuggestionElement));
    }
  }

  void Waypoint(WaypointResult* result) {
    if (result->has_waypoint_location()) Location(result->mutable_waypoint_location());
    for (int i = 0; i < result->waypoint_locations_size(); ++i) {
      Location(result->mutable_waypoint_locations(i));
    }
  }

  void Location(WaypointLocation* location) {
    if (!location->has_text_16()) location->set_text_16(Next(kWaypointElement));
  }

  void TripMetadata(Trip* trip) {
    if (!trip->has_text_5()) trip->set_text_5(event_id_);
    if (!trip->has_text_6()) trip->set_text_6(Next(kTripElement));
    for (int p = 0; p < trip->paths_size(); ++p) {
      carmo_tarvex::directions::Path* path = trip->mutable_paths(p);
      for (int g = 0; g < path->step_groups_size(); ++g) {
        StepGroup* group = path->mutable_step_groups(g);
        if (!group->has_text_5()) group->set_text_5(Next(kStepGroupElement));
        for (int s = 0; s < group->steps_size(); ++s) {
          Step* step = group->mutable_steps(s);
          if (!step->has_text_6()) step->set_text_6(Next(kStepElement));
        }
      }
    }
  }

  std::string Next(int32_t element) {
    return MakeClickTrackingParameter(event_id_, next_index_++, element);
  }

  const std::string& event_id_;
  int32_t next_index_ = 1;
};

}  // namespace

void AttachSearchMetadata(const std::string& event_id, vzd::TarvexSearchResponseProto* response) {
  MetadataWriter(event_id).Search(response);
}

void AttachSuggestMetadata(const std::string& event_id, vzd::TarvexSuggestResponseProto* response) {
  MetadataWriter(event_id).Suggest(response);
}

void AttachPlaceDetailsMetadata(const std::string& event_id,
                                vzd::TarvexPlaceDetailsResponseProto* response) {
  if (response->has_place()) MetadataWriter(event_id).Place(response->mutable_place());
}

void AttachLocationDetailsMetadata(const std::string& event_id,
                                   vzd::TarvexLocationDetailsResponseProto* response) {
  if (response->has_place()) MetadataWriter(event_id).Place(response->mutable_place());
}

void AttachDirectionsMetadata(const std::string& event_id,
                              vzd::directions::TarvexDirectionsResponseProto* response) {
  MetadataWriter(event_id).Directions(response);
}

std::string MakeClickTrackingParameter(const std::string& event_id, int32_t index,
                                       int32_t element) {
  logs::ClickTrackingCGI record;
  record.set_position(index);
  record.set_item_kind(element);
  ParseEventId(event_id, record.mutable_client_event_id());
  // The event id first, then the kind, then the rest: the order the
  // receiving side reads (field 7 would go between the first two; it is
  // never set here).
  std::string bytes;
  logs::ClickTrackingCGI part;
  *part.mutable_client_event_id() = record.client_event_id();
  part.AppendToString(&bytes);
  part.Clear();
  part.set_item_kind(record.item_kind());
  part.AppendToString(&bytes);
  record.clear_client_event_id();
  record.clear_item_kind();
  record.AppendToString(&bytes);
  std::string text;
  ovra::EncodeWebSafeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  return "0" + text;
}

}  // namespace search
}  // namespace carmo_vzd_offline
