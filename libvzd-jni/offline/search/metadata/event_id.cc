/*
 * Parses a text of the form id:number, where either side may be missing. The id is web-safe base64
 * over four bytes of seconds, low byte first, and then three varints for microseconds, server and
 * process. An id that ends early is refused, while bytes after the third varint are ignored.
 */
#include "offline/search/metadata/event_id.h"

#include <stddef.h>
#include <stdint.h>

#include "ovra/strings/escaping.h"
#include "ovra/strings/numbers.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Base-128, low group first, at most five bytes; the fifth carries the top
// four bits only.
bool ReadEventIdVarint(const std::string& bytes, size_t* pos, uint32_t* out) {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    if (*pos >= bytes.size()) return false;
    const uint8_t byte = static_cast<uint8_t>(bytes[(*pos)++]);
    if (i == 4) {
      if (byte > 15) return false;
      *out = value | (static_cast<uint32_t>(byte) << 28);
      return true;
    }
    value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) {
      *out = value;
      return true;
    }
  }
  return false;
}

bool DecodeEventId(const std::string& text, EventIdMessage* out) {
  std::string bytes;
  if (!ovra::DecodeWebSafeBase64(text.data(), static_cast<int64_t>(text.size()), &bytes)) {
    return false;
  }
  if (bytes.size() <= 3) return false;
  uint32_t seconds = 0;
  for (int i = 0; i < 4; ++i) {
    seconds |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  }
  size_t pos = 4;
  uint32_t micros = 0, server = 0, process = 0;
  if (!ReadEventIdVarint(bytes, &pos, &micros) || !ReadEventIdVarint(bytes, &pos, &server) ||
      !ReadEventIdVarint(bytes, &pos, &process)) {
    return false;
  }
  out->set_time_usec(static_cast<int64_t>(uint64_t{seconds} * 1000000u + micros));
  // The server's top byte is stored 10 lower, modulo 256: a stored 117 becomes 127, and 250
  // becomes 4.
  const uint32_t top = ((server >> 24) + 10u) & 0xFFu;
  out->set_value_2((server & 0x00FFFFFFu) | (top << 24));
  out->set_value_3(process);
  return true;
}

}  // namespace

// Accepts "id", "id:", "id:number" and ":number", and even a lone ":", which sets nothing; an
// empty text or a second colon is refused. On false `out` may already hold the event id, so
// callers must not use it.
bool ParseEventId(const std::string& text, ClientEventIdMessage* out) {
  if (text.empty()) return false;
  const size_t colon = text.find(':');
  if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) return false;
  const std::string first = text.substr(0, colon);
  if (!first.empty()) {
    EventIdMessage event_id;
    if (!DecodeEventId(first, &event_id)) return false;
    *out->mutable_event_id() = event_id;
  }
  if (colon == std::string::npos || colon + 1 == text.size()) return true;
  int64_t number = 0;
  if (!SafeParseInt64(StringPiece(text.data() + colon + 1, text.size() - colon - 1), &number, 10)) {
    return false;
  }
  out->set_value_2(number);
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
