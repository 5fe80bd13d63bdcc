// What the tokenizer tests compare: the tokens of a text as (text, type,
// group), read the way callers read them (a fresh token before each Next).
#ifndef FLISK_JNI_CORE_TESTS_KINDS_KIND_TEST_UTIL_H_
#define FLISK_JNI_CORE_TESTS_KINDS_KIND_TEST_UTIL_H_

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {
namespace testing_util {

// A group of kAnyGroup matches every group.
constexpr int32_t kAnyGroup = -100;

struct Tok {
  std::string text;
  uint32_t type = Token::REGULAR;
  int32_t group = kAnyGroup;
};

inline bool operator==(const Tok& a, const Tok& b) {
  return a.text == b.text && a.type == b.type &&
         (a.group == kAnyGroup || b.group == kAnyGroup || a.group == b.group);
}

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
  os << "{\"" << t.text << "\", type " << t.type;
  if (t.group != kAnyGroup) os << ", group " << t.group;
  return os << "}";
}

inline Tok ToTok(const Token& token) {
  return {std::string(token.text, token.length), token.type, token.group};
}

// Reads every remaining token; stops after `limit` tokens so that a
// tokenizer that never ends fails the test instead of hanging it.
inline std::vector<Tok> Drain(TokenizerImpl* tokenizer, size_t limit = 1000) {
  std::vector<Tok> tokens;
  Token token;
  while (tokens.size() < limit) {
    token.Reset();
    if (!tokenizer->Next(&token)) break;
    tokens.push_back(ToTok(token));
  }
  return tokens;
}

}  // namespace testing_util
}  // namespace flisk

#endif  // FLISK_JNI_CORE_TESTS_KINDS_KIND_TEST_UTIL_H_
