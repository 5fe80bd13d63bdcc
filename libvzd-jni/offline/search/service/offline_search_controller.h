// The object behind the Java handle of offline search: it joins the data
// processing of downloaded resources, regions and saved places to the
// entrypoint that answers requests, and reloads the index after every data
// change that requests must see.
//
// One mutex serialises the data operations together with the reload that
// follows each; requests never take it and meet data operations only at the
// entrypoint's swap of index generations.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_CONTROLLER_H_
#define VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_CONTROLLER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "offline/common/offline_data_processor_interface.h"
#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/service/offline_search.h"
#include "offline/search/service/offline_search_entrypoint.h"
#include "offline/search/service/search_handler.h"

namespace carmo_vzd_offline {
namespace search {

class OfflineSearchController : public OfflineSearch, public common::OfflineDataProcessorInterface {
 public:
  // An empty root gets no file manager: the data operations that need it
  // fail (2, 3000), nothing is read from or deleted in the working
  // directory. `handlers` makes the index generations.
  static std::unique_ptr<OfflineSearchController> Create(const std::string& secure_root,
                                                         const std::string& bulk_root,
                                                         SearchHandlerFactory handlers);
  // The same over generations loaded from the stored shards.
  static std::unique_ptr<OfflineSearchController> Create(const std::string& secure_root,
                                                         const std::string& bulk_root);

  OfflineSearchController(std::string secure_root, std::string bulk_root,
                          std::unique_ptr<OfflineSearchDataProcessor> processor,
                          std::unique_ptr<OfflineSearchEntrypoint> entrypoint);
  ~OfflineSearchController() override;

  // Once, right after Create: reads the book and loads the index. Only a
  // book that does not parse wipes both roots (the error is still
  // returned); a read error or a shard that fails to load keeps the data.
  common::Status Init();

  // Requests, forwarded to the entrypoint without the controller's mutex.
  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override;
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override;
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override;
  common::Status LocationDetails(const common::RequestContext& context,
                                 const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override;
  common::Status ResolveWaypoints(const common::RequestContext& context,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  vzd::directions::TarvexDirectionsResponseProto* response,
                                  routing::InternalDirectionsRequestData* internal) override;

  // Keeps a copy of the search parameters (field 27) for the interface form
  // of ProcessResourceFile.
  void SetProcessingParameters(const vzd::OfflineRizuParametersProto& parameters) override;
  common::Status TransactionBegin() override;
  common::Status TransactionCommit() override;
  // With the stored parameters; (2, 0) before any were set.
  common::Status ProcessResourceFile(const std::string& resource_id, const std::string& path,
                                     const std::string& key,
                                     const std::string& verification) override;
  common::Status ProcessResourceFile(const std::string& resource_id, const std::string& path,
                                     const std::string& key, const std::string& verification,
                                     const OfflineSearchParameters& parameters);
  common::StatusOr<int64_t> OnRegionProcessed(const std::string& region_id,
                                              const std::vector<std::string>& resource_ids) override;
  common::Status DeleteRegion(const std::string& region_id) override;
  // The new state is served only after a later reloading operation.
  common::Status DeleteResources(const std::vector<std::string>& resource_ids) override;
  common::Status OnProcessingFinished() override;
  // Requests see an empty index before any file is removed.
  common::Status DeleteAllData() override;
  common::StatusOr<bool> IsEmpty() override;
  common::Status ProcessCachedPlacesData(const std::string& bytes);
  common::Status DeleteCachedPlacesData();
  bool HasActiveRegions();
  std::string LogOfflineState(bool verbose);

 private:
  // Loads the index of the book in `secure_root` over both roots; empty
  // roots load an empty index. `*unparsable` tells whether the book was read
  // but did not parse.
  common::Status LoadIndexFromRoots(const std::string& secure_root, const std::string& bulk_root,
                                    bool* unparsable);
  common::Status ReloadIndex(bool* unparsable);
  common::Status ReloadIndex();

  const std::string secure_root_;
  const std::string bulk_root_;
  base::Mutex mutex_;
  std::unique_ptr<OfflineSearchDataProcessor> processor_;
  std::unique_ptr<OfflineSearchParameters> parameters_;
  std::unique_ptr<OfflineSearchEntrypoint> entrypoint_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_CONTROLLER_H_
