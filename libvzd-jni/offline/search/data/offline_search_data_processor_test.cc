#include "offline/search/data/offline_search_data_processor.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/testing/search_resources.h"
#include "offline/search/feature/testing/wire_tile_writer.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

namespace fs = std::filesystem;
using common::KeyRecord;
using common::Status;
using common::StatusOr;
using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;
using data_testing::AppendingDelta;
using data_testing::SearchHeader;
using data_testing::WriteDownload;

// A file that cannot be opened reads as the empty string. Comparisons of before and after
// therefore also work when no book has been written yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Thirty distinct strings, "name 0" to "name 29", give a feature source that regrouping accepts.
// Other kinds take any payload here, but a store of kind 3 through the real writer fails with 3019
// when its payload is no tile.
std::string WireTileBytes() {
  WireTile tile;
  for (int i = 0; i < 30; ++i) tile.strings.push_back("name " + std::to_string(i));
  return WriteWireTile(tile);
}

// The mode reaches the resource writer as its grouping parameter: the values 0 and 1 passed here
// come back as grouping_parameter 0 and 1 in the recorded writes.
OfflineSearchParameters Parameters(int mode) {
  OfflineSearchParameters p;
  p.set_mode(static_cast<vzd::OfflineRizuParametersProto_OfflineSearchParameters_Mode>(mode));
  return p;
}

// Records what it is asked to write and hands back a fixed key.
class RecordingResourceProcessor : public ResourceProcessor {
 public:
  StatusOr<KeyRecord> WriteResource(const ResourceWriteInfo& info, common::ResourceInputStream*,
                                    common::FileManager* bulk) override {
    // The stream stays unread and the file is created empty. Tests with this writer look at what
    // the processor asks for and records, not at stored bytes.
    infos.push_back(info);
    std::unique_ptr<common::Writer> w = bulk->OpenWriter(info.resource_id, 0);
    EXPECT_TRUE(w != nullptr && w->Close().ok());
    return key;
  }
  StatusOr<KeyRecord> WriteDeltaResource(const ResourceWriteInfo& base, const KeyRecord& base_key,
                                         const ResourceWriteInfo& info,
                                         common::ResourceInputStream* stream,
                                         common::FileManager* bulk) override {
    // The base is noted first and the call then goes on to WriteResource, so infos gets an entry
    // for deltas and whole resources alike while bases grows for deltas alone. After one tile, one
    // delta and one index there are three infos and one base.
    bases.push_back(base);
    base_keys.push_back(base_key);
    return WriteResource(info, stream, bulk);
  }

  // Type 2 with chunks of 4080 is also what the real writer returns when the two roots differ. A
  // test may overwrite the key before handing the recorder over to the processor.
  KeyRecord key{std::string(16, 'k'), std::string(8, '\0'), 2, 4080};
  std::vector<ResourceWriteInfo> infos;
  std::vector<ResourceWriteInfo> bases;
  std::vector<KeyRecord> base_keys;
};

// Passes FileSize on to the real files after failing it with `code`.
class FailingSizeFiles : public common::PosixFileManager {
 public:
  FailingSizeFiles(const std::string& base, int code) : PosixFileManager(base), code_(code) {}
  StatusOr<int64_t> FileSize(const std::string& path) override {
    // The counter goes up before the call is failed, so it holds the attempts made: 1 means that
    // the caller gave up on the error, 2 that it asked again and got the real size.
    if (size_calls++ == 0) return Status(code_, 41);
    return PosixFileManager::FileSize(path);
  }
  int size_calls = 0;

 private:
  int code_;
};

// The real calls, with a trace of those that change or flush files: each
// entry names the call and the file (its name up to the first '.', so that a
// temporary file reads as its target).
class TracingSyscalls : public common::Syscalls {
 public:
  int Open(const char* path, int flags) override { return Opened(Syscalls::Open(path, flags), path); }
  // Opened gets the same buffer that MakeTemp works on and reads it after that call has returned,
  // so it sees the final name. Name then cuts the suffix off.
  int MakeTemp(char* t) override { return Opened(Syscalls::MakeTemp(t), t); }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    // The entry is made before the real call, so a write that fails is traced too. A descriptor
    // that came from neither Open nor MakeTemp would show with an empty name.
    Trace("write " + names_[fd]);
    return Syscalls::Write(fd, buffer, count);
  }
  int FSync(int fd) override {
    Trace("fsync " + names_[fd]);
    return Syscalls::FSync(fd);
  }
  int SyncFs(int fd) override {
    Trace("syncfs");
    return Syscalls::SyncFs(fd);
  }
  int Rename(const char* from, const char* to) override {
    Trace("rename " + Name(to));
    return Syscalls::Rename(from, to);
  }
  int Close(int fd) override {
    // Descriptor numbers are handed out again after a close. A name left behind could label a
    // write to some other file.
    names_.erase(fd);
    return Syscalls::Close(fd);
  }

  // The trace, repeated entries in a row shown once.
  std::vector<std::string> trace;

 private:
  static std::string Name(const std::string& path) {
    const std::string file = fs::path(path).filename();
    // For "/tmp/index_descriptor.ab12CD" this gives "index_descriptor". Without a dot, find
    // returns npos and substr keeps the whole name.
    return file.substr(0, file.find('.'));
  }
  int Opened(int fd, const char* path) {
    if (fd >= 0) names_[fd] = Name(path);
    return fd;
  }
  void Trace(const std::string& entry) {
    // How many writes a large payload takes depends on buffering, so a run of equal entries is
    // folded into one. The trace shows the order of steps and not how often a step was repeated in
    // a row.
    if (trace.empty() || trace.back() != entry) trace.push_back(entry);
  }

  std::map<int, std::string> names_;
};

// Fails every removal: for roots that must never be emptied.
class NoRemovalSyscalls : public common::Syscalls {
 public:
  // The removal is reported as a test failure and refused without reaching the system, so a
  // processor that did try to empty "/" would fail the test and delete nothing.
  int Unlink(const char* path) override {
    ADD_FAILURE() << "unlink " << path;
    errno = EPERM;
    return -1;
  }
  int RmDir(const char* path) override {
    ADD_FAILURE() << "rmdir " << path;
    errno = EPERM;
    return -1;
  }
  DIR* OpenDir(const char* path, bool) override {
    // Listing a directory is the first step of emptying it, so a refused root must not even be
    // opened. The null result with errno set is what a failed opendir gives.
    ADD_FAILURE() << "opendir " << path;
    errno = EPERM;
    return nullptr;
  }
};

