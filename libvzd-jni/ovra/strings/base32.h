// Base32 text of byte strings (RFC 4648 alphabet, '=' padding); it names the
// tile store's frustum files.
#ifndef VZD_OVRA_STRINGS_BASE32_H_
#define VZD_OVRA_STRINGS_BASE32_H_

#include <stddef.h>

#include <string>

// The encoded length with pad characters.
size_t Base32EncodedLength(size_t n);

// Encodes `n` bytes into `dest` with `room` bytes; returns the characters
// written, 0 when the room runs out.
size_t Base32Encode(const unsigned char* src, size_t n, char* dest, size_t room);

// Replaces *dest with the Base32 text of src. Always true.
bool EncodeBase32(const std::string& src, std::string* dest);

#endif  // VZD_OVRA_STRINGS_BASE32_H_
