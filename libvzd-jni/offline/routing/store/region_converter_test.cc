/*
 * Runs the converter against real stores in temporary directories, then tests data-file naming and
 * the file sink on their own. The fixture builds a holder and a converter over two roots, and a
 * test that needs failures or call counts rebuilds them over an injecting syscall layer. Tests
 * usually convert or delete inside a transaction, commit, and then compare stored keys, headers
 * and the files left on disk. Failures are mostly told apart by logged code, because many share
 * one general status code.
 */
#include "offline/routing/store/region_converter.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/routing/store/data_sink.h"
#include "offline/routing/store/store_keys.h"
#include "offline/routing/store/testing/store_test_files.h"
#include "util/hash/hash.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;
using Key = RoutingDB::PrimaryKey;

using testing_support::FileNames;

// rfind with position 0 is a starts-with test, so only names beginning with the prefix are
// counted.
int DataFiles(const std::string& dir) {
  int n = 0;
  for (const std::string& name : FileNames(dir)) n += name.rfind("rgraph-", 0) == 0;
  return n;
}

// Routiles for a cell of `key`, one per block number given.
wendric::RoutilesForCell Routiles(const Key& key, std::initializer_list<int> blocks) {
  wendric::RoutilesForCell cell;
  cell.mutable_header()->mutable_cell_id()->set_x(key.x);
  cell.mutable_header()->mutable_cell_id()->set_y(key.y);
  cell.mutable_header()->set_level(key.level);
  // Block numbers are used as given, unsorted and unchecked, so that tests can build cells the
  // converter must refuse.
  for (int b : blocks) {
    wendric::Routile* r = cell.add_routiles();
    r->mutable_header()->set_block_number(b);
    // The text is never empty, which gives the cell data to store, and it differs by x and block.
    r->set_bytes_8("cell data " + std::to_string(key.x) + "/" + std::to_string(b));
  }
  return cell;
}

// Mirror image of GroupCellKey in the converter: the same fields must carry level, version and
// block count, or the cell will not be found again under `key`.
std::string GroupIdentifier(const Key& key) {
  RoutingResourceIdentifier id;
  RoutileGroupIdentifier* g = id.mutable_routile_group();
  wendric::RoutileCellIdProto* c = g->add_cell_ids();
  c->set_x(key.x);
  c->set_y(key.y);
  g->set_int_2(key.level);
  g->set_int_3(key.version);
  g->set_int_4(key.block_count);
  return id.SerializeAsString();
}
// When used next to a group for one region, the number must equal the version in the group's key,
// since both name the dataset.
std::string DatasetIdentifier(int dataset) {
  RoutingResourceIdentifier id;
  id.mutable_metadata_request()->set_int_1(dataset);
  return id.SerializeAsString();
}
// The formats are free so that tests can reach both sides of the acceptance check, which runs
// before the metadata is looked at.
RoutingResource DatasetResource(int dataset, std::initializer_list<int> formats) {
  RoutingResource r;
  r.mutable_metadata()->mutable_dataset_metadata()->set_dataset_id(dataset);
  for (int f : formats) r.add_int_3(f);
  return r;
}

// Uses two separate roots, so the index and superblock files lie in the first and the data files
// in the second.
class RegionConverterTest : public ::testing::Test {
 protected:
  // Both objects are rebuilt over the same directories, so what was committed before is still on
  // disk for the new pair. The converter always runs in mode 1, region processing.
  void Make(common::Syscalls& sys = common::DefaultSyscalls()) {
    holder_ = std::make_unique<RoutingStoreHolder>(first_.path(), second_.path(), sys);
    converter_ =
        std::make_unique<RegionConverter>(holder_.get(), first_.path(), second_.path(), 1, sys);
  }
  void SetUp() override { Make(); }
  // Reads through the converter's store, so a Begin must have come before and no ReleaseStore
  // since.
  std::vector<Key> StoredKeys() {
    std::vector<Key> keys;
    EXPECT_TRUE(converter_->db()
                    ->ForEachRCell([&](const Key& k, const RCellHeader&) {
                      keys.push_back(k);
                      return true;
                    })
                    .ok());
    return keys;
  }

  // Declared before the holder and the converter so that the directories are destroyed after them.
  ScopedTempDir first_;
  ScopedTempDir second_;
  std::unique_ptr<RoutingStoreHolder> holder_;
  std::unique_ptr<RegionConverter> converter_;
};

