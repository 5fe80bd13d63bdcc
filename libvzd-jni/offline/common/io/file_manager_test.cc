/*
 * Tests the file manager against real files in a temporary directory, with a Syscalls that can be
 * told to fail a chosen call. Most tests first check the plain result on disk, then run a table of
 * injected failures and compare the logged code or the state left behind. The table loops build a
 * new Syscalls and manager per case, so call numbers start at 0 again, while the files on disk
 * carry over from one case to the next. Setup is done with direct system calls, streams or the
 * fixture's manager, which keeps it out of the per-case call counts.
 */
#include "offline/common/io/file_manager.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using testing_support::FaultInjectingSyscalls;
using testing_support::Op;
using testing_support::ScopedTempDir;

// Replaces existing content; the stream's destructor flushes and closes the file before the caller
// goes on.
void Spit(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Uses lstat, so a dangling link still counts as present and a link is never mistaken for its
// target.
bool IsThere(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The manager is declared last because members are initialised in order and it is built from the
// directory path and the Syscalls above it.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  ScopedTempDir dir_;
  FaultInjectingSyscalls sys_;
  PosixFileManager manager_{dir_.path(), sys_};
};

TEST_F(FileManagerTest, ResolveAndSubManager) {
  EXPECT_EQ(dir_.path(), manager_.BasePath());
  EXPECT_EQ(dir_.path() + "/a/b", manager_.Resolve("a/b"));
  EXPECT_EQ("/abs/x", manager_.Resolve("/abs/x"));
  // Making a sub manager just computes its base path; the directory itself is created two steps
  // later, before the writer needs it.
  std::unique_ptr<FileManager> sub = manager_.NewSubManager("sub");
  EXPECT_EQ(dir_.path() + "/sub", sub->BasePath());
  ASSERT_TRUE(manager_.CreateDirectories("sub").ok());
  std::unique_ptr<Writer> w = sub->OpenWriter("f", 0);
  ASSERT_NE(nullptr, w);
  ASSERT_TRUE(w->Write("xyz", 3).ok());
  ASSERT_TRUE(w->Close().ok());
  EXPECT_TRUE(manager_.Exists("sub/f"));
  std::unique_ptr<Reader> r = manager_.OpenReader("sub/f");
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(3, r->Size());
  EXPECT_EQ(nullptr, manager_.OpenReader("sub/none"));
}

TEST_F(FileManagerTest, WriterModes) {
  Spit(dir_.Join("f"), "abc");
  {
    // The inner block destroys the writer before the size is read. Mode 1 appends, so 3 bytes plus
    // 3 give 6; mode 0 below truncates and leaves 1.
    std::unique_ptr<Writer> w = manager_.OpenWriter("f", 1);
    ASSERT_TRUE(w->Write("def", 3).ok());
  }
  EXPECT_EQ(6, *manager_.FileSize("f"));
  {
    std::unique_ptr<Writer> w = manager_.OpenWriter("f", 0);
    ASSERT_TRUE(w->Write("g", 1).ok());
  }
  EXPECT_EQ(1, *manager_.FileSize("f"));
}

TEST_F(FileManagerTest, CreateDirectories) {
  // With the umask cleared, the mode on disk is exactly the one passed to mkdir. It is put back
  // before the first assertion, which could leave the test early.
  const mode_t old_umask = ::umask(0);
  Status made = manager_.CreateDirectories("a/b/c");
  ::umask(old_umask);
  ASSERT_TRUE(made.ok());
  for (const char* p : {"a", "a/b", "a/b/c"}) {
    struct stat st;
    ASSERT_EQ(0, ::stat(dir_.Join(p).c_str(), &st)) << p;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 07777) << p;
  }
  EXPECT_TRUE(manager_.CreateDirectories("a/b/c").ok());  // already there
  EXPECT_TRUE(manager_.CreateDirectories("a//b/./c/../c/").ok());
  EXPECT_TRUE(manager_.CreateDirectories("/").ok());

  Spit(dir_.Join("plain"), "x");
  EXPECT_EQ(45, manager_.CreateDirectories("plain").logged_code());
  // Nothing can exist below a plain file, so the climb goes up to "plain" and fails there with the
  // same code.
  EXPECT_EQ(45, manager_.CreateDirectories("plain/sub").logged_code());

  struct Case {
    Op op;
    int error;
    int logged_code;
    int code;
  };
  // "a" exists from the steps above, so the climb from "a/new/deeper" reaches its first stat
  // there. The first mkdir is for "a/new"; as it fails, nothing is created and the next case
  // starts from the same tree.
  const Case cases[] = {
      {Op::kStat, EIO, 44, kUnknown},
      {Op::kMkDir, EACCES, 43, kUnknown},
      {Op::kMkDir, ENOSPC, 43, kResourceExhausted},
  };
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    PosixFileManager m(dir_.path(), sys);
    sys.FailCall(c.op, 0, c.error);
    Status s = m.CreateDirectories("a/new/deeper");
    EXPECT_EQ(c.logged_code, s.logged_code());
    EXPECT_EQ(c.code, s.code());
  }
}

