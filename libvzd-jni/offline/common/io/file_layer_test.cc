// The system-call wrappers, whole-file functions and file readers and writers.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_util.h"
#include "offline/common/io/posix_file.h"
#include "offline/common/io/syscalls.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using testing_support::FaultInjectingSyscalls;
using testing_support::Op;
using testing_support::ScopedTempDir;

// Gives an empty string for a missing file as well as for an empty one, so a comparison with ""
// does not prove that the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes past the Syscalls under test, so preparing a file uses up none of the numbered calls of a
// FaultInjectingSyscalls. The stream closes on return, which makes the bytes visible to the next
// reader.
void Spit(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  // Directory iteration has no defined order, so the names are sorted to be comparable with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the entries of Linux's /proc/self/fd. The descriptor that the iteration itself holds is
// counted too, so a result is only good for comparison with another result of this function.
int OpenDescriptorCount() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += !e.path().empty();
  return n;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
  return st.st_mode & 07777;
}

// gtest builds a new fixture for each test, so directories and call counts are not shared between
// tests. No failure is set on `sys_`, which therefore acts as the real calls; tests that inject
// failures make their own instance, whose calls count from 0.
class FileLayerTest : public ::testing::Test {
 protected:
  // The path is empty when mkdtemp failed, and Join would then name files in the root directory. A
  // fatal failure in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  ScopedTempDir dir_;
  FaultInjectingSyscalls sys_;
};

