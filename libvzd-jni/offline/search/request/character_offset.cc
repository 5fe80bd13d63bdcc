/*
 * Steps through UTF-8 text one decoded character at a time, adding up byte lengths.
 */
#include "offline/search/request/character_offset.h"

#include "util/utf8/rune.h"

namespace carmo_vzd_offline {
namespace search {

uint32_t ByteOffsetOfCharacter(const std::string& text, uint32_t n) {
  size_t at = 0;
  for (uint32_t i = 0; i < n && at < text.size(); ++i) {
    Rune rune;
    const int length = DecodeRuneBounded(&rune, text.data() + at, static_cast<int>(text.size() - at));
    // Advancing at least one byte guarantees that the loop ends.
    at += length > 0 ? static_cast<size_t>(length) : 1;
  }
  return static_cast<uint32_t>(at < text.size() ? at : text.size());
}

}  // namespace search
}  // namespace carmo_vzd_offline
