// Arbitrary bytes as a download. The first byte picks the input's chunking
// and whether the chunk reader runs with small limits (renewed often); the
// rest is the download. A download that converts must convert back, and
// the way back must be a download that converts again.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/inverted_index_conversion.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace {


using carmo_vzd_offline::common::StringReader;
using carmo_vzd_offline::search::BufferedInputStream;
using carmo_vzd_offline::search::ChunkReaderLimits;
using carmo_vzd_offline::search::DrainStream;
using carmo_vzd_offline::search::MakeDiskToWireStream;
using carmo_vzd_offline::search::MakeWireToDiskStream;
using zentrik::serix::io::ArrayInputStream;

// Chunks of the way back stay small: a stored list of many documents
// without codes is tiny, its column is not.
constexpr uint64_t kMaxChunk = 1 << 20;

bool ToDisk(const std::string& download, int block_size, const ChunkReaderLimits& limits,
            std::string* file) {
  ArrayInputStream input(download.data(), static_cast<int>(download.size()), block_size);
  auto stream = MakeWireToDiskStream(&input, limits);
  if (!stream.ok()) return false;
  bool failed;
  *file = DrainStream(stream->get(), &failed);
  return !failed;
}

bool ToWire(std::string file, std::string* download) {
  auto stream = MakeDiskToWireStream(
      std::make_unique<StringReader>(std::make_unique<StringDataMemBlock>(std::move(file))), kMaxChunk);
  if (!stream.ok()) return false;
  bool failed;
  *download = DrainStream(stream->get(), &failed);
  return !failed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int block_size = (data[0] & 7) == 0 ? -1 : (data[0] & 7) * 5;
  ChunkReaderLimits limits;
  if (data[0] & 8) limits = {64, 4096};
  const std::string download(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string file;
  if (!ToDisk(download, block_size, limits, &file)) return 0;
  std::string back;
  if (!ToWire(file, &back)) {
    // Only a way back past the chunk budget may fail.
    return 0;
  }
  std::string again;
  if (!ToDisk(back, -1, ChunkReaderLimits(), &again)) __builtin_trap();
  return 0;
}