TEST_F(FileLayerTest, EintrIsRetriedExceptForClose) {
  const std::string path = dir_.Join("f");
  Spit(path, "abcdef");
  struct Case {
    const char* name;
    Op op;
    // Gets the instance that holds the injected failure. Set-up and clean-up inside the lambdas
    // use the `::` functions or the standard library, so they do not disturb the counts.
    std::function<bool(Syscalls&)> call;  // true on success
  };
  const Case cases[] = {
      {"open", Op::kOpen,
       [&](Syscalls& s) {
         int fd = OpenRetryingEintr(s, path.c_str(), O_RDONLY);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }},
      {"pread", Op::kPRead,
       [&](Syscalls& s) {
         int fd = ::open(path.c_str(), O_RDONLY);
         char buf[6];
         bool ok = PReadFully(s, fd, buf, 6, 0) == 6 && std::string(buf, 6) == "abcdef";
         ::close(fd);
         return ok;
       }},
      {"write", Op::kWrite,
       [&](Syscalls& s) {
         int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         bool ok = WriteFully(s, fd, "gh", 2) == 2;
         ::close(fd);
         // The file is opened for appending, so if both attempts had written, it would end in
         // "ghgh".
         return ok && Slurp(path) == "abcdefgh";
       }},
      {"fsync", Op::kFSync,
       [&](Syscalls& s) {
         int fd = ::open(path.c_str(), O_RDONLY);
         bool ok = FSyncRetryingEintr(s, fd) == 0;
         ::close(fd);
         return ok;
       }},
      {"stat", Op::kStat,
       [&](Syscalls& s) {
         struct stat st;
         return StatRetryingEintr(s, path.c_str(), &st) == 0;
       }},
      {"mkdir", Op::kMkDir,
       [&](Syscalls& s) { return MkDirRetryingEintr(s, dir_.Join("d").c_str(), 0700) == 0; }},
      {"access", Op::kAccess,
       [&](Syscalls& s) { return AccessRetryingEintr(s, path.c_str(), F_OK) == 0; }},
      {"readahead", Op::kReadAhead,
       [&](Syscalls& s) {
         int fd = ::open(path.c_str(), O_RDONLY);
         bool ok = ReadAheadRetryingEintr(s, fd, 0, 6) == 0;
         ::close(fd);
         return ok;
       }},
      {"seek", Op::kSeek,
       [&](Syscalls& s) {
         int fd = ::open(path.c_str(), O_RDONLY);
         // The write case has already grown the file from 6 to 8 bytes, so the expected length is
         // asked for instead of being written out.
         bool ok = EndPosition(s, fd) == static_cast<int64_t>(std::filesystem::file_size(path));
         ::close(fd);
         return ok;
       }},
      {"rename, unlink", Op::kRename,
       [&](Syscalls& s) {
         const std::string other = dir_.Join("g");
         Spit(other, "x");
         // The injected failure hits the rename alone; the unlink then removes the renamed file
         // without a retry.
         return RenameRetryingEintr(s, other.c_str(), dir_.Join("h").c_str()) == 0 &&
                UnlinkRetryingEintr(s, dir_.Join("h").c_str()) == 0;
       }},
      {"rmdir", Op::kRmDir,
       [&](Syscalls& s) {
         ::mkdir(dir_.Join("e").c_str(), 0700);
         return RmDirRetryingEintr(s, dir_.Join("e").c_str()) == 0;
       }},
      {"make temp", Op::kMakeTemp,
       [&](Syscalls& s) {
         // The name is written into the template, so it must be a writable buffer. The injected
         // failure comes before the real call and leaves the X characters in place for the retry.
         std::string t = dir_.Join("t.XXXXXX");
         int fd = MakeTempRetryingEintr(s, &t[0]);
         if (fd >= 0) ::close(fd);
         return fd >= 0 && ::unlink(t.c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    sys.FailCall(c.op, 0, EINTR);
    EXPECT_TRUE(c.call(sys)) << c.name;
    // The interrupted call and its repeat. For pread and write the repeat moves all the bytes at
    // once, so there is no third call.
    EXPECT_EQ(2, sys.calls(c.op)) << c.name;
  }
  // An interrupted close is not repeated: the descriptor is gone.
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kClose, 0, EINTR);
  const int fd = ::open(path.c_str(), O_RDONLY);
  // The double closes the descriptor before it reports EINTR. A repeated close could hit another
  // file that had been given the same number in the meantime.
  EXPECT_EQ(-1, CloseFile(sys, fd));
  EXPECT_EQ(EINTR, errno);
  EXPECT_EQ(1, sys.calls(Op::kClose));
}

TEST_F(FileLayerTest, PReadFullyAndWriteFullyLoopOverShortTransfers) {
  // A write that the kernel cuts short is continued.
  class ShortWrites : public Syscalls {
   public:
    ssize_t Write(int fd, const void* b, size_t n) override {
      // Ten bytes therefore take four writes, of 3, 3, 3 and 1; the loop has to advance both the
      // pointer and the remaining count.
      return Syscalls::Write(fd, b, n > 3 ? 3 : n);
    }
    ssize_t PRead(int fd, void* b, size_t n, int64_t off) override {
      // Seven bytes from offset 3 arrive as 2, 2, 2 and 1, so the file offset has to move on with
      // each read.
      return Syscalls::PRead(fd, b, n > 2 ? 2 : n, off);
    }
  } sys;
  const std::string path = dir_.Join("f");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
  EXPECT_EQ(10, WriteFully(sys, fd, "0123456789", 10));
  char buf[16] = {};
  EXPECT_EQ(7, PReadFully(sys, fd, buf, 7, 3));
  EXPECT_EQ("3456789", std::string(buf, 7));
  // Only 3 bytes lie between offset 7 and the end, so they arrive as 2 and 1, and the shortfall
  // from 16 is not an error.
  EXPECT_EQ(3, PReadFully(sys, fd, buf, 16, 7));  // end of file: bytes so far
  EXPECT_EQ(10, GetFileLength(sys, fd));
  EXPECT_EQ(10, EndPosition(sys, fd));
  // Positioned reads do not move the file offset, so it still stands at 10, where the writes left
  // it.
  EXPECT_EQ(10, CurrentPosition(sys, fd));
  ::close(fd);
  // The descriptor is closed by now, so its length can't be read.
  EXPECT_EQ(-1, GetFileLength(sys, fd));
  EXPECT_GT(AvailableBytes(sys, dir_.path().c_str()), 0);
  EXPECT_EQ(-1, AvailableBytes(sys, dir_.Join("missing").c_str()));
}

TEST_F(FileLayerTest, SyncDirectory) {
  EXPECT_EQ(0, SyncDirectory(sys_, dir_.path().c_str()));
  {  // no syncfs on this kernel: a global sync
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kSyncFs, 0, ENOSYS);
    EXPECT_EQ(0, SyncDirectory(sys, dir_.path().c_str()));
    EXPECT_EQ(1, sys.calls(Op::kSync));
    EXPECT_EQ(1, sys.calls(Op::kClose));
  }
  {  // any other failure keeps its errno across the close
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kSyncFs, 0, EIO);
    // Close fails as well, with a different errno, so finding EIO below proves that the first
    // error is the one reported.
    sys.FailCall(Op::kClose, 0, EBADF);
    EXPECT_EQ(-1, SyncDirectory(sys, dir_.path().c_str()));
    EXPECT_EQ(EIO, errno);
    // Sync returns nothing, so falling back to it here would hide a real I/O error. Of the
    // failures tried in this test, only ENOSYS leads to it.
    EXPECT_EQ(0, sys.calls(Op::kSync));
    EXPECT_EQ(1, sys.calls(Op::kClose));
  }
  {  // interrupted syncfs is retried
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kSyncFs, 0, EINTR);
    EXPECT_EQ(0, SyncDirectory(sys, dir_.path().c_str()));
    EXPECT_EQ(2, sys.calls(Op::kSyncFs));
  }
  EXPECT_EQ(-1, SyncDirectory(sys_, dir_.Join("missing").c_str()));
  EXPECT_EQ(ENOENT, errno);
}

