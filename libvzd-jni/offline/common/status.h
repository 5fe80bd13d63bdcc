// Status: the error type of all offline code. One pointer wide; null is OK,
// an error owns a record of (message, stack trace, canonical code, logged
// code). Errors carry little free text in this library: the stack trace is
// always empty, the message is empty unless the error names a path, and the
// logged code names the call site that failed. A Status is moved, never
// copied.
#ifndef VZD_OFFLINE_COMMON_STATUS_H_
#define VZD_OFFLINE_COMMON_STATUS_H_

#include <string>

namespace carmo_vzd_offline {
namespace common {

// The canonical error codes.
enum StatusCode : int {
  kOk = 0,
  kCancelled = 1,
  kUnknown = 2,
  kInvalidArgument = 3,
  kDeadlineExceeded = 4,
  kNotFound = 5,
  kAlreadyExists = 6,
  kPermissionDenied = 7,
  kResourceExhausted = 8,
  kFailedPrecondition = 9,
  kAborted = 10,
  kOutOfRange = 11,
  kUnimplemented = 12,
  kInternal = 13,
  kUnavailable = 14,
  kDataLoss = 15,
  kUnauthenticated = 16,
};

// What logged_code() gives for an OK status.
constexpr int kOkLoggedCode = 9999;

class Status {
 public:
  Status() = default;
  // An error with empty message and stack trace. `code` must not be kOk.
  Status(int code, int logged_code);
  // An error that says what failed, for the few callers that name a path.
  Status(int code, int logged_code, std::string error_message);

  Status(Status&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  Status& operator=(Status&& other) noexcept;
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  ~Status();

  bool ok() const { return rep_ == nullptr; }
  // The canonical code; kOk for an OK status.
  int code() const;
  // The message of an error; a fixed text on an OK status.
  const std::string& error() const;
  // The stack-trace text of an error; a fixed text on an OK status.
  const std::string& stacktrace() const;
  // The call-site number of an error; kOkLoggedCode on an OK status.
  int logged_code() const;

  // True for an error. Severity above 2 (FATAL) also logs the error's texts,
  // and FATAL ends the process; lower severities log nothing.
  bool LogIfError(int severity) const;

 private:
  friend Status CopyStatus(const Status& source);
  struct Rep {
    std::string error_message;
    std::string stack_trace;
    int code;
    int logged_code;
  };
  Rep* rep_ = nullptr;
};

// An error in every case: the source's record when it is an error (the source
// becomes OK), else a new error of code kUnknown and logged code 0.
Status MakeErrorStatus(Status&& source);

// The same status: a new record with the source's code, call-site number,
// message and stack trace, for readers that hold a status they may not move.
Status CopyStatus(const Status& source);

// An error for a failed system call, to be made right after it: ENOENT gives
// kNotFound, ENOSPC kResourceExhausted, any other errno kUnknown.
Status MakeErrnoStatus(int logged_code);

// MakeErrnoStatus with the message "<name>: <operation>(): <errno text>".
Status MakeNamedErrnoStatus(const std::string& name, const char* operation, int logged_code);

// The canonical code of an errno value, as MakeErrnoStatus maps it.
int CanonicalCodeOfErrno(int error_number);

}  // namespace common
}  // namespace carmo_vzd_offline

// Returns the status of `expr` from the enclosing function when it is an
// error.
#define VZD_RETURN_IF_ERROR(expr)                                         \
  do {                                                                    \
    ::carmo_vzd_offline::common::Status vzd_status_ = (expr);             \
    if (!vzd_status_.ok()) return vzd_status_;                            \
  } while (0)

#endif  // VZD_OFFLINE_COMMON_STATUS_H_
