/*
 * Turns a match or a feature id into a search result, suggestion, place or waypoint. A match is
 * first resolved to a feature through its primary term, an id is fetched directly, and the
 * formatter utilities then write the fields straight into the caller's record. The first failing
 * step ends the call, so after an error the record may be partly filled. Lookups by id pass a null
 * assignment down the same fill methods that matches use. Suggestions are built in three ordered
 * steps that share the feature and address terms through a SuggestionDraft.
 */
#include "offline/search/format/result_formatter.h"

#include <cmath>
#include <utility>

#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_angle.h"
#include "wireless/qestral/proto/coordinate_rounding.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Pi / 180, used to bring a place's location, stored in degrees, back to the radians that
// SpherixLatLng takes.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Reported as a route (type 9) and framed at the formatted point, which for
// a house-number match is the interpolated one.
constexpr int32_t kPointFramedFamily = 18;
// Refused in lookups by id together with family 18; a match on such a feature is still formatted.
constexpr int32_t kNoCardFamily = 17;

// True for the family itself and for its subtypes, so both 0x12 and 0x12F count as family 18.
bool InFamily(uint32_t type_code, int32_t family) {
  return IsFeatureTypeOrSubtype(static_cast<int32_t>(type_code), family);
}

// Features of these families get no details card of their own.
bool IsFormattableFeature(const Feature& feature) {
  // Only the two lookups by id ask this. They turn a false into an ok status holding false and
  // leave the output untouched.
  return !InFamily(feature.GetFeatureType(), kPointFramedFamily) && !InFamily(feature.GetFeatureType(), kNoCardFamily);
}

// Radians to ten-millionths of a degree: 0.5 radians is about 28.6478898 degrees, or roughly
// 286478898.
int32_t E7(double radians) { return vzd::DegreesToE7(radians * spherix_const::kDegreesPerRadian); }

}  // namespace

// The feature source is borrowed and also handed to the utilities on address calls; the utilities
// are owned here.
ResultFormatterImpl::ResultFormatterImpl(FeatureSource* features)
    : features_(features), utils_(new ResultFormatterUtilsImpl()) {}

// Returns a shared pointer, so callers must keep it for as long as they use a reference to the
// feature. Errors of the source itself are passed on unchanged.
common::StatusOr<std::shared_ptr<const Feature>> ResultFormatterImpl::FeatureForTerm(const Assignment& assignment) {
  // Also rejects a match without terms, since index 0 is then already out of range.
  if (assignment.primary_term < 0 || static_cast<size_t>(assignment.primary_term) >= assignment.terms.size()) {
    return common::Status(common::kUnknown, 0);
  }
  const AssignmentTerm& term = assignment.terms[static_cast<size_t>(assignment.primary_term)];
  // Must come before the id is read: a number, pattern or stopword term has no feature to fetch.
  if (!AssignmentTerm::HasFeatureId(term)) return common::Status(common::kUnknown, 0);
  return features_->GetFeature(AssignmentTerm::feature_id(term));
}

// Shared by search results, suggestion places and details by id. The identity goes first, so a
// place whose position fails still has its id text. With a null assignment the position is the
// feature's own point.
common::Status ResultFormatterImpl::FillPlace(const Feature& feature, const Assignment* assignment,
                                              const std::string& language_tag, const std::string& country_code,
                                              vzd::TarvexPlaceProto* place) {
  VZD_RETURN_IF_ERROR(utils_->FillPlaceIdentity(feature, assignment, place));
  VZD_RETURN_IF_ERROR(utils_->FillPlaceAddress(feature, assignment, features_, language_tag, country_code, place));
  return utils_->FillEstablishmentInfo(feature.GetPlacesheetDetails(), place);
}

// Same order as for a place. Access points come last and cannot fail, so they are missing whenever
// an earlier step returned an error.
common::Status ResultFormatterImpl::FillWaypoint(const Feature& feature, const Assignment* assignment,
                                                 const std::string& language_tag, const std::string& country_code,
                                                 WaypointResponseProto_Place* waypoint) {
  VZD_RETURN_IF_ERROR(utils_->FillWaypointIdentity(feature, assignment, waypoint));
  VZD_RETURN_IF_ERROR(
      utils_->FillWaypointAddress(feature, assignment, features_, language_tag, country_code, waypoint));
  utils_->FillAccessPoints(feature.GetAccessPoints(), waypoint);
  return common::Status();
}

