// Byte strings for golden encodings, and their hex form in failure output.
#ifndef SCHEMAC_TESTS_BYTES_UTIL_H_
#define SCHEMAC_TESTS_BYTES_UTIL_H_

#include <cstdio>
#include <initializer_list>
#include <string>

namespace schemac_testing {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char c : bytes) {
    snprintf(buffer, sizeof(buffer), "%02x ", c);
    out += buffer;
  }
  return out;
}

}  // namespace schemac_testing

#endif  // SCHEMAC_TESTS_BYTES_UTIL_H_
