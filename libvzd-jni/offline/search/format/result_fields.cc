/*
 * Fills place, waypoint and suggestion messages from a feature, its optional query assignment and
 * stored details. ResultLocation picks the point for FillPlaceIdentity, FillWaypointIdentity and
 * SetQueryAndTerms, and each passes its error on. Points are held in radians and converted as they
 * are written, to degrees or to E6 integers. Functions that return an error leave fields written
 * earlier in place, so the caller decides what becomes of a partly filled message.
 * FillSuggestionActions reads the entry's display text, which must therefore be set first.
 */
#include "offline/search/format/result_fields.h"

#include <cmath>

#include "i18n/identifiers/timezones.h"
#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_angle.h"
#include "wireless/qestral/proto/coordinate_rounding.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr int32_t kStreetNumberAssignment = 2;
constexpr int32_t kHouseNumberAssignment = 3;

}  // namespace

// Counts UTF-8 code points by leaving out continuation bytes, those of the form 10xxxxxx. "é" is
// C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, so the result is 1.
int32_t CharacterCount(const std::string& text) {
  int32_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

// Without an assignment the feature's center is used. Otherwise the type of the primary term
// decides, and a type not listed here is an error instead of a fallback to the center.
common::StatusOr<SpherixLatLng> ResultLocation(const Feature& feature, const Assignment* assignment) {
  if (assignment == nullptr) return feature.GetCenter();
  // The negative test must come first, because the cast would turn -1 into a huge index. An empty
  // term list fails here as well.
  if (assignment->primary_term < 0 || static_cast<size_t>(assignment->primary_term) >= assignment->terms.size()) {
    return common::Status(common::kUnknown, 0);
  }
  switch (assignment->terms[static_cast<size_t>(assignment->primary_term)].type) {
    case DOC:
    case CAT:
      return feature.GetCenter();
    case RANGE:
      // A range match has its own point, which is used in place of the feature's center.
      return assignment->result.range.location;
    default:
      return common::Status(common::kUnknown, 0);
  }
}

common::Status FillPlaceIdentity(const Feature& feature, const Assignment* assignment, vzd::TarvexPlaceProto* place) {
  // The id is written before the location is known, so it remains in the message if ResultLocation
  // fails.
  place->set_feature_id(vzd::FeatureIdText(static_cast<uint64_t>(feature.GetFprint())));
  common::StatusOr<SpherixLatLng> point = ResultLocation(feature, assignment);
  if (!point.ok()) return std::move(point).status();
  place->mutable_location()->set_lat_degrees(point->lat() * spherix_const::kDegreesPerRadian);
  place->mutable_location()->set_lng_degrees(point->lng() * spherix_const::kDegreesPerRadian);
  place->set_flag_39(!IsFeatureTypeOrSubtype(static_cast<int32_t>(feature.GetFeatureType()), 212));
  place->set_flag_16(true);
  place->set_kind_49(vzd::TarvexPlaceProto_Kind49(2));
  return common::Status();
}

// The mutable_ calls create the submessages they return, so each one sits behind a check and a
// place without details gets no establishment_info.
common::Status FillEstablishmentInfo(const PlacesheetDetails& data, vzd::TarvexPlaceProto* place) {
  // A negative rating means none, while 0 is a real rating. A rating of -1 with a count of 12
  // writes only the count, yet still sets flag_75.
  const bool has_rating = data.rating >= 0;
  const bool has_count = data.count != 0;
  if (has_rating) place->mutable_establishment_info()->mutable_rating()->set_value(data.rating);
  if (has_count) {
    place->mutable_establishment_info()->mutable_rating()->set_value_9(static_cast<int32_t>(data.count));
  }
  if (has_rating || has_count) place->set_flag_75(true);
  if (!data.data.empty()) {
    // Unreadable schedule bytes end the fill here: the rating stays, but the summary and phones
    // below are not added.
    if (!place->mutable_establishment_info()->mutable_time_schedule()->ParseFromString(data.data)) {
      return common::Status(common::kUnknown, 0);
    }
    // The index is stored unsigned; the all-ones "none" reads as negative.
    const int32_t time_zone = static_cast<int32_t>(data.details_code);
    // Index 0 is skipped like the negative "none": 0xFFFFFFFF becomes -1 and names no zone.
    if (time_zone > 0) {
      place->set_time_zone(i18n_identifiers::TimeZones::GetInstance().GetName(static_cast<uint32_t>(time_zone)));
    }
  }
  if (!data.text.empty()) {
    place->mutable_establishment_info()->mutable_editorial_summaries()->mutable_summary_quote()->set_text(data.text);
    place->mutable_map_label()->set_summary(data.text);
  }
  for (const Phone& category : data.phones) {
    vzd::TarvexEstablishmentInfoProto* info = place->mutable_establishment_info();
    info->add_texts_1(category.number);
    if (category.label.has_value()) info->add_texts_19(*category.label);
    info->add_texts_23(category.dial_number);
  }
  return common::Status();
}

common::Status FillWaypointIdentity(const Feature& feature, const Assignment* assignment,
                                    WaypointResponseProto_Place* waypoint) {
  waypoint->set_place_id(vzd::FeatureIdText(static_cast<uint64_t>(feature.GetFprint())));
  common::StatusOr<SpherixLatLng> point = ResultLocation(feature, assignment);
  if (!point.ok()) return std::move(point).status();
  waypoint->mutable_position()->set_lat_degrees(point->lat() * spherix_const::kDegreesPerRadian);
  waypoint->mutable_position()->set_lng_degrees(point->lng() * spherix_const::kDegreesPerRadian);
  return common::Status();
}

void FillAccessPoints(const std::vector<AccessPoint>& points, WaypointResponseProto_Place* waypoint) {
  for (const AccessPoint& point : points) {
    routing::AccessPointInfo* info = waypoint->add_access_points();
    info->mutable_location()->set_lat_degrees(point.lat * spherix_const::kDegreesPerRadian);
    info->mutable_location()->set_lng_degrees(point.lng * spherix_const::kDegreesPerRadian);
    // Only points flagged 1 get a kind; the others are still added, with their location alone.
    if (point.flags.count(1) > 0) info->add_kind(routing::AccessPointInfo_Kind(1));
  }
}

void FillSuggestionKind(const Feature& feature, vzd::SuggestionProto* suggestion) {
  int32_t type_code = static_cast<int32_t>(feature.GetFeatureType());
  // The replacement comes before the other uses, so the stored type and the test against 20 both
  // see 9 for such a feature.
  if (IsFeatureTypeOrSubtype(type_code, 18)) type_code = 9;
  suggestion->set_feature_type(type_code);
  suggestion->set_suggestion_kind(vzd::SuggestionProto_SuggestionKind(8));
  suggestion->set_value_19(IsFeatureTypeOrSubtype(type_code, 20) ? 129 : 12);
  suggestion->set_variant(vzd::SuggestionProto_Variant(2));
  suggestion->set_value_12(2);
}

void FillSuggestionActions(const Feature& feature, vzd::SuggestionEntryProto* entry) {
  // The reference points into the entry's suggestion and stays valid because only other
  // submessages are changed below. With no text to query, neither request is created.
  const std::string& text = entry->suggestion().display_text();
  if (text.empty()) return;
  const std::string id = vzd::FeatureIdText(static_cast<uint64_t>(feature.GetFprint()));
  const SpherixLatLng point = feature.GetCenter();
  vzd::TarvexPlaceDetailsRequestProto* details = entry->mutable_place_details_request();
  details->set_query(text);
  details->set_feature_id(id);
  details->mutable_location()->set_lng_degrees(point.lng() * spherix_const::kDegreesPerRadian);
  details->mutable_location()->set_lat_degrees(point.lat() * spherix_const::kDegreesPerRadian);
  auto* waypoint = entry->mutable_waypoint_query();
  waypoint->set_query(text);
  waypoint->set_feature_id(id);
  waypoint->mutable_lat_lng()->set_lat_degrees(point.lat() * spherix_const::kDegreesPerRadian);
  waypoint->mutable_lat_lng()->set_lng_degrees(point.lng() * spherix_const::kDegreesPerRadian);
}

void FillSearchboxStats(vzd::SuggestionEntryProto* entry) {
  vzd::SuggestSearchboxStatsProto_SuggestionInfo* info = entry->mutable_suggestion_info();
  info->set_value_2(38);
  // This appends, so a second call on the same entry would repeat the value.
  info->add_values_3(135);
}

// The assignment's kind is checked first, then a single term of a listed type is enough to refuse.
// An assignment with no terms passes.
bool ShouldAttachPlace(const Assignment& assignment) {
  if (assignment.result.kind == kStreetNumberAssignment || assignment.result.kind == kHouseNumberAssignment) {
    return false;
  }
  for (const AssignmentTerm& term : assignment.terms) {
    switch (term.type) {
      case RANGE:
      case REGEXP:
      case REGEXP_PREMISE:
      case STOPWORD:
      case REGEXP_SUB_PREMISE:
        return false;
      default:
        break;
    }
  }
  return true;
}

// Joins the line's items into `text` and adds a term for each literal. Positions count characters,
// not bytes, and the end is exclusive: "Café", ", " and "Rome" give terms 0 to 4 and 6 to 10.
// `text` is cleared first, but `terms` is only appended to.
common::Status SetQueryAndTerms(const Assignment* assignment, const AddressLine& line, const Feature& feature,
                                std::string* text, ::zentrik::serix::RepeatedPtrField<vzd::Term>* terms) {
  text->clear();
  int32_t offset = 0;
  // Resolved before the loop, so a failure leaves the text empty and adds no terms.
  common::StatusOr<SpherixLatLng> point = ResultLocation(feature, assignment);
  if (!point.ok()) return std::move(point).status();
  for (const auto& item : line) {
    if (const ResolvedAddressLiteral* literal = item.get<ResolvedAddressLiteral>()) {
      int32_t end = offset + CharacterCount(literal->text);
      vzd::Term* term = terms->Add();
      term->set_begin_position(offset);
      term->set_end_position(end);
      term->set_value_3(static_cast<int32_t>(literal->type_code));
      if (literal->feature_id != 0) term->set_feature_id(vzd::FeatureIdText(literal->feature_id));
      if (literal->matched) {
        term->set_flag_5(true);
        // Read only for matched literals. Each fully matched one gets the same point, that of the
        // whole result.
        if (literal->fully_matched) {
          term->set_flag_6(true);
          vzd::EfficientMapPointProto* map_point = term->mutable_efficient_map_point();
          map_point->set_latitude_e6(vzd::RadiansToE6(point->lat()));
          map_point->set_longitude_e6(vzd::RadiansToE6(point->lng()));
        }
      }
      *text += literal->text;
      offset = end;
    } else if (const AddressTerm::Separator* separator = item.get<AddressTerm::Separator>()) {
      *text += separator->text;
      // Separators get no term but must move the offset, or later terms would point too far left
      // in the text.
      offset += CharacterCount(separator->text);
    }
  }
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
