// The request operations of one index generation: exact routes first (a
// typed position, a feature id), then the index searched over nested areas
// around the user.
#include <utility>

#include "offline/search/query/area_code.h"
#include "offline/search/query/positions.h"
#include "offline/search/request/character_offset.h"
#include "offline/search/request/language_tag.h"
#include "offline/search/service/candidate_areas.h"
#include "offline/search/service/search_handler_impl.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

Status Failure() { return Status(common::kUnknown, 0); }

// Results speak English unless the request's locale names a language.
SearchHandlerImpl::LanguageContext MakeLanguageContext(const common::RequestContext& context) {
  SearchHandlerImpl::LanguageContext language;
  language.context = &context;
  if (!ParseLanguageTag(context.locale(), &language.language, &language.region)) {
    language.language = "en";
    language.region.clear();
  }
  return language;
}

// The bytes of the query before the cursor, a count of characters.
int32_t SuggestPrefixBytes(const vzd::TarvexSuggestRequestProto& request) {
  const std::string& query = request.query();
  if (!request.has_cursor_position() || request.cursor_position() < 0) return static_cast<int32_t>(query.size());
  return static_cast<int32_t>(ByteOffsetOfCharacter(query, static_cast<uint32_t>(request.cursor_position())));
}

// The feature id of an id text; (2, 0) for a text that does not read as one.
StatusOr<uint64_t> ParsePlaceId(const std::string& text) {
  uint64_t high = 0;
  uint64_t id = 0;
  if (!vzd::ParseFeatureIdText(text, &high, &id)) return Failure();
  return id;
}

}  // namespace

StatusOr<std::unique_ptr<ScoredAssignmentIterator>> SearchHandlerImpl::RunIndexQuery(
    const LanguageContext& language, const std::vector<QueryToken>& tokens, const carmo_shared::geom::Camera* camera,
    const SpherixLatLngRect& device, Scorer* scorer, bool suggest) {
  StatusOr<std::unique_ptr<Query>> query = query_builder_->Build(
      tokens, language.language, language.region, language.context->category_search());
  if (!query.ok()) return std::move(query).status();
  StatusOr<std::vector<CandidateArea>> areas = CandidateAreas(*inverted_index_, camera, device, kCandidateQuota);
  if (!areas.ok()) return std::move(areas).status();
  const std::vector<DocId> candidates = SelectCandidatesByArea(query->get(), AreaQuotas(*areas));
  return ScoreCandidates(query->get(), suggest, scorer, scored_assignments_filter_.get(), candidates);
}

StatusOr<std::unique_ptr<ScoredAssignmentIterator>> SearchHandlerImpl::IndexSearch(
    const LanguageContext& language, const vzd::TarvexSearchRequestProto& request,
    const std::vector<QueryToken>& tokens) {
  const SpherixLatLngRect device = DeviceRect(*language.context);
  std::unique_ptr<Scorer> scorer = scorer_factory_->CreateSearchScorer(request, device);
  return RunIndexQuery(language, tokens, request.has_camera() ? &request.camera() : nullptr, device, scorer.get(),
                       false);
}

Status SearchHandlerImpl::Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                                 vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) {
  if (!loaded()) return Failure();
  vzd::TarvexPlaceProto place;
  if (TryPositionQuery(request.query(), camera_generator_, request.has_camera() ? &request.camera() : nullptr,
                       &place)) {
    *response->mutable_camera() = place.camera();
    response->add_places()->Swap(&place);
    response->set_has_more_results(false);
    if (debug != nullptr) debug->add_place()->set_from_parsed_location(true);
    return Status();
  }
  return Failure();
}

Status SearchHandlerImpl::Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                                  vzd::TarvexSuggestResponseProto*, DebugDataProto*) {
  return Failure();
}

Status SearchHandlerImpl::PlaceDetails(const common::RequestContext&, const vzd::TarvexPlaceDetailsRequestProto& request,
                                       vzd::TarvexPlaceDetailsResponseProto*) {
  if (!loaded()) return Failure();
  StatusOr<uint64_t> id = ParsePlaceId(request.feature_id());
  if (!id.ok()) return std::move(id).status();
  return Failure();
}

Status SearchHandlerImpl::LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                          vzd::TarvexLocationDetailsResponseProto* response) {
  const carmo_shared::geom::Location& position = request.location();
  BuildPositionResult(camera_generator_, request.has_camera() ? &request.camera() : nullptr,
                      response->mutable_place(), position.lat_degrees(), position.lng_degrees());
  return Status();
}

Status SearchHandlerImpl::ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto& waypoint,
                                           WaypointResponseProto*, DebugDataProto*) {
  if (!loaded()) return Failure();
  if (waypoint.has_place_id()) {
    StatusOr<uint64_t> id = ParsePlaceId(waypoint.place_id());
    if (!id.ok()) return std::move(id).status();
  }
  if (!waypoint.has_query()) return Failure();
  return Failure();
}

}  // namespace search
}  // namespace carmo_vzd_offline