// Holds the roots, the system calls and the processor under test. SetUp can be called again in the
// middle of a test: after the two roots are removed it recreates them, tolerates the downloads
// directory that is still there, and puts a new processor in place. It does not call LoadState, so
// a book already on disk stays unread until the test asks for it.
class DataProcessorTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(secure_dir_);
    fs::create_directories(bulk_dir_);
    fs::create_directories(downloads_);
    Make();
  }

  // A processor over the two roots, on `sys` (the test's by default). On the
  // test's syscalls an empty root path means no file manager; on others it is
  // a file manager over the path "".
  void Make(std::string secure, std::string bulk, common::Syscalls* sys = nullptr,
            std::unique_ptr<ResourceProcessor> writer = nullptr) {
    // The processor, both file managers and the default writer share one set of calls, so a fault
    // counted on it can land in any of them. The processor keeps a reference to it: a test that
    // passes its own calls must not use processor_ after they have gone out of scope.
    common::Syscalls& s = sys != nullptr ? *sys : sys_;
    if (writer == nullptr) writer = std::make_unique<ResourceProcessor>(s);
    processor_ = std::make_unique<OfflineSearchDataProcessor>(
        secure.empty() && sys == nullptr ? nullptr : std::make_unique<common::PosixFileManager>(secure, s),
        bulk.empty() && sys == nullptr ? nullptr : std::make_unique<common::PosixFileManager>(bulk, s),
        "index_descriptor", std::move(writer), s);
  }
  // Replacing the processor drops the book in memory but leaves the files, which is how the tests
  // imitate a restart. LoadState has to follow for the old book to be seen.
  void Make() { Make(secure_dir_, bulk_dir_); }

  // The kind is 1 for a shard descriptor, 2 for an inverted index and 3 for a feature source. A
  // non-empty base makes the download a delta against that resource id, and shard_value ends up as
  // the shard version of a shard descriptor.
  Status Store(const std::string& id, int kind, const std::string& payload = "payload",
               int64_t version = 5, int64_t shard_value = 0, const std::string& base = "",
               OfflineSearchDataProcessor* processor = nullptr) {
    const data_testing::Download d =
        WriteDownload(downloads_, "download", SearchHeader(kind, version, shard_value, base), payload);
    if (processor == nullptr) processor = processor_.get();
    return processor->ProcessResourceFile(id, d.path, "", d.verification, Parameters(1));
  }
  // For headers that SearchHeader does not build, such as one with no search part at all.
  Status StoreWithHeader(const std::string& id, const ResourceResponseHeader& header) {
    const data_testing::Download d = WriteDownload(downloads_, "download", header, "payload");
    return processor_->ProcessResourceFile(id, d.path, "", d.verification, Parameters(1));
  }

  // The book as written.
  std::string BookBytes() { return ReadFile(secure_dir_ + "/index_descriptor"); }
  IndexDescriptorProto Book() {
    IndexDescriptorProto d;
    EXPECT_TRUE(d.ParseFromString(BookBytes()));
    return d;
  }
  // Writes `book` as the descriptor file and loads it.
  void PutBook(const IndexDescriptorProto& book) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadState reads it. Only the book is written: a test that needs the resource
    // files themselves must create them.
    std::ofstream(secure_dir_ + "/index_descriptor", std::ios::binary | std::ios::trunc)
        << book.SerializeAsString();
    Make();
    ASSERT_TRUE(processor_->LoadState().ok());
  }
  std::set<std::string> BulkFiles() {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code passed, a bulk root that does not exist gives an empty set and no
    // exception. The 3016 case needs this, as it removes the directory before the names are taken.
    for (const auto& e : fs::directory_iterator(bulk_dir_, ec)) names.insert(e.path().filename());
    return names;
  }
  // The pointer leads into the processor's own book, so it must not be kept across a call that
  // changes the shards or across Make.
  const IndexDescriptorProto_Shard* Shard(const std::string& id) {
    for (const IndexDescriptorProto_Shard& s : processor_->descriptor().shard()) {
      if (s.resource_id() == id) return &s;
    }
    return nullptr;
  }
  std::vector<std::string> Regions(const std::string& shard) {
    const IndexDescriptorProto_Shard* s = Shard(shard);
    // The marker keeps a shard that is gone apart from one that no region uses, which gives an
    // empty list.
    if (s == nullptr) return {"<no shard>"};
    std::vector<std::string> regions;
    for (const std::string& r : s->region_id()) regions.push_back(r);
    return regions;
  }

  // Order matters here. The paths are built from dir_, so it comes first; sys_ stands before
  // processor_ and so is destroyed after it, since the processor holds a reference to it.
  ScopedTempDir dir_;
  const std::string secure_dir_ = dir_.Join("secure");
  const std::string bulk_dir_ = dir_.Join("bulk");
  const std::string downloads_ = dir_.Join("downloads");
  FaultInjectingSyscalls sys_;
  std::unique_ptr<OfflineSearchDataProcessor> processor_;
};

ResourceMetadata Entry(const std::string& id, int version = -1) {
  ResourceMetadata m;
  m.set_resource_id(id);
  // The default of -1 leaves the field unset, which is not the same as version 0: the code under
  // test treats a resource without a version as agreeing with any other.
  if (version >= 0) m.set_format_version(version);
  m.set_key_type(IndexDescriptorProto_ResourceMetadata_KeyType_NO_KEY);
  return m;
}

// A book of shard "s" and the other resources named, files in the bulk root.
IndexDescriptorProto BookOf(const std::vector<ResourceMetadata>& entries) {
  IndexDescriptorProto book;
  IndexDescriptorProto_Shard* shard = book.add_shard();
  shard->set_name("s");
  shard->set_resource_id("s");
  // Each entry is found by its id or added, then overwritten whole. The shard "s" is there even
  // when no resource "s" is passed in.
  for (const ResourceMetadata& e : entries) FindOrAddResource(e.resource_id(), &book)->CopyFrom(e);
  return book;
}

