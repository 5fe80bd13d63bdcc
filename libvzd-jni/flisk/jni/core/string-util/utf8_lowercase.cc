#include "flisk/jni/core/string-util/utf8_lowercase.h"

#include <ctype.h>
#include <string.h>

#include "util/utf8/unilib.h"

namespace flisk {
namespace {

// Decodes at p within n > 0 bytes; a cut-off sequence reads as U+FFFD of one
// byte so that every step moves on.
int DecodeAt(const char* p, size_t n, Rune* c) {
  int length = DecodeRuneBounded(c, p, n > kUtfMax ? kUtfMax : static_cast<int>(n));
  if (length == 0) {
    *c = kRuneError;
    length = 1;
  }
  return length;
}

}  // namespace

void AppendLowercasedUtf8(const char* bytes, size_t length, std::string* out) {
  size_t i = 0;
  while (i < length) {
    Rune c;
    int n = DecodeAt(bytes + i, length - i, &c);
    if (c < 0x80) {
      out->push_back(static_cast<char>(tolower(static_cast<unsigned char>(c))));
    } else {
      char encoded[kUtfMax];
      out->append(encoded, EncodeRune(encoded, ToLowerRune(c)));
    }
    i += n;
  }
}

void ToLowerRunes(const char* text, std::vector<Rune>* runes) {
  size_t length = strlen(text);
  runes->reserve(runes->size() + length);
  size_t i = 0;
  while (i < length) {
    Rune c;
    int n = DecodeAt(text + i, length - i, &c);
    if (c == kRuneError) break;
    runes->push_back(ToLowerRune(c));
    i += n;
  }
}

}  // namespace flisk
