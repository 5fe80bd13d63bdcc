/*
 * Carries out the data operations and passes requests on. A data operation takes mutex_ and lets
 * processor_ change the stored data; where requests should see the result, it then calls
 * ReloadIndex(), which reads the descriptor file again and hands it to entrypoint_ with new file
 * managers. The reload works from the files and takes nothing from the processor's memory, so the
 * processor has to finish first. If its step fails, the reload is skipped and the index being
 * served stays as it was.
 */
#include "offline/search/service/offline_search_controller.h"

#include <utility>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/file_manager.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/resource_processor.h"
#include "offline/search/service/search_handler_impl.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

// Null stands for "no root". LoadIndexFromRoots() does not use this helper: it makes a manager for
// an empty root too, but then leaves the descriptor unread.
std::unique_ptr<common::FileManager> FileManagerOver(const std::string& root) {
  if (root.empty()) return nullptr;
  return std::make_unique<common::PosixFileManager>(root);
}

}  // namespace

std::unique_ptr<OfflineSearchController> OfflineSearchController::Create(
    const std::string& secure_root, const std::string& bulk_root, SearchHandlerFactory handlers) {
  auto processor = std::make_unique<OfflineSearchDataProcessor>(
      FileManagerOver(secure_root), FileManagerOver(bulk_root), kIndexDescriptorFileName,
      std::make_unique<ResourceProcessor>());
  return std::make_unique<OfflineSearchController>(
      secure_root, bulk_root, std::move(processor),
      std::make_unique<OfflineSearchEntrypoint>(std::move(handlers)));
}

std::unique_ptr<OfflineSearchController> OfflineSearchController::Create(
    const std::string& secure_root, const std::string& bulk_root) {
  return Create(secure_root, bulk_root, &NewSearchHandlerImpl);
}

OfflineSearchController::OfflineSearchController(
    std::string secure_root, std::string bulk_root,
    std::unique_ptr<OfflineSearchDataProcessor> processor,
    std::unique_ptr<OfflineSearchEntrypoint> entrypoint)
    : secure_root_(std::move(secure_root)),
      bulk_root_(std::move(bulk_root)),
      processor_(std::move(processor)),
      entrypoint_(std::move(entrypoint)) {}

OfflineSearchController::~OfflineSearchController() = default;

// Each load builds its own file managers, because they are moved into the entrypoint. The
// descriptor stays empty when a root is empty or the file does not exist, so a first start without
// data goes on to load an empty index and is no error. The caller must hold mutex_.
Status OfflineSearchController::LoadIndexFromRoots(const std::string& secure_root,
                                                   const std::string& bulk_root,
                                                   bool* unparsable) {
  *unparsable = false;
  auto secure = std::make_unique<common::PosixFileManager>(secure_root);
  auto bulk = std::make_unique<common::PosixFileManager>(bulk_root);
  IndexDescriptorProto descriptor;
  // Exists() comes last, so an empty root is never looked into.
  if (!secure_root.empty() && !bulk_root.empty() && secure->Exists(kIndexDescriptorFileName)) {
    StatusOr<std::string> bytes =
        ReadWholeFile(kIndexDescriptorFileName, *secure, common::MakeEmptyKeyRecord());
    // Leaves *unparsable false: a failed read says nothing about the content, and Init() deletes
    // data only when the flag is set.
    if (!bytes.ok()) return std::move(bytes).status();
    if (!descriptor.ParseFromString(*bytes)) {
      *unparsable = true;
      return Status(common::kUnknown, 0);
    }
  }
  return entrypoint_->LoadIndex(std::move(secure), std::move(bulk), descriptor);
}

Status OfflineSearchController::ReloadIndex(bool* unparsable) {
  return LoadIndexFromRoots(secure_root_, bulk_root_, unparsable);
}

// Drops the flag, since only Init() acts on it; the other operations just pass the error on.
Status OfflineSearchController::ReloadIndex() {
  bool unparsable;
  return ReloadIndex(&unparsable);
}

Status OfflineSearchController::Init() {
  Status result;
  bool unparsable = false;
  {
    // The inner scope ends before DeleteAllData() below, which takes mutex_ itself.
    base::MutexLock lock(&mutex_);
    // Without a secure root there is no book to read.
    Status state = secure_root_.empty() ? Status() : processor_->LoadState();
    // Runs even if LoadState() failed, so that requests get an index where one can be loaded. The
    // reload's error takes precedence: if both steps fail its status is returned, and the state's
    // error shows only when the reload succeeded.
    Status reload = ReloadIndex(&unparsable);
    result = reload.ok() ? std::move(state) : std::move(reload);
  }
  // Only data that cannot be understood is given up; anything else may be
  // readable on the next start.
  if (!result.ok() && unparsable) DeleteAllData();
  // Still the load error, even after the wipe; the status of DeleteAllData() does not replace it.
  return result;
}

// Like the other requests, this uses only entrypoint_, which is set in the constructor and not
// replaced later, so a long data operation does not hold it up here.
Status OfflineSearchController::Suggest(const common::RequestContext& context,
                                        const vzd::TarvexSuggestRequestProto& request,
                                        vzd::TarvexSuggestResponseProto* response,
                                        DebugDataProto* debug) {
  return entrypoint_->Suggest(context, request, response, debug);
}

