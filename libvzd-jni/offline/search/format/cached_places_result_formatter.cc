/*
 * Builds result records from a saved place, reading the saved fields directly and taking business
 * details and access points from the index feature when there is one. FillPlace does the shared
 * work for search results and place details. A suggestion writes its own texts first, then runs
 * the search result step, and adds the details and waypoint requests only if that step succeeded.
 * The methods write into records supplied by the caller and append to repeated fields, so a record
 * should be empty when it is passed in.
 */
#include "offline/search/format/cached_places_result_formatter.h"

#include <stdint.h>

#include <string>

#include "offline/search/cached/cached_place_feature.h"
#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_latlngrect.h"
#include "wireless/qestral/proto/coordinate_rounding.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// The term kind of a saved place's name in its suggestion.
constexpr int32_t kCachedPlaceTermKind = 3345;
// The suggestion mark of a saved place.
constexpr int32_t kCachedPlaceSuggestionMark = 128;
// Type family whose places never get field 39.
constexpr int32_t kNoFlag39Family = 212;
// Goes in front of the place name in debug texts, as in "cached_Gym".
constexpr char kDebugMarker[] = "cached_";

// Puts one blank between lines, so "Herrengasse 14" and "1010 Wien" give "Herrengasse 14 1010
// Wien". No lines give an empty string, which FillPlace uses to detect a missing address.
std::string JoinedAddress(const CachedPlaceProto& place) {
  std::string joined;
  for (int i = 0; i < place.address_lines_size(); ++i) {
    if (i > 0) joined += ' ';
    joined += place.address_lines(i);
  }
  return joined;
}

// Does not look at whether the id is set. Callers that must leave out a missing id test
// has_feature_id() first.
std::string IdText(const CachedPlaceProto& place) { return vzd::FeatureIdText(place.feature_id()); }