TEST_F(RegionConverterTest, EveryOperationNeedsAnOpenTransaction) {
  RoutingResourceIdentifier id;
  // No store has been acquired yet, so the open check has to come before any use of the database.
  EXPECT_EQ(converter_->Commit().logged_code(), 2001);
  EXPECT_EQ(converter_->Abort().logged_code(), 2001);
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->Commit().ok());
  // The store is still held after the commit, so these codes come from the closed transaction and
  // not from a missing store. The useless arguments do not matter, because the check comes before
  // they are read.
  const int kCodes[] = {
      converter_->Commit().logged_code(),
      converter_->ProcessResourceFile("", "/nonexistent", "", "").logged_code(),
      converter_->ProcessRoutingResource(id, RoutingResource()).logged_code(),
      converter_->OnRegionProcessed("r", {}).status().logged_code(),
      converter_->DeleteRegion("r").logged_code(),
      converter_->DeleteResources({}).logged_code(),
      converter_->DeleteTile(Key{}).logged_code(),
  };
  for (int c : kCodes) EXPECT_EQ(c, 2001);
  ASSERT_TRUE(converter_->Begin().ok());
  // The reverse rule: the store cannot be given up while a transaction is open.
  EXPECT_EQ(converter_->ReleaseStore().logged_code(), 2001);
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_TRUE(converter_->ReleaseStore().ok());
  EXPECT_EQ(converter_->db(), nullptr);
}

TEST_F(RegionConverterTest, ResourceFormatsAccepted) {
  // {17, 18} passes through its 18, {-1} because it stands alone. {-1, -1} fails since the
  // exception needs exactly one entry, and the empty list fails because nothing in it matches.
  const struct {
    std::initializer_list<int> formats;
    int code;
  } kCases[] = {{{17, 18}, 0}, {{-1}, 0}, {{18}, 0}, {{17}, 3}, {{}, 3}, {{-1, -1}, 3}};
  ASSERT_TRUE(converter_->Begin().ok());
  RoutingResourceIdentifier id;
  id.ParseFromString(DatasetIdentifier(4));
  for (const auto& c : kCases) {
    common::Status s = converter_->ProcessRoutingResource(id, DatasetResource(4, c.formats));
    EXPECT_EQ(s.code(), c.code);
    if (!s.ok()) {
      EXPECT_EQ(s.logged_code(), 2023);
    }
  }
  // The request's dataset must be the metadata's.
  EXPECT_EQ(converter_->ProcessRoutingResource(id, DatasetResource(5, {18})).logged_code(), 2024);
  // No formats and no metadata: the format check runs first, so the answer is 2023. With an 18
  // added, the same resource gets as far as the missing metadata and gives 2024.
  EXPECT_EQ(converter_->ProcessRoutingResource(id, RoutingResource()).logged_code(), 2023);
  RoutingResource no_metadata;
  no_metadata.add_int_3(18);
  EXPECT_EQ(converter_->ProcessRoutingResource(id, no_metadata).logged_code(), 2024);
  EXPECT_EQ(converter_->ProcessRoutingResource(RoutingResourceIdentifier(), no_metadata).logged_code(),
            2024);
}

TEST_F(RegionConverterTest, BlockNumbersMustRiseWithinTheBlockCount) {
  // In order: a repeat, a number equal to the count, gaps, a negative number and an empty cell.
  // With a count of 2 the highest valid block is 1, so {0, 2} fails, while {1, 3} with a count of
  // 4 is fine because blocks may be skipped.
  const struct {
    std::initializer_list<int> blocks;
    int block_count;
    bool ok;
  } kCases[] = {{{0, 2, 2}, 3, false}, {{0, 2}, 2, false}, {{1, 3}, 4, true},
                {{-1}, 4, false},      {{}, 1, true}};
  ASSERT_TRUE(converter_->Begin().ok());
  int x = 0;
  for (const auto& c : kCases) {
    // Each case gets its own x. A key that is already stored would return success before its block
    // numbers were looked at.
    const Key key{x++, 0, 9, 1, c.block_count};
    common::Status s = converter_->ConvertRoutilesForCell(key, Routiles(key, c.blocks), 0);
    EXPECT_EQ(s.ok(), c.ok) << x;
    if (!c.ok) {
      EXPECT_EQ(s.logged_code(), 2024) << x;
    }
  }
}

