/*
 * Routes requests to the current handler under one mutex and replaces that handler when a new
 * index has loaded. A request goes through OnCurrent, which holds the mutex until the handler has
 * answered; response metadata is added afterwards, outside it. LoadIndex builds and loads the new
 * handler without the mutex and takes it just for the swap in Install. The handler and the
 * waypoint search that points to it change together.
 */
#include "offline/search/service/offline_search_entrypoint.h"

#include <utility>

#include "offline/search/metadata/response_metadata.h"
#include "offline/search/service/empty_search_handler.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Also the meaning of a null `handler_`: no LoadIndex has finished yet, neither with success nor
// with failure.
common::Status NotLoaded() { return common::Status(common::kUnknown, 0); }

// The waypoint search of one generation.
class HandlerWaypointSearch : public WaypointSearch {
 public:
  // Borrows the handler without owning it, so it must not outlive that handler; Install keeps to
  // this.
  explicit HandlerWaypointSearch(SearchHandler* handler) : handler_(handler) {}
  common::Status SearchWaypoint(const common::RequestContext& context, const WaypointRequestProto& request,
                                WaypointResponseProto* response) override {
    return handler_->ResolveWaypoints(context, request, response, nullptr);
  }

 private:
  SearchHandler* const handler_;
};

}  // namespace

// Makes no generation: `handler_` stays null until the first LoadIndex has run.
OfflineSearchEntrypoint::OfflineSearchEntrypoint(SearchHandlerFactory factory)
    : factory_(std::move(factory)),
      tokenizer_(MakeFliskTokenizer()),
      camera_generator_(std::make_unique<carmo_shared::viewport::CameraGeneratorImpl>()),
      viewport_model_(carmo::quality::scoring::viewport::LoadCompactModel()) {}

// Members are destroyed in reverse order of declaration: the waypoint search, then the handler it
// points to, then the model, camera generator and tokenizer that the handler borrows. Reordering
// them in the header would break this.
OfflineSearchEntrypoint::~OfflineSearchEntrypoint() = default;

template <typename Request>
common::Status OfflineSearchEntrypoint::OnCurrent(const Request& request) {
  // Held while `request` runs, so the handler cannot be replaced and destroyed under it. A long
  // request therefore delays both other requests and a swap.
  base::MutexLock lock(&mutex_);
  if (handler_ == nullptr) return NotLoaded();
  return request(handler_.get());
}

common::Status OfflineSearchEntrypoint::Suggest(const common::RequestContext& context,
                                                const vzd::TarvexSuggestRequestProto& request,
                                                vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) {
  // A failure returns here with `response` just as the handler left it, possibly partly filled,
  // and without metadata.
  VZD_RETURN_IF_ERROR(
      OnCurrent([&](SearchHandler* handler) { return handler->Suggest(context, request, response, debug); }));
  // The mutex is already released; this touches nothing but the caller's own response.
  if (context.has_event_id()) AttachSuggestMetadata(context.event_id(), response);
  return common::Status();
}

common::Status OfflineSearchEntrypoint::Search(const common::RequestContext& context,
                                               const vzd::TarvexSearchRequestProto& request,
                                               vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) {
  VZD_RETURN_IF_ERROR(
      OnCurrent([&](SearchHandler* handler) { return handler->Search(context, request, response, debug); }));
  if (context.has_event_id()) AttachSearchMetadata(context.event_id(), response);
  return common::Status();
}

common::Status OfflineSearchEntrypoint::PlaceDetails(const common::RequestContext& context,
                                                     const vzd::TarvexPlaceDetailsRequestProto& request,
                                                     vzd::TarvexPlaceDetailsResponseProto* response) {
  VZD_RETURN_IF_ERROR(
      OnCurrent([&](SearchHandler* handler) { return handler->PlaceDetails(context, request, response); }));
  if (context.has_event_id()) AttachPlaceDetailsMetadata(context.event_id(), response);
  return common::Status();
}

common::Status OfflineSearchEntrypoint::LocationDetails(const common::RequestContext& context,
                                                        const vzd::TarvexLocationDetailsRequestProto& request,
                                                        vzd::TarvexLocationDetailsResponseProto* response) {
  // The handler takes no context for this request; the context serves the metadata alone.
  VZD_RETURN_IF_ERROR(
      OnCurrent([&](SearchHandler* handler) { return handler->LocationDetails(request, response); }));
  if (context.has_event_id()) AttachLocationDetailsMetadata(context.event_id(), response);
  return common::Status();
}

common::Status OfflineSearchEntrypoint::ResolveWaypoints(
    const common::RequestContext& context, const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response, routing::InternalDirectionsRequestData* internal) {
  // Checked ahead of the generation, so a null `internal` gives this error even when an index is
  // loaded.
  if (internal == nullptr) return common::Status(common::kUnknown, 0);
  // The handler argument goes unused because `waypoint_search_` already wraps it. OnCurrent's null
  // check covers both, as Install sets them together. Unlike the other requests, this one attaches
  // no metadata.
  return OnCurrent([&](SearchHandler*) {
    // The `search::` prefix is needed: unqualified, the name would find this member function
    // instead of the free one.
    return search::ResolveWaypoints(waypoint_search_.get(), context, request, response,
                                    internal->mutable_waypoints());
  });
}

// The caller holds the mutex. The waypoint search goes first because it points into the old
// handler, which the move assignment destroys.
void OfflineSearchEntrypoint::Install(std::unique_ptr<SearchHandler> handler) {
  waypoint_search_.reset();
  handler_ = std::move(handler);
  waypoint_search_ = std::make_unique<HandlerWaypointSearch>(handler_.get());
}

common::Status OfflineSearchEntrypoint::LoadIndex(std::unique_ptr<common::FileManager> secure,
                                                  std::unique_ptr<common::FileManager> bulk,
                                                  const IndexDescriptorProto& descriptor) {
  // Built outside the mutex: loading takes long, and requests go on meanwhile
  // on the current generation.
  std::unique_ptr<LoadableSearchHandler> fresh;
  if (factory_) fresh = factory_(tokenizer_.get(), camera_generator_.get(), viewport_model_.get());
  // Without a factory, or when it returns null, the load counts as failed with kUnknown and takes
  // the failure path below.
  common::Status loaded = fresh != nullptr
                              ? fresh->LoadShards(std::move(secure), std::move(bulk), descriptor)
                              : common::Status(common::kUnknown, 0);
  // The old generation stays alive until this swap, so both exist in memory during a load. When
  // loads overlap, the last to finish is the one served.
  if (loaded.ok()) {
    base::MutexLock lock(&mutex_);
    Install(std::move(fresh));
    return common::Status();
  }
  {
    base::MutexLock lock(&mutex_);
    // Just for a failed first load; later failures keep the generation in service. The caller gets
    // the load's error in both cases.
    if (handler_ == nullptr) Install(std::make_unique<EmptySearchHandler>());
  }
  // Destroys the failed generation after the mutex is released, so requests need not wait for it.
  fresh.reset();
  return loaded;
}

}  // namespace search
}  // namespace carmo_vzd_offline
