// The request operations of one index generation: exact routes first (a
// typed position, a feature id), then the saved places, then the index
// searched over nested areas around the user.
#include <utility>

#include "base/logging.h"
#include "offline/search/format/cached_place_sequences.h"
#include "offline/search/format/cached_places_result_formatter.h"
#include "offline/search/format/result_formatter.h"
#include "offline/search/format/result_sequences.h"
#include "offline/search/query/area_code.h"
#include "offline/search/query/positions.h"
#include "offline/search/request/character_offset.h"
#include "offline/search/request/language_tag.h"
#include "offline/search/service/candidate_areas.h"
#include "offline/search/service/chained_sequence.h"
#include "offline/search/service/search_handler_impl.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

// Suggestions a response holds at most.
constexpr int32_t kMaxSuggestions = 10;
// Places a waypoint resolves to: the one of its id, or candidates of its text.
constexpr int32_t kWaypointPlacesById = 1;
constexpr int32_t kWaypointPlacesByText = 10;

// The failure this code raises itself, for an index not loaded, an unreadable id, a refused
// position or a waypoint with nothing to go by. Failures of the parts it calls are passed on with
// their own status.
Status Failure() { return Status(common::kUnknown, 0); }

// Results speak English unless the request's locale names a language.
SearchHandlerImpl::LanguageContext MakeLanguageContext(const common::RequestContext& context) {
  // The result keeps a pointer to the context, so it must not outlive the request it was made for.
  SearchHandlerImpl::LanguageContext language;
  language.context = &context;
  // When the locale cannot be read both fields are written again, so nothing of a partly read tag
  // stays behind.
  if (!ParseLanguageTag(context.locale(), &language.language, &language.region)) {
    language.language = "en";
    language.region.clear();
  }
  return language;
}

// The bytes of the query before the cursor, which counts characters.
int32_t SuggestPrefixBytes(const vzd::TarvexSuggestRequestProto& request) {
  // A missing or negative cursor means the whole query, while a cursor of 0 means no bytes at all.
  // With "läke road" and cursor 3 the prefix is "läk": one byte, two for the accented letter, and
  // one more, so 4.
  const std::string& query = request.query();
  if (!request.has_cursor_position() || request.cursor_position() < 0) return static_cast<int32_t>(query.size());
  return static_cast<int32_t>(ByteOffsetOfCharacter(query, static_cast<uint32_t>(request.cursor_position())));
}

// The feature id of an id text; (2, 0) for a text that does not read as one.
StatusOr<uint64_t> ParsePlaceId(const std::string& text) {
  // The text has two halves and the high one is read but dropped, so ids are compared by their low
  // half. "0x0:0x0" reads well and gives 0, which LookupPlaceById takes as no id.
  uint64_t high = 0;
  uint64_t id = 0;
  if (!vzd::ParseFeatureIdText(text, &high, &id)) return Failure();
  return id;
}

// Owns its iterator and may be null where a source was not asked. Each item carries a status of
// its own, so reading can fail after the sequence was made.
template <typename T>
using ResultSequence = std::unique_ptr<SequenceIterator<StatusOr<T>>>;

// Keeps the order of its arguments, which puts saved places before index results. Callers leave a
// part null when its source was not used, so the chained iterator has to accept null parts.
template <typename T>
ResultSequence<T> Chain(ResultSequence<T> first, ResultSequence<T> second) {
  // Filled by push_back because the elements of an initializer list can be copied but not moved,
  // and unique pointers cannot be copied.
  std::vector<ResultSequence<T>> parts;
  parts.push_back(std::move(first));
  parts.push_back(std::move(second));
  return std::make_unique<ChainedSequenceIterator<StatusOr<T>>>(std::move(parts));
}

}  // namespace

// Null without a camera or without a loaded model. The callers hand the pointer on as it is, so
// the saved places handler must cope with having no viewport.
std::unique_ptr<Viewport> SearchHandlerImpl::CameraViewport(const carmo_shared::geom::Camera* camera) {
  if (camera == nullptr || !viewport_maker_.HasModel()) return nullptr;
  return viewport_maker_.FromCamera(*camera);
}

