// Text utilities on untrusted input: number parsing, splitting, key-value
// pairs and path cleaning stay inside their input and give consistent results.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ovra/strings/numbers.h"
#include "ovra/strings/path.h"
#include "ovra/strings/split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Gives 0 to 39; a first byte of 50 selects base 10.
  const int base = data[0] % 40;  // includes invalid bases
  std::vector<char> bytes(data + 1, data + size);
  const StringPiece text(bytes.data(), bytes.size());

  int32_t v32;
  int64_t v64;
  const bool ok32 = SafeParseInt32(text, &v32, base);
  const bool ok64 = SafeParseInt64(text, &v64, base);
  // The reverse is not required: 3000000000 in base 10 fits 64 bits but not 32.
  if (ok32 && (!ok64 || v64 != v32)) abort();
  if (ok64) {
    char buf[kFastInt64BufferSize];
    FormatInt64ToBuffer(v64, buf);
    int64_t back;
    // The buffer holds decimal text, so the round trip is checked for base 10 alone.
    if (base == 10 && (!SafeParseInt64(buf, &back, 10) || back != v64)) abort();
  }

  std::vector<std::string> pieces;
  SplitToVectorAllowEmpty(text, ",;", &pieces);
  size_t total = 0;
  for (const auto& s : pieces) total += s.size();
  // Each separator accounts for one byte: "a,;b" gives "a", "" and "b", and 2 + 3 - 1 = 4. Empty
  // text must still yield one piece.
  if (pieces.empty() || total + pieces.size() - 1 != text.size()) abort();

  std::vector<std::pair<std::string, std::string>> pairs;
  SplitKeyValuePairs(text, "=", ";", &pairs);

  const std::string clean = CleanPath(text);
  // Cleaning must be idempotent and never give an empty path.
  if (clean.empty() || CleanPath(clean) != clean) abort();
  JoinPath(text, clean);
  return 0;
}
