// StatusOr<T>: a value or an error Status, never an OK status. A StatusOr
// built from a Status goes through MakeErrorStatus, so one made from an OK
// status holds the error (kUnknown, 0).
//
//   StatusOr<std::unique_ptr<Reader>> reader = OpenReader(path);
//   if (!reader.ok()) return std::move(reader).status();
//   (*reader)->Read(...);
#ifndef VZD_OFFLINE_COMMON_STATUSOR_H_
#define VZD_OFFLINE_COMMON_STATUSOR_H_

#include <type_traits>
#include <utility>
#include <variant>

#include "base/logging.h"
#include "offline/common/status.h"

namespace carmo_vzd_offline {
namespace common {

namespace internal {
// The status a value-holding StatusOr reports.
const Status& OkStatus();
}  // namespace internal

template <typename T>
class StatusOr {
 public:
  // Slot indexes: a value, an error, or empty while an assignment replaces it.
  static constexpr int kValueIndex = 0;
  static constexpr int kErrorIndex = 1;
  static constexpr int kEmptyIndex = 2;

  StatusOr(const T& value) : slot_(std::in_place_index<0>, value) {}  // NOLINT
  StatusOr(T&& value) : slot_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  StatusOr(Status&& status)  // NOLINT
      : slot_(std::in_place_index<1>, MakeErrorStatus(std::move(status))) {}
  template <typename U,
            typename = std::enable_if_t<std::is_constructible<T, U&&>::value &&
                                        !std::is_same<std::decay_t<U>, T>::value &&
                                        !std::is_same<std::decay_t<U>, Status>::value &&
                                        !std::is_same<std::decay_t<U>, StatusOr>::value>>
  StatusOr(U&& value) : slot_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT

  StatusOr(StatusOr&&) = default;
  StatusOr& operator=(StatusOr&&) = default;

  bool ok() const { return slot_.index() == kValueIndex; }
  // 0 value, 1 error, 2 empty.
  int index() const { return slot_.valueless_by_exception() ? kEmptyIndex : static_cast<int>(slot_.index()); }

  // OK when a value is held.
  const Status& status() const& {
    return ok() ? internal::OkStatus() : std::get<kErrorIndex>(slot_);
  }
  // Moves the error out (through MakeErrorStatus); an error in every case.
  Status status() && {
    if (ok()) return MakeErrorStatus(Status());
    return MakeErrorStatus(std::move(std::get<kErrorIndex>(slot_)));
  }

  // The value; taking it from an error stops the process.
  const T& value() const& {
    CheckHasValue();
    return std::get<kValueIndex>(slot_);
  }
  T& value() & {
    CheckHasValue();
    return std::get<kValueIndex>(slot_);
  }
  T&& value() && {
    CheckHasValue();
    return std::move(std::get<kValueIndex>(slot_));
  }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

 private:
  void CheckHasValue() const { CHECK(ok()) << "StatusOr holds no value"; }

  std::variant<T, Status> slot_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

// Assigns the value of the StatusOr `expr` to `lhs`, or returns its error
// from the enclosing function.
#define VZD_ASSIGN_OR_RETURN(lhs, expr) \
  VZD_ASSIGN_OR_RETURN_IMPL_(VZD_STATUS_CONCAT_(vzd_statusor_, __LINE__), lhs, expr)
#define VZD_STATUS_CONCAT_INNER_(a, b) a##b
#define VZD_STATUS_CONCAT_(a, b) VZD_STATUS_CONCAT_INNER_(a, b)
#define VZD_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, expr)       \
  auto tmp = (expr);                                     \
  if (!tmp.ok()) return std::move(tmp).status();         \
  lhs = std::move(tmp).value()

#endif  // VZD_OFFLINE_COMMON_STATUSOR_H_
