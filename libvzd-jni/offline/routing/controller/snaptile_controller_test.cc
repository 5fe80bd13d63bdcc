// Road-graph tiles into the store through the rerouting controller: intake
// of every tile kind and payload, expiry by time and trimming to a budget.
#include "offline/routing/controller/snaptile_controller.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/controller/road_graph_tile_key.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "wendric/offline/client/proto/testing/payload_for_test.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using testing_support::FindEntry;
using testing_support::Key;
using testing_support::RoutileMetadata;
using testing_support::RoutilesCell;
using testing_support::RoutilesTile;
using testing_support::SnaptileTile;
using testing_support::TestRoots;
using Payload = wendric::RoadGraphTileProto::EncodedPayload;

// AES-128 takes a key of 16 bytes, so the length of this string matters, not its text.
const std::string kTestKey = "test-key-16bytes";
const std::string kNonce = "nonce-12byte";

// The nonce travels in the payload but the key does not, so decoding depends on what was set with
// SetRoadGraphTileKey. Compression is off, which leaves encryption as the one thing these cases
// vary.
std::string EncryptedRoutilesTile(const wendric::RoutilesForCell& cell) {
  wendric::RoadGraphTileProto tile;
  tile.set_payload_type(wendric::RoadGraphTileProto::ROUTILES);
  Payload* p = tile.mutable_tile();
  p->set_encryption(Payload::AES_128_CTR);
  p->set_compression(Payload::NO_COMPRESSION);
  p->set_nonce(kNonce);
  p->set_data(wendric::testing_support::CtrEncryptForTest(kTestKey, kNonce, cell.SerializeAsString()));
  return tile.SerializeAsString();
}

wendric::Snaptile SnaptileAt(int x, int y) {
  wendric::Snaptile s;
  s.mutable_header()->mutable_id()->set_x(x);
  s.mutable_header()->mutable_id()->set_y(y);
  s.mutable_header()->set_level(10);
  s.add_countries()->set_country_code("DE");
  return s;
}

// The tile key is global state. Clearing it in the destructor keeps the key of one case from
// reaching the next, even when an assertion leaves the test early.
struct ScopedTileKey {
  explicit ScopedTileKey(const std::string& key) { SetRoadGraphTileKey(key); }
  ~ScopedTileKey() { SetRoadGraphTileKey(""); }
};

