// The length-prefixed inflate, the buffer and the growing inflate, and the
// buffer and the growing xz decoder. Raw
// bytes rarely get past a stream header, so most inputs are first made into a
// valid stream of their own payload, which is then damaged where the input
// says: the decoders run deep into their streams before the damage shows.
//
// Input: a mode byte, a damage position and a damage mask (two bytes each,
// little-endian position), then the payload.
//   mode & 3 == 0: the payload itself goes to the decoders
//   mode & 3 == 1: the payload, length-prefixed zlib
//   mode & 3 == 2: the payload, zlib without prefix
//   mode & 3 == 3: the payload, xz (preset 0)
//   mode & 4: the length prefix is off by one (too short or too long)
//   mode & 8: the stream is cut at the damage position instead
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/compression/compression.h"
#include "util/coding/varint.h"

namespace {

using carmo_vzd_offline::common::InflateLengthPrefixed;
using carmo_vzd_offline::common::XzCompress;
using carmo_vzd_offline::common::XzDecodeExactlyToString;
using carmo_vzd_offline::common::XzDecodeToBuffer;
using carmo_vzd_offline::common::ZlibCompress;
using carmo_vzd_offline::common::ZlibCompressLengthPrefixed;
using carmo_vzd_offline::common::ZlibInflateExactlyToString;
using carmo_vzd_offline::common::ZlibInflateToBuffer;

// Runs every decoder over `stream`, a copy of exactly its size so that reads
// past it are caught. `expected` is the size an undamaged stream decodes to.
void Decode(const std::string& stream, size_t expected) {
  const size_t size = stream.size();
  std::unique_ptr<char[]> input(new char[size]);
  if (size > 0) memcpy(input.get(), stream.data(), size);
  std::string out;
  InflateLengthPrefixed(input.get(), size, &out);
  std::vector<char> buffer(expected + 1);
  ZlibInflateToBuffer(input.get(), size, buffer.data(), buffer.size());
  XzDecodeToBuffer(input.get(), size, expected, buffer.data());
  ZlibInflateExactlyToString(input.get(), size, expected, &out);
  XzDecodeExactlyToString(input.get(), size, expected, &out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) {
    Decode(std::string(reinterpret_cast<const char*>(data), size), 4096);
    return 0;
  }
  const uint8_t mode = data[0];
  const size_t position = data[1] | (data[2] << 8);
  const uint8_t mask = data[3];
  const bool cut = (mode & 8) != 0;
  const std::string payload(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::string stream;
  switch (mode & 3) {
    case 0:
      Decode(payload, payload.empty() ? 0 : static_cast<uint8_t>(payload[0]) * 16u);
      return 0;
    case 1:
      if (!ZlibCompressLengthPrefixed(payload.data(), payload.size(), &stream)) abort();
      if (mode & 4) {
        // The same stream behind a neighbouring length.
        stream.clear();
        PutVarint32(&stream, static_cast<uint32_t>(payload.size() + ((mode & 16) ? 1 : -1)));
        stream += ZlibCompress(payload.data(), payload.size());
      }
      break;
    case 2:
      stream = ZlibCompress(payload.data(), payload.size());
      break;
    case 3:
      stream = XzCompress(payload.data(), payload.size(), 0);
      break;
  }
  if (stream.empty()) abort();
  bool damaged = (mode & 4) != 0;
  if (cut) {
    stream.resize(position % stream.size());
    damaged = true;
  } else if (mask != 0) {
    stream[position % stream.size()] ^= static_cast<char>(mask);
    damaged = true;
  }
  Decode(stream, payload.size());

  if (!damaged) {
    // Undamaged streams must decode to their payload.
    std::string out;
    switch (mode & 3) {
      case 1:
        if (!InflateLengthPrefixed(stream.data(), stream.size(), &out) || out != payload) abort();
        break;
      case 2: {
        std::vector<char> buffer(payload.size() + 1);
        if (!ZlibInflateToBuffer(stream.data(), stream.size(), buffer.data(), buffer.size()) ||
            memcmp(buffer.data(), payload.data(), payload.size()) != 0) {
          abort();
        }
        if (!ZlibInflateExactlyToString(stream.data(), stream.size(), payload.size(), &out) ||
            out != payload) {
          abort();
        }
        break;
      }
      case 3: {
        std::vector<char> buffer(payload.size() + 1);
        if (!XzDecodeToBuffer(stream.data(), stream.size(), payload.size(), buffer.data()) ||
            memcmp(buffer.data(), payload.data(), payload.size()) != 0) {
          abort();
        }
        if (!XzDecodeExactlyToString(stream.data(), stream.size(), payload.size(), &out) ||
            out != payload) {
          abort();
        }
        break;
      }
    }
  }
  return 0;
}