TEST_F(RegionConverterTest, ConvertingAKeyAgainOnlyTouchesItsTimeStamp) {
  ASSERT_TRUE(converter_->Begin().ok());
  const Key key{1, 2, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(key, Routiles(key, {0}), 5).ok());
  // The path is worked out with the mode the fixture uses. The first id is the file that the
  // cell's data goes to.
  const std::string file = RGraphDataPath(
      [&] {
        std::vector<std::string> ids;
        CellDataFileIds(key, 1, &ids);
        return ids[0];
      }(),
      second_.path());
  ASSERT_TRUE(converter_->Commit().ok());
  const auto size = std::filesystem::file_size(file);
  ASSERT_TRUE(converter_->Begin().ok());
  // The key is found, so the time changes from 5 to 7 and the call returns before any sink is
  // opened.
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(key, Routiles(key, {0}), 7).ok());
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_EQ(StoredKeys().size(), 1u);
  const RCellHeader* h;
  ASSERT_TRUE(converter_->db()->FindRCellEntryHeader(key, &h).ok());
  EXPECT_EQ(h->intake_time(), 7);
  EXPECT_EQ(std::filesystem::file_size(file), size);  // nothing appended
}

TEST_F(RegionConverterTest, CellsOfOneSquareShareTheirSinks) {
  FaultInjectingSyscalls sys;
  Make(sys);
  ASSERT_TRUE(converter_->Begin().ok());
  // At level 12 the low three bits of x and y are cleared for the file name: 1029 and 1030 both
  // become 1024, 2050 and 2051 both become 2048. Both cells therefore use the same pair of files.
  const Key a{1029, 2050, 12, 1, 1}, b{1030, 2051, 12, 1, 1};
  // Taken after Begin so that opens made while acquiring the store are not counted.
  const int before = sys.calls(Op::kOpen);
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(a, Routiles(a, {0}), 0).ok());
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(b, Routiles(b, {0}), 0).ok());
  EXPECT_EQ(sys.calls(Op::kOpen) - before, 2 + 0);  // the two files, once each
  ASSERT_TRUE(converter_->Commit().ok());
  const RCellHeader *ha, *hb;
  ASSERT_TRUE(converter_->db()->FindRCellEntryHeader(a, &ha).ok());
  ASSERT_TRUE(converter_->db()->FindRCellEntryHeader(b, &hb).ok());
  EXPECT_EQ(ha->data_file_ids(0), hb->data_file_ids(0));
  EXPECT_EQ(ha->bytes_16_size(), 0);  // two roots: keys per slice
  // Both cells append to one file, so the second slice begins no earlier than the first one ends.
  EXPECT_LE(ha->slices(0).end_offset(), hb->slices(0).start_offset());
  EXPECT_EQ(DataFiles(second_.path()), 1);  // file 1 was never written and is gone
}

TEST_F(RegionConverterTest, OnlyAdditionsDoNotScanTheDataDirectory) {
  FaultInjectingSyscalls sys;
  Make(sys);
  ASSERT_TRUE(converter_->Begin().ok());
  const Key key{1, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(key, Routiles(key, {0}), 0).ok());
  // Counted from just before the commit, so scans made by Begin and the conversion stay out of the
  // difference.
  int before = sys.calls(Op::kOpenDir);
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_EQ(sys.calls(Op::kOpenDir) - before, 1);  // the first root's cleanup only
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->DeleteTile(key).ok());
  before = sys.calls(Op::kOpenDir);
  ASSERT_TRUE(converter_->Commit().ok());
  // One scan more than before: the deletion set the dirty flag, so the data directory is read as
  // well.
  EXPECT_EQ(sys.calls(Op::kOpenDir) - before, 2);
  EXPECT_TRUE(StoredKeys().empty());
  EXPECT_EQ(DataFiles(second_.path()), 0);
  // The last cell is gone, so its superblock file went too and only the index remains.
  EXPECT_EQ(FileNames(first_.path()), std::set<std::string>{"index"});
}

TEST_F(RegionConverterTest, AbortKeepsTheOldStateAndTheNextCommitRemovesItsFiles) {
  ASSERT_TRUE(converter_->Begin().ok());
  // At level 9 no coordinate bits are cleared, so the two keys have different data files and the
  // file count shows which cell survived.
  const Key old_key{1, 1, 9, 1, 1}, new_key{200, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(old_key, Routiles(old_key, {0}), 0).ok());
  ASSERT_TRUE(converter_->Commit().ok());
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(new_key, Routiles(new_key, {0}), 0).ok());
  ASSERT_TRUE(converter_->DeleteTile(old_key).ok());
  // Drops a new cell and a deletion together; afterwards the old key must be visible again and the
  // new one not.
  ASSERT_TRUE(converter_->Abort().ok());
  EXPECT_FALSE(converter_->is_open());
  ASSERT_EQ(StoredKeys().size(), 1u);
  EXPECT_TRUE(StoredKeys()[0] == old_key);
  // This transaction changes nothing itself. The abort left the dirty flag set, and that alone
  // makes the commit scan.
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_EQ(DataFiles(second_.path()), 1);  // the old cell's file only
}

