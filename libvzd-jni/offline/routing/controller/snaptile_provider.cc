/*
 * Prepares the routing store once, then runs directions flows and answers snaptile queries, all
 * under one mutex. Flows, queries and tile work wait until start-up has been attempted, and they
 * hold the lock for their whole duration. Nested tile-work periods are counted: the first begin
 * acquires the store that queries read, and the last end drops it and calls a hook for the
 * subclass. Flows need no such period, because the graphs they ask for get the store from the
 * holder.
 */
#include "offline/routing/controller/snaptile_provider.h"

#include <utility>

#include "offline/routing/controller/snaptile_builder.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kNotFound;
using common::kUnknown;
using common::Status;
using common::StatusOr;

namespace {

Status Failure() { return Status(kUnknown, 0); }

}  // namespace

// The root paths are read from first and second before the pointers are moved into first_ and
// second_. Members are initialized in the order the class declares them, not in the order of this
// list, so the paths must stay declared before the managers, and before store_holder_, which is
// built from them.
SnaptileProvider::SnaptileProvider(std::unique_ptr<common::FileManager> first,
                                   std::unique_ptr<common::FileManager> second,
                                   common::Syscalls& sys)
    : first_root_(first->BasePath()),
      second_root_(second->BasePath()),
      sys_(sys),
      store_holder_(first_root_, second_root_, sys),
      first_(std::move(first)),
      second_(std::move(second)) {}

SnaptileProvider::~SnaptileProvider() = default;

SnaptileProvider::LockWhenInitialized::LockWhenInitialized(SnaptileProvider* provider)
    : provider_(provider) {
  // Wait gives up the mutex while it sleeps and holds it again on return, so the flag is read
  // under the lock. The loop covers wake-ups that come before the flag is set.
  provider_->mutex_.Lock();
  while (!provider_->initialized_) provider_->initialized_condition_.Wait(&provider_->mutex_);
}

SnaptileProvider::LockWhenInitialized::~LockWhenInitialized() { provider_->mutex_.Unlock(); }

// Works once; a second call fails. It takes a plain lock because LockWhenInitialized would wait
// for the very flag that is set here. On an early error store_empty is left unwritten.
Status SnaptileProvider::PerformExpensiveInitialization(bool* store_empty) {
  base::MutexLock lock(&mutex_);
  if (initialized_) return Failure();
  // Waiters wake now but need the lock, so they run after start-up whatever
  // its outcome.
  initialized_ = true;
  initialized_condition_.SignalAll();
  // Both directories are created before the store is acquired from the roots.
  VZD_RETURN_IF_ERROR(first_->CreateDirectories(""));
  VZD_RETURN_IF_ERROR(second_->CreateDirectories(""));
  std::shared_ptr<RoutingDB> store;
  VZD_RETURN_IF_ERROR(store_holder_.Acquire(&store));
  // One entry in need of conversion is enough, so the walk stops at the first. Nothing is
  // converted: the store is emptied instead.
  bool foreign_format = false;
  VZD_RETURN_IF_ERROR(
      store->ForEachRCellNeedingConversion([&](const RoutingDB::PrimaryKey&, const RCellHeader&) {
        foreign_format = true;
        return false;
      }));
  if (foreign_format) VZD_RETURN_IF_ERROR(store->DeleteAllData());
  // Asked after a possible wipe, so the caller learns the state it will really work with.
  return store->IsEmpty(store_empty);
}

// Takes no lock itself, since it is reached from code that already holds it: a flow inside
// RunFlow, or GetSnaptileLocked.
Status SnaptileProvider::CreateGlobalRGraph(std::unique_ptr<GlobalRGraph>* out) {
  std::shared_ptr<RoutingDB> store;
  VZD_RETURN_IF_ERROR(store_holder_.Acquire(&store));
  return GlobalRGraph::Create(out, second_root_, std::move(store), sys_);
}

Status SnaptileProvider::RunFlow(const std::function<Status(DirectionsFlow*)>& run) {
  LockWhenInitialized lock(this);
  if (!flow_factory_) return Failure();
  // Passed on as a callback, so a graph is built when the flow asks for one. It captures this, and
  // the flow is destroyed before RunFlow returns.
  GraphFactory graphs = [this](std::unique_ptr<GlobalRGraph>* out) {
    return CreateGlobalRGraph(out);
  };
  std::unique_ptr<DirectionsFlow> flow = flow_factory_(std::move(graphs), nullptr);
  if (flow == nullptr) return Failure();
  return run(flow.get());
}

Status SnaptileProvider::RunReroute(
    const common::RequestContext& context, const vzd::OfflineReroutingParametersProto& parameters,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    const vzd::directions::TarvexDirectionsResponseProto& previous, int32_t trip_index,
    vzd::directions::TarvexDirectionsResponseProto* response, GetDirectionsStatsProto* stats) {
  // Capturing by reference works because RunFlow calls the function before it returns.
  return RunFlow([&](DirectionsFlow* flow) {
    return flow->GetReroute(context, parameters, request, previous, trip_index, response, stats);
  });
}

// ---- Tile work ----------------------------------------------------------------

Status SnaptileProvider::BeginRoadGraphTileWork() {
  LockWhenInitialized lock(this);
  // A failed acquire returns before the count goes up, so a failed begin must not be matched by an
  // end.
  if (held_store_ == nullptr) VZD_RETURN_IF_ERROR(store_holder_.Acquire(&held_store_));
  ++tile_work_count_;
  return Status();
}

