// Temporary: the least of the entrypoint that the controller needs, until
// the real one is merged. Replaced whole then.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_
#define VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_

#include <memory>

#include "base/port/mutex.h"
#include "offline/search/service/offline_search.h"
#include "offline/search/service/search_handler.h"

namespace carmo_vzd_offline {
namespace search {

class OfflineSearchEntrypoint : public OfflineSearch {
 public:
  explicit OfflineSearchEntrypoint(SearchHandlerFactory handlers) : handlers_(std::move(handlers)) {}
  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override {
    base::MutexLock lock(&mutex_);
    if (handler_ == nullptr) return common::Status(common::kUnknown, 0);
    return handler_->Suggest(context, request, response, debug);
  }
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override {
    base::MutexLock lock(&mutex_);
    if (handler_ == nullptr) return common::Status(common::kUnknown, 0);
    return handler_->Search(context, request, response, debug);
  }
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override {
    base::MutexLock lock(&mutex_);
    if (handler_ == nullptr) return common::Status(common::kUnknown, 0);
    return handler_->PlaceDetails(context, request, response);
  }
  common::Status LocationDetails(const common::RequestContext&,
                                 const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override {
    base::MutexLock lock(&mutex_);
    if (handler_ == nullptr) return common::Status(common::kUnknown, 0);
    return handler_->LocationDetails(request, response);
  }
  common::Status ResolveWaypoints(const common::RequestContext&,
                                  const vzd::directions::TarvexDirectionsRequestProto&,
                                  vzd::directions::TarvexDirectionsResponseProto*,
                                  routing::InternalDirectionsRequestData*) override {
    return common::Status(common::kUnknown, 0);
  }
  common::Status LoadIndex(std::unique_ptr<common::FileManager> secure,
                           std::unique_ptr<common::FileManager> bulk,
                           const IndexDescriptorProto& descriptor) {
    std::unique_ptr<LoadableSearchHandler> next = handlers_(nullptr, nullptr, nullptr);
    common::Status loaded = next->LoadShards(std::move(secure), std::move(bulk), descriptor);
    base::MutexLock lock(&mutex_);
    if (loaded.ok()) handler_ = std::move(next);
    return loaded;
  }

 private:
  SearchHandlerFactory handlers_;
  base::Mutex mutex_;
  std::unique_ptr<SearchHandler> handler_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_