TEST_F(FileLayerTest, SyncFile) {
  const std::string path = dir_.Join("f");
  Spit(path, "bytes");
  struct Case {
    const char* name;
    Op op;  // the call to fail
    int error;
    int result;
    int fsyncs;
  } cases[] = {
      {"synced", Op::kMkDir, EIO, 0, 1},
      {"interrupted fsync is retried", Op::kFSync, EINTR, 0, 2},
      {"fsync fails", Op::kFSync, EIO, -1, 1},
      {"no space for the write-back", Op::kFSync, ENOSPC, -1, 1},
      {"open fails", Op::kOpen, EACCES, -1, 0},
      {"close fails", Op::kClose, EIO, -1, 1},
  };
  const int open_before = OpenDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingSyscalls sys;
    // In the "synced" case the failure is set on MkDir, which syncing a file does not need, so
    // that case runs without a failure.
    sys.FailCall(c.op, 0, c.error);
    // Cleared so that an errno left by an earlier case can't satisfy the check below.
    errno = 0;
    EXPECT_EQ(c.result, SyncFile(sys, path.c_str()));
    if (c.result != 0) {
      EXPECT_EQ(c.error, errno);
    }
    EXPECT_EQ(c.fsyncs, sys.calls(Op::kFSync));
    // A file that was opened is closed exactly once, also after a failed fsync; a failed open
    // leaves nothing to close.
    EXPECT_EQ(c.op == Op::kOpen ? 0 : 1, sys.calls(Op::kClose));
    // The double really closes the descriptor even when it reports a failed close, so the count
    // must be back where it started in every case.
    EXPECT_EQ(open_before, OpenDescriptorCount());
  }
  EXPECT_EQ("bytes", Slurp(path));
  EXPECT_EQ(-1, SyncFile(sys_, dir_.Join("missing").c_str()));
  EXPECT_EQ(ENOENT, errno);
}

TEST_F(FileLayerTest, ReadFileToString) {
  const std::string path = dir_.Join("f");
  // Not empty at first, so that reading an empty file shows that old contents are replaced and not
  // kept or added to.
  std::string out = "stale";
  Spit(path, "");
  ASSERT_TRUE(ReadFileToString(sys_, path, &out).ok());
  EXPECT_EQ("", out);
  Spit(path, "hello world");
  ASSERT_TRUE(ReadFileToString(sys_, path, &out).ok());
  EXPECT_EQ("hello world", out);

  struct Case {
    Op op;
    int error;
    // Each failing step has its own number, so a logged status tells where the read stopped: 53
    // for the open, 54 for the fstat, 55 for a read error, 56 for an early end and 57 for the
    // close.
    int logged_code;
    int code;
  };
  const Case cases[] = {
      {Op::kOpen, ENOENT, 53, kNotFound}, {Op::kFStat, EIO, 54, kUnknown},
      {Op::kPRead, EIO, 55, kUnknown},    {Op::kPRead, 0, 56, kUnknown},  // end of file early
      {Op::kClose, EIO, 57, kUnknown},
  };
  const int fds_before = OpenDescriptorCount();
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    // For PRead an error of 0 makes the call return 0. The file then ends before the 11 bytes that
    // fstat announced, which is reported as 56 and not as a short string.
    sys.FailCall(c.op, 0, c.error);
    Status s = ReadFileToString(sys, path, &out);
    EXPECT_EQ(c.logged_code, s.logged_code());
    EXPECT_EQ(c.code, s.code()) << c.logged_code;
    EXPECT_EQ(fds_before, OpenDescriptorCount()) << "descriptor leaked: " << c.logged_code;
  }
  Status missing = ReadFileToString(sys_, dir_.Join("missing"), &out);
  EXPECT_EQ(53, missing.logged_code());
  EXPECT_EQ(kNotFound, missing.code());
}

