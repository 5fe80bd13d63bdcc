// Varints read from untrusted bytes: every parse stays inside [data, limit),
// and whatever parses re-encodes to the same value.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "util/coding/varint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the limit is caught.
  std::vector<char> bytes(data, data + size);
  const char* p = bytes.data();
  const char* limit = p + bytes.size();
  while (p < limit) {
    uint64_t value = 0;
    const char* next = ParseVarint64WithLimit(p, limit, &value);
    if (next == nullptr) {
      ++p;
      continue;
    }
    if (next <= p || next > limit) abort();
    std::string again;
    PutVarint64(&again, value);
    uint64_t back = 0;
    if (ParseVarint64WithLimit(again.data(), again.data() + again.size(), &back) !=
            again.data() + again.size() ||
        back != value) {
      abort();
    }
    p = next;
  }
  return 0;
}
