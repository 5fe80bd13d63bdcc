// UTF-8 readers on untrusted bytes: decoding, counting, scanning and repair
// stay inside the input, and repaired text is interchange-valid.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "util/utf8/rune.h"
#include "util/utf8/unicodetext.h"
#include "util/utf8/unilib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap also keeps the size within int for the cast below.
  if (size > (1 << 20)) return 0;
  std::vector<char> bytes(data, data + size);
  const char* p = bytes.data();
  const int n = static_cast<int>(bytes.size());

  for (int i = 0; i < n;) {
    Rune r;
    int len;
    DecodeRuneChecked(p + i, n - i, &r, &len);
    if (len < 0 || len > n - i) abort();
    // DecodeRune is given no length, so it may run only once IsFullRune has confirmed that the
    // rune ends inside the input.
    if (IsFullRune(p + i, n - i)) {
      int full = DecodeRune(&r, p + i);
      if (full < 1 || full > n - i) abort();
    }
    // A length of 0 passes the check above, so the step is at least one byte and the loop ends.
    i += len > 0 ? len : 1;
  }
  CountRunesBounded(p, n);

  const size_t span = SpanInterchangeValidUtf8(p, bytes.size());
  if (span > bytes.size()) abort();

  UnicodeText text;
  text.SetUtf8View(p, n);
  if (!IsInterchangeValidUtf8(text.utf8_data(), static_cast<size_t>(text.utf8_length()))) abort();
  int runes = 0;
  for (Rune r : text) {
    if (ToLowerRune(r) < 0) abort();
    ++runes;
  }
  // size() must count runes, not bytes, and agree with iteration.
  if (runes != text.size()) abort();
  return 0;
}