TEST_F(FileLayerTest, WriteFileInPlaceRemovesAPartialTarget) {
  const std::string path = dir_.Join("f");
  ASSERT_TRUE(WriteFile(sys_, path, "abc", 3).ok());
  EXPECT_EQ("abc", Slurp(path));
  ASSERT_TRUE(WriteFile(sys_, path, "x", 1).ok());  // truncates
  EXPECT_EQ("x", Slurp(path));

  struct Case {
    Op op;
    int error;
    int logged_code;
    int code;
  };
  const Case cases[] = {
      {Op::kOpen, EACCES, 58, kUnknown},
      {Op::kWrite, ENOSPC, 59, kResourceExhausted},
      {Op::kClose, EIO, 60, kUnknown},
  };
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    sys.FailCall(c.op, 0, c.error);
    Status s = WriteFile(sys, path, "data", 4);
    EXPECT_EQ(c.logged_code, s.logged_code());
    // Running out of space is told apart from other write errors: ENOSPC becomes
    // kResourceExhausted, while EACCES and EIO become kUnknown.
    EXPECT_EQ(c.code, s.code());
    // Opening truncates, so after a later failure the old contents are gone and the partial file
    // is removed. A failed open has changed nothing, and the file must stay.
    if (c.op != Op::kOpen) {
      EXPECT_FALSE(std::filesystem::exists(path)) << c.logged_code;
      // Puts a file back so that the next case starts with an existing target again.
      Spit(path, "x");
    }
  }
  EXPECT_EQ(58, WriteFile(sys_, dir_.Join("no/such/dir"), "a", 1).logged_code());
}

TEST_F(FileLayerTest, WriteFileAtomicallyReplacesTheTarget) {
  const std::string path = dir_.Join("target");
  Spit(path, "old");
  ASSERT_TRUE(WriteFileAtomically(sys_, path, "new contents", 12).ok());
  EXPECT_EQ("new contents", Slurp(path));
  // The listing would also show a temporary file left beside the target, so this checks that the
  // rename used it up.
  EXPECT_EQ(std::vector<std::string>{"target"}, Names(dir_.path()));
  // The temporary name is the target's plus six characters.
  ASSERT_GE(sys_.calls(Op::kMakeTemp), 1);
}