// Builds the query, picks the candidate documents and scores them. The query ends with this call,
// and the scorer of FindCandidates ends before the results are read, so the returned iterator must
// not reach back to either.
StatusOr<std::unique_ptr<ScoredAssignmentIterator>> SearchHandlerImpl::RunIndexQuery(
    const LanguageContext& language, const std::vector<QueryToken>& tokens, const carmo_shared::geom::Camera* camera,
    const SpherixLatLngRect& device, Scorer* scorer, bool suggest) {
  StatusOr<std::unique_ptr<Query>> query = query_builder_->Build(
      tokens, language.language, language.region, language.context->category_search());
  if (!query.ok()) return std::move(query).status();
  // The areas' index lookups are a large part of a request; a query with
  // no more documents than the quota has them all chosen without them.
  std::vector<CandidateArea> areas;
  // The callback looks up the areas when SelectCandidates asks for quotas, and a failed lookup
  // comes back through the candidates' status. The areas are declared outside it so that they
  // outlive the callback that fills them.
  StatusOr<std::vector<DocId>> candidates =
      SelectCandidates(query->get(), kCandidateQuota, [&]() -> StatusOr<std::vector<AreaQuota>> {
        VZD_ASSIGN_OR_RETURN(areas, CandidateAreas(*inverted_index_, camera, device, kCandidateQuota));
        return AreaQuotas(areas);
      });
  if (!candidates.ok()) return std::move(candidates).status();
  return ScoreCandidates(query->get(), suggest, scorer, scored_assignments_filter_.get(), *candidates);
}

// Gathers the sources of an answer and ends in one of three ways: definitive saved places alone,
// saved places together with index results, or nothing. The waypoint flag changes which saved
// places call is made and nothing else.
StatusOr<SearchHandlerImpl::Candidates> SearchHandlerImpl::FindCandidates(
    const LanguageContext& language, const vzd::TarvexSearchRequestProto& request, bool for_waypoints) {
  const TokenizedQuery tokens = tokenizer_->Tokenize(request.query(), false, 0);
  Candidates found;
  if (cached_places_handler_ != nullptr) {
    const std::unique_ptr<Viewport> viewport = CameraViewport(request.has_camera() ? &request.camera() : nullptr);
    StatusOr<CachedPlaceMatches> matches = for_waypoints
                                               ? cached_places_handler_->ResolveWaypoints(tokens, viewport.get())
                                               : cached_places_handler_->Search(tokens, viewport.get());
    if (!matches.ok()) return std::move(matches).status();
    // Must be worked out before the places are moved out in the next statement, since the
    // moved-from list no longer tells whether there were any. A definitive match with an empty
    // list does not stand alone and the index is still searched.
    const bool alone = matches->definitive && !matches->places.empty();
    found.saved_places = std::move(matches->places);
    // Set even when the list is empty: it says that the saved places were asked, not that they
    // matched.
    found.has_saved_places = true;
    if (alone) return found;
  }
  // Comes after the saved places, so an answer they give alone needs neither the device position
  // nor a scorer.
  VZD_ASSIGN_OR_RETURN(const SpherixLatLngRect device, DeviceRect(*language.context));
  std::unique_ptr<Scorer> scorer = scorer_factory_->CreateSearchScorer(request, device);
  StatusOr<std::unique_ptr<ScoredAssignmentIterator>> index = RunIndexQuery(
      language, tokens.tokens, request.has_camera() ? &request.camera() : nullptr, device, scorer.get(), false);
  // A failed index search fails the request, and the saved places found so far are dropped with
  // it.
  if (!index.ok()) return std::move(index).status();
  // Saved places that only partly match do not stand alone.
  if ((*index)->Done()) return Candidates();
  // From here on there is at least one index result, because an iterator that was already done has
  // returned above.
  found.index_results = std::move(index).value();
  return found;
}