// The score is stored before the lookup, so it is set even when the feature cannot be fetched.
// `found` keeps the feature alive during the fill.
common::Status ResultFormatterImpl::FormatSearchResult(const ScoredAssignment& match, const std::string& language_tag,
                                                       const std::string& country_code, SearchResult* out) {
  out->score = match.score;
  common::StatusOr<std::shared_ptr<const Feature>> found = FeatureForTerm(match.assignment);
  if (!found.ok()) return std::move(found).status();
  return FillSearchResult(**found, match, language_tag, country_code, out);
}

// Expects the caller to have set the score in `out`, and to have allocated `debug_data` if it
// wants a debug record.
common::Status ResultFormatterImpl::FillSearchResult(const Feature& feature, const ScoredAssignment& match,
                                                     const std::string& language_tag,
                                                     const std::string& country_code, SearchResult* out) {
  // Has to run first, because the bounds of a family 18 result are read from the location it
  // writes.
  VZD_RETURN_IF_ERROR(FillPlace(feature, &match.assignment, language_tag, country_code, &out->place));
  const bool point_framed = InFamily(feature.GetFeatureType(), kPointFramedFamily);
  if (point_framed) {
    // Frames just the formatted point. For a house-number match this is the point of the house,
    // where the viewport of the feature would frame the street. A location of 7.1619725 degrees
    // goes back to about 0.125 radians.
    out->bounds = SpherixLatLngRect::FromPoint(SpherixLatLng(out->place.location().lat_degrees() * kRadiansPerDegree,
                                                             out->place.location().lng_degrees() * kRadiansPerDegree));
  } else {
    out->bounds = feature.GetViewport();
  }
  if (out->debug_data != nullptr) {
    PlaceDebugDataProto* debug = out->debug_data.get();
    debug->set_feature_id(vzd::FeatureIdText(static_cast<uint64_t>(feature.GetFprint())));
    // Family 18 is reported as 9 here too, matching the type that suggestions give.
    debug->set_feature_type(point_framed ? 9u : feature.GetFeatureType());
    debug->set_score(match.score);
    // Taken from the bounds chosen above, so for a point-framed result both corners are the same.
    terrast::RectProto* viewport = debug->mutable_viewport();
    viewport->mutable_lo()->set_latitude_e7(E7(out->bounds.lat_lo()));
    viewport->mutable_lo()->set_longitude_e7(E7(out->bounds.lng_lo()));
    viewport->mutable_hi()->set_latitude_e7(E7(out->bounds.lat_hi()));
    viewport->mutable_hi()->set_longitude_e7(E7(out->bounds.lng_hi()));
  }
  return common::Status();
}

// Runs the three steps on a local draft and stops at the first error. A caller that runs the steps
// itself must keep this order, pass the same draft and `out` each time, and stop on an error too.
common::Status ResultFormatterImpl::FormatSuggestion(const ScoredAssignment& match, const std::string& language_tag,
                                                     const std::string& country_code, SuggestResult* out) {
  SuggestionDraft draft;
  VZD_RETURN_IF_ERROR(FormatSuggestionLines(match, language_tag, country_code, &draft, out));
  VZD_RETURN_IF_ERROR(FormatSuggestionText(match, language_tag, country_code, &draft, out));
  return FormatSuggestionPlace(match, language_tag, country_code, &draft, out);
}

// Fills the draft for the later steps. The feature is stored before the address is built, so a
// draft with a feature does not prove that this step succeeded.
common::Status ResultFormatterImpl::FormatSuggestionLines(const ScoredAssignment& match,
                                                          const std::string& language_tag,
                                                          const std::string& country_code, SuggestionDraft* draft,
                                                          SuggestResult* out) {
  vzd::SuggestionProto* suggestion = out->entry.mutable_suggestion();
  common::StatusOr<std::shared_ptr<const Feature>> found = FeatureForTerm(match.assignment);
  if (!found.ok()) return std::move(found).status();
  // The draft now shares ownership of the feature, which keeps it alive between the steps without
  // a second fetch.
  draft->feature = std::move(found).value();
  common::StatusOr<std::vector<ResolvedAddressTerm>> address =
      utils_->BuildSuggestionAddress(*draft->feature, match.assignment, features_, country_code);
  if (!address.ok()) return std::move(address).status();
  // Kept because the display text in the next step is built from the same terms.
  draft->address = std::move(address).value();
  return utils_->FillSuggestionLines(*draft->feature, match.assignment, draft->address, language_tag, suggestion);
}