TEST_F(FileManagerTest, FileQueries) {
  Spit(dir_.Join("f"), "12345");
  EXPECT_TRUE(manager_.Exists("f"));
  EXPECT_FALSE(manager_.Exists("g"));
  EXPECT_EQ(5, *manager_.FileSize("f"));
  auto missing = manager_.FileSize("g");
  EXPECT_EQ(41, missing.status().logged_code());
  EXPECT_EQ(kNotFound, missing.status().code());
  // An empty path stands for the base directory itself.
  auto free_space = manager_.FreeSpace("");
  ASSERT_TRUE(free_space.ok());
  EXPECT_GT(*free_space, 0);
  EXPECT_EQ(67, manager_.FreeSpace("none").status().logged_code());
  EXPECT_TRUE(manager_.SyncDirectory("").ok());
  EXPECT_EQ(40, manager_.SyncDirectory("none").logged_code());
  EXPECT_TRUE(manager_.DeleteFile("f"));
  EXPECT_FALSE(manager_.DeleteFile("f"));
  ASSERT_TRUE(manager_.CreateDirectories("d/e").ok());
  // "d" still holds "e", so it can be removed only after "e" is gone.
  EXPECT_FALSE(manager_.DeleteEmptyDirectory("d"));
  EXPECT_TRUE(manager_.DeleteEmptyDirectory("d/e"));
  EXPECT_TRUE(manager_.DeleteEmptyDirectory("d"));
}

// The rename has happened even when the sync after it fails; the answer is
// then false.
TEST_F(FileManagerTest, RenameSyncsTheDestinationDirectory) {
  ASSERT_TRUE(manager_.CreateDirectories("to").ok());
  struct Case {
    const char* from;
    const char* to;
    Op fail;
    int nth;
    bool result;
  };
  // The rows depend on their order, as one file travels through them: a, b, to/c, then d and to/e.
  // The failed rename leaves it at "to/c", which is why the next row starts there again. Call
  // number 99 is never reached, so those rows run without a failure.
  const Case cases[] = {
      {"a", "b", Op::kSync, 99, true},   // nothing fails
      {"b", "to/c", Op::kSync, 99, true},
      {"to/c", "d", Op::kRename, 0, false},
      {"to/c", "d", Op::kOpen, 0, false},  // the directory sync cannot open "d"'s directory
      {"d", "to/e", Op::kSyncFs, 0, false},
  };
  Spit(dir_.Join("a"), "x");
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    PosixFileManager m(dir_.path(), sys);
    sys.FailCall(c.fail, c.nth, EIO);
    EXPECT_EQ(c.result, m.Rename(c.from, c.to)) << c.from << "->" << c.to;
    // A failure in the directory sync comes after the move, so only a failing rename leaves the
    // file at its old name.
    const bool moved = c.fail != Op::kRename;
    EXPECT_EQ(moved, IsThere(dir_.Join(c.to))) << c.to;
    EXPECT_EQ(!moved, IsThere(dir_.Join(c.from))) << c.from;
    if (moved) {
      EXPECT_GE(sys.calls(Op::kSyncFs) + sys.calls(Op::kOpen), 1);
    }
  }
}

TEST_F(FileManagerTest, DeleteRecursivelyStaysInsideTheTree) {
  ScopedTempDir outside;
  Spit(outside.Join("precious"), "keep me");
  ASSERT_TRUE(manager_.CreateDirectories("tree/a/b").ok());
  ASSERT_TRUE(manager_.CreateDirectories("tree/empty").ok());
  Spit(dir_.Join("tree/f1"), "1");
  Spit(dir_.Join("tree/a/f2"), "22");
  Spit(dir_.Join("tree/a/b/f3"), "333");
  // Both links lead out of the tree; following either one would reach the "precious" file or its
  // directory.
  ASSERT_EQ(0, ::symlink(outside.path().c_str(), dir_.Join("tree/a/link_to_dir").c_str()));
  ASSERT_EQ(0, ::symlink(outside.Join("precious").c_str(), dir_.Join("tree/link_to_file").c_str()));

  EXPECT_TRUE(manager_.DeleteRecursively("tree"));
  EXPECT_FALSE(IsThere(dir_.Join("tree")));
  EXPECT_TRUE(IsThere(outside.Join("precious")));
  EXPECT_TRUE(IsThere(outside.path()));
  EXPECT_FALSE(manager_.DeleteRecursively("tree"));  // gone: the listing fails
}