// Each failing step of an atomic write: its logged code, the target left
// alone before the rename, and no temporary file left in any case.
TEST_F(FileLayerTest, WriteFileAtomicallyFailuresLeaveNothingBehind) {
  struct Case {
    Op op;
    int nth;
    int error;
    int logged_code;
    int code;
    // True for failures after the rename. The call then returns an error although the new bytes
    // are in place, so a caller can't take every error to mean that the old contents remain.
    bool target_replaced;
  };
  const Case cases[] = {
      {Op::kMakeTemp, 0, ENOSPC, 61, kResourceExhausted, false},
      {Op::kWrite, 0, ENOSPC, 62, kResourceExhausted, false},
      {Op::kFSync, 0, EIO, 63, kUnknown, false},
      {Op::kClose, 0, EIO, 64, kUnknown, false},
      {Op::kRename, 0, ENOENT, 65, kNotFound, false},
      {Op::kOpen, 0, EACCES, 66, kUnknown, true},  // opening the directory to sync it
      {Op::kSyncFs, 0, EIO, 66, kUnknown, true},
  };
  const std::string path = dir_.Join("target");
  const int fds_before = OpenDescriptorCount();
  for (const Case& c : cases) {
    // Written anew for each case, because the cases that fail after the rename leave "new" behind.
    Spit(path, "old");
    FaultInjectingSyscalls sys;
    // Call 0 of Open is the one for the directory, since the temporary file is created through
    // MakeTemp and not through Open.
    sys.FailCall(c.op, c.nth, c.error);
    Status s = WriteFileAtomically(sys, path, "new", 3);
    EXPECT_EQ(c.logged_code, s.logged_code());
    EXPECT_EQ(c.code, s.code()) << c.logged_code;
    EXPECT_EQ(c.target_replaced ? "new" : "old", Slurp(path)) << c.logged_code;
    EXPECT_EQ(std::vector<std::string>{"target"}, Names(dir_.path())) << c.logged_code;
    EXPECT_EQ(fds_before, OpenDescriptorCount())
        << "descriptor leaked: " << c.logged_code;
  }
}

// Whatever call fails, the target holds either all of the old or all of the
// new bytes, and no temporary file is left.
TEST_F(FileLayerTest, WriteFileAtomicallySurvivesAFailureAtEveryCall) {
  const std::string path = dir_.Join("target");
  const std::string data(100000, 'n');
  Spit(path, "old");
  FaultInjectingSyscalls probe;
  // A run without failures counts the calls. The loop below repeats the same write and fails call
  // 0, then call 1, and so on, which reaches each step without naming it.
  ASSERT_TRUE(WriteFileAtomically(probe, path, data.data(), data.size()).ok());
  const int calls = probe.total_calls();
  // Guards against a loop that would pass because it had almost nothing to try.
  ASSERT_GT(calls, 5);
  for (int k = 0; k < calls; ++k) {
    Spit(path, "old");
    FaultInjectingSyscalls sys;
    // EIO is used because EINTR would be retried by the wrappers and the failure would not get
    // through.
    sys.FailOperation(k, EIO);
    Status s = WriteFileAtomically(sys, path, data.data(), data.size());
    const std::string now = Slurp(path);
    EXPECT_TRUE(now == "old" || now == data) << k;
    // Code 66 stands for the directory sync after the rename, where the new bytes are already in
    // place. With any other error the rename has not taken effect, so the target must still be
    // "old".
    if (!s.ok() && s.logged_code() != 66) {
      EXPECT_EQ("old", now) << k;
    }
    EXPECT_EQ(std::vector<std::string>{"target"}, Names(dir_.path())) << k;
  }
}

TEST_F(FileLayerTest, WriteFileAtomicallyWithRetryTriesOnceMore) {
  const std::string path = dir_.Join("target");
  {
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kRename, 0, EBUSY);
    EXPECT_TRUE(WriteFileAtomicallyWithRetry(sys, path, "ab", 2).ok());
    EXPECT_EQ("ab", Slurp(path));
    // Two temporary files show that the retry starts the whole write over instead of repeating
    // only the rename.
    EXPECT_EQ(2, sys.calls(Op::kMakeTemp));
  }
  {
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kRename, 0, EBUSY);
    // Call 1 of MakeTemp belongs to the second attempt, so both attempts fail, each at a different
    // step: the rename would give 65, the temporary file gives 61.
    sys.FailCall(Op::kMakeTemp, 1, ENOSPC);
    Status s = WriteFileAtomicallyWithRetry(sys, path, "cd", 2);
    EXPECT_EQ(61, s.logged_code());  // the second attempt's error
    // Still the contents from the block above, since neither attempt got past its rename.
    EXPECT_EQ("ab", Slurp(path));
  }
}