// Calls make once per source that is present, each with the formatter that fits it. The two
// sources have different types, so make has to be a generic callable, such as a lambda with auto
// parameters. Empty candidates leave both parts null.
template <typename T, typename Make>
ResultSequence<T> SearchHandlerImpl::SavedThenIndexed(Candidates found, const Make& make) {
  ResultSequence<T> saved;
  if (found.has_saved_places) {
    saved = make(std::move(found.saved_places), std::make_unique<CachedPlacesResultFormatter>());
  }
  ResultSequence<T> indexed;
  // The sequence takes over the formatter, but the formatter borrows the feature source, so the
  // handler must stay alive until the results are read.
  if (found.index_results != nullptr) {
    indexed = make(std::move(found.index_results), std::make_unique<ResultFormatterImpl>(feature_source_.get()));
  }
  return Chain(std::move(saved), std::move(indexed));
}

StatusOr<ResultSequence<SearchResult>> SearchHandlerImpl::SearchResults(const LanguageContext& language,
                                                                       const vzd::TarvexSearchRequestProto& request,
                                                                       bool debug) {
  StatusOr<Candidates> found = FindCandidates(language, request, false);
  if (!found.ok()) return std::move(found).status();
  // The lambda captures by reference, which holds because SavedThenIndexed calls it before
  // returning and does not keep it.
  return SavedThenIndexed<SearchResult>(std::move(found).value(), [&](auto source, auto formatter) {
    return MakeSearchResults(std::move(source), std::move(formatter), language.language, language.region, debug);
  });
}

// A query that reads as a position is answered before the language is worked out or the text is
// tokenized. Other queries go through SearchResults.
Status SearchHandlerImpl::Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                                 vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) {
  if (!loaded()) return Failure();
  vzd::TarvexPlaceProto place;
  if (TryPositionQuery(request.query(), camera_generator_, request.has_camera() ? &request.camera() : nullptr,
                       &place)) {
    *response->mutable_camera() = place.camera();
    // The camera has to be copied before this swap, which leaves the local place with the contents
    // of the new, empty element.
    response->add_places()->Swap(&place);
    // Written out although false is the default, so that the field is present in the response.
    response->set_has_more_results(false);
    if (debug != nullptr) debug->add_place()->set_from_parsed_location(true);
    return Status();
  }
  const LanguageContext language = MakeLanguageContext(context);
  // Details for debugging are asked for just when the caller gave a proto to put them in.
  StatusOr<ResultSequence<SearchResult>> results = SearchResults(language, request, debug != nullptr);
  if (!results.ok()) return std::move(results).status();
  return response_builder_->BuildSearchResponse(request, results->get(), response, debug);
}

// Differs from Search in two ways: text that reads as a position gets no special route, and saved
// places neither replace the index results nor depend on them. They are suggested even when the
// index finds nothing.
Status SearchHandlerImpl::Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                                  vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) {
  if (!loaded()) return Failure();
  const LanguageContext language = MakeLanguageContext(context);
  // The whole query is passed along with the length of its typed part in bytes, because the
  // tokenizer's cursor counts bytes and the request's counts characters.
  const TokenizedQuery tokens = tokenizer_->Tokenize(request.query(), true, SuggestPrefixBytes(request));
  const carmo_shared::geom::Camera* camera = request.has_camera() ? &request.camera() : nullptr;
  ResultSequence<SuggestResult> saved;
  if (cached_places_handler_ != nullptr) {
    const std::unique_ptr<Viewport> viewport = CameraViewport(camera);
    StatusOr<std::vector<CachedPlace>> places = cached_places_handler_->Suggest(tokens, viewport.get());
    if (!places.ok()) return std::move(places).status();
    saved = MakeSuggestResults(std::move(places).value(), std::make_unique<CachedPlacesResultFormatter>(),
                               language.language, language.region, debug != nullptr);
  }
  VZD_ASSIGN_OR_RETURN(const SpherixLatLngRect device, DeviceRect(context));
  std::unique_ptr<Scorer> scorer = scorer_factory_->CreateSuggestScorer(request, device);
  // The last argument marks the query as one still being typed, for the scoring. The scorer stays
  // alive here until the response is built.
  StatusOr<std::unique_ptr<ScoredAssignmentIterator>> index =
      RunIndexQuery(language, tokens.tokens, camera, device, scorer.get(), true);
  if (!index.ok()) return std::move(index).status();
  ResultSequence<SuggestResult> indexed =
      MakeSuggestResults(std::move(index).value(), std::make_unique<ResultFormatterImpl>(feature_source_.get()),
                         language.language, language.region, debug != nullptr);
  ResultSequence<SuggestResult> suggestions = Chain(std::move(saved), std::move(indexed));
  // The limit is on the joined sequence and not on each source, so ten saved suggestions would
  // leave no room for the index.
  return response_builder_->BuildSuggestResponse(request, kMaxSuggestions, suggestions.get(), response, debug);
}

