// The text form in which a feature id crosses JNI: "0x0:0x" followed by the
// 64-bit id in lower-case hexadecimal without leading zeros.
#ifndef WIRELESS_QESTRAL_PROTO_FEATURE_ID_TEXT_H_
#define WIRELESS_QESTRAL_PROTO_FEATURE_ID_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vzd {

// "0x0:0x%llx" of `id`; 255 gives "0x0:0xff".
std::string FeatureIdText(uint64_t id);

// Reads "<high>:<low>", each part an unsigned 64-bit number in C notation
// (0x prefix hexadecimal, leading 0 octal, else decimal) that must be used
// up entirely; the colon stands after the first character and before the
// last. FeatureIdText(id) reads back as (0, id). On failure both outputs
// are 0 and the result is false. Signs, spaces and values beyond 64 bits
// are refused.
bool ParseFeatureIdText(std::string_view text, uint64_t* high, uint64_t* low);

}  // namespace vzd

#endif  // WIRELESS_QESTRAL_PROTO_FEATURE_ID_TEXT_H_
