// The indexing library's fatal checks. A failed check logs its condition (and
// an optional printf-style message) at priority 6 under the tag "check-fail",
// which also echoes to standard error, and ends the process at once.
//
//   FLISK_CHECK(!in_segmented_region_);
//   FLISK_CHECK_LE(cursor_, text_end_);           // "(cursor_) <= (text_end_)"
//   FLISK_CHECK_MSG(ok, "cursor %p", cursor_);
#ifndef FLISK_JNI_CORE_LOG_UTIL_CHECK_H_
#define FLISK_JNI_CORE_LOG_UTIL_CHECK_H_

#include <stdint.h>

#include <string>
#include <type_traits>

namespace flisk {

constexpr char kCheckFailTag[] = "check-fail";

[[noreturn]] void CheckFail(const char* file, int line, const char* condition,
                            const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Logs "<condition> failed: <left> vs <right>" as the condition of CheckFail.
[[noreturn]] void CheckOpFail(const char* file, int line,
                              const char* condition, const std::string& left,
                              const std::string& right, const char* format,
                              ...) __attribute__((format(printf, 6, 7)));

std::string CheckSignedText(long long value);
std::string CheckUnsignedText(unsigned long long value);
std::string CheckPointerText(const void* value);

// The text of a compared value: integers in decimal, pointers as addresses
// (never dereferenced: the texts the tokenizers point into are not
// NUL-terminated).
template <typename T>
std::string CheckValueText(const T& value) {
  if constexpr (std::is_pointer<T>::value) {
    return CheckPointerText(static_cast<const void*>(value));
  } else if constexpr (std::is_enum<T>::value) {
    return CheckValueText(static_cast<typename std::underlying_type<T>::type>(value));
  } else if constexpr (std::is_signed<T>::value) {
    return CheckSignedText(static_cast<long long>(value));
  } else {
    return CheckUnsignedText(static_cast<unsigned long long>(value));
  }
}

}  // namespace flisk

#define FLISK_CHECK(condition)                                          \
  do {                                                                  \
    if (!(condition)) {                                                 \
      ::flisk::CheckFail(__FILE__, __LINE__, #condition, nullptr);      \
    }                                                                   \
  } while (0)

#define FLISK_CHECK_MSG(condition, ...)                                 \
  do {                                                                  \
    if (!(condition)) {                                                 \
      ::flisk::CheckFail(__FILE__, __LINE__, #condition, __VA_ARGS__);  \
    }                                                                   \
  } while (0)

#define FLISK_CHECK_OP_MSG(op, a, b, ...)                                     \
  do {                                                                        \
    const auto& flisk_check_a = (a);                                          \
    const auto& flisk_check_b = (b);                                          \
    if (!(flisk_check_a op flisk_check_b)) {                                  \
      ::flisk::CheckOpFail(__FILE__, __LINE__, "(" #a ") " #op " (" #b ")",   \
                           ::flisk::CheckValueText(flisk_check_a),            \
                           ::flisk::CheckValueText(flisk_check_b),            \
                           __VA_ARGS__);                                      \
    }                                                                         \
  } while (0)

#define FLISK_CHECK_EQ(a, b) FLISK_CHECK_OP_MSG(==, a, b, nullptr)
#define FLISK_CHECK_NE(a, b) FLISK_CHECK_OP_MSG(!=, a, b, nullptr)
#define FLISK_CHECK_LT(a, b) FLISK_CHECK_OP_MSG(<, a, b, nullptr)
#define FLISK_CHECK_LE(a, b) FLISK_CHECK_OP_MSG(<=, a, b, nullptr)
#define FLISK_CHECK_GT(a, b) FLISK_CHECK_OP_MSG(>, a, b, nullptr)
#define FLISK_CHECK_GE(a, b) FLISK_CHECK_OP_MSG(>=, a, b, nullptr)

#endif  // FLISK_JNI_CORE_LOG_UTIL_CHECK_H_