// Asks the index first and the saved places when the index has no document, which doc 0 stands
// for. An id found in neither is not an error: both fields stay unset and the callers decide what
// that means.
StatusOr<SearchHandlerImpl::FoundById> SearchHandlerImpl::FindById(uint64_t id) {
  FoundById found;
  VZD_RETURN_IF_ERROR(FindFeatureById(*inverted_index_, feature_source_.get(), id, &found.doc));
  if (found.doc == 0 && cached_places_handler_ != nullptr) {
    VZD_ASSIGN_OR_RETURN(found.saved, cached_places_handler_->PlaceDetails(id));
  }
  return found;
}

// True means the request is answered and false means that the caller should go on to its query.
// False comes from id 0 and from an indexed feature that the formatter does not show.
StatusOr<bool> SearchHandlerImpl::LookupPlaceById(uint64_t id, const LanguageContext& language,
                                                  vzd::TarvexPlaceProto* place) {
  if (id == 0) return false;
  VZD_ASSIGN_OR_RETURN(FoundById found, FindById(id));
  if (found.doc != 0) {
    ResultFormatterImpl formatter(feature_source_.get());
    // Formatted aside and swapped in when shown, so a refused feature leaves nothing in the place
    // that the query may fill later.
    vzd::TarvexPlaceProto formatted;
    StatusOr<bool> shown = formatter.FormatPlaceDetails(found.doc, language.language, language.region, &formatted);
    if (!shown.ok()) return shown;
    if (*shown) place->Swap(&formatted);
    return shown;
  }
  if (found.saved != nullptr) {
    CachedPlacesResultFormatter formatter;
    VZD_RETURN_IF_ERROR(formatter.FormatPlaceDetails(*found.saved, place));
  }
  // An id that names nothing is answered, empty, without searching its text.
  return true;
}

// Tries the id, then the query as a position, then the query as a search. Without an answer and
// without a query it still succeeds, with an empty place.
Status SearchHandlerImpl::PlaceDetails(const common::RequestContext& context,
                                       const vzd::TarvexPlaceDetailsRequestProto& request,
                                       vzd::TarvexPlaceDetailsResponseProto* response) {
  if (!loaded()) return Failure();
  // Stays 0 when the request has no id, which makes the lookup below answer false and leads on to
  // the query.
  uint64_t id = 0;
  if (request.has_feature_id()) {
    StatusOr<uint64_t> parsed = ParsePlaceId(request.feature_id());
    if (!parsed.ok()) return std::move(parsed).status();
    id = *parsed;
  }
  const LanguageContext language = MakeLanguageContext(context);
  StatusOr<bool> handled = LookupPlaceById(id, language, response->mutable_place());
  if (!handled.ok()) return std::move(handled).status();
  if (*handled || !request.has_query()) return Status();

  // No camera is given here even if the request has one; the request's camera serves the text
  // search below.
  if (TryPositionQuery(request.query(), camera_generator_, nullptr, response->mutable_place())) return Status();
  vzd::TarvexSearchRequestProto search;
  search.set_query(request.query());
  if (request.has_camera()) *search.mutable_camera() = request.camera();
  StatusOr<ResultSequence<SearchResult>> results = SearchResults(language, search, false);
  if (!results.ok()) return std::move(results).status();
  if ((*results)->Done()) return Status();
  // The id is written anew from its number, so the spelling in the request and its high half have
  // no effect. Without an id the builder gets the text of id 0.
  return response_builder_->BuildPlaceDetailsResponse(results->get(), vzd::FeatureIdText(id), response);
}

