/*
 * Checks Status, an error value with a code and a logged code, and StatusOr, which holds either a
 * value or such an error. The first tests pin how a status is stored, moved, copied and built from
 * errno, then how LogIfError acts by severity, with the aborting case run as a death test. The
 * rest cover the way between the two types, ending with the macros that hand an inner error out of
 * the enclosing function. Errno, the log records and stderr are process-wide, so tests set or
 * drain them first.
 */
#include "offline/common/status.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "offline/common/statusor.h"
#include "orvane/log_capture.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

TEST(StatusTest, OkStatus) {
  Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(kOk, ok.code());
  EXPECT_EQ(9999, ok.logged_code());
  EXPECT_EQ("Tried to call error() on successful status", ok.error());
  EXPECT_EQ("Tried to call stacktrace() on successful status", ok.stacktrace());
  EXPECT_EQ(&ok.error(), &Status().error());  // one process-wide text
  EXPECT_EQ(&ok.stacktrace(), &Status().stacktrace());
  // A Status is one pointer wide; a data member added beside that pointer fails here.
  EXPECT_EQ(sizeof(void*), sizeof(Status));
}

TEST(StatusTest, ErrorHasEmptyTexts) {
  Status s(2, 56);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(2, s.code());
  EXPECT_EQ(56, s.logged_code());
  EXPECT_EQ("", s.error());
  EXPECT_EQ("", s.stacktrace());
}

TEST(StatusTest, MovingTakesTheRecord) {
  Status a(3, 7);
  Status b(std::move(a));
  EXPECT_TRUE(a.ok());  // NOLINT(bugprone-use-after-move): moved-from is OK by design
  EXPECT_EQ(7, b.logged_code());
  Status c(2, 1);
  c = std::move(b);  // frees c's old record
  EXPECT_TRUE(b.ok());  // NOLINT
  EXPECT_EQ(3, c.code());
  EXPECT_EQ(7, c.logged_code());
}

TEST(StatusTest, MakeErrorStatus) {
  Status ok;
  Status from_ok = MakeErrorStatus(std::move(ok));
  EXPECT_EQ(2, from_ok.code());
  EXPECT_EQ(0, from_ok.logged_code());

  Status err(8, 44);
  // The address is taken before the move, so finding it again afterwards proves that the record
  // itself changed hands.
  const std::string* record_text = &err.error();
  Status moved = MakeErrorStatus(std::move(err));
  EXPECT_TRUE(err.ok());  // NOLINT
  EXPECT_EQ(8, moved.code());
  EXPECT_EQ(44, moved.logged_code());
  EXPECT_EQ(record_text, &moved.error());  // the same record, not a copy
}

TEST(StatusTest, CopyStatus) {
  EXPECT_TRUE(CopyStatus(Status()).ok());
  const Status err(8, 44, "no index");
  Status copy = CopyStatus(err);
  EXPECT_EQ(8, copy.code());
  EXPECT_EQ(44, copy.logged_code());
  EXPECT_EQ("no index", copy.error());
  EXPECT_NE(&err.error(), &copy.error());  // its own record
  EXPECT_EQ(8, err.code());
}

TEST(StatusTest, ErrnoMapping) {
  const struct {
    int error_number;
    int code;
  } kCases[] = {{ENOENT, 5}, {ENOSPC, 8}, {EACCES, 2}, {EIO, 2}, {EEXIST, 2}, {0, 2}};
  for (const auto& c : kCases) {
    // MakeErrnoStatus reads errno, so nothing that could overwrite it may come between these two
    // lines.
    errno = c.error_number;
    Status s = MakeErrnoStatus(31);
    EXPECT_EQ(c.code, s.code()) << c.error_number;
    EXPECT_EQ(31, s.logged_code());
    EXPECT_EQ("", s.error());
  }
}

TEST(StatusTest, ErrnoOfRealFailures) {
  ASSERT_LT(open("/nonexistent-dir/missing-file", O_RDONLY), 0);
  EXPECT_EQ(kNotFound, MakeErrnoStatus(1).code());
  // On Linux a write to /dev/full fails with ENOSPC; where the device cannot be opened the step is
  // skipped.
  int full = open("/dev/full", O_WRONLY);
  if (full >= 0) {
    ASSERT_LT(write(full, "x", 1), 0);
    EXPECT_EQ(kResourceExhausted, MakeErrnoStatus(2).code());
    close(full);
  }
  // Root may be allowed to open this file, so the EACCES is expected of other users only.
  if (geteuid() != 0) {
    ASSERT_LT(open("/proc/1/mem", O_RDONLY), 0);
    EXPECT_EQ(kUnknown, MakeErrnoStatus(3).code());
  }
}

TEST(StatusTest, LogIfErrorAtErrorSeverityLogsNothing) {
  // Drops records left by earlier tests, so the last check sees only those made here.
  orvane_platform::TakeLogRecords();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(Status(2, 5).LogIfError(2));
  EXPECT_FALSE(Status().LogIfError(2));
  EXPECT_FALSE(Status().LogIfError(3));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST(StatusDeathTest, LogIfErrorFatalAborts) {
  EXPECT_EXIT(Status(2, 5).LogIfError(3), testing::KilledBySignal(SIGABRT),
              testing::HasSubstr("native : status:75 \n\n"));
}

TEST(StatusOrTest, ValueAndError) {
  StatusOr<int64_t> v(int64_t{42});
  EXPECT_TRUE(v.ok());
  EXPECT_EQ(0, v.index());
  EXPECT_TRUE(v.status().ok());
  EXPECT_EQ(42, *v);

  StatusOr<int64_t> e(Status(2, 9));
  EXPECT_FALSE(e.ok());
  EXPECT_EQ(1, e.index());
  EXPECT_EQ(9, e.status().logged_code());
  Status out = std::move(e).status();
  EXPECT_EQ(9, out.logged_code());
}

TEST(StatusOrTest, NeverHoldsOk) {
  StatusOr<std::string> s{Status()};
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(2, s.status().code());
  EXPECT_EQ(0, s.status().logged_code());
}

TEST(StatusOrTest, OwnedPointersAndBool) {
  StatusOr<std::unique_ptr<int>> p(std::make_unique<int>(5));
  ASSERT_TRUE(p.ok());
  std::unique_ptr<int> taken = std::move(p).value();
  EXPECT_EQ(5, *taken);
  // A held false is still a value: ok() asks which slot is filled, not what it contains.
  StatusOr<bool> b(false);
  EXPECT_TRUE(b.ok());
  EXPECT_FALSE(*b);
}

Status Inner(bool fail) { return fail ? Status(2, 17) : Status(); }
// The macro returns a Status, which converts to the StatusOr<int> result. Twice(4) sets v to 4 and
// yields 8; an error input leaves before the doubling.
StatusOr<int> Twice(StatusOr<int> in) {
  int v = 0;
  VZD_ASSIGN_OR_RETURN(v, std::move(in));
  return 2 * v;
}
Status Outer(bool fail) {
  VZD_RETURN_IF_ERROR(Inner(fail));
  return Status(3, 1);
}

TEST(StatusOrTest, ReturnMacros) {
  EXPECT_EQ(17, Outer(true).logged_code());
  EXPECT_EQ(1, Outer(false).logged_code());
  EXPECT_EQ(8, *Twice(4));
  EXPECT_EQ(17, Twice(Status(2, 17)).status().logged_code());
}

TEST(StatusOrDeathTest, ValueOfErrorStops) {
  StatusOr<int> e(Status(2, 1));
  EXPECT_EXIT((void)e.value(), testing::KilledBySignal(SIGABRT), "Check failed: ok()");
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
