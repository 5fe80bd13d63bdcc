// The event id text that the app sends with a request: web-safe Base64 of a
// time and two 32-bit values, optionally followed by ":" and a decimal
// number.
#ifndef VZD_OFFLINE_SEARCH_METADATA_EVENT_ID_H_
#define VZD_OFFLINE_SEARCH_METADATA_EVENT_ID_H_

#include <string>

#include "wireless/qestral/proto/event_id.sx.h"

namespace carmo_vzd_offline {
namespace search {

// Fills `out` from the text. False, with nothing set, for an empty text,
// more than one colon or a first part that does not decode into its four
// numbers; false with the event id kept when the part after the colon is
// not a decimal 64-bit number. An empty first or second part is skipped.
bool ParseEventId(const std::string& text, ClientEventIdMessage* out);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_METADATA_EVENT_ID_H_