TEST_F(RegionConverterTest, SecondBeginKeepsTheDeletionsForTheCleanup) {
  ASSERT_TRUE(converter_->Begin().ok());
  const Key key{1, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(key, Routiles(key, {0}), 0).ok());
  ASSERT_TRUE(converter_->Commit().ok());
  ASSERT_EQ(DataFiles(second_.path()), 1);
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->DeleteTile(key).ok());
  // Begin inside an open transaction is allowed and must lose neither the pending deletion nor the
  // dirty flag, or the file would stay behind.
  ASSERT_TRUE(converter_->Begin().ok());
  EXPECT_TRUE(converter_->dirty());
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_EQ(DataFiles(second_.path()), 0);
  EXPECT_FALSE(converter_->dirty());
}

TEST_F(RegionConverterTest, FailedDataSyncDropsTheTransaction) {
  FaultInjectingSyscalls sys;
  // Only the first sync fails, so the second commit below can succeed.
  sys.FailCall(Op::kSyncFs, 0, EIO);
  Make(sys);
  ASSERT_TRUE(converter_->Begin().ok());
  const Key key{1, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(key, Routiles(key, {0}), 0).ok());
  common::Status s = converter_->Commit();
  EXPECT_EQ(s.logged_code(), 2004);
  // The error text names the failing step.
  EXPECT_NE(s.error().find("dirsync"), std::string::npos);
  ASSERT_TRUE(converter_->Begin().ok());
  ASSERT_TRUE(converter_->Commit().ok());
  // The header was dropped with the failed commit. If it had stayed pending, this later commit
  // would have recorded a cell whose data was never known to be on disk.
  EXPECT_TRUE(StoredKeys().empty());
  EXPECT_EQ(DataFiles(second_.path()), 0);
}

TEST_F(RegionConverterTest, RegionsAreMarkedAndSized) {
  ASSERT_TRUE(converter_->Begin().ok());
  RoutingResourceIdentifier dataset;
  dataset.ParseFromString(DatasetIdentifier(1));
  // The dataset has to be stored before a region can refer to it. Its number 1 is also the version
  // in both keys.
  ASSERT_TRUE(converter_->ProcessRoutingResource(dataset, DatasetResource(1, {18})).ok());
  const Key a{1, 1, 9, 1, 1}, b{2, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(a, Routiles(a, {0}), 0).ok());
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(b, Routiles(b, {0}), 0).ok());
  auto size = converter_->OnRegionProcessed(
      "region", {DatasetIdentifier(1), GroupIdentifier(a), GroupIdentifier(b)});
  ASSERT_TRUE(size.ok()) << size.status().logged_code();
  // Summed from the headers of the two keys, independently of the region marks that the
  // converter's own sum follows.
  int64_t expected = 0;
  for (const Key& k : {a, b}) {
    const RCellHeader* h;
    ASSERT_TRUE(converter_->db()->FindRCellEntryHeader(k, &h).ok());
    for (const RCellSliceProto& s : h->slices()) expected += s.end_offset() - s.start_offset();
  }
  // Guards against a comparison of 0 with 0.
  EXPECT_GT(expected, 0);
  EXPECT_EQ(*size, expected);
  ASSERT_TRUE(converter_->Commit().ok());
  ASSERT_EQ(converter_->db()->index().regions_size(), 1);
  // int_2 of the region entry holds the dataset the region was processed with.
  EXPECT_EQ(converter_->db()->index().regions(0).int_2(), 1);

  ASSERT_TRUE(converter_->Begin().ok());
  // Two datasets: refused after the region's old references are gone.
  auto mixed = converter_->OnRegionProcessed("region", {DatasetIdentifier(2), GroupIdentifier(a)});
  EXPECT_EQ(mixed.status().logged_code(), 2024);
  int in_region = 0;
  converter_->db()->ForEachRCellInRegion("region", [&](const Key&, const RCellHeader&) {
    ++in_region;
    return true;
  });
  EXPECT_EQ(in_region, 0);
  // Version 7 agrees with the dataset identifier used below, so the consistency check passes and
  // the store itself has to refuse.
  const Key unknown{3, 3, 9, 7, 1};
  // Dataset 7 was never stored, so recording the region's version fails although the identifiers
  // are consistent.
  auto no_dataset = converter_->OnRegionProcessed("other", {DatasetIdentifier(7)});
  EXPECT_EQ(no_dataset.status().code(), common::kNotFound);
  EXPECT_EQ(no_dataset.status().logged_code(), 2025);
  // The group comes first, so the missing cell is hit before the metadata request is read.
  auto not_stored = converter_->OnRegionProcessed("other", {GroupIdentifier(unknown), DatasetIdentifier(7)});
  EXPECT_EQ(not_stored.status().logged_code(), 2025);
  // The cell is stored, but without a metadata request the list is incomplete.
  EXPECT_EQ(converter_->OnRegionProcessed("other", {GroupIdentifier(a)}).status().logged_code(), 2024);
  EXPECT_EQ(converter_->OnRegionProcessed("other", {"\xff"}).status().logged_code(), 2021);
  // An empty list deletes the region and reports size 0 instead of failing.
  auto emptied = converter_->OnRegionProcessed("region", {});
  ASSERT_TRUE(emptied.ok());
  EXPECT_EQ(*emptied, 0);
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_EQ(converter_->db()->index().regions_size(), 0);
  EXPECT_EQ(StoredKeys().size(), 2u);  // cells keep their data
}

