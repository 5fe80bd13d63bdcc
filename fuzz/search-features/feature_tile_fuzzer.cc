// A feature-source tile file from arbitrary bytes: the first byte's bit 0
// hands the factory a counter-mode key record (a tile decrypted group by
// group); the rest is the file. A tile that opens is asked for its first
// features and their addresses; nothing may crash.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/feature/feature_source_cache.h"

using namespace carmo_vzd_offline;  // NOLINT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  common::KeyRecord key;
  key.key = "0123456789abcdef";
  key.nonce = std::string(12, '\x07');
  key.type = common::kKeyRecordAesCtr;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  search::FeatureSourceFactory factory(std::make_unique<search::StringSourceCache>(1 << 16));
  auto source = factory.Create((data[0] & 1) ? &key : nullptr,
                               std::make_unique<common::StringReader>(common::MakeNoCleanupMemBlock(file.data(), file.size())));
  if (!source.ok()) return 0;
  for (search::LocalDocId local = 0; local < 6; ++local) {
    const search::DocId doc = search::MakeDocId(search::MakeShardTile(0, 1), local);
    auto feature = source.value()->GetFeature(doc);
    if (feature.ok()) {
      feature.value()->GetViewport();
      feature.value()->GetIndexNames({"", true});
      feature.value()->GetPolyline();
      feature.value()->GetAccessPoints();
    }
    source.value()->GetAddresses(doc);
    source.value()->GetAlternativeAddresses(doc);
    source.value()->GetAddressParent(doc);
  }
  return 0;
}
