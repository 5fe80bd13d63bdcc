// SpherixError: the result of a validity check, a code and a message.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_ERROR_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_ERROR_H_

#include <string>

class SpherixError {
 public:
  enum Code {
    OK = 0,
    NOT_UNIT_LENGTH = 1,
    DUPLICATE_VERTICES = 2,
    ANTIPODAL_VERTICES = 3,
  };

  SpherixError() : code_(OK) {}
  // Clears the text and formats the message into it.
  void Init(Code code, const char* format, ...) __attribute__((format(printf, 3, 4)));

  Code code() const { return code_; }
  const std::string& text() const { return text_; }
  bool ok() const { return code_ == OK; }

 private:
  Code code_;
  std::string text_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_ERROR_H_