// UTF-8 characters; a stray byte counts as one.
int32_t CharacterCount(const std::string& text) {
  int32_t count = 0;
  for (unsigned char c : text) {
    // Bytes of the form 10xxxxxx continue a character and are skipped. In "Caf\xC3\xA9" the byte
    // C3 counts and A9 does not, giving 4 for 5 bytes.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::string CachedPlaceTitle(const CachedPlaceProto& place) {
  // An alias takes precedence over a formatted address, and its name is left out; with no address
  // lines its title is empty.
  if (place.has_alias_type()) return JoinedAddress(place);
  // The test is for presence, not content: a formatted address that is set but empty is used as it
  // is, and the title ends in the blank, as in "Home ".
  return place.name() + " " + (place.has_formatted_address() ? place.formatted_address() : JoinedAddress(place));
}

CachedPlacesResultFormatter::CachedPlacesResultFormatter() : utils_(new ResultFormatterUtilsImpl()) {}

CachedPlacesResultFormatter::~CachedPlacesResultFormatter() = default;

// cached.place must point to a live place. On an error the fields written so far remain in the
// record, because the only step that can fail comes last.
common::Status CachedPlacesResultFormatter::FillPlace(const CachedPlace& cached, vzd::TarvexPlaceProto* out) {
  const CachedPlaceProto& place = *cached.place;
  const std::string joined = JoinedAddress(place);
  out->mutable_location()->set_lat_degrees(place.latitude_degrees());
  out->mutable_location()->set_lng_degrees(place.longitude_degrees());
  out->set_title(place.name());
  out->mutable_map_label()->set_title(place.name());
  for (const std::string& line : place.address_lines()) out->add_address_lines(line);
  if (place.has_feature_id()) out->set_feature_id(IdText(place));
  // Without an address the name stands in for it, so "Gym" becomes both texts and no trailing
  // blank is left.
  if (!joined.empty()) {
    out->set_address(joined);
    out->set_name_and_address(place.name() + " " + joined);
  } else {
    out->set_address(place.name());
    out->set_name_and_address(place.name());
  }
  // Written only when true, so that other places do not get an empty personal_signals message.
  if (place.extra_flag()) out->mutable_personal_signals()->set_flag_1(true);
  if (place.has_alias_type()) {
    carmo_tarvex::Alias* alias = out->mutable_alias_location_interpretation()->mutable_alias();
    // Only alias type 3 passes its name on; the other types are told apart by the kind alone.
    if (place.alias_type() == 3) alias->set_name(place.name());
    alias->mutable_alias_id()->set_kind(carmo_tarvex::AliasId_Kind(place.alias_type()));
    alias->mutable_alias_id()->set_id(std::to_string(place.extra_number()));
  }
  // Borrowed from the shared pointer in cached, so it is valid only as long as cached holds it.
  const Feature* twin = cached.indexed_feature.get();
  out->set_flag_16(true);
  // The null test must come first, since the type is read from the feature. A place without a
  // feature gets the flag; type 0xD4, which is 212, does not.
  if (twin == nullptr || !IsFeatureTypeOrSubtype(static_cast<int32_t>(twin->GetFeatureType()), kNoFlag39Family)) {
    out->set_flag_39(true);
  }
  out->set_kind_49(vzd::TarvexPlaceProto_Kind49_KIND49_FOUND);
  return utils_->FillEstablishmentInfo(twin != nullptr ? twin->GetPlacesheetDetails() : PlacesheetDetails(), out);
}

common::Status CachedPlacesResultFormatter::FormatPlaceDetails(const CachedPlace& cached,
                                                               vzd::TarvexPlaceProto* place) {
  return FillPlace(cached, place);
}

common::Status CachedPlacesResultFormatter::FormatSearchResult(const CachedPlace& cached, const std::string&,
                                                               const std::string&, SearchResult* out) {
  // The score is set even if filling the place fails, whereas the bounds and debug data are
  // written only after success.
  out->score = cached.score;
  common::Status status = FillPlace(cached, &out->place);
  if (!status.ok()) return status;
  // A saved place has a position but no extent, so its bounds shrink to that one point.
  out->bounds = SpherixLatLngRect::FromPoint(CachedPlacePosition(*cached.place));
  // The caller asks for debug data by allocating the record beforehand; a null pointer means none
  // is wanted.
  if (out->debug_data != nullptr) {
    out->debug_data->set_feature_id(out->place.feature_id());
    out->debug_data->set_score(cached.score);
    out->debug_data->set_text(kDebugMarker + cached.place->name());
  }
  return common::Status();
}

common::Status CachedPlacesResultFormatter::FormatWaypoint(const CachedPlace& cached, const std::string&,
                                                           const std::string&, WaypointResponseProto_Place* waypoint) {
  const CachedPlaceProto& place = *cached.place;
  for (const std::string& line : place.address_lines()) waypoint->add_address_lines(line);
  waypoint->set_description(CachedPlaceTitle(place));
  // Written without a presence test, unlike in the other records, so a waypoint carries an id text
  // in every case.
  waypoint->set_place_id(IdText(place));
  waypoint->mutable_position()->set_lat_degrees(place.latitude_degrees());
  waypoint->mutable_position()->set_lng_degrees(place.longitude_degrees());
  waypoint->set_name(place.name());
  waypoint->set_full_text(place.name() + " " + JoinedAddress(place));
  const Feature* twin = cached.indexed_feature.get();
  utils_->FillAccessPoints(twin != nullptr ? twin->GetAccessPoints() : std::vector<AccessPoint>(), waypoint);
  return common::Status();
}

common::Status CachedPlacesResultFormatter::FormatSuggestion(const CachedPlace& cached, const std::string& language_tag,
                                                             const std::string& country_code, SuggestResult* out) {
  const CachedPlaceProto& place = *cached.place;
  vzd::SuggestionProto* suggestion = out->entry.mutable_suggestion();
  // An empty text stands for "no id" and later decides whether the two requests are added.
  const std::string id = place.has_feature_id() ? IdText(place) : "";

  vzd::Term* term = suggestion->add_display_text_terms();
  term->set_begin_position(0);
  // Counted in characters, not bytes: "Caf\xC3\xA9 Central" ends at 12 although it has 13 bytes.
  term->set_end_position(CharacterCount(place.name()));
  term->set_value_3(kCachedPlaceTermKind);
  term->set_flag_5(true);
  term->set_flag_6(true);
  if (!id.empty()) term->set_feature_id(id);
  // Degrees become whole millionths, so 48.2104 turns into 48210400.
  term->mutable_efficient_map_point()->set_latitude_e6(vzd::DegreesToE6(place.latitude_degrees()));
  term->mutable_efficient_map_point()->set_longitude_e6(vzd::DegreesToE6(place.longitude_degrees()));

  if (out->debug_data != nullptr) {
    if (term->has_feature_id()) out->debug_data->set_feature_id(term->feature_id());
    out->debug_data->set_score(cached.score);
    out->debug_data->set_text(kDebugMarker + place.name());
  }

  // Must be set before the requests below, which read it back as their query.
  suggestion->set_display_text(CachedPlaceTitle(place));
  suggestion->set_suggestion_kind(vzd::SuggestionProto_SuggestionKind_SUGGESTION_KIND_8);
  suggestion->set_variant(vzd::SuggestionProto_Variant_VARIANT_2);
  suggestion->set_value_12(kCachedPlaceSuggestionMark);
  if (place.has_alias_type()) suggestion->set_value_18(place.alias_type());
  suggestion->set_value_19(place.place_kind());
  suggestion->set_secondary_text(place.name());
  // The formatted address wins over the joined lines. With neither, the field stays unset rather
  // than empty.
  if (place.has_formatted_address()) {
    suggestion->set_tertiary_text(place.formatted_address());
  } else if (place.address_lines_size() > 0) {
    suggestion->set_tertiary_text(JoinedAddress(place));
  }

  if (cached.matched_length >= 1 && suggestion->display_text_terms_size() > 0) {
    vzd::Term* highlight = suggestion->mutable_extra_formatting_info()->add_secondary_text_terms();
    *highlight = suggestion->display_text_terms(0);
    // The assignment above replaces the whole term, so the values that differ from the original
    // have to be set after it. The display term itself keeps values 9 and 10 unset.
    highlight->set_value_9(0);
    highlight->set_flag_5(true);
    highlight->set_value_10(cached.matched_length);
  }
  utils_->FillSearchboxStats(&out->entry);

  out->has_place = true;
  // A virtual call, so a subclass that overrides FormatSearchResult is used here too. If it fails,
  // the texts and has_place stay as written, but no request is added.
  common::Status status = FormatSearchResult(cached, language_tag, country_code, &out->place_result);
  if (!status.ok()) return status;

  if (!id.empty()) {
    vzd::TarvexPlaceDetailsRequestProto* details = out->entry.mutable_place_details_request();
    details->set_query(suggestion->display_text());
    details->set_feature_id(id);
    carmo_tarvex::directions::WaypointQuery* waypoint = out->entry.mutable_waypoint_query();
    waypoint->set_query(suggestion->display_text());
    waypoint->set_feature_id(id);
    waypoint->mutable_lat_lng()->set_lat_degrees(place.latitude_degrees());
    waypoint->mutable_lat_lng()->set_lng_degrees(place.longitude_degrees());
    // Home and work are marked as such for directions.
    if (place.has_alias_type() && place.alias_type() == 0) {
      // The presence tests in these conditions keep a place with no alias apart from one with
      // alias type 0.
      waypoint->set_entity_kind(carmo_tarvex::directions::ENTITY_KIND_1);
    } else if (place.has_alias_type() && place.alias_type() == 1) {
      waypoint->set_entity_kind(carmo_tarvex::directions::ENTITY_KIND_2);
    }
  }
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