TEST_F(RegionConverterTest, DeleteResourcesRemovesCellsAndDatasets) {
  ASSERT_TRUE(converter_->Begin().ok());
  RoutingResourceIdentifier dataset;
  dataset.ParseFromString(DatasetIdentifier(1));
  ASSERT_TRUE(converter_->ProcessRoutingResource(dataset, DatasetResource(1, {18})).ok());
  const Key a{1, 1, 9, 1, 1};
  ASSERT_TRUE(converter_->ConvertRoutilesForCell(a, Routiles(a, {0}), 0).ok());
  ASSERT_TRUE(converter_->Commit().ok());
  ASSERT_TRUE(converter_->Begin().ok());
  // Bytes that do not parse give 2021, while an identifier that parses but asks for nothing gives
  // 2024. Neither failure closes the transaction, so the valid call after them still works.
  EXPECT_EQ(converter_->DeleteResources({"\xff"}).logged_code(), 2021);
  EXPECT_EQ(converter_->DeleteResources({RoutingResourceIdentifier().SerializeAsString()}).logged_code(),
            2024);
  ASSERT_TRUE(converter_->DeleteResources({GroupIdentifier(a), DatasetIdentifier(1)}).ok());
  ASSERT_TRUE(converter_->Commit().ok());
  EXPECT_TRUE(StoredKeys().empty());
  EXPECT_EQ(converter_->db()->index().datasets_size(), 0);
  // The cell was the only user of its data file, so the commit's scan removes it.
  EXPECT_EQ(DataFiles(second_.path()), 0);
}

TEST_F(RegionConverterTest, ResourceFileOfAGroupIsConverted) {
  const Key a{4, 4, 9, 1, 1};
  RoutingResource resource;
  resource.add_int_3(18);
  *resource.add_routiles() = Routiles(a, {0});
  // The default response header does not ask for columnar encoding, so the payload is parsed
  // directly from the stream.
  const auto file = common::resource_testing::MakeResourceFile(
      ResourceResponseHeader().SerializeAsString(), resource.SerializeAsString());
  const std::string path = first_.Join("download");
  std::ofstream(path, std::ios::binary) << file.file;
  ASSERT_TRUE(converter_->Begin().ok());
  common::Status s = converter_->ProcessResourceFile(GroupIdentifier(a), path, "", file.verification);
  ASSERT_TRUE(s.ok()) << s.logged_code();
  EXPECT_EQ(StoredKeys().size(), 1u);
  // The identifier is parsed before the file is opened, so the good file does not help.
  EXPECT_EQ(converter_->ProcessResourceFile("\xff", path, "", file.verification).logged_code(), 2021);
  // A damaged file fails in the stream.
  EXPECT_FALSE(converter_->ProcessResourceFile(GroupIdentifier(a), path, "", "bad").ok());
  std::filesystem::remove(path);
}

TEST_F(RegionConverterTest, DataSinksOpenOncePerId) {
  ASSERT_TRUE(converter_->Begin().ok());
  EXPECT_EQ(converter_->OpenDataSink("").status().logged_code(), 2000);
  auto a = converter_->OpenDataSink("x");
  auto b = converter_->OpenDataSink("x");
  ASSERT_TRUE(a.ok());
  // The second call must find the first sink, otherwise two objects would append to one file.
  EXPECT_EQ(*a, *b);
  // With the directory gone, creating the next file fails. The converter turns that into 2010 and
  // keeps the text, which names the open step.
  std::filesystem::remove_all(second_.path());
  auto c = converter_->OpenDataSink("y");
  EXPECT_EQ(c.status().logged_code(), 2010);
  EXPECT_NE(c.status().error().find("open"), std::string::npos);
  // Put back because the fixture still owns this directory when the test ends.
  std::filesystem::create_directory(second_.path());
}

