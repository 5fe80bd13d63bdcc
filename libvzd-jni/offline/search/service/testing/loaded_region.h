// Test-only: a search handler with one generation loaded over the stored
// region, and what it borrows (tokenizer, camera generator, viewport model),
// for benchmarks and fuzz targets that search a real generation.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_TESTING_LOADED_REGION_H_
#define VZD_OFFLINE_SEARCH_SERVICE_TESTING_LOADED_REGION_H_

#include <memory>

#include "offline/common/statusor.h"
#include "offline/search/service/search_handler_impl.h"
#include "offline/search/service/testing/stored_region.h"
#include "quality/scoring/viewport/compact_model.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {

struct LoadedRegion {
  // `extra_places_per_tile` as RegionFixture::Create.
  static common::StatusOr<std::unique_ptr<LoadedRegion>> Create(int extra_places_per_tile = 0);

  std::unique_ptr<StoredRegion> region;
  std::unique_ptr<Tokenizer> tokenizer = MakeFliskTokenizer();
  carmo_shared::viewport::CameraGeneratorImpl cameras;
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model =
      carmo::quality::scoring::viewport::LoadCompactModel();
  std::unique_ptr<SearchHandlerImpl> handler;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_TESTING_LOADED_REGION_H_
