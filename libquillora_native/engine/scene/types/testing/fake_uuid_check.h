// Stands in for the document validation's uuid rule in tests: 1 to 40
// characters, each a decimal digit, a letter a-f or A-F, or '-'.
#ifndef ENGINE_SCENE_TYPES_TESTING_FAKE_UUID_CHECK_H_
#define ENGINE_SCENE_TYPES_TESTING_FAKE_UUID_CHECK_H_

#include <string>

namespace quillora {
namespace testing {

inline bool FakeIsValidUuid(const std::string& uuid) {
  if (uuid.empty() || uuid.size() > 40) return false;
  for (const char c : uuid) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_TESTING_FAKE_UUID_CHECK_H_
