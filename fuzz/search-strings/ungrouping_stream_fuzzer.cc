// Feature-source tiles from arbitrary bytes. The first byte chooses the mode:
// 0 the bytes are a stored tile, 1 a legacy stored tile (fixed counter-mode
// key), otherwise a downloaded tile grouped with compression (byte & 1) and,
// when grouping succeeds, ungrouped again, which must succeed too.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "offline/search/feature/grouping_streams.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace {

using carmo_vzd_offline::common::KeyRecord;
using carmo_vzd_offline::search::BufferedInputStream;
using carmo_vzd_offline::search::FeatureSourceGroupingStream;
using carmo_vzd_offline::search::FeatureSourceUngroupingStream;
using carmo_vzd_offline::search::MakeLegacyFeatureSourceUngroupingStream;
using zentrik::serix::io::ArrayInputStream;

// Everything the stream yields; false when it failed.
bool Drain(BufferedInputStream* stream, std::string* out) {
  const void* data;
  int size;
  while (stream->Next(&data, &size)) out->append(static_cast<const char*>(data), static_cast<size_t>(size));
  return !stream->failed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  // Small pieces, so that reads cross the input's buffers.
  ArrayInputStream input(data + 1, static_cast<int>(size - 1), 1 + mode % 13);
  std::string out;
  if (mode == 0) {
    FeatureSourceUngroupingStream stream(&input);
    Drain(&stream, &out);
    return 0;
  }
  if (mode == 1) {
    KeyRecord key;
    key.key = "0123456789abcdef";
    key.nonce = std::string(12, '\0');
    key.type = 1;
    auto stream = MakeLegacyFeatureSourceUngroupingStream(&input, key);
    if (!stream.ok()) std::abort();
    Drain(stream.value().get(), &out);
    return 0;
  }
  FeatureSourceGroupingStream grouping(mode & 1, &input);
  if (!Drain(&grouping, &out)) return 0;
  ArrayInputStream stored(out.data(), static_cast<int>(out.size()), 1 + mode % 7);
  FeatureSourceUngroupingStream ungrouping(&stored);
  std::string back;
  if (!Drain(&ungrouping, &back)) std::abort();
  return 0;
}