// One row per logged code of the store, each reached the way a caller meets it.
TEST_F(RegionConverterTest, EveryLoggedCodeOfTheStore) {
  const Key cell{1, 1, 9, 1, 1};
  // Runs one step in a transaction of its own and then aborts it, so pending changes of one row
  // cannot reach the next.
  auto begin_and = [this](const std::function<common::Status()>& f) {
    EXPECT_TRUE(converter_->Begin().ok());
    common::Status s = f();
    converter_->Abort();
    return s;
  };
  // Writes a resource file whose header announces a columnar payload and returns the verification
  // value that ProcessResourceFile needs for it. The file is truncated each time, so nothing of an
  // earlier one remains.
  auto columnar_file = [this](const std::string& payload) {
    ResourceResponseHeader header;
    header.mutable_payload_encoding()->set_columnar(true);
    const auto file = common::resource_testing::MakeResourceFile(header.SerializeAsString(), payload);
    std::ofstream(first_.Join("download"), std::ios::binary | std::ios::trunc) << file.file;
    return file.verification;
  };
  // Each row has the general status code, the logged code and a function that provokes them. The
  // functions reach the converter through the fixture, so they keep working after a row has
  // replaced it.
  const struct {
    int code;
    int logged;
    std::function<common::Status()> make;
  } kRows[] = {
      {2, 2000, [&] { return begin_and([&] { return converter_->OpenDataSink("").status(); }); }},
      {2, 2001, [&] { return converter_->Commit(); }},
      {2, 2002,
       [&] {
         // unlink cannot remove a directory, so this entry makes the cleanup of the first root
         // fail.
         std::filesystem::create_directory(first_.Join("sub"));
         common::Status s = converter_->Begin();
         s = converter_->db()->CleanupUnusedFiles();
         converter_->Abort();
         std::filesystem::remove(first_.Join("sub"));
         return s;
       }},
      {5, 2003,  // a missing directory: ENOENT
       [&] {
         return ScanDirectory(common::DefaultSyscalls(), first_.Join("none"),
                              [](const std::string&) { return true; });
       }},
      {2, 2004,
       [&] {
         FaultInjectingSyscalls sys;
         sys.FailCall(Op::kSyncFs, 0, EIO);
         Make(sys);
         converter_->Begin();
         common::Status s = converter_->Commit();
         // Replaces the converter while sys still exists, because the old one holds a reference to
         // it.
         Make();
         return s;
       }},
      {2, 2010,
       [&] {
         // A second converter on the same holder, whose data directory does not exist. Begin works
         // because the store itself is fine, and only opening a sink fails.
         RegionConverter elsewhere(holder_.get(), first_.path(), first_.Join("none"), 1);
         elsewhere.Begin();
         common::Status s = elsewhere.OpenDataSink("x").status();
         elsewhere.Abort();
         return s;
       }},
      {8, 2011,
       [&] {
         FaultInjectingSyscalls sys;
         // A full disk is reported with the general code 8 instead of 2, which lets callers
         // recognise lack of space.
         sys.FailCall(Op::kWrite, 0, ENOSPC);
         auto sink = FileDataSinkImpl::Create(second_.Join("w"), sys);
         return (*sink)->Append("x", 1);
       }},
      {2, 2012,
       [&] {
         FaultInjectingSyscalls sys;
         // The write succeeds, so the error can only come from Close.
         sys.FailCall(Op::kClose, 0, EIO);
         auto sink = FileDataSinkImpl::Create(second_.Join("c"), sys);
         (*sink)->Append("x", 1);
         return (*sink)->Close();
       }},
      {2, 2020,
       [&] {
         // The file itself is intact and its verification value matches, so the failure comes from
         // decoding the payload.
         const std::string verification = columnar_file("\xff\xff\xff");
         return begin_and([&] {
           return converter_->ProcessResourceFile(GroupIdentifier(cell), first_.Join("download"), "",
                                                  verification);
         });
       }},
      {2, 2021,
       [&] { return begin_and([&] { return converter_->DeleteResources({"\xff"}); }); }},
      {3, 2023,
       [&] {
         return begin_and([&] {
           return converter_->ProcessRoutingResource(RoutingResourceIdentifier(), RoutingResource());
         });
       }},
      {2, 2024,
       [&] {
         return begin_and([&] {
           // Block 0 twice breaks the rule that block numbers rise.
           return converter_->ConvertRoutilesForCell(cell, Routiles(cell, {0, 0}), 0);
         });
       }},
      {5, 2025,
       [&] {
         // The cell was never stored, so it cannot be marked with a region.
         return begin_and([&] { return converter_->db()->UpdateEntryString("r", cell); });
       }},
      {2, 2030,
       [&] {
         wendric::RoutilesForCell r = Routiles(cell, {0});
         r.mutable_routiles(0)->add_shared_segments()->set_country_index(16);
         return begin_and([&] { return converter_->ConvertRoutilesForCell(cell, r, 0); });
       }},
      {2, 2040,
       [&] {
         // Level 9 has 2^9 = 512 columns, numbered 0 to 511, so x = 512 is the first one outside.
         const Key outside{512, 0, 9, 1, 1};
         return begin_and([&] {
           return converter_->ConvertRoutilesForCell(outside, Routiles(outside, {0}), 0);
         });
       }},
      {2, 2043,
       [&] { std::string m; return DecodeLengthPrefixedZlib("abc", kMaxIndexBytes, &m); }},
      {2, 2044,
       [&] {
         // The store is released and both objects are dropped before files are placed in the root,
         // so that Make below opens what is written here.
         converter_->ReleaseStore();
         holder_.reset();
         converter_.reset();
         RCellIndex index;
         index.set_version(8);
         RCellSuperblockEntry* e = index.add_superblocks();
         e->set_int_1(1);
         e->set_int_2(1);
         e->set_name("1-1-z9-a");
         std::ofstream(first_.Join("index"), std::ios::binary)
             << EncodeLengthPrefixedZlib(index.SerializeAsString());
         std::ofstream(first_.Join("superblock-1-1-z9-a"), std::ios::binary)
             << EncodeLengthPrefixedZlib("\x0a\x05");
         Make();
         // Begin succeeds, since the index itself is readable. The damaged superblock is noticed
         // only when the deletion needs its content.
         common::Status s = begin_and([&] { return converter_->DeleteTile(cell); });
         // The objects go before the files are removed, and the new pair then starts without the
         // damaged store for the next row.
         converter_.reset();
         holder_.reset();
         std::filesystem::remove(first_.Join("index"));
         std::filesystem::remove(first_.Join("superblock-1-1-z9-a"));
         Make();
         return s;
       }},
      {2, 2045,
       [&] {
         // The converter holds the store open during the transaction, so opening the same roots a
         // second time is refused.
         converter_->Begin();
         std::shared_ptr<RoutingDB> second;
         common::Status s = RoutingDB::Open(first_.path(), second_.path(), &second);
         converter_->Abort();
         return s;
       }},
  };
  // Rows run in order on the same directories, so a row that places files or swaps the converter
  // has to restore the state before it returns.
  for (const auto& row : kRows) {
    common::Status s = row.make();
    EXPECT_EQ(s.code(), row.code) << row.logged;
    EXPECT_EQ(s.logged_code(), row.logged);
  }
}