// Files are created 0600, whatever creates them.
TEST_F(FileLayerTest, CreatedFilesAreOwnerReadWriteOnly) {
  // With a umask of 0 the kernel takes no bits away, so the modes seen below are exactly those
  // asked for at creation. The umask belongs to the whole process, hence the restore afterwards.
  const mode_t old_umask = ::umask(0);
  ASSERT_TRUE(WriteFile(sys_, dir_.Join("in_place"), "a", 1).ok());
  ASSERT_TRUE(WriteFileAtomically(sys_, dir_.Join("atomic"), "a", 1).ok());
  // The writer is a temporary, destroyed at the end of the statement, which closes the file.
  ASSERT_NE(nullptr, OpenPosixFileWriter(dir_.Join("writer"), kWriterTruncate, sys_));
  ASSERT_NE(nullptr, OpenPosixFileWriter(dir_.Join("appender"), kWriterAppend, sys_));
  ::umask(old_umask);
  for (const char* name : {"in_place", "atomic", "writer", "appender"}) {
    EXPECT_EQ(0600u, ModeOf(dir_.Join(name))) << name;
  }
}

TEST_F(FileLayerTest, PosixFileReaderReadsAtTheEndOfTheFile) {
  const std::string path = dir_.Join("f");
  Spit(path, "0123456789");
  std::unique_ptr<Reader> reader = OpenPosixFileReader(path, sys_);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(10, reader->Size());
  struct Case {
    int64_t offset, length;
    int logged_code;  // 9999: OK
  };
  const Case cases[] = {
      {0, 10, 9999}, {9, 1, 9999}, {10, 0, 9999}, {50, 0, 9999}, {3, 4, 9999},
      {-1, 1, 49},   {0, -1, 49},  {8, 5, 51},    {10, 1, 51},   {11, 1, 51},
  };
  // A read of length 0 succeeds even at offset 50 of the 10-byte file. A negative offset or length
  // gives 49, and a range past the end gives 51: {8, 5} would need 13 bytes.
  for (const Case& c : cases) {
    char buf[16] = {};
    Status s = reader->Read(c.offset, c.length, buf);
    EXPECT_EQ(c.logged_code, s.logged_code()) << c.offset << "," << c.length;
    // substr throws when the offset lies past the end of the string, so the empty read at 50 must
    // not get there.
    if (s.ok() && c.length > 0) {
      EXPECT_EQ(std::string("0123456789").substr(c.offset, c.length), std::string(buf, c.length));
    }
  }
  struct BlockCase {
    int64_t offset, length;
    bool valid;
  };
  // ReadBlock is stricter than Read about empty ranges: length 0 is accepted at offset 3 but
  // refused at 10, the end of the file. {9, 2} is refused because 9 + 2 = 11 exceeds the size.
  const BlockCase blocks[] = {{0, 10, true},  {9, 1, true},   {3, 0, true},   {10, 0, false},
                              {0, 11, false}, {-1, 1, false}, {5, -1, false}, {9, 2, false}};
  for (const BlockCase& c : blocks) {
    std::unique_ptr<MemBlock> block = reader->ReadBlock(c.offset, c.length);
    EXPECT_EQ(c.valid, block != nullptr) << c.offset << "," << c.length;
    if (block != nullptr) {
      EXPECT_EQ(std::string("0123456789").substr(c.offset, c.length),
                block->AsStringPiece().ToString());
    }
  }
}

TEST_F(FileLayerTest, PosixFileReaderFailures) {
  const std::string path = dir_.Join("f");
  Spit(path, "0123456789");
  EXPECT_EQ(nullptr, OpenPosixFileReader(dir_.Join("missing"), sys_));
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kOpen, 0, EINTR);
  std::unique_ptr<Reader> reader = OpenPosixFileReader(path, sys);
  ASSERT_NE(nullptr, reader);
  // Failures can be added while the reader is open, since it keeps calling `sys`. The numbers
  // count from the creation of `sys`: Read below makes PRead call 0 and ReadBlock makes call 1.
  sys.FailCall(Op::kPRead, 0, EIO);
  char buf[4];
  Status s = reader->Read(0, 4, buf);
  EXPECT_EQ(50, s.logged_code());
  EXPECT_EQ(kUnknown, s.code());
  sys.FailCall(Op::kPRead, 1, EIO);
  EXPECT_EQ(nullptr, reader->ReadBlock(0, 4));  // read error: null
  // One FStat has been made by this point, so Size makes call 1; it has no status to return and
  // reports the failure as -1.
  sys.FailCall(Op::kFStat, 1, EIO);
  EXPECT_EQ(-1, reader->Size());
  reader.reset();
  // The reader has no Close of its own in this test; destroying it closes the descriptor, once.
  EXPECT_EQ(1, sys.calls(Op::kClose));
}

