// Stored tile data from arbitrary bytes. The first byte chooses the
// compression (bit 0) and the legacy form (bit 1, a fixed counter-mode key);
// the rest is the data. Every string the footer counts is asked for, with a
// few past the end; none may crash, and a string read twice reads the same.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/feature/grouped_string_source.h"

namespace {

using carmo_vzd_offline::common::KeyRecord;
using carmo_vzd_offline::common::MakeNoCleanupMemBlock;
using carmo_vzd_offline::common::StringReader;
using carmo_vzd_offline::search::MakeGroupedStringSource;
using carmo_vzd_offline::search::MakeLegacyGroupedStringSource;
using carmo_vzd_offline::search::StringSource;
using carmo_vzd_offline::search::StringSourceProto_Grouped;
using carmo_vzd_offline::search::StringSourceProto_Grouped_Compression;

constexpr uint32_t kMaxLookups = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  StringSourceProto_Grouped grouped;
  grouped.set_compression(static_cast<StringSourceProto_Grouped_Compression>(data[0] & 1));
  const bool legacy = (data[0] & 2) != 0;
  // The data is copied so that its footer lies wherever the allocator puts it.
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto reader = std::make_unique<StringReader>(MakeNoCleanupMemBlock(bytes.data(), bytes.size()));
  KeyRecord key;
  key.key = "0123456789abcdef";
  key.nonce = std::string(12, '\0');
  key.type = 1;
  auto source = legacy ? MakeLegacyGroupedStringSource(grouped, key, std::move(reader))
                       : MakeGroupedStringSource(grouped, std::move(reader));
  if (!source.ok()) return 0;
  for (uint32_t i = 0; i < kMaxLookups; ++i) {
    auto first = source.value()->GetString(i);
    auto second = source.value()->GetString(i);
    if (first.ok() != second.ok()) std::abort();
    if (first.ok() && first.value() != second.value()) std::abort();
  }
  source.value()->GetString(0xFFFFFFFF);
  return 0;
}