// ---- Data files -------------------------------------------------------------

TEST(CellDataFileIdsTest, CellsOfOneLevel9SquareShareTheirFiles) {
  std::vector<std::string> a, b, c, d;
  std::vector<bool> flags;
  // Clearing the low three bits at level 12 turns 1029 into 1024 and 2050 into 2048, and the
  // second key lands on the same values. The two calls also differ in block count and mode, so
  // equal ids show that neither is part of the name.
  CellDataFileIds({1029, 2050, 12, 3, 1}, 1, &a, &flags);
  CellDataFileIds({1030, 2051, 12, 3, 5}, 0, &b);
  CellDataFileIds({1, 1, 9, 3, 1}, 1, &c);
  CellDataFileIds({5, 3, 7, 3, 1}, 1, &d);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // In mode 1 only the second file is flagged for read-ahead; the last check shows that mode 0
  // flags neither.
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
  // Room for 16 hex digits and the terminating zero.
  char expected[17];
  // The hashed text holds the version, the cleared coordinates, the level and, at the end, the
  // file's position in the list. Changing any of it would give existing cells other file names.
  snprintf(expected, sizeof(expected), "%016llx",
           static_cast<unsigned long long>(Fingerprint64("11-3-1024-2048-z12-1")));
  EXPECT_EQ(a[1], expected);
  snprintf(expected, sizeof(expected), "%016llx",
           static_cast<unsigned long long>(Fingerprint64("11-3-5-3-z7-0")));
  EXPECT_EQ(d[0], expected);  // nothing cleared below level 9
  for (const std::string& id : a) {
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  flags.clear();
  CellDataFileIds({1, 1, 9, 3, 1}, 0, &c, &flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, false}));
}

