// Base64 text of byte strings: the standard alphabet with '=' padding and the
// web-safe alphabet ('-', '_') without (RFC 4648 sections 4 and 5).
#ifndef VZD_OVRA_STRINGS_ESCAPING_H_
#define VZD_OVRA_STRINGS_ESCAPING_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace ovra {

size_t Base64EncodedLength(size_t n, bool pad);

// Both size *out to the encoded length, encode and cut it to what was
// written. A negative n does nothing.
void EncodeBase64(const char* bytes, int64_t n, std::string* out);
void EncodeWebSafeBase64(const char* bytes, int64_t n, std::string* out);

// Decodes web-safe Base64, with or without pad characters ('=' or '.'), white
// space between characters allowed. On failure *out is empty and the result
// false.
bool DecodeWebSafeBase64(const char* text, int64_t n, std::string* out);

// The underlying coders: return the bytes written, or 0 (encode) / -1
// (decode) when the room runs out or the input is malformed.
size_t Base64EncodeInto(const unsigned char* src, size_t n, char* dest, size_t room,
                        const char* alphabet, bool pad);
int64_t WebSafeBase64DecodeInto(const char* src, size_t n, char* dest, size_t room);

}  // namespace ovra

#endif  // VZD_OVRA_STRINGS_ESCAPING_H_
