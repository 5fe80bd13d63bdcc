// Web-safe Base64 of untrusted text: decoding never writes past its output,
// what decodes re-encodes to text that decodes to the same bytes, and the
// decoder's whole-group road agrees with its one-character road (a space
// after every character sends every group down the latter).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ovra/strings/escaping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  std::string decoded;
  const bool ok = ovra::DecodeWebSafeBase64(text.data(), static_cast<int64_t>(text.size()), &decoded);
  std::vector<char> spaced;
  for (char c : text) {
    spaced.push_back(c);
    spaced.push_back(' ');
  }
  std::string one_by_one;
  if (ovra::DecodeWebSafeBase64(spaced.data(), static_cast<int64_t>(spaced.size()), &one_by_one) != ok ||
      one_by_one != decoded) {
    abort();
  }
  if (!ok) {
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
