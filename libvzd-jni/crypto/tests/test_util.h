// Helpers shared by the crypto tests: hex conversion and the two paths every
// primitive is run on.
#ifndef CRYPTO_TESTS_TEST_UTIL_H_
#define CRYPTO_TESTS_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/cpu.h"
#include "crypto/err.h"

namespace velcrypt {
namespace testing {

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  auto nibble = [](char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return out;
}

inline std::string ToHex(const uint8_t* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

inline std::string ToHex(const std::vector<uint8_t>& data) { return ToHex(data.data(), data.size()); }

// A path to run a primitive on: the capability word it forces.
struct CpuPath {
  const char* name;
  uint32_t caps;
};

// The portable path always; the instruction path when this machine has it.
inline std::vector<CpuPath> AvailablePaths() {
  std::vector<CpuPath> paths = {{"portable", 0}};
  if (CpuCapabilities() != 0) paths.push_back({"instructions", CpuCapabilities()});
  return paths;
}

inline void ClearErrors() {
  while (PopError() != 0) {
  }
}

}  // namespace testing
}  // namespace velcrypt

#endif  // CRYPTO_TESTS_TEST_UTIL_H_
