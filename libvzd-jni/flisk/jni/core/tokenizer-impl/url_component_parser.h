// Splits a URL of a standard scheme into its eight components. Pure functions
// over a byte string; every component is an offset range inside that string.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_URL_COMPONENT_PARSER_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_URL_COMPONENT_PARSER_H_

#include <stdint.h>

namespace flisk {
namespace url {

// A range of the URL text. A length of -1 means the component is absent (its
// begin is then 0); a present component may be empty.
struct Component {
  Component() = default;
  Component(int32_t b, int32_t l) : begin(b), len(l) {}

  int32_t end() const { return begin + len; }
  bool is_valid() const { return len != -1; }
  bool is_nonempty() const { return len > 0; }
  void reset() { begin = 0, len = -1; }

  int32_t begin = 0;
  int32_t len = -1;
};

inline Component MakeRange(int32_t begin, int32_t end) { return Component(begin, end - begin); }

// The components in URL order; the enumerators double as component types.
struct Parsed {
  enum ComponentType {
    SCHEME = 0,
    USERNAME = 1,
    PASSWORD = 2,
    HOST = 3,
    PORT = 4,
    PATH = 5,
    QUERY = 6,
    REF = 7,
    kComponentCount = 8,
  };

  const Component& component(int type) const { return components[type]; }
  Component& component(int type) { return components[type]; }

  Component components[kComponentCount];
};

// Moves *begin forward and *end backward over bytes <= 0x20, never past each
// other.
void TrimUrl(const char* text, int32_t* begin, int32_t* end);

// Finds the scheme: the bytes from the first byte above 0x20 up to the first
// ":" (possibly none). False when only such bytes remain or there is no colon.
bool ExtractScheme(const char* text, int32_t length, Component* scheme);

// Splits text[0, length) into scheme, user name, password, host, port, path,
// query and fragment.
void ParseStandardUrl(const char* text, int32_t length, Parsed* parsed);

}  // namespace url
}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_URL_COMPONENT_PARSER_H_