// Runs one table of failing calls, each on fresh roots. A row prepares a state, makes one call and
// names the status code and logged code expected; a logged code of 0 marks errors that carry no
// code of their own. Several rows put a good id ahead of the bad one in the list, which shows that
// the whole list is checked before anything is changed.
TEST_F(DataProcessorTest, EveryLoggedCode) {
  using Step = std::function<void(DataProcessorTest*)>;
  using Call = std::function<Status(DataProcessorTest*)>;
  const Step nothing = [](DataProcessorTest*) {};
  const Step shard_s = [](DataProcessorTest* t) { ASSERT_TRUE(t->Store("s", 1).ok()); };
  const Step resource_x = [](DataProcessorTest* t) { ASSERT_TRUE(t->Store("x", 2).ok()); };
  const Step fail_next_unlink = [](DataProcessorTest* t) {
    // Calls are numbered from 0, so the count so far is the index of the next one. If three
    // unlinks have been made, call 3 fails. It has to be armed last in a setup, or the setup's own
    // calls could use it up.
    t->sys_.FailCall(Op::kUnlink, t->sys_.calls(Op::kUnlink), EACCES);
  };
  struct Case {
    const char* name;
    Step setup;
    Call call;
    int code;
    int logged_code;
    bool unchanged;  // the book's file and the bulk root stay as they were
  } cases[] = {
      {"3000 no bulk root", [](DataProcessorTest* t) { t->Make(t->secure_dir_, ""); },
       [](DataProcessorTest* t) { return t->Store("x", 2); }, 2, 3000, true},
      {"3000 no secure root", [](DataProcessorTest* t) { t->Make("", t->bulk_dir_); },
       [](DataProcessorTest* t) { return t->processor_->ProcessCachedPlacesData("places"); }, 2,
       3000, true},
      {"3003 resource not stored", shard_s,
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {"s", "unknown"}).status(); },
       2, 3003, true},
      {"3004 versions differ",
       [](DataProcessorTest* t) { t->PutBook(BookOf({Entry("s", 5), Entry("b", 7)})); },
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {"s", "b"}).status(); },
       2, 3004, true},
      {"3005 before any shard changes",
       [](DataProcessorTest* t) { t->PutBook(BookOf({Entry("s", 7), Entry("u")})); },
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {"u", "s"}).status(); },
       2, 3005, true},
      {"3006 no shard listed", resource_x,
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {"x"}).status(); }, 2,
       3006, true},
      {"3006 empty list", shard_s,
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {}).status(); }, 2,
       3006, true},
      {"3008 nothing changed",
       [](DataProcessorTest* t) {
         // The region makes shard s active, which blocks its deletion. The list names x first, and
         // x alone could be deleted; it must survive because s is refused.
         ASSERT_TRUE(t->Store("s", 1).ok());
         ASSERT_TRUE(t->Store("x", 2).ok());
         ASSERT_TRUE(t->processor_->OnRegionProcessed("r", {"s", "x"}).ok());
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteResources({"x", "s"}); }, 2, 3008, true},
      {"3009 file not deleted",
       [&](DataProcessorTest* t) {
         resource_x(t);
         fail_next_unlink(t);
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteResources({"x"}); }, 2, 3009, false},
      {"3010 no search header", nothing,
       [](DataProcessorTest* t) { return t->StoreWithHeader("x", ResourceResponseHeader()); }, 2,
       3010, true},
      {"3011 unsupported version", nothing,
       [](DataProcessorTest* t) { return t->Store("x", 2, "p", 6); }, 2, 3011, true},
      {"3012 bulk root not emptied",
       [&](DataProcessorTest* t) {
         // With x stored there is a file in the bulk root, so the first unlink falls there and
         // gives 3012. The row expects book and files unchanged, which holds only if the bulk root
         // is emptied before the book goes.
         resource_x(t);
         fail_next_unlink(t);
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteAllData(); }, 2, 3012, true},
      {"3014 secure root not emptied",
       [&](DataProcessorTest* t) {
         // No resource is stored here, so the bulk root has nothing to unlink and the failure
         // lands in the secure root, giving 3014 where the row above gives 3012.
         ASSERT_TRUE(t->processor_->ProcessCachedPlacesData("places").ok());
         fail_next_unlink(t);
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteAllData(); }, 2, 3014, false},
      {"3016 destination not opened", [](DataProcessorTest* t) { fs::remove_all(t->bulk_dir_); },
       [](DataProcessorTest* t) { return t->Store("x", 2); }, 2, 3016, true},
      {"3017 base file missing, nothing written",
       [](DataProcessorTest* t) {
         // The file goes but the book still lists b, so the delta finds its base recorded and then
         // fails to read it. A base that the book does not know gives code 5 with no logged code,
         // as a later row checks.
         ASSERT_TRUE(t->Store("b", 2, "base").ok());
         fs::remove(t->bulk_dir_ + "/b");
       },
       [](DataProcessorTest* t) { return t->Store("d", 2, AppendingDelta("base", "!"), 5, 0, "b"); },
       2, 3017, true},
      {"3019 regrouping failed", nothing,
       [](DataProcessorTest* t) { return t->Store("x", 3, "no tile"); }, 2, 3019, true},
      {"3020 file not synced",
       [](DataProcessorTest* t) { t->sys_.FailCall(Op::kFSync, t->sys_.calls(Op::kFSync), EIO); },
       [](DataProcessorTest* t) { return t->Store("x", 2, std::string(50000, 'p')); }, 2, 3020,
       true},
      {"3021 recorded, file missing",
       [&](DataProcessorTest* t) {
         // The entry remains while its file is gone. Storing x again must report this and not
         // quietly write the file anew; with the file in place a second store succeeds.
         resource_x(t);
         fs::remove(t->bulk_dir_ + "/x");
       },
       [](DataProcessorTest* t) { return t->Store("x", 2); }, 2, 3021, true},
      {"missing delta base", nothing,
       [](DataProcessorTest* t) { return t->Store("d", 2, AppendingDelta("base", "!"), 5, 0, "absent"); },
       5, 0, true},
      {"unsafe id stored", resource_x, [](DataProcessorTest* t) { return t->Store("../x", 2); }, 2, 0,
       true},
      {"unsafe id deleted", resource_x,
       [](DataProcessorTest* t) { return t->processor_->DeleteResources({"x", "a/b"}); }, 2, 0, true},
      {"unsafe id summed", shard_s,
       [](DataProcessorTest* t) { return t->processor_->OnRegionProcessed("r", {"s", "."}).status(); },
       2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(secure_dir_);
    fs::remove_all(bulk_dir_);
    // Brings back the directories and an empty processor. sys_ is not reset and its call counts
    // run on from row to row, which is why faults are placed relative to the current count.
    SetUp();
    c.setup(this);
    // The snapshots are taken after the setup and cover disk and memory apart: a failed call must
    // not leave a change in the book in memory that a later successful write would carry to disk.
    const std::string book_before = BookBytes();
    const std::string memory_before = processor_->descriptor().SerializeAsString();
    const std::set<std::string> bulk_before = BulkFiles();
    Status s = c.call(this);
    EXPECT_EQ(c.code, s.code());
    EXPECT_EQ(c.logged_code, s.logged_code());
    if (c.unchanged) {
      EXPECT_EQ(book_before, BookBytes());
      EXPECT_EQ(memory_before, processor_->descriptor().SerializeAsString());
      EXPECT_EQ(bulk_before, BulkFiles());
    }
  }
}

