#include "offline/common/compression/compression.h"

#include <lzma.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A gzip stream, by its first two bytes as zlib detects it.
bool IsGzip(const char* input, size_t input_length) {
  return input_length >= 2 && static_cast<uint8_t>(input[0]) == 0x1f &&
         static_cast<uint8_t>(input[1]) == 0x8b;
}

// Starts inflating the zlib or gzip stream `input`. zlib reads and checks
// the header, but a zlib stream's Adler-32 is left to TrailerMatches, which
// computes it faster than zlib's own loop.
bool StartInflate(z_stream* stream, const char* input, size_t input_length) {
  memset(stream, 0, sizeof(*stream));
  if (inflateInit2_(stream, kInflateAutoHeader, kZlibVersion,
                    static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return false;
  }
  if (!IsGzip(input, input_length) && inflateValidate(stream, 0) != Z_OK) {
    inflateEnd(stream);
    return false;
  }
  stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
  stream->avail_in = static_cast<uInt>(input_length);
  return true;
}

// Whether the stream, ended after giving `output`, carries its Adler-32:
// for a zlib stream the four bytes zlib read last, big-endian. zlib itself
// checked a gzip stream.
bool TrailerMatches(const z_stream& stream, const char* input, size_t input_length,
                    const char* output, size_t length) {
  if (IsGzip(input, input_length)) return true;
  const uint8_t* t = stream.next_in - 4;
  const uint32_t stored = uint32_t{t[0]} << 24 | uint32_t{t[1]} << 16 | uint32_t{t[2]} << 8 | t[3];
  return Adler32(1, output, length) == stored;
}

// Inflates into [output, output + output_length); the bytes produced, or -1
// unless the stream ended.
int64_t Inflate(const char* input, size_t input_length, char* output, size_t output_length) {
  if (input_length > kMaxZlibLength || output_length > kMaxZlibLength) return -1;
  z_stream stream;
  if (!StartInflate(&stream, input, input_length)) return -1;
  // zlib wants a valid pointer even for no room.
  char none;
  stream.next_out = reinterpret_cast<Bytef*>(output_length > 0 ? output : &none);
  stream.avail_out = static_cast<uInt>(output_length);
  const int result = inflate(&stream, Z_FINISH);
  const int64_t produced = static_cast<int64_t>(stream.total_out);
  const bool ended = result == Z_STREAM_END && TrailerMatches(stream, input, input_length, output,
                                                             static_cast<size_t>(produced));
  inflateEnd(&stream);
  return ended ? produced : -1;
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

// What one call of a decoder did.
enum class DecodeStep { kProgress, kEnded, kFailed };

// Decodes exactly `length` bytes into `output`, which grows as the decoder
// gives bytes (never beyond `length`). `run` (out, room) lets the decoder
// write at most `room` bytes to `out`; `total` () is what it has given so
// far. False (and `output` emptied) unless the stream ends at `length`.
template <typename Run, typename Total>
bool DecodeGrowing(size_t input_length, size_t length, std::string* output, Run run,
                   Total total) {
  output->resize(FirstOutputBuffer(input_length, length));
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
      output->resize(std::min(length, output->size() * 2));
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
  if (!StartInflate(&stream, input, input_length)) return false;
  bool ok = DecodeGrowing(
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
  if (ok && !TrailerMatches(stream, input, input_length, output->data(), output->size())) {
    ok = false;
    std::string().swap(*output);
  }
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

uint32_t Adler32(uint32_t adler, const char* data, size_t length) {
  constexpr uint32_t kBase = 65521;
  // The most bytes before the sums must be reduced: zlib's bound, which
  // keeps s2 within 32 bits.
  constexpr size_t kMaxRun = 5552;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
  uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (length > 0) {
    size_t run = std::min(length, kMaxRun);
    length -= run;
#if defined(__SSE2__)
    // 16 bytes a step: s1 gains their sum, s2 the running s1 of each step
    // times 16 plus the bytes weighted 16 down to 1.
    const size_t steps = run / 16;
    if (steps > 0) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
      const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i sum = zero, weighted = zero, earlier = zero;
      for (size_t i = 0; i < steps; ++i, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        earlier = _mm_add_epi32(earlier, sum);
        sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(
            weighted, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_low),
                                    _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_high)));
      }
      uint32_t lanes[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), earlier);
      const uint64_t earlier_sum = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), weighted);
      const uint64_t weighted_sum = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum);
      const uint64_t byte_sum = uint64_t{lanes[0]} + lanes[2];
      s2 = static_cast<uint32_t>((s2 + uint64_t{s1} * steps * 16 + earlier_sum * 16 + weighted_sum) %
                                 kBase);
      s1 = static_cast<uint32_t>((s1 + byte_sum) % kBase);
      run -= steps * 16;
    }
#endif
    for (; run > 0; --run) {
      s1 += *p++;
      s2 += s1;
    }
    s1 %= kBase;
    s2 %= kBase;
  }
  return s2 << 16 | s1;
}

}  // namespace common
}  // namespace carmo_vzd_offline