// Every tile goes in through one tile-work period of a fresh controller;
// the stored key (if any) is looked up afterwards.
TEST(TileIntakeTest, TilesOfEveryKind) {
  const wendric::RoutilesForCell empty_cell = RoutilesCell(3, 4, 0);
  const wendric::RoutilesForCell seven = RoutilesCell(3, 4, 7);
  const wendric::Snaptile snaptile = SnaptileAt(5, 6);
  wendric::RoadGraphTileProto refused;
  refused.set_payload_type(wendric::RoadGraphTileProto::ROUTILES);
  *refused.mutable_tile() = wendric::testing_support::PlainPayload(seven.SerializeAsString());
  refused.mutable_tile()->set_compression(Payload::XZ);  // without its size
  // A good routile tile with nothing but its payload type changed, so a refusal can come from the
  // type alone.
  wendric::RoadGraphTileProto other_kind;
  other_kind.ParseFromString(RoutilesTile(&seven, nullptr));
  other_kind.set_payload_type(static_cast<wendric::RoadGraphTileProto::PayloadType>(3));
  const wendric::RoutileDatasetMetadata metadata = RoutileMetadata(7);

  struct Case {
    const char* name;
    std::string tile;
    std::string key;
    // Expected status code; 2 is what the controller's Failure() yields.
    int code;
    bool stored;
    // For cases that store nothing this still completes the key to look up, so that its absence
    // can be checked.
    int blocks;  // of the stored key
  };
  // The last two cases succeed without leaving a tile entry, which is why code and stored are
  // separate expectations.
  const std::vector<Case> cases = {
      {"empty routile list counts one", RoutilesTile(&empty_cell, nullptr), "", 0, true, 1},
      {"last block 6 counts seven", RoutilesTile(&seven, nullptr), "", 0, true, 7},
      {"encrypted with the key", EncryptedRoutilesTile(seven), kTestKey, 0, true, 7},
      {"encrypted without a key", EncryptedRoutilesTile(seven), "", 2, false, 7},
      {"payload the decoder refuses", refused.SerializeAsString(), "", 2, false, 7},
      {"bytes that do not parse", std::string("\xff\xff\xff", 3), "", 2, false, 7},
      {"kind 3", other_kind.SerializeAsString(), "", 2, false, 7},
      {"snaptile", SnaptileTile(&snaptile, nullptr), "", 0, true, 1},
      {"neither part", RoutilesTile(nullptr, nullptr), "", 0, false, 1},
      {"metadata only", RoutilesTile(nullptr, &metadata), "", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the roots and the controller, so the key stays set until both are gone.
    ScopedTileKey key(c.key);
    TestRoots roots;
    auto controller = roots.NewRerouting();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->BeginRoadGraphTileWork().ok());
    common::Status added = controller->AddRoadGraphTile(c.tile, 7, 100);
    EXPECT_EQ(added.code(), c.code);
    // Refusals during intake carry no specific logged code, whether the cause is parsing, decoding
    // or the payload type.
    if (!added.ok()) {
      EXPECT_EQ(added.logged_code(), 0);
    }
    ASSERT_TRUE(controller->EndRoadGraphTileWork().ok());
    // The controller goes before the store is opened, so the checks below see what the commit left
    // and not what the controller held.
    controller.reset();
    auto store = roots.OpenStore();
    ASSERT_NE(store, nullptr);
    // The case name selects the key here and the dataset expectation below, so renaming "snaptile"
    // or "metadata only" means changing these comparisons too.
    const bool snap = std::string(c.name) == "snaptile";
    const RCellEntry* entry = FindEntry(store.get(), Key(snap ? 5 : 3, snap ? 6 : 4, 7, c.blocks));
    EXPECT_EQ(entry != nullptr, c.stored);
    if (entry != nullptr) {
      // Exactly one string: the resource name built from version 7.
      ASSERT_EQ(entry->bytes_7_size(), 1);
      EXPECT_EQ(entry->bytes_7(0), "reroutiles-7");
      EXPECT_EQ(entry->header().intake_time(), 100);
    }
    DatasetEntry dataset;
    // A tile without metadata creates no dataset entry, so the lookup succeeds for one case alone.
    EXPECT_EQ(store->GetDatasetEntry(7, &dataset).ok(), std::string(c.name) == "metadata only");
  }
}

// The same cell is added twice in one period. The second intake must neither repeat the string nor
// add another, and time 0 must leave the intake time unset.
TEST(TileIntakeTest, TheResourceNameIsAddedOnce) {
  TestRoots roots;
  auto controller = roots.NewRerouting();
  ASSERT_NE(controller, nullptr);
  const wendric::RoutilesForCell cell = RoutilesCell(3, 4, 2);
  ASSERT_TRUE(controller->BeginRoadGraphTileWork().ok());
  ASSERT_TRUE(controller->AddRoadGraphTile(RoutilesTile(&cell, nullptr), 7, 0).ok());
  ASSERT_TRUE(controller->AddRoadGraphTile(RoutilesTile(&cell, nullptr), 7, 0).ok());
  ASSERT_TRUE(controller->EndRoadGraphTileWork().ok());
  controller.reset();
  auto store = roots.OpenStore();
  const RCellEntry* entry = FindEntry(store.get(), Key(3, 4, 7, 2));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->bytes_7_size(), 1);
  EXPECT_EQ(entry->bytes_7(0), "reroutiles-7");
  EXPECT_FALSE(entry->header().has_intake_time());
}

