#include "offline/paint/resource_archive_database.h"

#include <errno.h>

#include <fstream>

#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/testing/paint_testing.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

using common::Status;
using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;

// An archive whose entries are `names` over `payload` cut in equal pieces.
PaintResourceArchive Archive(const std::string& type, int64_t version,
                             const std::vector<std::string>& names, size_t piece) {
  PaintResourceArchive archive;
  archive.set_archive_name(type);
  archive.set_version(version);
  for (size_t i = 0; i < names.size(); ++i) {
    PaintResourceArchiveEntry* e = archive.add_entries();
    e->set_name(names[i]);
    e->set_offset(static_cast<uint32_t>(i * piece));
    e->set_length(static_cast<uint32_t>(piece));
  }
  return archive;
}

class ResourceArchiveDatabaseTest : public ::testing::Test {
 protected:
  Status Import(ResourceArchiveDatabase& db, const std::string& key,
                const PaintResourceArchive& archive, const std::string& payload) {
    const testing::ResourceFile file = testing::WriteResourceFile(
        downloads_.path(), "a" + std::to_string(count_++), testing::ArchiveHeader(archive),
        payload);
    common::ResourceInputStream input(file.path, "", file.verification);
    return db.AddArchive(key, &input);
  }
  std::string Fetch(ResourceArchiveDatabase& db, const std::string& name,
                    const std::string& type) {
    auto r = db.FetchResource(name, type);
    return r.ok() ? *r : "error " + std::to_string(r.status().logged_code());
  }
  // Writes the list and archive files directly: committed archives only.
  void Store(const std::vector<std::pair<PaintResourceArchive, std::string>>& archives) {
    PaintResourceArchiveList list;
    int k = 0;
    for (auto archive : archives) {
      const std::string key = "key" + std::to_string(k++);
      archive.first.set_resource_id(key);
      *list.add_archives() = archive.first;
      std::ofstream(root_.Join(KeyText(key)), std::ios::binary) << archive.second;
    }
    std::ofstream(root_.Join(kResourceListFileName), std::ios::binary) << list.SerializeAsString();
  }
  PaintResourceArchiveList StoredList() {
    std::ifstream in(root_.Join(kResourceListFileName), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PaintResourceArchiveList list;
    EXPECT_TRUE(list.ParseFromString(bytes));
    return list;
  }

  ScopedTempDir root_;
  ScopedTempDir downloads_;
  int count_ = 0;
};

TEST_F(ResourceArchiveDatabaseTest, WhichArchiveServesAName) {
  struct Case {
    const char* what;
    std::vector<std::pair<PaintResourceArchive, std::string>> archives;
    std::string type;
    std::string expected;
  } cases[] = {
      {"without a type the higher version wins",
       {{Archive("style", 2, {"n"}, 2), "v2"}, {Archive("style", 7, {"n"}, 2), "v7"},
        {Archive("style", 5, {"n"}, 2), "v5"}},
       "", "v7"},
      {"with equal versions the first listed wins",
       {{Archive("style", 3, {"n"}, 2), "a3"}, {Archive("style", 3, {"n"}, 2), "b3"}}, "", "a3"},
      {"an archive without a type always takes part",
       {{Archive("style", 9, {"n"}, 2), "v9"}, {Archive("", 1, {"n"}, 2), "e1"}}, "", "e1"},
      {"with a type the last archive of it wins",
       {{Archive("style", 9, {"n"}, 2), "s9"}, {Archive("icons", 1, {"n"}, 2), "i1"},
        {Archive("style", 1, {"n"}, 2), "s1"}},
       "style", "s1"},
      {"archives of another type are not examined",
       {{Archive("icons", 1, {"n"}, 2), "i1"}}, "style", "error 1056"},
      {"versions compare unsigned",
       {{Archive("style", 1, {"n"}, 2), "v1"}, {Archive("style", -1, {"n"}, 2), "vm"}}, "", "vm"},
      {"entries are found by bisection",
       {{Archive("style", 1, {"a", "ab", "b", "n", "z"}, 1), "12345"}}, "", "4"},
  };
  for (const Case& c : cases) {
    Store(c.archives);
    common::PosixFileManager files(root_.path());
    ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
    EXPECT_EQ(Fetch(db, "n", c.type), c.expected) << c.what;
    EXPECT_EQ(*db.HasResource("n", c.type), c.expected.rfind("error", 0) != 0) << c.what;
  }
}

TEST_F(ResourceArchiveDatabaseTest, PendingArchivesServeNothingUntilCommitted) {
  common::PosixFileManager files(root_.path());
  ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
  ASSERT_TRUE(Import(db, "k", Archive("style", 1, {"n"}, 3), "abc").ok());
  ASSERT_TRUE(Import(db, "k", Archive("style", 1, {"n"}, 3), "xyz").ok());  // listed already
  EXPECT_FALSE(*db.HasResource("n", ""));
  EXPECT_EQ(Fetch(db, "n", ""), "error 1056");
  EXPECT_FALSE(*db.IsEmpty());
  EXPECT_EQ(StoredList().pending_archives_size(), 1);
  ASSERT_TRUE(db.Commit().ok());
  EXPECT_EQ(Fetch(db, "n", "style"), "abc");
  EXPECT_EQ(StoredList().archives_size(), 1);
  EXPECT_EQ(StoredList().pending_archives_size(), 0);
  auto bytes = db.TotalArchiveBytes({"k", "other"});
  EXPECT_EQ(*bytes, 3);
}

// A commit whose list is not written leaves the archives pending, in their
// order; the next commit writes the list a first success would have.
TEST_F(ResourceArchiveDatabaseTest, AFailedCommitKeepsTheArchivesPending) {
  FaultInjectingSyscalls sys;
  common::PosixFileManager files(root_.path(), sys);
  ResourceArchiveDatabase db(&files, sys);
  PaintResourceArchive a = Archive("style", 1, {"a"}, 1), b = Archive("icons", 2, {"b"}, 1),
                       c = Archive("style", 3, {"c"}, 1);
  ASSERT_TRUE(Import(db, "ka", a, "1").ok());
  ASSERT_TRUE(db.Commit().ok());
  ASSERT_TRUE(Import(db, "kb", b, "2").ok());
  ASSERT_TRUE(Import(db, "kc", c, "3").ok());
  const int next = sys.calls(Op::kMakeTemp);
  sys.FailCall(Op::kMakeTemp, next, EIO);
  sys.FailCall(Op::kMakeTemp, next + 1, EIO);
  EXPECT_FALSE(db.Commit().ok());
  EXPECT_FALSE(*db.HasResource("b", ""));
  EXPECT_EQ(Fetch(db, "a", ""), "1");
  a.set_resource_id("ka");
  b.set_resource_id("kb");
  c.set_resource_id("kc");
  PaintResourceArchiveList expected;
  *expected.add_archives() = a;
  *expected.add_pending_archives() = b;
  *expected.add_pending_archives() = c;
  EXPECT_EQ(StoredList().SerializeAsString(), expected.SerializeAsString());

  ASSERT_TRUE(db.Commit().ok());
  expected.clear_pending_archives();
  *expected.add_archives() = b;
  *expected.add_archives() = c;
  std::ifstream in(root_.Join(kResourceListFileName), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            expected.SerializeAsString());
  EXPECT_EQ(Fetch(db, "b", "icons"), "2");
  EXPECT_EQ(Fetch(db, "c", ""), "3");
}

TEST_F(ResourceArchiveDatabaseTest, CompressedEntries) {
  const std::string inflated = "a compressed resource, a compressed resource";
  const std::string deflated = common::ZlibCompress(inflated.data(), inflated.size());
  for (uint32_t claimed : {static_cast<uint32_t>(inflated.size()),
                           static_cast<uint32_t>(inflated.size() - 1),
                           static_cast<uint32_t>(inflated.size() + 1), 0xffffffffu}) {
    PaintResourceArchive archive = Archive("style", 1, {"n"}, deflated.size());
    archive.mutable_entries(0)->set_compression(PaintResourceArchiveEntry::ZLIB);
    archive.mutable_entries(0)->set_uncompressed_length(claimed);
    Store({{archive, deflated}});
    common::PosixFileManager files(root_.path());
    ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
    EXPECT_EQ(Fetch(db, "n", ""), claimed == inflated.size() ? inflated : "error 1055") << claimed;
  }
}

TEST_F(ResourceArchiveDatabaseTest, AnOrphanedArchiveFileIsWrittenAgainAndListed) {
  std::ofstream(root_.Join(KeyText("k")), std::ios::binary) << "left by an interrupted import";
  common::PosixFileManager files(root_.path());
  ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
  ASSERT_TRUE(Import(db, "k", Archive("style", 1, {"n"}, 3), "abc").ok());
  ASSERT_TRUE(db.Commit().ok());
  EXPECT_EQ(Fetch(db, "n", ""), "abc");
}

TEST_F(ResourceArchiveDatabaseTest, DeletingArchives) {
  common::PosixFileManager files(root_.path());
  ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
  ASSERT_TRUE(Import(db, "gone", Archive("style", 1, {"n"}, 3), "abc").ok());
  ASSERT_TRUE(Import(db, "kept", Archive("style", 1, {"m"}, 3), "def").ok());
  ASSERT_TRUE(db.Commit().ok());
  ASSERT_TRUE(files.DeleteFile(KeyText("gone")));
  EXPECT_TRUE(db.DeleteResources({"gone"}).ok());
  EXPECT_EQ(StoredList().archives_size(), 1);
  EXPECT_EQ(Fetch(db, "m", ""), "def");
}

TEST_F(ResourceArchiveDatabaseTest, Errors) {
  PaintResourceArchive untyped = Archive("", 1, {"n"}, 3);
  struct Case {
    const char* what;
    std::string key;
    ResourceResponseHeader header;
    Op op;       // a failing call, or kSync for none
    int nth;
    int code;
  } cases[] = {
      {"empty key", "", testing::ArchiveHeader(Archive("s", 1, {"n"}, 3)), Op::kSync, 0, 1010},
      {"no archive in the header", "k", testing::RegionHeader(), Op::kSync, 0, 1047},
      {"archive without a type", "k", testing::ArchiveHeader(untyped), Op::kSync, 0, 1048},
      {"temporary file cannot be opened", "k", testing::ArchiveHeader(Archive("s", 1, {"n"}, 3)),
       Op::kOpen, 0, 1049},
      {"the copy cannot be written", "k", testing::ArchiveHeader(Archive("s", 1, {"n"}, 3)),
       Op::kWrite, 0, 1050},
      {"rename fails twice", "k", testing::ArchiveHeader(Archive("s", 1, {"n"}, 3)), Op::kRename,
       0, 1051},
  };
  for (const Case& c : cases) {
    ScopedTempDir root;
    FaultInjectingSyscalls sys;
    if (c.op != Op::kSync) {
      sys.FailCall(c.op, c.nth, EIO);
      sys.FailCall(c.op, c.nth + 1, EIO);
    }
    common::PosixFileManager files(root.path(), sys);
    ResourceArchiveDatabase db(&files, sys);
    const testing::ResourceFile file =
        testing::WriteResourceFile(downloads_.path(), "e", c.header, "abc");
    common::ResourceInputStream input(file.path, "", file.verification);
    Status s = db.AddArchive(c.key, &input);
    EXPECT_EQ(s.code(), 2) << c.what;
    EXPECT_EQ(s.logged_code(), c.code) << c.what;
    EXPECT_FALSE(files.Exists(TemporaryName(KeyText(c.key)))) << c.what;
    EXPECT_TRUE(*db.IsEmpty()) << c.what;
  }
}

TEST_F(ResourceArchiveDatabaseTest, StoredStateThatCannotBeServed) {
  {
    Store({{Archive("style", 1, {"n"}, 3), "abc"}});
    ASSERT_TRUE(common::PosixFileManager(root_.path()).DeleteFile(KeyText("key0")));
    common::PosixFileManager files(root_.path());
    ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
    EXPECT_EQ(Fetch(db, "n", ""), "error 1054");
  }
  {
    Store({{Archive("style", 1, {"n"}, 300), "abc"}});  // entry beyond the file
    common::PosixFileManager files(root_.path());
    ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
    EXPECT_EQ(Fetch(db, "n", ""), "error 1054");
  }
  {
    std::ofstream(root_.Join(kResourceListFileName), std::ios::binary | std::ios::trunc) << "\xff";
    common::PosixFileManager files(root_.path());
    ResourceArchiveDatabase db(&files, common::DefaultSyscalls());
    EXPECT_EQ(db.Commit().logged_code(), 1053);
    EXPECT_TRUE(db.LoadFailed());
    EXPECT_FALSE(*db.HasResource("n", ""));
    db.Clear();
    EXPECT_FALSE(db.LoadFailed());
    EXPECT_TRUE(db.Commit().ok());
  }
  {
    Store({{Archive("style", 1, {"n"}, 3), "abc"}});
    FaultInjectingSyscalls sys;
    common::PosixFileManager files(root_.path(), sys);
    ResourceArchiveDatabase db(&files, sys);
    sys.FailCall(Op::kUnlink, 0, EACCES);
    EXPECT_EQ(db.DeleteResources({"key0"}).logged_code(), 1052);
    // Unlisted all the same: an import of the key writes the file again.
    EXPECT_EQ(StoredList().archives_size(), 0);
  }
}

TEST_F(ResourceArchiveDatabaseTest, AListThatCannotBeReadIsNeverReplaced) {
  Store({{Archive("style", 1, {"n"}, 3), "abc"}});
  FaultInjectingSyscalls sys;
  common::PosixFileManager files(root_.path(), sys);
  ResourceArchiveDatabase db(&files, sys);
  sys.FailCall(Op::kPRead, 0, EIO);
  EXPECT_FALSE(db.Commit().ok());
  EXPECT_FALSE(db.LoadFailed());
  EXPECT_EQ(Fetch(db, "n", ""), "abc");  // read again, and whole
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
