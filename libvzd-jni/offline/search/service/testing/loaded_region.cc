/*
 * Stores a region, then loads it through a real handler, passing on the first error.
 */
#include "offline/search/service/testing/loaded_region.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {

common::StatusOr<std::unique_ptr<LoadedRegion>> LoadedRegion::Create(int extra_places_per_tile) {
  // On the heap from the start: the handler keeps pointers to `cameras` inside this object, so its
  // address must not change when ownership passes to the caller.
  auto loaded = std::make_unique<LoadedRegion>();
  common::StatusOr<std::unique_ptr<StoredRegion>> region = StoredRegion::Create(extra_places_per_tile);
  if (!region.ok()) return std::move(region).status();
  loaded->region = std::move(region).value();
  loaded->handler =
      std::make_unique<SearchHandlerImpl>(loaded->tokenizer.get(), &loaded->cameras, loaded->model.get());
  VZD_RETURN_IF_ERROR(loaded->handler->LoadShards(loaded->region->SecureFiles(), loaded->region->BulkFiles(),
                                                  loaded->region->descriptor()));
  return loaded;
}

}  // namespace search
}  // namespace carmo_vzd_offline