TEST(TileIntakeTest, OperationsOutsideTileWorkAreRefused) {
  TestRoots roots;
  auto controller = roots.NewRerouting();
  ASSERT_NE(controller, nullptr);
  const wendric::RoutilesForCell cell = RoutilesCell(3, 4, 1);
  // The tile is a good one and the arguments are in range, so the refusals come from the missing
  // period.
  for (const common::Status& s :
       {controller->AddRoadGraphTile(RoutilesTile(&cell, nullptr), 7, 0),
        controller->ExpireAllRoadGraphTilesOlderThan(0), controller->TrimToSize(0, 0)}) {
    EXPECT_EQ(s.code(), 2);
    EXPECT_EQ(s.logged_code(), 0);
  }
  ASSERT_TRUE(controller->BeginRoadGraphTileWork().ok());
  // Tried inside an open period, so that the negative limit is the sole reason to refuse.
  const common::Status negative = controller->TrimToSize(-1, 0);
  EXPECT_EQ(negative.code(), 2);
  EXPECT_EQ(negative.logged_code(), 0);
  EXPECT_TRUE(controller->EndRoadGraphTileWork().ok());
}

// Cells (3, 4) at time 5, (3, 5) at 10 (both of dataset 7) and (3, 6) at 15
// of dataset 8; dataset 9 has metadata only.
class ExpiryTest : public ::testing::Test {
 protected:
  // Each test starts inside an open tile-work period and must end it through Finish() or by
  // itself.
  void SetUp() override {
    controller_ = roots_.NewRerouting();
    ASSERT_NE(controller_, nullptr);
    ASSERT_TRUE(controller_->BeginRoadGraphTileWork().ok());
  }
  // Tile and metadata travel in one message, so every call leaves both a tile entry and a dataset
  // entry. Cells share x = 3 and differ in y.
  void Add(int y, int version, int64_t time) {
    const wendric::RoutilesForCell cell = RoutilesCell(3, y, 1);
    const wendric::RoutileDatasetMetadata metadata = RoutileMetadata(version);
    ASSERT_TRUE(controller_->AddRoadGraphTile(RoutilesTile(&cell, &metadata), version, time).ok());
  }
  // Ending the period commits, and the controller is destroyed before the store is opened. Call it
  // last: controller_ is null afterwards.
  std::shared_ptr<RoutingDB> Finish() {
    EXPECT_TRUE(controller_->EndRoadGraphTileWork().ok());
    controller_.reset();
    return roots_.OpenStore();
  }
  TestRoots roots_;
  std::unique_ptr<OfflineReroutingController> controller_;
};

TEST_F(ExpiryTest, EntriesAtOrBeforeTheCutoffGoWithDatasetsLeftEmpty) {
  Add(4, 7, 5);
  Add(5, 7, 10);
  Add(6, 8, 15);
  const wendric::RoutileDatasetMetadata nine = RoutileMetadata(9);
  ASSERT_TRUE(controller_->AddRoadGraphTile(RoutilesTile(nullptr, &nine), 9, 0).ok());
  // Runs in the same period as the additions, so expiry has to see entries that are not committed
  // yet. Time 10 lies on the cutoff and goes as well.
  ASSERT_TRUE(controller_->ExpireAllRoadGraphTilesOlderThan(10).ok());
  auto store = Finish();
  EXPECT_EQ(FindEntry(store.get(), Key(3, 4, 7, 1)), nullptr);
  EXPECT_EQ(FindEntry(store.get(), Key(3, 5, 7, 1)), nullptr);
  EXPECT_NE(FindEntry(store.get(), Key(3, 6, 8, 1)), nullptr);
  DatasetEntry d;
  // Dataset 7 lost its last tile and dataset 9 never had one; code 5 is the answer for a dataset
  // that is not there.
  EXPECT_EQ(store->GetDatasetEntry(7, &d).code(), 5);
  EXPECT_EQ(store->GetDatasetEntry(9, &d).code(), 5);
  EXPECT_TRUE(store->GetDatasetEntry(8, &d).ok());
}