// A crash never leaves a recorded resource short: its bytes are flushed
// before the bulk root is synced, and both before the book names it.
TEST_F(DataProcessorTest, SyncsTheResourceBeforeRecordingIt) {
  TracingSyscalls sys;
  // The book's processor runs on the tracing calls from the start. The trace is cleared after
  // loading, so that what remains belongs to the one store.
  Make(secure_dir_, bulk_dir_, &sys);
  ASSERT_TRUE(processor_->LoadState().ok());
  sys.trace.clear();
  ASSERT_TRUE(Store("n", 2, std::string(300000, 'p')).ok());
  // A crash after the first syncfs but before the rename leaves a file n that no book names, and
  // not an entry without its file. The second syncfs makes the rename last; before it, the old
  // book may come back.
  const std::vector<std::string> expected = {
      "write n", "fsync n", "syncfs",
      "write index_descriptor", "fsync index_descriptor", "rename index_descriptor", "syncfs"};
  EXPECT_EQ(expected, sys.trace);
}

TEST_F(DataProcessorTest, RetryRule) {
  ASSERT_TRUE(Store("s", 1, "twelve bytes").ok());
  ASSERT_TRUE(Store("x", 2, "five!").ok());
  // One failed size query or book write is run again.
  sys_.FailCall(Op::kStat, sys_.calls(Op::kStat), EIO);
  StatusOr<int64_t> once = processor_->OnRegionProcessed("r", {"s", "x"});
  ASSERT_TRUE(once.ok());
  // The expected size is read from the stored file and not from the payload, as the file is
  // encrypted and need not have the payload's length.
  const int64_t s_size = static_cast<int64_t>(fs::file_size(bulk_dir_ + "/s"));
  EXPECT_EQ(s_size + static_cast<int64_t>(fs::file_size(bulk_dir_ + "/x")), *once);
  sys_.FailCall(Op::kRename, sys_.calls(Op::kRename), EIO);
  ASSERT_TRUE(processor_->OnRegionProcessed("r2", {"s"}).ok());
  EXPECT_EQ(2, Book().shard(0).region_id_size());
  // Twice in a row, the second error stands.
  const int stats = sys_.calls(Op::kStat);
  // Two neighbouring calls fail with different errors, which shows whose error is returned: code 5
  // belongs to the ENOENT of the second attempt, not to the EIO of the first.
  sys_.FailCall(Op::kStat, stats, EIO);
  sys_.FailCall(Op::kStat, stats + 1, ENOENT);
  StatusOr<int64_t> twice = processor_->OnRegionProcessed("r", {"s"});
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(5, twice.status().code());
  EXPECT_EQ(41, twice.status().logged_code());

  // Codes 3 and 12 come back at once; others are tried a second time.
  struct Case {
    int code;
    int calls;
    bool ok;
  } cases[] = {{3, 1, false}, {12, 1, false}, {2, 2, true}, {5, 2, true}, {14, 2, true}};
  for (const Case& c : cases) {
    auto files = std::make_unique<FailingSizeFiles>(bulk_dir_, c.code);
    // The processor takes ownership of the file manager below, so this plain pointer is kept for
    // reading the counter. It is valid until the processor is destroyed at the end of the round.
    FailingSizeFiles* sizes = files.get();
    OfflineSearchDataProcessor processor(std::make_unique<common::PosixFileManager>(secure_dir_),
                                         std::move(files), "index_descriptor",
                                         std::make_unique<ResourceProcessor>());
    // Loads the book that the fixture's processor wrote earlier in the test. With s as the one
    // listed resource, there is one size query per attempt and the counter equals the attempts.
    ASSERT_TRUE(processor.LoadState().ok());
    StatusOr<int64_t> result = processor.OnRegionProcessed("r", {"s"});
    EXPECT_EQ(c.ok, result.ok()) << c.code;
    EXPECT_EQ(c.calls, sizes->size_calls) << c.code;
    if (c.ok) {
      EXPECT_EQ(s_size, *result);
    } else {
      EXPECT_EQ(c.code, result.status().code());
    }
  }
}

// An inverted index changes from mode 0 to mode 3 between versions 5 and 6, while feature sources
// have mode 2 at both. The unknown types 0 and 4 fall back to mode 0. Version 6 is covered here
// although the processor refuses to store it.
TEST(ConversionModesTest, ByTypeAndVersion) {
  struct Case {
    int type;
    int64_t version;
    int mode;
  } cases[] = {{1, 5, 0}, {2, 5, 0}, {2, 6, 3}, {2, 9, 3}, {3, 5, 2}, {3, 6, 2}, {0, 6, 0}, {4, 5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.mode, ConversionModeFor(c.type, c.version)) << c.type << " " << c.version;
  }
}