Status SnaptileProvider::EndRoadGraphTileWork() {
  LockWhenInitialized lock(this);
  // Done on any end, nested or refused, so the next localized query builds a new localizer.
  localizer_.reset();
  // An end without a begin changes nothing, so that the count cannot go
  // below zero and keep the tile transaction from being committed later.
  if (tile_work_count_ <= 0) return Failure();
  // Begin, begin, end, end takes the count through 1, 2, 1, 0, and just the last step goes on to
  // release the store.
  if (--tile_work_count_ > 0) return Status();
  // The held store is gone when the hook runs, so an override must not rely on it.
  held_store_.reset();
  return OnRoadGraphTileWorkFinished();
}

// ---- Snaptile queries ---------------------------------------------------------

Status SnaptileProvider::GetAvailableVersionsForSnaptile(int32_t x, int32_t y,
                                                         std::vector<int32_t>* versions) {
  LockWhenInitialized lock(this);
  if (held_store_ == nullptr) return Failure();
  // Cleared after the check, so a refused call leaves the caller's list as it was. Versions are
  // appended in the order the store reports them, with no removal of duplicates.
  versions->clear();
  return held_store_->ForEachRCellAtCoordinates(x, y, [versions](int, int, int version, int, int) {
    versions->push_back(version);
    return true;
  });
}

StatusOr<std::unique_ptr<wendric::Snaptile>> SnaptileProvider::GetSnaptile(int32_t x, int32_t y,
                                                                           int32_t version) {
  LockWhenInitialized lock(this);
  return GetSnaptileLocked(x, y, version);
}

// For callers that hold the lock, which lets GetLocalizedSnaptile reuse it. There are three
// outcomes: an error, a snaptile, or an ok status with a null pointer when no cell covers the
// point.
StatusOr<std::unique_ptr<wendric::Snaptile>> SnaptileProvider::GetSnaptileLocked(
    int32_t x, int32_t y, int32_t version) {
  if (held_store_ == nullptr) return Failure();
  std::unique_ptr<GlobalRGraph> graph;
  VZD_RETURN_IF_ERROR(CreateGlobalRGraph(&graph));
  uint32_t slot = 0;
  VZD_RETURN_IF_ERROR(graph->RegisterDataset(version, &slot));
  DatasetEntry entry;
  VZD_RETURN_IF_ERROR(held_store_->GetDatasetEntry(version, &entry));
  // The coordinates are on the finest grid and are brought down to the dataset's own. For a grid
  // two levels coarser, x = 13 and y = 6 become 3 and 1.
  const int shift = kFinestGridLevel - entry.grid_zoom();
  // A negative shift count is undefined in C++, and a negative coordinate would turn into a huge
  // one in the unsigned casts below.
  if (shift < 0 || shift > kFinestGridLevel || x < 0 || y < 0) return Failure();
  // y fills the upper 32 bits and x the lower: 3 and 1 from above give (1 << 32) | 3.
  const uint64_t point = static_cast<uint64_t>(static_cast<uint32_t>(y >> shift)) << 32 |
                         static_cast<uint32_t>(x >> shift);
  RCell* cell = graph->GetCellContaining(point, slot);
  std::unique_ptr<wendric::Snaptile> snaptile;
  Status built;
  if (cell != nullptr) {
    snaptile = std::make_unique<wendric::Snaptile>();
    built = BuildSnaptile(cell, entry, snaptile.get());
  }
  // GetCellContaining returns a bare pointer, so null may also mean a read error. The graph's
  // error is checked first, before the build status and before null is reported as "no cell".
  if (!graph->first_error().ok()) return common::CopyStatus(graph->first_error());
  if (!built.ok()) return built;
  return snaptile;
}

StatusOr<std::unique_ptr<wendric::Snaptile>> SnaptileProvider::GetLocalizedSnaptile(
    const std::string& language_tag, const std::string& region, int32_t x, int32_t y,
    int32_t version) {
  LockWhenInitialized lock(this);
  StatusOr<std::unique_ptr<wendric::Snaptile>> snaptile = GetSnaptileLocked(x, y, version);
  // An error or an absent cell is passed on as it is; there are no names to localize.
  if (!snaptile.ok() || *snaptile == nullptr) return snaptile;
  // Created on first use and kept for later queries until a tile-work end resets it. The language
  // is set on each call because the previous one may have used another.
  if (localizer_ == nullptr) localizer_ = std::make_unique<OfflineLocalization>();
  localizer_->SetLanguageFromTag(language_tag, region);
  VZD_RETURN_IF_ERROR(LocalizeSnaptileNames(localizer_.get(), snaptile->get()));
  return snaptile;
}

StatusOr<std::unique_ptr<wendric::SnaptileDatasetMetadata>> SnaptileProvider::GetSnaptileMetadata(
    int32_t version) {
  LockWhenInitialized lock(this);
  if (held_store_ == nullptr) return Failure();
  DatasetEntry entry;
  VZD_RETURN_IF_ERROR(held_store_->GetDatasetEntry(version, &entry));
  auto metadata = std::make_unique<wendric::SnaptileDatasetMetadata>();
  // The dataset's own snaptile metadata wins; otherwise it is derived from the routile metadata,
  // and with neither the answer is kNotFound.
  if (entry.has_snaptile_metadata()) {
    metadata->CopyFrom(entry.snaptile_metadata());
    return metadata;
  }
  if (!entry.has_routile_metadata()) return Status(kNotFound, 2061);
  ConvertRoutileMetadata(entry.routile_metadata(), metadata.get());
  return metadata;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