TEST_F(ExpiryTest, WithoutTileEntriesEveryDatasetGoes) {
  for (int version : {7, 8}) {
    const wendric::RoutileDatasetMetadata m = RoutileMetadata(version);
    ASSERT_TRUE(controller_->AddRoadGraphTile(RoutilesTile(nullptr, &m), version, 0).ok());
  }
  // With no tile entries the cutoff has nothing to compare with, so even a negative one leaves
  // both datasets unused.
  ASSERT_TRUE(controller_->ExpireAllRoadGraphTilesOlderThan(-5).ok());
  auto store = Finish();
  int datasets = 0;
  // The comma expression counts the dataset and then returns true to go on with the next.
  ASSERT_TRUE(store->ForEachDataset([&](const DatasetEntry&) { return ++datasets, true; }).ok());
  EXPECT_EQ(datasets, 0);
}

// The data files of the second root and their sizes.
std::map<std::string, int64_t> DataFiles(const std::string& dir) {
  std::map<std::string, int64_t> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string id;
    // The same name check as in TrimToSize, so the sizes here add up to the total it compares with
    // the limit.
    if (ParseRGraphDataPath(e.path().string(), &id)) files[id] = e.file_size();
  }
  return files;
}

// Takes the open period and Add() from the expiry fixture and adds system calls that can be made
// to fail.
class TrimTest : public ExpiryTest {
 protected:
  int64_t Total() {
    int64_t total = 0;
    for (const auto& f : DataFiles(roots_.second())) total += f.second;
    return total;
  }
  // The data files each cell's entry names, read before trimming.
  std::vector<std::string> FilesOf(int y, int version) {
    // Ends the period so that the entries are committed and can be read from a store opened apart
    // from the controller. This replaces controller_, so callers must not keep a pointer to the
    // old one.
    controller_->EndRoadGraphTileWork();
    controller_.reset();
    std::vector<std::string> ids;
    {
      auto store = roots_.OpenStore();
      const RCellEntry* e = FindEntry(store.get(), Key(3, y, version, 1));
      if (e != nullptr) {
        for (const std::string& id : e->header().data_file_ids()) ids.push_back(id);
      }
    }
    // The new controller runs on sys_, and a new period is opened so that the test can go on as
    // before. The store opened above has been let go by now.
    controller_ = roots_.NewRerouting(sys_);
    controller_->BeginRoadGraphTileWork();
    return ids;
  }
  FaultInjectingSyscalls sys_;
};

TEST_F(TrimTest, AtTheLimitNothingChanges) {
  Add(4, 7, 5);
  Add(6, 8, 15);
  // The limit equals the total, so TrimToSize returns before it reads any entry.
  ASSERT_TRUE(controller_->TrimToSize(Total(), 0).ok());
  auto store = Finish();
  EXPECT_NE(FindEntry(store.get(), Key(3, 4, 7, 1)), nullptr);
  EXPECT_NE(FindEntry(store.get(), Key(3, 6, 8, 1)), nullptr);
}

TEST_F(TrimTest, TheLeastRecentlyUsedFileGoesFirst) {
  Add(4, 7, 5);
  Add(6, 8, 15);
  // One byte over budget makes a single file with bytes enough. Measured from 0 the ages are 5 and
  // 15, so a byte of the first cell weighs a third of one of the second, and the first cell goes.
  ASSERT_TRUE(controller_->TrimToSize(Total() - 1, 0).ok());
  auto store = Finish();
  EXPECT_EQ(FindEntry(store.get(), Key(3, 4, 7, 1)), nullptr);
  EXPECT_NE(FindEntry(store.get(), Key(3, 6, 8, 1)), nullptr);
}

