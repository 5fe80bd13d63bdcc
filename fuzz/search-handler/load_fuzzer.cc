// A generation loaded under a book from outside: the input is the
// "index_descriptor" over the stored two-shard region, whose files are
// encrypted under keys made afresh in each run. A resource of the input
// without a key takes the stored key of the same id, so that inputs reach
// the files; then a search, a suggestion and place details run over what
// was loaded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "offline/search/data/index_descriptor.h"
#include "offline/search/service/search_handler_impl.h"
#include "offline/search/service/testing/stored_region.h"
#include "shared/viewport/camera_generator_impl.h"

using namespace carmo_vzd_offline;
using namespace carmo_vzd_offline::search;

namespace {

struct World {
  std::unique_ptr<StoredRegion> region;
  std::unique_ptr<Tokenizer> tokenizer = MakeFliskTokenizer();
  carmo_shared::viewport::CameraGeneratorImpl cameras;
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model =
      carmo::quality::scoring::viewport::LoadCompactModel();
};

// Destroyed at exit, which removes the region's directory.
World& GetWorld() {
  static const std::unique_ptr<World> world = [] {
    auto w = std::make_unique<World>();
    auto region = StoredRegion::Create();
    if (!region.ok()) abort();
    w->region = std::move(region).value();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = GetWorld();
  IndexDescriptorProto book;
  if (!book.ParseFromArray(data, static_cast<int>(size))) return 0;
  for (int i = 0; i < book.resource_metadata_size(); ++i) {
    ResourceMetadata* entry = book.mutable_resource_metadata(i);
    if (entry->has_encryption_key()) continue;
    const ResourceMetadata* stored = FindResource(entry->resource_id(), world.region->descriptor());
    if (stored == nullptr) continue;
    entry->set_encryption_key(stored->encryption_key());
    entry->set_key_type(stored->key_type());
    entry->set_chunk_size(stored->chunk_size());
  }

  SearchHandlerImpl handler(world.tokenizer.get(), &world.cameras, world.model.get());
  handler.LoadShards(world.region->SecureFiles(), world.region->BulkFiles(), book);

  const common::RequestContext context;
  vzd::TarvexSearchRequestProto search;
  search.set_query("springfield");
  vzd::TarvexSearchResponseProto found;
  handler.Search(context, search, &found, nullptr);
  vzd::TarvexSuggestRequestProto suggest;
  suggest.set_query("lake");
  vzd::TarvexSuggestResponseProto suggested;
  handler.Suggest(context, suggest, &suggested, nullptr);
  vzd::TarvexPlaceDetailsRequestProto details;
  details.set_feature_id("0x0:0x1234500001");
  details.set_query("shelbyville");
  vzd::TarvexPlaceDetailsResponseProto place;
  handler.PlaceDetails(context, details, &place);
  return 0;
}