TEST_F(FileLayerTest, PosixFileWriter) {
  const std::string path = dir_.Join("f");
  {
    std::unique_ptr<Writer> w = OpenPosixFileWriter(path, kWriterTruncate, sys_);
    ASSERT_NE(nullptr, w);
    ASSERT_TRUE(w->Write("abc", 3).ok());
    ASSERT_TRUE(w->Close().ok());
    EXPECT_TRUE(w->Close().ok());  // closing twice is OK
    // Code 6 marks a write after Close, as distinct from 7, a write that the system refused.
    EXPECT_EQ(6, w->Write("x", 1).logged_code());
  }
  {
    std::unique_ptr<Writer> w = OpenPosixFileWriter(path, kWriterAppend, sys_);
    ASSERT_TRUE(w->Write("def", 3).ok());
  }  // destruction closes
  // Appending kept "abc", and the bytes are there although Close was not called.
  EXPECT_EQ("abcdef", Slurp(path));
  {
    std::unique_ptr<Writer> w = OpenPosixFileWriter(path, kWriterTruncate, sys_);
    ASSERT_TRUE(w->Close().ok());
  }
  // The truncation happens at the open, so a writer that writes nothing still empties the file.
  EXPECT_EQ("", Slurp(path));
  Spit(path, "keep");
  {  // any other mode opens read-only: writes fail
    std::unique_ptr<Writer> w = OpenPosixFileWriter(path, 7, sys_);
    ASSERT_NE(nullptr, w);
    // The open itself succeeds and leaves the contents alone, so a wrong mode shows up only at the
    // first write.
    EXPECT_EQ(7, w->Write("x", 1).logged_code());
  }
  EXPECT_EQ("keep", Slurp(path));

  auto missing = CreatePosixFileWriter(dir_.Join("no/dir/f"), kWriterTruncate, sys_);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(9, missing.status().logged_code());
  EXPECT_EQ(kNotFound, missing.status().code());
  // The Open form reduces to a null pointer the failure that the Create form reports with a
  // status, so the reason is lost to its callers.
  EXPECT_EQ(nullptr, OpenPosixFileWriter(dir_.Join("no/dir/f"), kWriterTruncate, sys_));

  auto adopted_bad = CreateAdoptedPosixFileWriter(-1);
  ASSERT_FALSE(adopted_bad.ok());
  // A negative descriptor is refused at once instead of failing at the first write.
  EXPECT_EQ(10, adopted_bad.status().logged_code());
  EXPECT_EQ(nullptr, AdoptPosixFileWriter(-1));
  {
    std::unique_ptr<Writer> w = AdoptPosixFileWriter(::open(path.c_str(), O_WRONLY | O_TRUNC));
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(w->Write("zz", 2).ok());
  }
  // O_TRUNC dropped "keep" first; without it the two bytes would have left "zzep".
  EXPECT_EQ("zz", Slurp(path));
}

TEST_F(FileLayerTest, PosixFileWriterFailures) {
  const std::string path = dir_.Join("f");
  FaultInjectingSyscalls sys;
  std::unique_ptr<Writer> w = OpenPosixFileWriter(path, kWriterTruncate, sys);
  sys.FailCall(Op::kWrite, 0, ENOSPC);
  Status full = w->Write("abc", 3);
  EXPECT_EQ(7, full.logged_code());
  // The write error keeps its cause: the same code 7 comes with kResourceExhausted for a full
  // disk.
  EXPECT_EQ(kResourceExhausted, full.code());
  sys.FailCall(Op::kClose, 0, EIO);
  Status closed = w->Close();
  EXPECT_EQ(8, closed.logged_code());
  EXPECT_EQ(6, w->Write("x", 1).logged_code());  // closed even though close failed
  EXPECT_TRUE(w->Close().ok());
  // The second Close returned OK without another system call, so the number can't be closed again
  // after the kernel has given it to another file.
  EXPECT_EQ(1, sys.calls(Op::kClose));
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