// Entries without a time, or older than the reference time, weigh nothing:
// the scores tie and the file first in id order goes.
TEST_F(TrimTest, EqualScoresChooseTheSmallerIndex) {
  Add(4, 7, 0);
  Add(6, 8, 3);
  const std::vector<std::string> seven = FilesOf(4, 7);
  const std::vector<std::string> eight = FilesOf(6, 8);
  // The map iterates in the same string order that TrimToSize sorts by.
  const std::map<std::string, int64_t> files = DataFiles(roots_.second());
  // The first file in id order that holds bytes.
  std::string first;
  for (const auto& f : files) {
    // Empty files are skipped because trimming ranks them last, whatever their id.
    if (f.second > 0) {
      first = f.first;
      break;
    }
  }
  ASSERT_FALSE(first.empty());
  // Which cell owns the first file depends on the ids given at intake, so the expected loser is
  // worked out here instead of being fixed.
  const bool seven_goes = std::find(seven.begin(), seven.end(), first) != seven.end();
  // Reference time 10 raises the times 0 and 3 to 10, which makes both ages 0.
  ASSERT_TRUE(controller_->TrimToSize(Total() - 1, 10).ok());
  auto store = Finish();
  EXPECT_EQ(FindEntry(store.get(), Key(3, 4, 7, 1)) == nullptr, seven_goes);
  EXPECT_EQ(FindEntry(store.get(), Key(3, 6, 8, 1)) == nullptr, !seven_goes);
}

TEST_F(TrimTest, Failures) {
  Add(4, 7, 5);
  FilesOf(4, 7);  // from here on the controller's calls go through sys_
  const int64_t total = Total();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int code;
    int logged_code;
  };
  // Ten bytes under a name that counts as a data file. Without it the total would be 0 once the
  // real files are gone, and trimming would succeed before looking at an entry.
  const std::string junk = roots_.second() + "/rgraph-zzzz.data";
  // The number of calls made so far serves as the index of the next one, so the fault hits the
  // first such call of the coming trim. The order matters: the third case removes the real files
  // for good and must stay last.
  const std::vector<Case> cases = {
      {"stat fails", [&] { sys_.FailCall(Op::kStat, sys_.calls(Op::kStat), EACCES); }, 2, 2005},
      {"listing fails", [&] { sys_.FailCall(Op::kOpenDir, sys_.calls(Op::kOpenDir), EACCES); }, 2,
       2003},
      {"a file of an entry is missing",
       [&] {
         for (const auto& f : DataFiles(roots_.second())) {
           std::filesystem::remove(RGraphDataPath(f.first, roots_.second()));
         }
         std::ofstream(junk) << "0123456789";
       },
       2, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Either limit is far below what is on disk, so no case ends early because the files fit.
    const common::Status s = controller_->TrimToSize(total > 10 ? 1 : 0, 0);
    EXPECT_EQ(s.code(), c.code);
    EXPECT_EQ(s.logged_code(), c.logged_code);
  }
}

TEST_F(TrimTest, ASliceOutsideItsEntrysFilesFails) {
  Add(4, 7, 5);
  controller_->EndRoadGraphTileWork();
  controller_.reset();
  {
    auto store = roots_.OpenStore();
    const RCellEntry* entry = FindEntry(store.get(), Key(3, 4, 7, 1));
    ASSERT_NE(entry, nullptr);
    ASSERT_GT(entry->header().slices_size(), 0);
    RCellHeader header = entry->header();
    // Valid indexes run from 0 to size - 1, so the size itself is the first one out of range.
    header.mutable_slices(0)->set_file_index(header.data_file_ids_size());
    ASSERT_TRUE(store->SetRCellHeader(Key(3, 4, 7, 1), header).ok());
    // Written out here because the controller below opens the store anew.
    ASSERT_TRUE(store->WriteAll().ok());
  }
  controller_ = roots_.NewRerouting();
  ASSERT_TRUE(controller_->BeginRoadGraphTileWork().ok());
  // Limit 0 puts any data over budget, which forces the entries and their slices to be read.
  const common::Status s = controller_->TrimToSize(0, 0);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 2000);
}

TEST_F(TrimTest, OverTheLimitWithoutEntriesFails) {
  // Ten bytes against a limit of 5, with no tile added: nothing can be dropped. Logged code 0
  // tells this apart from the 2000 of a damaged entry.
  std::ofstream(roots_.second() + "/rgraph-zzzz.data") << "0123456789";
  const common::Status s = controller_->TrimToSize(5, 0);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 0);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