TEST_F(FileManagerTest, DeleteRecursivelyStopsAtTheFirstFailure) {
  struct Case {
    Op op;
    int nth;
  };
  // The numbers count calls from 0 within one delete. Directory open 0 is "t" and open 1 is
  // "t/sub"; the first rmdir is for "t/sub", since children go before their parent. Whichever call
  // fails, "t" has to remain.
  const Case cases[] = {{Op::kOpenDir, 0}, {Op::kReadDir, 0}, {Op::kLStat, 0},
                        {Op::kUnlink, 0},  {Op::kRmDir, 0},   {Op::kOpenDir, 1}};
  for (const Case& c : cases) {
    // Leftovers differ from case to case; creating directories that exist is accepted, so this
    // restores the same tree each time.
    ASSERT_TRUE(manager_.CreateDirectories("t/sub").ok());
    Spit(dir_.Join("t/sub/f"), "x");
    FaultInjectingSyscalls sys;
    PosixFileManager m(dir_.path(), sys);
    sys.FailCall(c.op, c.nth, EIO);
    EXPECT_FALSE(m.DeleteRecursively("t")) << static_cast<int>(c.op);
    EXPECT_TRUE(IsThere(dir_.Join("t"))) << static_cast<int>(c.op);
    // An injected open failure is counted as a call but yields no handle, hence the 1 taken off.
    // The remaining opens must match the closes, also when the walk stops early.
    EXPECT_EQ(sys.calls(Op::kOpenDir) - (c.op == Op::kOpenDir ? 1 : 0), sys.calls(Op::kCloseDir));
  }
}

TEST_F(FileManagerTest, DiskUsageCountsLinksAsThemselves) {
  ScopedTempDir outside;
  Spit(outside.Join("big"), std::string(100000, 'b'));
  ASSERT_TRUE(manager_.CreateDirectories("u/a/b").ok());
  ASSERT_TRUE(manager_.CreateDirectories("u/empty").ok());
  Spit(dir_.Join("u/f1"), "1");
  Spit(dir_.Join("u/a/f2"), "22");
  Spit(dir_.Join("u/a/b/f3"), "333");
  const std::string target = outside.Join("big");
  ASSERT_EQ(0, ::symlink(target.c_str(), dir_.Join("u/a/link").c_str()));
  ASSERT_EQ(0, ::symlink(outside.path().c_str(), dir_.Join("u/dirlink").c_str()));
  auto usage = manager_.DiskUsage("u");
  ASSERT_TRUE(usage.ok());
  // The files hold 1 + 2 + 3 = 6 bytes. A link's own size is the length of its target path, so the
  // 100000 bytes behind it do not appear.
  EXPECT_EQ(6u + target.size() + outside.path().size(), *usage);
  EXPECT_EQ(0u, *manager_.DiskUsage("u/empty"));

  auto missing = manager_.DiskUsage("none");
  EXPECT_EQ(68, missing.status().logged_code());
  EXPECT_EQ(kNotFound, missing.status().code());
  struct Case {
    Op op;
    int nth;
    int logged_code;
  };
  // Entry order is up to the file system, so the numbers do not name particular entries. They are
  // low enough to be reached in any order: the walk opens 4 directories and examines 8 entries.
  const Case cases[] = {
      {Op::kOpenDir, 0, 68}, {Op::kOpenDir, 1, 68}, {Op::kReadDir, 0, 69},
      {Op::kReadDir, 3, 69}, {Op::kLStat, 0, 41},   {Op::kLStat, 2, 41},
  };
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    PosixFileManager m(dir_.path(), sys);
    sys.FailCall(c.op, c.nth, EIO);
    auto failed = m.DiskUsage("u");
    EXPECT_EQ(c.logged_code, failed.status().logged_code()) << static_cast<int>(c.op) << c.nth;
  }
}

TEST_F(FileManagerTest, ListDirectoryNamesEntriesWithoutDots) {
  Spit(dir_.Join("a"), "a");
  ASSERT_EQ(0, ::mkdir(dir_.Join("d").c_str(), 0700));
  Spit(dir_.Join("d/inner"), "x");
  ASSERT_EQ(0, ::symlink("/nonexistent", dir_.Join("link").c_str()));
  // The existing element shows that names are appended; the sort starts after it because directory
  // order is unspecified.
  std::vector<std::string> names{"kept"};
  ASSERT_TRUE(ListDirectory(sys_, dir_.path(), &names).ok());
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ((std::vector<std::string>{"kept", "a", "d", "link"}), names);

  std::vector<std::string> none;
  Status missing = ListDirectory(sys_, dir_.Join("missing"), &none);
  EXPECT_EQ(kNotFound, missing.code());
  EXPECT_EQ(68, missing.logged_code());
  // Call numbers run on over the life of the Syscalls, so the count so far is the number of the
  // next read.
  sys_.FailCall(Op::kReadDir, sys_.calls(Op::kReadDir), EIO);
  Status unread = ListDirectory(sys_, dir_.path(), &none);
  EXPECT_EQ(69, unread.logged_code());
}

TEST(SafePathComponentTest, RefusesSeparatorsParentsAndNul) {
  struct Case {
    std::string name;
    bool safe;
  };
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // end after "a".
  const Case cases[] = {
      {"region_1.dat", true}, {".hidden", true}, {"", false},     {"a/b", false},
      {"/", false},           {"..", false},     {"a..b", false}, {std::string("a\0b", 3), false},
      {".", false},           {"a.", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.safe, IsSafePathComponent(c.name)) << c.name;
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