TEST(ConversionModesTest, OfDeltaBases) {
  // For an index the base's own version decides, not the mode of the delta: a delta stored in mode
  // 3 on a base of version 5 still reads that base in mode 0.
  ResourceMetadata old_index = Entry("b", 5), new_index = Entry("b", 6), unversioned = Entry("b");
  ResourceMetadata legacy = Entry("b", 5), regrouped = Entry("b", 5);
  // An explicit false is what marks a regrouped tile and gives base mode 2. An entry without the
  // field counts as legacy and gives mode 1, so older books need no change.
  regrouped.set_legacy_grouping(false);
  ResourceMetadata fresh;  // legacy grouping reads true when absent
  struct Case {
    const char* name;
    int type;
    int mode;
    // A reference, so the entries declared above must live as long as the table.
    const ResourceMetadata& base;
    int base_mode;
  } cases[] = {
      {"index, base below 6", 2, 3, old_index, 0}, {"index, base 6", 2, 3, new_index, 3},
      {"index, base unversioned", 2, 0, unversioned, 0}, {"tile, legacy base", 3, 2, legacy, 1},
      {"tile, unset grouping", 3, 2, fresh, 1},      {"tile, regrouped base", 3, 2, regrouped, 2},
      {"shard descriptor", 1, 0, legacy, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.base_mode, BaseConversionMode(c.type, c.mode, c.base)) << c.name;
}

TEST_F(DataProcessorTest, SupportsFormatVersionFiveOnly) {
  for (int64_t version : {0, 4, 5, 6, 7}) {
    Status s = Store("v" + std::to_string(version), 2, "p", version);
    // A logged code of 9999 is what a successful status carries, so version 5 is the one accepted
    // and the other four give 3011.
    EXPECT_EQ(version == 5 ? 9999 : 3011, s.logged_code()) << version;
  }
  EXPECT_EQ(1, processor_->descriptor().resource_metadata_size());
  EXPECT_EQ(5, processor_->descriptor().resource_metadata(0).format_version());
}

TEST_F(DataProcessorTest, HandsTheWriterModesGroupingAndBaseKeys) {
  auto recording = std::make_unique<RecordingResourceProcessor>();
  RecordingResourceProcessor* writer = recording.get();
  Make(secure_dir_, bulk_dir_, nullptr, std::move(recording));
  IndexDescriptorProto book;
  // The entry leaves legacy_grouping unset, as in a book from before the field was in use, and
  // gets its own key bytes so that the key handed to the writer can be recognised.
  ResourceMetadata* legacy = FindOrAddResource("legacy", &book);
  legacy->set_format_version(5);
  legacy->set_encryption_key(std::string(16, 'L'));
  legacy->set_key_type(IndexDescriptorProto_ResourceMetadata_KeyType_AES_128_CTR);
  // The base needs a file as well as an entry, or the delta would be refused before the writer is
  // asked.
  std::ofstream(bulk_dir_ + "/legacy") << "stored";
  std::ofstream(secure_dir_ + "/index_descriptor", std::ios::binary) << book.SerializeAsString();
  ASSERT_TRUE(processor_->LoadState().ok());

  const data_testing::Download tile = WriteDownload(downloads_, "t", SearchHeader(3, 5), "p");
  ASSERT_TRUE(processor_->ProcessResourceFile("tile", tile.path, "", tile.verification, Parameters(0)).ok());
  const data_testing::Download delta = WriteDownload(downloads_, "d", SearchHeader(3, 5, 0, "legacy"), "p");
  ASSERT_TRUE(processor_->ProcessResourceFile("delta", delta.path, "", delta.verification, Parameters(1)).ok());
  ASSERT_TRUE(Store("index", 2).ok());

  // The entries follow the order of the stores: tile with mode 0, delta with mode 1, then the
  // index. The differing modes show that the grouping parameter comes from each call's own
  // parameters.
  ASSERT_EQ(3u, writer->infos.size());
  EXPECT_EQ("tile", writer->infos[0].resource_id);
  EXPECT_EQ(kGroupedFeatureSource, writer->infos[0].conversion_mode);
  EXPECT_EQ(0, writer->infos[0].grouping_parameter);
  EXPECT_EQ(kBulkElsewhere, writer->infos[0].storage_location);
  EXPECT_EQ(1, writer->infos[1].grouping_parameter);
  EXPECT_EQ(kStoredAsReceived, writer->infos[2].conversion_mode);
  ASSERT_EQ(1u, writer->bases.size());
  EXPECT_EQ("legacy", writer->bases[0].resource_id);
  EXPECT_EQ(kLegacyGroupedFeatureSource, writer->bases[0].conversion_mode);
  EXPECT_EQ(std::string(16, 'L'), writer->base_keys[0].key);
  EXPECT_EQ(std::string(12, '\0'), writer->base_keys[0].nonce);
  // Feature sources are recorded in the regrouped form.
  EXPECT_FALSE(FindResource("tile", processor_->descriptor())->legacy_grouping());
  EXPECT_TRUE(FindResource("legacy", processor_->descriptor())->legacy_grouping());
  // The field must be absent here, not false: reading it when unset gives true, so
  // has_legacy_grouping is the check that tells the two apart.
  EXPECT_FALSE(FindResource("index", processor_->descriptor())->has_legacy_grouping());
}

TEST_F(DataProcessorTest, KeyWithNonZeroNonceIsNotRecorded) {
  auto recording = std::make_unique<RecordingResourceProcessor>();
  // The length is given because the literal starts with zero bytes; without it the string would
  // end up empty. One non-zero byte is enough for the refusal. Keys read back from the book have a
  // zero nonce, so a resource written under another one could not be decrypted later.
  recording->key.nonce = std::string("\0\0\0\x01\0\0\0\0", 8);
  Make(secure_dir_, bulk_dir_, nullptr, std::move(recording));
  Status s = Store("x", 2);
  EXPECT_EQ(2, s.code());
  EXPECT_EQ(0, s.logged_code());
  EXPECT_EQ(nullptr, FindResource("x", processor_->descriptor()));
  EXPECT_TRUE(processor_->IsEmpty().value());
}

TEST_F(DataProcessorTest, EncryptionByRootsAndFreshKeys) {
  // Longer than two chunks of 4080, which together hold 8160 bytes, so reading it back has to
  // cross chunk boundaries and finish on a partial chunk.
  const std::string payload(9000, 'q');
  ASSERT_TRUE(Store("x", 2, payload).ok());
  // Read back from the written book, as shard loading does.
  common::PosixFileManager secure(secure_dir_);
  IndexDescriptorProto book = ReadIndexDescriptor("index_descriptor", secure).value();
  KeyRecord elsewhere = GetResourceKey("x", book).value();
  EXPECT_EQ(2, elsewhere.type);
  EXPECT_EQ(4080, elsewhere.chunk_size);
  EXPECT_EQ(payload, data_testing::ReadStored(bulk_dir_ + "/x", elsewhere).value());

  // Stored again after deletion: a new key.
  ASSERT_TRUE(processor_->DeleteResources({"x"}).ok());
  EXPECT_FALSE(fs::exists(bulk_dir_ + "/x"));
  ASSERT_TRUE(Store("x", 2, payload).ok());
  // The id and the payload are the same as before, so a difference can come only from a key made
  // for this store and not derived from either.
  EXPECT_NE(elsewhere.key, GetResourceKey("x", Book()).value().key);

  // One directory for both roots: counter mode.
  Make(secure_dir_, secure_dir_);
  ASSERT_TRUE(processor_->LoadState().ok());
  ASSERT_TRUE(Store("y", 2, payload).ok());
  KeyRecord same = GetResourceKey("y", Book()).value();
  // Type 1 has no chunks, so the entry must leave the chunk size out. The mode follows from the
  // two roots being one directory; nothing else differs from the store of x.
  EXPECT_EQ(1, same.type);
  EXPECT_FALSE(FindResource("y", Book())->has_chunk_size());
  EXPECT_EQ(payload, data_testing::ReadStored(secure_dir_ + "/y", same).value());
}

TEST_F(DataProcessorTest, ShardsAndRegions) {
  ASSERT_TRUE(Store("s", 1, "shard s", 5, 77).ok());
  ASSERT_EQ(1, processor_->descriptor().shard_size());
  // A reference into the book, used up before the next store changes the shards.
  const IndexDescriptorProto_Shard& recorded = processor_->descriptor().shard(0);
  EXPECT_EQ("s", recorded.name());
  EXPECT_EQ("s", recorded.resource_id());
  EXPECT_TRUE(recorded.has_active());
  EXPECT_FALSE(recorded.active());
  EXPECT_EQ(77, recorded.shard_version());
  // Stored twice, and again after its entry went: one shard entry.
  ASSERT_TRUE(Store("s", 1, "shard s").ok());
  ASSERT_TRUE(processor_->DeleteResources({"s"}).ok());
  ASSERT_TRUE(Store("s", 1, "shard s").ok());
  EXPECT_EQ(1, processor_->descriptor().shard_size());
  ASSERT_TRUE(Store("t", 1, "shard t").ok());
  ASSERT_TRUE(Store("f", 3, WireTileBytes()).ok());
  EXPECT_FALSE(processor_->HasActiveRegions());

  StatusOr<int64_t> size = processor_->OnRegionProcessed("r1", {"s", "f"});
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(bulk_dir_ + "/s") + fs::file_size(bulk_dir_ + "/f")), *size);
  // Processing the same region again must not list it twice; the check after r3 finds r1 once.
  ASSERT_TRUE(processor_->OnRegionProcessed("r1", {"s", "f"}).ok());
  ASSERT_TRUE(processor_->OnRegionProcessed("r2", {"s"}).ok());
  ASSERT_TRUE(processor_->OnRegionProcessed("r3", {"s", "t"}).ok());
  EXPECT_EQ((std::vector<std::string>{"r1", "r2", "r3"}), Regions("s"));
  EXPECT_TRUE(Shard("s")->active());
  EXPECT_TRUE(processor_->HasActiveRegions());
  // r1 moves to t: it leaves s, the last region taking its place.
  ASSERT_TRUE(processor_->OnRegionProcessed("r1", {"t"}).ok());
  // Shard s held r1, r2, r3. Removing r1 moves the last entry, r3, into its slot and shortens the
  // list to r3, r2. Shard t held r3 and gets r1 at the end.
  EXPECT_EQ((std::vector<std::string>{"r3", "r2"}), Regions("s"));
  EXPECT_EQ((std::vector<std::string>{"r3", "r1"}), Regions("t"));
  // Memory and disk must agree after a change, since a restart would go on from what is on disk.
  EXPECT_EQ(Book().SerializeAsString(), processor_->descriptor().SerializeAsString());

  // Deleting the active shard is refused; an inactive one goes at once, its
  // shard entry only when processing finishes.
  ASSERT_TRUE(processor_->DeleteRegion("r2").ok());
  ASSERT_TRUE(processor_->DeleteRegion("r3").ok());
  EXPECT_EQ(std::vector<std::string>{}, Regions("s"));
  EXPECT_FALSE(Shard("s")->active());
  EXPECT_EQ(3008, processor_->DeleteResources({"t"}).logged_code());
  // An id that the book does not know is passed over without an error. The shard s may go now
  // because its last region has left it.
  ASSERT_TRUE(processor_->DeleteResources({"s", "never stored"}).ok());
  EXPECT_FALSE(fs::exists(bulk_dir_ + "/s"));
  EXPECT_EQ(nullptr, FindResource("s", processor_->descriptor()));
  EXPECT_NE(nullptr, Shard("s"));
  ASSERT_TRUE(processor_->OnProcessingFinished().ok());
  EXPECT_EQ(nullptr, Shard("s"));
  ASSERT_EQ(1, Book().shard_size());
  EXPECT_EQ("t", Book().shard(0).resource_id());
  // No longer a shard: listing it alone finds none.
  ASSERT_TRUE(Store("s", 2, "plain now").ok());
  // Shard s was dropped when processing finished, and the id now belongs to an index. Had it
  // stayed among the known shard keys, the region would be taken as using a shard and 3006 would
  // not come.
  EXPECT_EQ(3006, processor_->OnRegionProcessed("r9", {"s"}).status().logged_code());
  EXPECT_FALSE(processor_->IsEmpty().value());
}

