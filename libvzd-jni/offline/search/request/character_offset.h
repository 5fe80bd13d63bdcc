// Measuring a query prefix given in characters, as the suggest flow cuts
// the query at the cursor.
#ifndef VZD_OFFLINE_SEARCH_REQUEST_CHARACTER_OFFSET_H_
#define VZD_OFFLINE_SEARCH_REQUEST_CHARACTER_OFFSET_H_

#include <stdint.h>

#include <string>

namespace carmo_vzd_offline {
namespace search {

// The byte offset after n UTF-8 characters, at most the text's length. A
// stray or cut-off byte counts as one character.
uint32_t ByteOffsetOfCharacter(const std::string& text, uint32_t n);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_REQUEST_CHARACTER_OFFSET_H_
