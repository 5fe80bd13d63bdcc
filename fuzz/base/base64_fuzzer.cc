// Web-safe Base64 of untrusted text: decoding never writes past its output,
// and what decodes re-encodes to text that decodes to the same bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ovra/strings/escaping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  std::string decoded;
  if (!ovra::DecodeWebSafeBase64(text.data(), static_cast<int64_t>(text.size()), &decoded)) {
    if (!decoded.empty()) abort();
    return 0;
  }
  std::string encoded;
  ovra::EncodeWebSafeBase64(decoded.data(), static_cast<int64_t>(decoded.size()), &encoded);
  std::string back;
  if (!ovra::DecodeWebSafeBase64(encoded.data(), static_cast<int64_t>(encoded.size()), &back) ||
      back != decoded) {
    abort();
  }
  std::string standard;
  ovra::EncodeBase64(text.data(), static_cast<int64_t>(text.size()), &standard);
  if (standard.size() != ovra::Base64EncodedLength(text.size(), true)) abort();
  return 0;
}