// Needs no loaded index, unlike the other requests, as the answer is made from the position and
// the camera alone.
Status SearchHandlerImpl::LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                          vzd::TarvexLocationDetailsResponseProto* response) {
  // A request without a location reads as latitude 0 and longitude 0, the defaults of the proto,
  // and passes as a valid position.
  const carmo_shared::geom::Location& position = request.location();
  // A position off the earth has no place: its title and camera would be
  // made of NaN or wrapped angles.
  if (!IsValidPosition(position.lat_degrees(), position.lng_degrees())) {
    LOG(WARNING) << "search: location details refused for latitude " << position.lat_degrees()
                 << ", longitude " << position.lng_degrees();
    return Failure();
  }
  // The response is first touched here, after the check, so a refused position leaves it empty.
  BuildPositionResult(camera_generator_, request.has_camera() ? &request.camera() : nullptr,
                      response->mutable_place(), position.lat_degrees(), position.lng_degrees());
  return Status();
}

// Tries the id, then the text as a position, then the text as a search. Unlike PlaceDetails, an id
// found nowhere goes on to the text.
Status SearchHandlerImpl::ResolveWaypoints(const common::RequestContext& context, const WaypointRequestProto& waypoint,
                                           WaypointResponseProto* response, DebugDataProto*) {
  if (!loaded()) return Failure();
  const LanguageContext language = MakeLanguageContext(context);
  uint64_t id = 0;
  if (waypoint.has_place_id()) {
    StatusOr<uint64_t> parsed = ParsePlaceId(waypoint.place_id());
    // An id that cannot be read fails the request even if there is a query to fall back on.
    if (!parsed.ok()) return std::move(parsed).status();
    id = *parsed;
    VZD_ASSIGN_OR_RETURN(FoundById found, FindById(id));
    if (found.doc != 0) {
      ResultFormatterImpl formatter(feature_source_.get());
      // Formatted aside, because adding the place to the response first would leave an empty one
      // there when the feature is not shown.
      WaypointResponseProto_Place place;
      StatusOr<bool> shown = formatter.FormatWaypointById(found.doc, language.language, language.region, &place);
      if (!shown.ok()) return std::move(shown).status();
      if (*shown) {
        response->add_places()->Swap(&place);
        return Status();
      }
    } else if (found.saved != nullptr) {
      CachedPlacesResultFormatter formatter;
      return formatter.FormatWaypoint(*found.saved, language.language, language.region, response->add_places());
    }
  }
  // Reached when the id gave no answer or there was none. With no text either there is nothing to
  // resolve, which is a failure here and not an empty success.
  if (!waypoint.has_query()) return Failure();

  const WaypointRequestProto_SearchQuery& query = waypoint.query();
  vzd::TarvexPlaceProto position;
  if (TryPositionQuery(query.text(), camera_generator_, query.has_camera() ? &query.camera() : nullptr, &position)) {
    // A waypoint takes just the title and the coordinates of the position result; its camera is
    // left behind.
    WaypointResponseProto_Place* place = response->add_places();
    place->set_name(position.title());
    place->mutable_position()->set_lat_degrees(position.location().lat_degrees());
    place->mutable_position()->set_lng_degrees(position.location().lng_degrees());
    return Status();
  }
  vzd::TarvexSearchRequestProto search;
  search.set_query(query.text());
  if (query.has_camera()) *search.mutable_camera() = query.camera();
  StatusOr<Candidates> found = FindCandidates(language, search, true);
  if (!found.ok()) return std::move(found).status();
  ResultSequence<WaypointResponseProto_Place> places = SavedThenIndexed<WaypointResponseProto_Place>(
      std::move(found).value(), [&](auto source, auto formatter) {
        return MakeWaypointResults(std::move(source), std::move(formatter), language.language, language.region);
      });
  // With an id the text serves to find that one place, so the builder gets its id and a limit of
  // 1. With text alone up to 10 candidates are kept.
  const bool by_id = waypoint.has_place_id();
  return response_builder_->BuildWaypointResponse(by_id ? kWaypointPlacesById : kWaypointPlacesByText, places.get(),
                                                  by_id ? vzd::FeatureIdText(id) : std::string(), response);
}

}  // namespace search
}  // namespace carmo_vzd_offline
