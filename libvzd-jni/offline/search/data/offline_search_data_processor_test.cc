#include "offline/search/data/offline_search_data_processor.h"

#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WireTileBytes() {
  WireTile tile;
  for (int i = 0; i < 30; ++i) tile.strings.push_back("name " + std::to_string(i));
  return WriteWireTile(tile);
}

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
    infos.push_back(info);
    std::unique_ptr<common::Writer> w = bulk->OpenWriter(info.resource_id, 0);
    EXPECT_TRUE(w != nullptr && w->Close().ok());
    return key;
  }
  StatusOr<KeyRecord> WriteDeltaResource(const ResourceWriteInfo& base, const KeyRecord& base_key,
                                         const ResourceWriteInfo& info,
                                         common::ResourceInputStream* stream,
                                         common::FileManager* bulk) override {
    bases.push_back(base);
    base_keys.push_back(base_key);
    return WriteResource(info, stream, bulk);
  }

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
    if (size_calls++ == 0) return Status(code_, 41);
    return PosixFileManager::FileSize(path);
  }
  int size_calls = 0;

 private:
  int code_;
};

// Fails every removal: for roots that must never be emptied.
class NoRemovalSyscalls : public common::Syscalls {
 public:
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
    ADD_FAILURE() << "opendir " << path;
    errno = EPERM;
    return nullptr;
  }
};

class DataProcessorTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(secure_dir_);
    fs::create_directories(bulk_dir_);
    fs::create_directories(downloads_);
    Make();
  }

  // A processor over the two roots, on `sys` (the test's by default).
  void Make(std::string secure, std::string bulk, common::Syscalls* sys = nullptr,
            std::unique_ptr<ResourceProcessor> writer = nullptr) {
    common::Syscalls& s = sys != nullptr ? *sys : sys_;
    if (writer == nullptr) writer = std::make_unique<ResourceProcessor>(s);
    processor_ = std::make_unique<OfflineSearchDataProcessor>(
        secure.empty() && sys == nullptr ? nullptr : std::make_unique<common::PosixFileManager>(secure, s),
        bulk.empty() && sys == nullptr ? nullptr : std::make_unique<common::PosixFileManager>(bulk, s),
        "index_descriptor", std::move(writer), s);
  }
  void Make() { Make(secure_dir_, bulk_dir_); }

  Status Store(const std::string& id, int kind, const std::string& payload = "payload",
               int64_t version = 5, int64_t shard_value = 0, const std::string& base = "",
               OfflineSearchDataProcessor* processor = nullptr) {
    const data_testing::Download d =
        WriteDownload(downloads_, "download", SearchHeader(kind, version, shard_value, base), payload);
    if (processor == nullptr) processor = processor_.get();
    return processor->ProcessResourceFile(id, d.path, "", d.verification, Parameters(1));
  }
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
    std::ofstream(secure_dir_ + "/index_descriptor", std::ios::binary | std::ios::trunc)
        << book.SerializeAsString();
    Make();
    ASSERT_TRUE(processor_->LoadState().ok());
  }
  std::set<std::string> BulkFiles() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(bulk_dir_, ec)) names.insert(e.path().filename());
    return names;
  }
  const IndexDescriptorProto_Shard* Shard(const std::string& id) {
    for (const IndexDescriptorProto_Shard& s : processor_->descriptor().shard()) {
      if (s.resource_id() == id) return &s;
    }
    return nullptr;
  }
  std::vector<std::string> Regions(const std::string& shard) {
    const IndexDescriptorProto_Shard* s = Shard(shard);
    if (s == nullptr) return {"<no shard>"};
    std::vector<std::string> regions;
    for (const std::string& r : s->region_id()) regions.push_back(r);
    return regions;
  }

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
  for (const ResourceMetadata& e : entries) FindOrAddResource(e.resource_id(), &book)->CopyFrom(e);
  return book;
}

TEST_F(DataProcessorTest, EveryLoggedCode) {
  using Step = std::function<void(DataProcessorTest*)>;
  using Call = std::function<Status(DataProcessorTest*)>;
  const Step nothing = [](DataProcessorTest*) {};
  const Step shard_s = [](DataProcessorTest* t) { ASSERT_TRUE(t->Store("s", 1).ok()); };
  const Step resource_x = [](DataProcessorTest* t) { ASSERT_TRUE(t->Store("x", 2).ok()); };
  const Step fail_next_unlink = [](DataProcessorTest* t) {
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
         resource_x(t);
         fail_next_unlink(t);
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteAllData(); }, 2, 3012, true},
      {"3014 secure root not emptied",
       [&](DataProcessorTest* t) {
         ASSERT_TRUE(t->processor_->ProcessCachedPlacesData("places").ok());
         fail_next_unlink(t);
       },
       [](DataProcessorTest* t) { return t->processor_->DeleteAllData(); }, 2, 3014, false},
      {"3016 destination not opened", [](DataProcessorTest* t) { fs::remove_all(t->bulk_dir_); },
       [](DataProcessorTest* t) { return t->Store("x", 2); }, 2, 3016, true},
      {"3017 base file missing, nothing written",
       [](DataProcessorTest* t) {
         ASSERT_TRUE(t->Store("b", 2, "base").ok());
         fs::remove(t->bulk_dir_ + "/b");
       },
       [](DataProcessorTest* t) { return t->Store("d", 2, AppendingDelta("base", "!"), 5, 0, "b"); },
       2, 3017, true},
      {"3019 regrouping failed", nothing,
       [](DataProcessorTest* t) { return t->Store("x", 3, "no tile"); }, 2, 3019, true},
      {"3021 recorded, file missing",
       [&](DataProcessorTest* t) {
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
    SetUp();
    c.setup(this);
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

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
