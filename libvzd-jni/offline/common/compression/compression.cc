#include "offline/common/compression/compression.h"

#include <lzma.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

// The header version zlib's initialisation is given.
constexpr char kZlibVersion[] = "1.2.3";
// Window bits: 15-bit window, zlib or gzip header detected.
constexpr int kInflateAutoHeader = 15 + 32;
constexpr size_t kMaxZlibLength = std::numeric_limits<uInt>::max();

bool ZlibDeflateInto(const char* input, size_t length, bool with_prefix, std::string* output) {
  output->clear();
  if (length > kMaxZlibLength) return false;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (deflateInit_(&stream, 9, kZlibVersion, static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return false;
  }
  if (with_prefix) PutVarint32(output, static_cast<uint32_t>(length));
  const size_t prefix = output->size();
  const uLong bound = deflateBound(&stream, static_cast<uLong>(length));
  output->resize(prefix + bound);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = reinterpret_cast<Bytef*>(&(*output)[prefix]);
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  const size_t produced = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    output->clear();
    return false;
  }
  output->resize(prefix + produced);
  return true;
}

// Inflates into [output, output + output_length); the bytes produced, or -1
// unless the stream ended.
int64_t Inflate(const char* input, size_t input_length, char* output, size_t output_length) {
  if (input_length > kMaxZlibLength || output_length > kMaxZlibLength) return -1;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit2_(&stream, kInflateAutoHeader, kZlibVersion,
                    static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return -1;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
  stream.avail_in = static_cast<uInt>(input_length);
  // zlib wants a valid pointer even for no room.
  char none;
  stream.next_out = reinterpret_cast<Bytef*>(output_length > 0 ? output : &none);
  stream.avail_out = static_cast<uInt>(output_length);
  const int result = inflate(&stream, Z_FINISH);
  const int64_t produced = static_cast<int64_t>(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? produced : -1;
}

// The first output buffer of a growing decoder: enough for most streams in
// one go (tables of records deflate to a fifth or so), without trusting the
// claimed length.
size_t FirstOutputBuffer(size_t input_length, size_t length) {
  constexpr size_t kMinimum = 64 << 10;
  constexpr size_t kRatio = 8;
  const size_t guess =
      input_length < kMaxZlibLength / kRatio ? input_length * kRatio : kMaxZlibLength;
  return std::min(length, std::max(kMinimum, guess));
}

// The output's share of the claimed length up to which it grows by
// doubling; beyond it, the next buffer is the whole claimed length.
constexpr size_t kDoublingShare = 16;

// The size the full output buffer of `size` bytes grows to. Doubling up to
// a sixteenth of `length`, then `length` itself: while the output grows it
// holds at most `length` and one growth step (the first buffer or a
// sixteenth of `length`, whichever is larger), never the old and the new
// buffer of a last doubling at once, and a stream that stops short has
// cost at most about sixteen times what it gave.
size_t NextOutputBuffer(size_t size, size_t length) {
  const size_t doubling_limit = length / kDoublingShare;
  return size < doubling_limit ? std::min(size * 2, doubling_limit) : length;
}

// Grows `output` to exactly `size` bytes keeping its first `kept`: a new
// string of that size, as a resize may take twice the old capacity.
void GrowOutput(std::string* output, size_t kept, size_t size) {
  std::string grown(size, '\0');
  memcpy(&grown[0], output->data(), kept);
  output->swap(grown);
}

// What one call of a decoder did.
enum class DecodeStep { kProgress, kEnded, kFailed };

// Decodes exactly `length` bytes into `output`, which grows as the decoder
// gives bytes (never beyond `length`, see NextOutputBuffer). `run` (out,
// room) lets the decoder write at most `room` bytes to `out`; `total` () is
// what it has given so far. False (and `output` emptied) unless the stream
// ends at `length`.
template <typename Run, typename Total>
bool DecodeGrowing(size_t input_length, size_t length, std::string* output, Run run,
                   Total total) {
  std::string(FirstOutputBuffer(input_length, length), '\0').swap(*output);
  bool ok = false;
  for (;;) {
    const size_t produced = total();
    if (produced == output->size()) {
      if (produced == length) {
        // Full: the stream must end here; room for one more byte shows one
        // that runs long.
        char extra;
        ok = run(&extra, 1) == DecodeStep::kEnded && total() == length;
        break;
      }
      GrowOutput(output, produced, NextOutputBuffer(output->size(), length));
    }
    const DecodeStep step = run(&(*output)[produced], output->size() - produced);
    if (step != DecodeStep::kProgress) {
      ok = step == DecodeStep::kEnded && total() == length;
      break;
    }
  }
  if (!ok) std::string().swap(*output);
  return ok;
}

}  // namespace

std::string ZlibCompress(const char* input, size_t length) {
  std::string out;
  ZlibDeflateInto(input, length, false, &out);
  return out;
}

bool ZlibCompressLengthPrefixed(const char* input, size_t length, std::string* output) {
  return ZlibDeflateInto(input, length, true, output);
}

bool ZlibInflateToBuffer(const char* input, size_t input_length, char* output,
                         size_t output_length) {
  return Inflate(input, input_length, output, output_length) >= 0;
}

bool ZlibInflateExactly(const char* input, size_t input_length, char* output,
                        size_t output_length) {
  return Inflate(input, input_length, output, output_length) ==
         static_cast<int64_t>(output_length);
}

bool ZlibInflateExactlyToString(const char* input, size_t input_length, size_t length,
                                std::string* output) {
  output->clear();
  if (input_length > kMaxZlibLength || length > kMaxZlibLength ||
      length > MaxInflatedSize(input_length)) {
    return false;
  }
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit2_(&stream, kInflateAutoHeader, kZlibVersion,
                    static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
  stream.avail_in = static_cast<uInt>(input_length);
  const bool ok = DecodeGrowing(
      input_length, length, output,
      [&](char* out, size_t room) {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = static_cast<uInt>(room);
        // Anything else but progress (a cut or damaged stream, a
        // dictionary wanted) fails.
        const int result = inflate(&stream, Z_NO_FLUSH);
        return result == Z_STREAM_END ? DecodeStep::kEnded
               : result == Z_OK       ? DecodeStep::kProgress
                                      : DecodeStep::kFailed;
      },
      [&] { return static_cast<size_t>(stream.total_out); });
  inflateEnd(&stream);
  return ok;
}

bool InflateLengthPrefixed(const char* input, size_t input_length, std::string* output) {
  uint32_t length;
  const char* stream = Varint::Parse32WithLimit(input, input + input_length, &length);
  if (stream == nullptr) return false;
  const size_t stream_length = static_cast<size_t>(input + input_length - stream);
  // Refused before `output` is touched.
  if (length > MaxInflatedSize(stream_length)) return false;
  return ZlibInflateExactlyToString(stream, stream_length, length, output);
}

std::string XzCompress(const char* input, size_t length, uint32_t preset) {
  const size_t bound = lzma_stream_buffer_bound(length);
  if (bound == 0) return std::string();
  std::string out(bound, '\0');
  size_t out_pos = 0;
  if (lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr,
                              reinterpret_cast<const uint8_t*>(input), length,
                              reinterpret_cast<uint8_t*>(&out[0]), &out_pos, bound) != LZMA_OK) {
    return std::string();
  }
  out.resize(out_pos);
  return out;
}

bool XzDecodeToBuffer(const char* input, size_t input_length, size_t expected_size,
                      char* output) {
  uint64_t memory_limit = kXzMemoryLimit;
  size_t in_pos = 0;
  size_t out_pos = 0;
  uint8_t none;
  const lzma_ret result = lzma_stream_buffer_decode(
      &memory_limit, 0, nullptr, reinterpret_cast<const uint8_t*>(input), &in_pos, input_length,
      expected_size > 0 ? reinterpret_cast<uint8_t*>(output) : &none, &out_pos, expected_size);
  return result == LZMA_OK && out_pos == expected_size;
}

bool XzDecodeExactlyToString(const char* input, size_t input_length, size_t expected_size,
                             std::string* output) {
  output->clear();
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, kXzMemoryLimit, 0) != LZMA_OK) return false;
  stream.next_in = reinterpret_cast<const uint8_t*>(input);
  stream.avail_in = input_length;
  const bool ok = DecodeGrowing(
      input_length, expected_size, output,
      [&](char* out, size_t room) {
        stream.next_out = reinterpret_cast<uint8_t*>(out);
        stream.avail_out = room;
        const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        return result == LZMA_STREAM_END ? DecodeStep::kEnded
               : result == LZMA_OK       ? DecodeStep::kProgress
                                         : DecodeStep::kFailed;
      },
      [&] { return static_cast<size_t>(stream.total_out); });
  lzma_end(&stream);
  return ok;
}

uint32_t Crc32(const char* data, size_t length) {
  uLong crc = crc32(0, nullptr, 0);
  const Bytef* p = reinterpret_cast<const Bytef*>(data);
  while (length > 0) {
    const uInt n = static_cast<uInt>(length < kMaxZlibLength ? length : kMaxZlibLength);
    crc = crc32(crc, p, n);
    p += n;
    length -= n;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace common
}  // namespace carmo_vzd_offline