// The country code is not needed here, as it already went into the address terms of the draft.
common::Status ResultFormatterImpl::FormatSuggestionText(const ScoredAssignment& match,
                                                         const std::string& language_tag, const std::string&,
                                                         SuggestionDraft* draft, SuggestResult* out) {
  if (draft->feature == nullptr) return common::Status(common::kUnknown, 0);  // no lines step before
  vzd::SuggestionProto* suggestion = out->entry.mutable_suggestion();
  const Feature& feature = *draft->feature;
  utils_->FillSuggestionKind(feature, suggestion);
  utils_->FillSearchboxStats(&out->entry);
  VZD_RETURN_IF_ERROR(
      utils_->FillSuggestionDisplayText(feature, match.assignment, draft->address, language_tag, suggestion));
  if (out->debug_data != nullptr) {
    out->debug_data->set_score(match.score);
    out->debug_data->set_feature_id(vzd::FeatureIdText(static_cast<uint64_t>(feature.GetFprint())));
  }
  // Decided only after the display text has succeeded; the place step does nothing unless this is
  // true.
  out->has_place = utils_->ShouldAttachPlace(match.assignment);
  return common::Status();
}

// Writes the nested search result and then the follow-up requests, reusing the feature of the
// draft.
common::Status ResultFormatterImpl::FormatSuggestionPlace(const ScoredAssignment& match,
                                                          const std::string& language_tag,
                                                          const std::string& country_code, SuggestionDraft* draft,
                                                          SuggestResult* out) {
  // Not an error: a suggestion without a place is complete as it is, whatever the draft holds.
  if (!out->has_place) return common::Status();
  if (draft->feature == nullptr) return common::Status(common::kUnknown, 0);
  const Feature& feature = *draft->feature;
  // FillSearchResult leaves the score alone, and FormatSearchResult, which sets it, is bypassed
  // here to avoid fetching the feature again.
  out->place_result.score = match.score;
  VZD_RETURN_IF_ERROR(FillSearchResult(feature, match, language_tag, country_code, &out->place_result));
  // Depends on the display text written by the text step, since no requests are made for a
  // suggestion without one.
  utils_->FillSuggestionActions(feature, &out->entry);
  return common::Status();
}

// Three outcomes: an error when the fetch or a field fails, false when the family gets no card,
// and true when `place` is filled.
common::StatusOr<bool> ResultFormatterImpl::FormatPlaceDetails(DocId feature_id, const std::string& language_tag,
                                                               const std::string& country_code,
                                                               vzd::TarvexPlaceProto* place) {
  common::StatusOr<std::shared_ptr<const Feature>> found = features_->GetFeature(feature_id);
  if (!found.ok()) return std::move(found).status();
  const Feature& feature = **found;
  if (!IsFormattableFeature(feature)) return false;
  VZD_RETURN_IF_ERROR(FillPlace(feature, nullptr, language_tag, country_code, place));
  return true;
}

// Does not check the family, so a street or a house number on it can be a waypoint here, though
// FormatWaypointById refuses the same feature.
common::Status ResultFormatterImpl::FormatWaypoint(const ScoredAssignment& match, const std::string& language_tag,
                                                   const std::string& country_code,
                                                   WaypointResponseProto_Place* waypoint) {
  common::StatusOr<std::shared_ptr<const Feature>> found = FeatureForTerm(match.assignment);
  if (!found.ok()) return std::move(found).status();
  return FillWaypoint(**found, &match.assignment, language_tag, country_code, waypoint);
}

common::StatusOr<bool> ResultFormatterImpl::FormatWaypointById(DocId feature_id, const std::string& language_tag,
                                                               const std::string& country_code,
                                                               WaypointResponseProto_Place* waypoint) {
  common::StatusOr<std::shared_ptr<const Feature>> found = features_->GetFeature(feature_id);
  if (!found.ok()) return std::move(found).status();
  const Feature& feature = **found;
  if (!IsFormattableFeature(feature)) return false;
  // No match means no house-number point, so the waypoint stands at the feature's own position.
  VZD_RETURN_IF_ERROR(FillWaypoint(feature, nullptr, language_tag, country_code, waypoint));
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
