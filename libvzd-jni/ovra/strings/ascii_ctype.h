// Byte tables of ASCII: case mapping, white space and digit values. Locale
// free; bytes 0x80 and above belong to no class.
#ifndef VZD_OVRA_STRINGS_ASCII_CTYPE_H_
#define VZD_OVRA_STRINGS_ASCII_CTYPE_H_

struct AsciiTables {
  unsigned char to_lower[256];  // only 'A'-'Z' change
  unsigned char to_upper[256];  // only 'a'-'z' change
  unsigned char is_space[256];  // space, \t, \n, \v, \f, \r
  unsigned char digit[256];     // '0'-'9' give 0-9, letters 10-35, other bytes 36
};

extern const AsciiTables kAsciiTables;

inline char ascii_tolower(char c) {
  return static_cast<char>(kAsciiTables.to_lower[static_cast<unsigned char>(c)]);
}
inline char ascii_toupper(char c) {
  return static_cast<char>(kAsciiTables.to_upper[static_cast<unsigned char>(c)]);
}
inline bool ascii_isspace(char c) { return kAsciiTables.is_space[static_cast<unsigned char>(c)] != 0; }
inline int ascii_digit_value(char c) { return kAsciiTables.digit[static_cast<unsigned char>(c)]; }

#endif  // VZD_OVRA_STRINGS_ASCII_CTYPE_H_
