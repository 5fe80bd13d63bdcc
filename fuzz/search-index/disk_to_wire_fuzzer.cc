// Arbitrary bytes as a stored index file converted back to the download
// form, with a small chunk budget.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/inverted_index_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  
  auto stream = carmo_vzd_offline::search::MakeDiskToWireStream(
      std::make_unique<carmo_vzd_offline::common::StringReader>(std::make_unique<StringDataMemBlock>(
          std::string(reinterpret_cast<const char*>(data), size))),
      1 << 20);
  if (!stream.ok()) return 0;
  const void* chunk;
  int length;
  uint64_t total = 0;
  while ((*stream)->Next(&chunk, &length)) {
    if (length < 8) __builtin_trap();  // every chunk starts with its length
    total += static_cast<uint64_t>(length);
  }
  if (!(*stream)->failed() && total == 0) __builtin_trap();
  return 0;
}
