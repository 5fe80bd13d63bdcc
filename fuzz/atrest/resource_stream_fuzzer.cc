// Feeds arbitrary files through the resource stream. The digests are made
// here from the input, so that the header, decryption, decompression and
// delta layers see the fuzzed bytes; the first input byte chooses the chunk
// size and whether a key is given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "offline/common/resource/resource_file_writer.h"
#include "offline/common/resource/resource_input_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace carmo_vzd_offline::common;
  if (size < 1) return 0;
  const int chunk = 16 << (data[0] & 7);
  const std::string key = (data[0] & 8) ? "fuzz-key-sixteen" : "";
  ++data;
  --size;
  FileVerificationInfo info;
  info.set_chunk_size(chunk);
  for (size_t at = 0; at < size; at += chunk) {
    info.add_chunk_digests(resource_testing::Sha256(
        std::string(reinterpret_cast<const char*>(data) + at, std::min<size_t>(chunk, size - at))));
  }
  auto source = std::make_unique<zentrik::serix::io::ArrayInputStream>(
      data, static_cast<int>(size), 100);
  ResourceInputStream stream(std::move(source), key, info.SerializeAsString());
  static const std::string base(300, 'b');
  if (!stream.header().delta_base_id().empty()) {
    auto chain = std::make_unique<StreamChain>();
    chain->Add(std::make_unique<zentrik::serix::io::ArrayInputStream>(
        base.data(), static_cast<int>(base.size())));
    stream.SetDeltaBase(std::move(chain));
  }
  const void* chunk_data;
  int length;
  int64_t total = 0;
  while (stream.Next(&chunk_data, &length) && total < (int64_t{4} << 20)) total += length;
  (void)stream.status();
  return 0;
}