TEST_F(DataProcessorTest, VersionsAgreeAcrossUnversionedResources) {
  // b carries no version and is left out of the comparison, so 5, unset and 5 agree. Versions 5
  // and 7 together give 3004 in the table of codes.
  ResourceMetadata a = Entry("s", 5), b = Entry("b"), c = Entry("c", 5);
  PutBook(BookOf({a, b, c}));
  // Each file holds its own one-letter id, so the three sizes add up to 3.
  for (const char* id : {"s", "b", "c"}) std::ofstream(bulk_dir_ + "/" + id) << id;
  StatusOr<int64_t> size = processor_->OnRegionProcessed("r", {"s", "b", "c"});
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(3, *size);
  EXPECT_EQ(std::vector<std::string>{"r"}, Regions("s"));
}

TEST_F(DataProcessorTest, LoadState) {
  ASSERT_TRUE(processor_->LoadState().ok());  // no file: an empty book
  EXPECT_TRUE(processor_->IsEmpty().value());
  EXPECT_FALSE(fs::exists(secure_dir_ + "/index_descriptor"));

  ASSERT_TRUE(Store("s", 1).ok());
  ASSERT_TRUE(Store("x", 2).ok());
  ASSERT_TRUE(processor_->OnRegionProcessed("r", {"s", "x"}).ok());
  const std::string written = processor_->descriptor().SerializeAsString();
  Make();
  ASSERT_TRUE(processor_->LoadState().ok());
  EXPECT_EQ(written, processor_->descriptor().SerializeAsString());
  // The shards are known again.
  ASSERT_TRUE(processor_->OnRegionProcessed("r2", {"s"}).ok());
  // Needs the shard key set to be rebuilt while loading. Without that, s would count as a plain
  // resource and the call would fail with 3006.
  EXPECT_EQ((std::vector<std::string>{"r", "r2"}), Regions("s"));

  std::ofstream(secure_dir_ + "/index_descriptor", std::ios::binary | std::ios::trunc) << "\xff\xff";
  Make();
  // Bytes that do not parse give an error, unlike a file that does not exist, and the processor is
  // left with an empty book.
  Status bad = processor_->LoadState();
  EXPECT_EQ(2, bad.code());
  EXPECT_TRUE(processor_->IsEmpty().value());
}