TEST(FileDataSinkTest, AppendsCloseAndRemovesEmptyFiles) {
  ScopedTempDir dir;
  auto sink = FileDataSinkImpl::Create(dir.Join("a"), common::DefaultSyscalls());
  ASSERT_TRUE(sink.ok());
  // An append of nothing succeeds but does not count as data, so Close below still removes the
  // file.
  EXPECT_TRUE((*sink)->Append("", 0).ok());
  // A null pointer with a positive size and a negative size are both refused without harming the
  // sink, which can still be closed.
  EXPECT_EQ((*sink)->Append(nullptr, 1).logged_code(), 2000);
  EXPECT_EQ((*sink)->Append("x", -1).logged_code(), 2000);
  ASSERT_TRUE((*sink)->Close().ok());
  EXPECT_FALSE(std::filesystem::exists(dir.Join("a")));  // never written
  // A closed sink accepts nothing more.
  EXPECT_EQ((*sink)->Append("x", 1).logged_code(), 2000);

  auto b = FileDataSinkImpl::Create(dir.Join("b"), common::DefaultSyscalls());
  ASSERT_TRUE((*b)->Append("abc", 3).ok());
  ASSERT_TRUE((*b)->Close().ok());
  // Opening an existing file continues at its end: 3 bytes are there, 2 more make 5. Slices
  // recorded in earlier transactions keep their offsets because of this.
  auto again = FileDataSinkImpl::Create(dir.Join("b"), common::DefaultSyscalls());
  EXPECT_EQ((*again)->size(), 3u);  // appends land after what is there
  ASSERT_TRUE((*again)->Append("de", 2).ok());
  EXPECT_EQ((*again)->size(), 5u);
  ASSERT_TRUE((*again)->Close().ok());
  EXPECT_EQ(std::filesystem::file_size(dir.Join("b")), 5u);
}

TEST(FileDataSinkTest, FailedAppendRefusesLaterAppends) {
  ScopedTempDir dir;
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kWrite, 0, ENOSPC);
  auto sink = FileDataSinkImpl::Create(dir.Join("a"), sys);
  ASSERT_TRUE(sink.ok());
  common::Status s = (*sink)->Append("abc", 3);
  EXPECT_EQ(s.code(), common::kResourceExhausted);
  EXPECT_EQ(s.logged_code(), 2011);
  // The first failure sticks. A later append gets the same code without reaching the disk, which
  // the single counted write confirms.
  EXPECT_EQ((*sink)->Append("abc", 3).logged_code(), 2011);
  EXPECT_EQ(sys.calls(Op::kWrite), 1);
}

TEST(FileDataSinkTest, FailedCloseAndFailedOpen) {
  ScopedTempDir dir;
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kClose, 0, EIO);
  auto sink = FileDataSinkImpl::Create(dir.Join("a"), sys);
  ASSERT_TRUE((*sink)->Append("abc", 3).ok());
  // Data was appended, so a failed close must be reported: the bytes may not have been stored.
  EXPECT_EQ((*sink)->Close().logged_code(), 2012);
  FaultInjectingSyscalls seek;
  // Create has to find the end of the file to know its size. If that fails there is no usable
  // sink, and the descriptor already opened must be closed again.
  seek.FailCall(Op::kSeek, 0, EIO);
  auto unpositioned = FileDataSinkImpl::Create(dir.Join("b"), seek);
  EXPECT_EQ(unpositioned.status().logged_code(), 2010);
  EXPECT_EQ(seek.calls(Op::kClose), 1);  // the descriptor is not leaked
}

TEST(FileDataSinkTest, FileOfExactly4GiBIsNotTakenAsEmpty) {
  ScopedTempDir dir;
  const std::string path = dir.Join("big");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // 2^32 cut down to 32 bits is 0. A size kept in a 32-bit variable would make this file look
  // empty, and Close would delete it together with its data.
  ASSERT_EQ(ftruncate(fd, int64_t{1} << 32), 0);  // sparse
  close(fd);
  auto sink = FileDataSinkImpl::Create(path, common::DefaultSyscalls());
  ASSERT_TRUE(sink.ok());
  EXPECT_EQ((*sink)->size(), uint64_t{1} << 32);
  ASSERT_TRUE((*sink)->Close().ok());
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