Status OfflineSearchController::Search(const common::RequestContext& context,
                                       const vzd::TarvexSearchRequestProto& request,
                                       vzd::TarvexSearchResponseProto* response,
                                       DebugDataProto* debug) {
  return entrypoint_->Search(context, request, response, debug);
}

Status OfflineSearchController::PlaceDetails(const common::RequestContext& context,
                                             const vzd::TarvexPlaceDetailsRequestProto& request,
                                             vzd::TarvexPlaceDetailsResponseProto* response) {
  return entrypoint_->PlaceDetails(context, request, response);
}

Status OfflineSearchController::LocationDetails(
    const common::RequestContext& context, const vzd::TarvexLocationDetailsRequestProto& request,
    vzd::TarvexLocationDetailsResponseProto* response) {
  return entrypoint_->LocationDetails(context, request, response);
}

Status OfflineSearchController::ResolveWaypoints(
    const common::RequestContext& context,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response,
    routing::InternalDirectionsRequestData* internal) {
  return entrypoint_->ResolveWaypoints(context, request, response, internal);
}

// Replaces any earlier copy. ProcessResourceFile() holds mutex_ for its whole run, so a file in
// progress keeps the parameters it started with.
void OfflineSearchController::SetProcessingParameters(
    const vzd::OfflineRizuParametersProto& parameters) {
  base::MutexLock lock(&mutex_);
  parameters_ = std::make_unique<OfflineSearchParameters>(parameters.offline_search_parameters());
}

// Begin and commit do nothing: the operations called between them take effect one by one, and
// there is no rollback.
Status OfflineSearchController::TransactionBegin() { return Status(); }

Status OfflineSearchController::TransactionCommit() { return Status(); }

// Does not reload, so a processed file is not served until a reloading operation such as
// OnRegionProcessed() follows.
Status OfflineSearchController::ProcessResourceFile(const std::string& resource_id,
                                                    const std::string& path,
                                                    const std::string& key,
                                                    const std::string& verification) {
  base::MutexLock lock(&mutex_);
  if (parameters_ == nullptr) return Status(common::kUnknown, 0);
  return processor_->ProcessResourceFile(resource_id, path, key, verification, *parameters_);
}

// Neither needs nor changes the stored parameters, so it also works before
// SetProcessingParameters().
Status OfflineSearchController::ProcessResourceFile(const std::string& resource_id,
                                                    const std::string& path,
                                                    const std::string& key,
                                                    const std::string& verification,
                                                    const OfflineSearchParameters& parameters) {
  base::MutexLock lock(&mutex_);
  return processor_->ProcessResourceFile(resource_id, path, key, verification, parameters);
}

StatusOr<int64_t> OfflineSearchController::OnRegionProcessed(
    const std::string& region_id, const std::vector<std::string>& resource_ids) {
  base::MutexLock lock(&mutex_);
  StatusOr<int64_t> bytes = processor_->OnRegionProcessed(region_id, resource_ids);
  if (!bytes.ok()) return bytes;
  // A failed reload returns its error in place of the byte count, although the processor has
  // already accepted the region; an error here does not mean that nothing changed.
  VZD_RETURN_IF_ERROR(ReloadIndex());
  return bytes;
}

Status OfflineSearchController::DeleteRegion(const std::string& region_id) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(processor_->DeleteRegion(region_id));
  // An error from this point on concerns the reload only, as the processor's deletion has already
  // succeeded.
  return ReloadIndex();
}

Status OfflineSearchController::DeleteResources(const std::vector<std::string>& resource_ids) {
  base::MutexLock lock(&mutex_);
  return processor_->DeleteResources(resource_ids);
}

Status OfflineSearchController::OnProcessingFinished() {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(processor_->OnProcessingFinished());
  // Also brings in changes from DeleteResources(), which does not reload by itself.
  return ReloadIndex();
}

Status OfflineSearchController::DeleteAllData() {
  base::MutexLock lock(&mutex_);
  bool unparsable;
  // Empty roots make the load skip the descriptor file, so the flag stays false and can be
  // ignored. No reload is needed after the deletion, because the empty index is already in place.
  Status emptied = LoadIndexFromRoots("", "", &unparsable);
  // Runs even if loading the empty index failed; if both steps fail, the deletion's error is the
  // one returned.
  Status deleted = processor_->DeleteAllData();
  return deleted.ok() ? std::move(emptied) : std::move(deleted);
}

// Asks the processor, not the index being served, so the answer can be ahead of what requests see,
// for example after DeleteResources().
StatusOr<bool> OfflineSearchController::IsEmpty() {
  base::MutexLock lock(&mutex_);
  return processor_->IsEmpty();
}

// Saved places go the same way as regions: stored first, then seen by requests through the reload.
Status OfflineSearchController::ProcessCachedPlacesData(const std::string& bytes) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(processor_->ProcessCachedPlacesData(bytes));
  return ReloadIndex();
}

Status OfflineSearchController::DeleteCachedPlacesData() {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(processor_->DeleteCachedPlacesData());
  return ReloadIndex();
}

bool OfflineSearchController::HasActiveRegions() {
  base::MutexLock lock(&mutex_);
  return processor_->HasActiveRegions();
}

// Waits for a running data operation, so the text does not describe a half-made change.
std::string OfflineSearchController::LogOfflineState(bool verbose) {
  base::MutexLock lock(&mutex_);
  return processor_->LogOfflineState(verbose);
}

}  // namespace search
}  // namespace carmo_vzd_offline