TEST_F(DataProcessorTest, CachedPlaces) {
  const std::string file = secure_dir_ + "/places/data";
  ASSERT_TRUE(processor_->ProcessCachedPlacesData("first").ok());
  EXPECT_EQ("first", ReadFile(file));
  // The path is kept relative to the secure root: the places directory joined with the file name.
  EXPECT_EQ("places/data", Book().cached_places_path());
  ASSERT_TRUE(processor_->ProcessCachedPlacesData("second").ok());
  EXPECT_EQ("second", ReadFile(file));
  // Empty bytes delete them.
  ASSERT_TRUE(processor_->ProcessCachedPlacesData("").ok());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(Book().has_cached_places_path());
  // Deleting again when there are no places is no error.
  ASSERT_TRUE(processor_->DeleteCachedPlacesData().ok());
  // Saved places alone keep the book empty of resources.
  EXPECT_TRUE(processor_->IsEmpty().value());
  EXPECT_EQ("", processor_->LogOfflineState(true));
  EXPECT_EQ("", processor_->LogOfflineState(false));
}

std::string PlacesAt(double latitude, double longitude) {
  CachedPlacesProto places;
  CachedPlaceProto* place = places.add_places();
  place->set_name("home");
  place->set_latitude_degrees(latitude);
  place->set_longitude_degrees(longitude);
  // Leaves a second place within range in each set, so a refusal shows that one bad place is
  // enough to reject the rest.
  places.add_places()->set_name("unplaced");  // at 0, 0
  return places.SerializeAsString();
}

// A set with one place off the earth is refused whole as (2, 0) and the
// stored set stays; one whose places lie at the poles and the antimeridian
// is stored as it comes.
TEST_F(DataProcessorTest, CachedPlacesOffTheEarthAreRefused) {
  const std::string file = secure_dir_ + "/places/data";
  const std::string edge = PlacesAt(90, 180);
  ASSERT_TRUE(processor_->ProcessCachedPlacesData(edge).ok());
  EXPECT_EQ(edge, ReadFile(file));
  const std::string book = BookBytes();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The nextafter values are the nearest doubles outside the limits, so the bounds are tested to
  // the last bit. NaN compares false with everything, so a check that looks only for values above
  // or below a limit would let it through.
  const double refused[][2] = {{nan, 0}, {0, inf}, {-1e308, 0}, {std::nextafter(-90.0, -91.0), 0},
                               {0, std::nextafter(180.0, 181.0)}};
  for (const auto& c : refused) {
    const Status status = processor_->ProcessCachedPlacesData(PlacesAt(c[0], c[1]));
    EXPECT_EQ(common::kUnknown, status.code()) << c[0] << " " << c[1];
    EXPECT_EQ(0, status.logged_code());
    EXPECT_EQ(edge, ReadFile(file));
    EXPECT_EQ(book, BookBytes());
  }
  const std::string other_edge = PlacesAt(-90, -180);
  ASSERT_TRUE(processor_->ProcessCachedPlacesData(other_edge).ok());
  EXPECT_EQ(other_edge, ReadFile(file));
}

// Every system call of an operation failed in turn: the book on disk is
// always the old or the new one, and every resource it records has its file.
class FaultSweepTest : public DataProcessorTest {
 protected:
  // Each round starts from the same old state: shard s, resource x and region r using both. SetUp
  // goes back to the fixture's own calls, so these stores are not counted or failed by the sweep.
  void Reset() {
    fs::remove_all(secure_dir_);
    fs::remove_all(bulk_dir_);
    SetUp();
    ASSERT_TRUE(Store("s", 1, "shard").ok());
    ASSERT_TRUE(Store("x", 2, "resource").ok());
    ASSERT_TRUE(processor_->OnRegionProcessed("r", {"s", "x"}).ok());
  }
  // The written book with its random keys left out.
  std::string Normalized() {
    // Keys are random for each store, so two rounds that reach the same state would otherwise
    // differ in their bytes. While clearing them this also checks that each entry has its file,
    // which no fault may break.
    IndexDescriptorProto book;
    EXPECT_TRUE(book.ParseFromString(BookBytes()));
    for (int i = 0; i < book.resource_metadata_size(); ++i) {
      book.mutable_resource_metadata(i)->clear_encryption_key();
      EXPECT_TRUE(fs::exists(bulk_dir_ + "/" + book.resource_metadata(i).resource_id()))
          << book.resource_metadata(i).resource_id();
    }
    return book.SerializeAsString();
  }

  // `new_books`: the books other than the old one that may be on disk.
  void Sweep(const std::function<bool(OfflineSearchDataProcessor*)>& operation,
             size_t new_books = 1) {
    std::set<std::string> books;
    std::string old_book;
    bool finished = false;
    // Round k fails the k-th call of the operation, counted from 0. The loop ends at the first
    // round in which the fault was never reached; 400 is a cap that stops a loop that would not
    // end.
    for (int k = 0; !finished && k < 400; ++k) {
      SCOPED_TRACE(k);
      Reset();
      old_book = Normalized();
      FaultInjectingSyscalls faults;
      Make(secure_dir_, bulk_dir_, &faults);
      ASSERT_TRUE(processor_->LoadState().ok());
      // Taken after loading, so that the calls of LoadState are not among those failed.
      const int start = faults.total_calls();
      faults.FailOperation(start + k, EIO);
      const bool ok = operation(processor_.get());
      // If the operation makes 30 calls, rounds 0 to 29 each hit one; in round 30 the total is
      // start + 30 and nothing has failed. Such an undisturbed round has to succeed, while the
      // result of the others is left open, as a retry may rescue them.
      finished = faults.total_calls() <= start + k;
      if (finished) {
        ASSERT_TRUE(ok);
      }
      books.insert(Normalized());
    }
    ASSERT_TRUE(finished);
    books.erase(old_book);
    // The count is exact, so an unexpected half-done state fails the sweep as much as a new book
    // that is never written.
    EXPECT_EQ(new_books, books.size());
  }
};

TEST_F(FaultSweepTest, StoreResource) {
  // Kind 3 takes the route through regrouping, so faults also fall between reading the tile and
  // writing its grouped form.
  Sweep([this](OfflineSearchDataProcessor* p) { return Store("n", 3, WireTileBytes(), 5, 0, "", p).ok(); });
}

// A shard descriptor is recorded as a shard before it is stored: the book
// with the shard alone is a third state, still with no entry lacking its file.
TEST_F(FaultSweepTest, StoreShardDescriptor) {
  Sweep([this](OfflineSearchDataProcessor* p) { return Store("m", 1, "shard m", 5, 0, "", p).ok(); },
        2);
}

TEST_F(FaultSweepTest, OnRegionProcessed) {
  Sweep([](OfflineSearchDataProcessor* p) { return p->OnRegionProcessed("q", {"s", "x"}).ok(); });
}

