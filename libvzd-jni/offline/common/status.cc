/*
 * Manages the record behind a Status and turns errno values into such records. A null rep_ means
 * OK, and the accessors then answer with fixed values; any other rep_ belongs to one Status, which
 * deletes it. Moves hand the record on, and CopyStatus duplicates it. The makers that use errno
 * read it themselves, so no other call may come between the failure and them.
 */
#include "offline/common/status.h"

#include <errno.h>
#include <string.h>

#include <utility>

#include "base/logging.h"
#include "offline/common/statusor.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

// The fixed texts of an OK status are made on first use and never freed, so
// every call returns the same object.
const std::string& ErrorOfOk() {
  static const std::string* text = new std::string("Tried to call error() on successful status");
  return *text;
}

const std::string& StacktraceOfOk() {
  static const std::string* text =
      new std::string("Tried to call stacktrace() on successful status");
  return *text;
}

const std::string& LoggedCodeOfOk() {
  static const std::string* text =
      new std::string("Tried to call logged_code() on successful status");
  return *text;
}

}  // namespace

Status::Status(int code, int logged_code) : rep_(new Rep{std::string(), std::string(), code, logged_code}) {}

Status::Status(int code, int logged_code, std::string error_message)
    : rep_(new Rep{std::move(error_message), std::string(), code, logged_code}) {}

Status& Status::operator=(Status&& other) noexcept {
  // On self-assignment the delete would free the record that is about to be kept.
  if (this != &other) {
    delete rep_;
    rep_ = other.rep_;
    other.rep_ = nullptr;
  }
  return *this;
}

Status::~Status() { delete rep_; }

int Status::code() const { return rep_ == nullptr ? kOk : rep_->code; }

// The reference points into the record, so for an error it lasts only until this Status is
// destroyed, moved from or assigned to.
const std::string& Status::error() const {
  return rep_ == nullptr ? ErrorOfOk() : rep_->error_message;
}

const std::string& Status::stacktrace() const {
  return rep_ == nullptr ? StacktraceOfOk() : rep_->stack_trace;
}

int Status::logged_code() const {
  if (rep_ == nullptr) {
    LoggedCodeOfOk();
    return kOkLoggedCode;
  }
  return rep_->logged_code;
}

bool Status::LogIfError(int severity) const {
  if (ok()) return false;
  if (severity > base_logging::ERROR) {
    LogMessage("carmo/vzd/offline/common/status", 75, kLogTag, severity).stream()
        << error() << "\n"
        << stacktrace();
  }
  return true;
}

Status CopyStatus(const Status& source) {
  Status copy;
  if (source.rep_ != nullptr) copy.rep_ = new Status::Rep(*source.rep_);
  return copy;
}

Status MakeErrorStatus(Status&& source) {
  if (source.ok()) return Status(kUnknown, 0);
  return std::move(source);
}

// Other values lose their meaning: EACCES gives kUnknown, not kPermissionDenied.
int CanonicalCodeOfErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return kNotFound;
    case ENOSPC:
      return kResourceExhausted;
    default:
      return kUnknown;
  }
}

Status MakeErrnoStatus(int logged_code) { return Status(CanonicalCodeOfErrno(errno), logged_code); }

Status MakeNamedErrnoStatus(const std::string& name, const char* operation, int logged_code) {
  // Saved first, because building the message allocates and may change errno. A failed open gives,
  // for example, "a.bin: open(): No such file or directory".
  const int error_number = errno;
  return Status(CanonicalCodeOfErrno(error_number), logged_code,
                name + ": " + operation + "(): " + strerror(error_number));
}

namespace internal {
const Status& OkStatus() {
  static const Status* ok = new Status();
  return *ok;
}
}  // namespace internal

}  // namespace common
}  // namespace carmo_vzd_offline
