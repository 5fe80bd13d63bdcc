// Arbitrary string formats over arbitrary coded bytes. The first two bytes
// give the length of a serialized format, the rest is coded strings. Every
// string decoded must be skipped over the same bytes, and when the format
// also encodes, the string must come back from its own coding. Strings are
// decoded until one string's bound of bytes has come out, so that an input
// costs about what the largest string does, however many follow.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "offline/search/transcode/transcode.h"

namespace {

using carmo_vzd_offline::search::transcode::MakeStringDecoder;
using carmo_vzd_offline::search::transcode::MakeStringEncoder;
using carmo_vzd_offline::search::transcode::StringFormat;
using carmo_vzd_offline::search::transcode::kMaxDecodedStringBytes;

constexpr int kMaxStrings = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t format_size = data[0] | (size_t{data[1]} << 8);
  if (format_size > size - 2) return 0;
  StringFormat format;
  if (!format.ParseFromArray(data + 2, static_cast<int>(format_size))) return 0;
  auto decoder = MakeStringDecoder(format);
  if (!decoder.ok()) return 0;
  auto encoder = MakeStringEncoder(format);
  std::string_view input(reinterpret_cast<const char*>(data) + 2 + format_size, size - 2 - format_size);
  uint64_t decoded_bytes = 0;
  for (int i = 0; i < kMaxStrings && !input.empty() && decoded_bytes < kMaxDecodedStringBytes; ++i) {
    std::string_view skipped = input;
    std::string value;
    bool decoded = decoder.value()->Decode(&input, &value).ok();
    bool skip = decoder.value()->Skip(&skipped).ok();
    if (decoded != skip) std::abort();
    if (!decoded) return 0;
    if (skipped.size() != input.size()) std::abort();
    if (value.size() > kMaxDecodedStringBytes) std::abort();
    decoded_bytes += value.size();
    if (!encoder.ok()) continue;
    std::string coded;
    if (!encoder.value()->Encode(value, &coded).ok()) continue;
    std::string_view again(coded);
    std::string back;
    if (!decoder.value()->Decode(&again, &back).ok() || back != value || !again.empty()) std::abort();
  }
  return 0;
}