// A power cut after any call of storing a resource: what survives on disk
// is the old or the new book, and every resource it records reads back.
TEST_F(FaultSweepTest, PowerCutAfterAnyCallOfStoreResource) {
  const std::string tile = WireTileBytes();
  // The bytes expected on reading back. The tile is stored regrouped, so its entry is the output
  // of GroupTile with 1, the mode that Store passes.
  const std::map<std::string, std::string> stored = {
      {"s", "shard"}, {"x", "resource"}, {"n", GroupTile(1, tile).value()}};
  std::set<std::string> books;
  std::string old_book;
  int stops = 0;
  for (int k = 0;; ++k) {
    SCOPED_TRACE(k);
    Reset();
    old_book = Normalized();
    // Stopping ends the whole process, so the operation runs in a child and the parent inspects
    // the disk afterwards. The child's processor and book changes exist in its own memory alone.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultInjectingSyscalls sys;
      // Writes already handed to the kernel outlive a process that merely exits, so ending the
      // child would not show a lost flush. The model over both roots is there to account for what
      // had been made durable.
      common::testing_support::DurabilityModel model({secure_dir_, bulk_dir_});
      sys.SetDurabilityModel(&model);
      // The count starts with this new object, so it includes the calls of LoadState. The first
      // stops therefore come before the store has begun and leave the old book.
      sys.StopAfter(k);
      Make(secure_dir_, bulk_dir_, &sys);
      const bool ok = processor_->LoadState().ok() && Store("n", 3, tile).ok();
      // _exit skips destructors and exit handlers. An ordinary return or exit could let the child
      // remove the temporary directory that the parent is about to read, or go on with the test
      // run.
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    books.insert(Normalized());
    IndexDescriptorProto book = Book();
    for (const ResourceMetadata& entry : book.resource_metadata()) {
      // The check goes beyond the file's existence: the bytes must decrypt with the key in the
      // surviving book, so a file cut short or a key from another store is found.
      StatusOr<std::string> bytes =
          data_testing::ReadStored(bulk_dir_ + "/" + entry.resource_id(), GetKeyRecord(entry));
      ASSERT_TRUE(bytes.ok()) << entry.resource_id();
      EXPECT_EQ(stored.at(entry.resource_id()), *bytes) << entry.resource_id();
    }
    // Any other exit code means that the child got to its end before the stop. It must then have
    // succeeded, and the sweep is complete.
    if (WEXITSTATUS(status) != FaultInjectingSyscalls::kStoppedExitCode) {
      ASSERT_EQ(0, WEXITSTATUS(status));
      break;
    }
    ++stops;
  }
  // Guards against a sweep that interrupts nothing, for instance when the stop is not wired to the
  // calls the processor makes.
  EXPECT_GT(stops, 10);
  EXPECT_EQ(1u, books.erase(old_book));  // seen after the early stops
  EXPECT_EQ(1u, books.size());           // the new book alone
}

TEST_F(DataProcessorTest, DeleteAllDataRemovesOnlyTheStoresFiles) {
  ASSERT_TRUE(Store("x", 2).ok());
  ASSERT_TRUE(Store("y", 3, WireTileBytes()).ok());
  ASSERT_TRUE(processor_->ProcessCachedPlacesData("places").ok());
  fs::create_directories(bulk_dir_ + "/sub");
  std::ofstream(bulk_dir_ + "/sub/keep") << "keep";
  std::ofstream(dir_.Join("outside")) << "outside";
  fs::create_symlink(dir_.Join("outside"), bulk_dir_ + "/link");
  // The first two look like temporary files: a known name, a dot and six characters. The others
  // miss the pattern: a foreign name, no dot before the X, and seven characters after the dot in
  // "toolong". The places directory exists by now because places were stored above; opening a
  // stream would not create it.
  for (const char* name : {"index_descriptor.ab12CD", "places/data.Zz09yy", "places/foreign",
                           "other", "index_descriptorX", "index_descriptor.toolong"}) {
    std::ofstream(secure_dir_ + "/" + name) << name;
  }

  ASSERT_TRUE(processor_->DeleteAllData().ok());
  EXPECT_TRUE(processor_->IsEmpty().value());
  EXPECT_FALSE(processor_->descriptor().has_cached_places_path());
  for (const char* gone : {"bulk/x", "bulk/y", "secure/index_descriptor", "secure/index_descriptor.ab12CD",
                           "secure/places/data", "secure/places/data.Zz09yy"}) {
    // symlink_status does not follow links, so a dangling link left behind would still count as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.Join(gone)))) << gone;
  }
  for (const char* kept : {"bulk/sub/keep", "outside", "secure/places/foreign", "secure/other",
                           "secure/index_descriptorX", "secure/index_descriptor.toolong"}) {
    EXPECT_TRUE(fs::exists(dir_.Join(kept))) << kept;
  }
  // The link has to stay as a link and its target keep its contents: emptying the root neither
  // removes nor follows it.
  EXPECT_TRUE(fs::is_symlink(bulk_dir_ + "/link"));
  EXPECT_EQ("outside", ReadFile(bulk_dir_ + "/link"));

  // Roots that are gone come back.
  fs::remove_all(bulk_dir_);
  ASSERT_TRUE(processor_->DeleteAllData().ok());
  EXPECT_TRUE(fs::is_directory(bulk_dir_));
  EXPECT_FALSE(fs::exists(secure_dir_ + "/index_descriptor"));
}

TEST_F(DataProcessorTest, DeleteAllDataRefusesTheFileSystemRoot) {
  // Passing these calls to Make also turns an empty path into a file manager over "" and not into
  // no file manager, so the empty root itself is tested. "///" names the file system root as "/"
  // does.
  NoRemovalSyscalls no_removals;
  struct Case {
    std::string secure, bulk;
    int logged_code;
  } cases[] = {{secure_dir_, "/", 3012}, {secure_dir_, "", 3012}, {secure_dir_, "///", 3012},
               {"/", bulk_dir_, 3014}, {"", bulk_dir_, 3014}};
  for (const Case& c : cases) {
    Make(c.secure, c.bulk, &no_removals);
    // In the last two rows the bulk root is an ordinary directory, but listing it or removing from
    // it would fail the test as well. A bad secure root must therefore be refused before the bulk
    // root is touched.
    Status s = processor_->DeleteAllData();
    EXPECT_EQ(2, s.code()) << c.secure << " " << c.bulk;
    EXPECT_EQ(c.logged_code, s.logged_code()) << c.secure << " " << c.bulk;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
