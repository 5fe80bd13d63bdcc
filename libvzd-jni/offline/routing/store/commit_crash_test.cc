// A commit that adds, changes and deletes cells in several superblocks,
// stopped after every one of its system calls (with only what was made
// durable left on disk), and failed at every one of them: the store reopens
// to exactly the old or the new state with every slice intact, and the next
// transaction commits a consistent store.
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/region_converter.h"
#include "offline/routing/store/store_keys.h"
#include "offline/routing/store/testing/stored_cell_reader.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::DurabilityModel;
using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::ScopedTempDir;
using Key = RoutingDB::PrimaryKey;

namespace fs = std::filesystem;

// A cell's routiles; `salt` changes its bytes.
wendric::RoutilesForCell Routiles(const Key& key, const std::string& salt) {
  // One routile per block of the key, numbered from 0. Each holds 700 copies of one letter ('a'
  // for block 0, 'b' for block 1), then the salt and the key's text, so two cells differ even
  // under the same salt.
  wendric::RoutilesForCell cell;
  cell.mutable_header()->mutable_cell_id()->set_x(key.x);
  cell.mutable_header()->mutable_cell_id()->set_y(key.y);
  cell.mutable_header()->set_level(key.level);
  cell.mutable_header()->set_second_file_block_count(1);
  for (int b = 0; b < key.block_count; ++b) {
    wendric::Routile* r = cell.add_routiles();
    r->mutable_header()->set_block_number(b);
    r->set_bytes_8(std::string(700, static_cast<char>('a' + b)) + salt + PrimaryKeyText(key));
    r->add_external_refs()->set_node_index(b);
  }
  return cell;
}

const Key kA{0, 0, 9, 1, 1};   // superblock (0, 0): deleted, which empties it
const Key kB{1, 0, 9, 1, 1};   // superblock (1, 0): its time stamp changes
const Key kC{2, 0, 9, 1, 1};   // superblock (2, 0): replaced by kC2
const Key kC2{2, 0, 9, 1, 2};
const Key kD{0, 1, 9, 1, 1};   // superblock (0, 1): new
const Key kE{40, 0, 9, 1, 1};  // superblock (40, 0): untouched

// (key text, time stamp) of every stored cell.
using State = std::set<std::pair<std::string, int64_t>>;
const State kOld = {{PrimaryKeyText(kA), 0}, {PrimaryKeyText(kB), 0}, {PrimaryKeyText(kC), 0},
                    {PrimaryKeyText(kE), 0}};
// Against kOld, kA and kC are gone, kC2 and kD have come, and kB is stamped 9 instead of 0. A
// commit applied by half equals neither set.
const State kNew = {{PrimaryKeyText(kB), 9}, {PrimaryKeyText(kC2), 0}, {PrimaryKeyText(kD), 0},
                    {PrimaryKeyText(kE), 0}};

// Turns kOld into kNew. The failure test also runs it on a store that may hold the new state
// already and expects OK there, so deleting a cell that is gone must not be an error.
common::Status RunTransaction(RegionConverter* c) {
  VZD_RETURN_IF_ERROR(c->Begin());
  VZD_RETURN_IF_ERROR(c->ConvertRoutilesForCell(kD, Routiles(kD, "new"), 0));
  // Same salt as in SetUp, so the bytes stay equal and just the time stamp moves from 0 to 9.
  VZD_RETURN_IF_ERROR(c->ConvertRoutilesForCell(kB, Routiles(kB, "old"), 9));
  VZD_RETURN_IF_ERROR(c->DeleteTile(kC));
  VZD_RETURN_IF_ERROR(c->ConvertRoutilesForCell(kC2, Routiles(kC2, "new"), 0));
  VZD_RETURN_IF_ERROR(c->DeleteTile(kA));
  return c->Commit();
}

// Removing `to` first drops files that a test run added; copying over them would leave them
// behind.
void CopyDir(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directory(to);
  for (const auto& e : fs::directory_iterator(from)) fs::copy(e.path(), to / e.path().filename());
}

// The parameter tells whether both roots are one directory (true) or two (false). SetUp commits
// kOld and keeps a copy of the roots; the tests disturb the live roots, inspect them through the
// check methods and go back with RestoreOld.
class CommitCrashTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    first_ = dir_.Join("first");
    second_ = GetParam() ? first_ : dir_.Join("second");
    fs::create_directory(first_);
    fs::create_directory(second_);
    {
      // In a scope of its own, so that the converter and the holder are destroyed before the files
      // are copied.
      RoutingStoreHolder holder(first_, second_);
      RegionConverter c(&holder, first_, second_, kRegionProcessingMode);
      ASSERT_TRUE(c.Begin().ok());
      for (const Key& k : {kA, kB, kC, kE}) {
        ASSERT_TRUE(c.ConvertRoutilesForCell(k, Routiles(k, "old"), 0).ok());
      }
      ASSERT_TRUE(c.Commit().ok());
    }
    CopyDir(first_, dir_.Join("first.saved"));
    if (!GetParam()) CopyDir(second_, dir_.Join("second.saved"));
  }
  void RestoreOld() {
    CopyDir(dir_.Join("first.saved"), first_);
    if (!GetParam()) CopyDir(dir_.Join("second.saved"), second_);
  }

  // The state the store reopens to; every slice of every cell must read back.
  State Reopen(const char* when) {
    // Opens the store anew from disk, without injected faults. When the open fails the empty state
    // is returned, which equals neither kOld nor kNew, so the caller's comparison fails as well.
    std::shared_ptr<RoutingDB> db;
    common::Status s = RoutingDB::Open(first_, second_, &db);
    EXPECT_TRUE(s.ok()) << when << ": " << s.logged_code();
    State state;
    if (!s.ok()) return state;
    s = db->ForEachRCell([&](const Key& k, const RCellHeader& h) {
      state.insert({PrimaryKeyText(k), h.intake_time()});
      for (int i = 0; i < h.slices_size(); ++i) {
        std::string plain;
        common::Status read = testing_support::ReadSliceForTest(h, i, second_, &plain);
        EXPECT_TRUE(read.ok()) << when << ": " << PrimaryKeyText(k) << " slice " << i;
      }
      return true;
    });
    EXPECT_TRUE(s.ok()) << when << ": " << s.logged_code();
    return state;
  }

  // No file that the index does not name, and no data file no cell uses.
  void ExpectNoLeftovers(const char* when) {
    // Superblock files are compared both ways: an extra one and a missing one both fail. Data
    // files are compared one way, each file present must be used; a missing one shows up in
    // Reopen, when its slices are read.
    std::shared_ptr<RoutingDB> db;
    ASSERT_TRUE(RoutingDB::Open(first_, second_, &db).ok());
    std::set<std::string> expected = {"index"};
    for (const RCellSuperblockEntry& e : db->index().superblocks()) {
      expected.insert("superblock-" + e.name());
    }
    std::set<std::string> used;
    db->ForEachRCell([&](const Key&, const RCellHeader& h) {
      for (const std::string& id : h.data_file_ids()) used.insert("rgraph-" + id + ".data");
      return true;
    });
    std::set<std::string> names;
    // With one root the same directory is listed twice, which the set absorbs.
    for (const std::string& dir : {first_, second_}) {
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("rgraph-", 0) == 0) {
          EXPECT_EQ(used.count(name), 1u) << when << ": " << name;
        } else {
          names.insert(name);
        }
      }
    }
    EXPECT_EQ(names, expected) << when;
  }

  // A failed commit takes back the superblock files it wrote: every one
  // that was not there before is named by the index on disk.
  void ExpectNoNewUnreferencedSuperblocks(const char* when) {
    // Weaker than ExpectNoLeftovers: superblock files that SetUp had already written may lie there
    // unreferenced, and data files are not looked at.
    std::shared_ptr<RoutingDB> db;
    ASSERT_TRUE(RoutingDB::Open(first_, second_, &db).ok()) << when;
    std::set<std::string> named;
    for (const RCellSuperblockEntry& e : db->index().superblocks()) {
      named.insert("superblock-" + e.name());
    }
    for (const auto& e : fs::directory_iterator(first_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("superblock-", 0) != 0 || named.count(name) > 0) continue;
      EXPECT_TRUE(fs::exists(fs::path(dir_.Join("first.saved")) / name))
          << when << ": " << name << " was written and left unreferenced";
    }
  }

  ScopedTempDir dir_;
  std::string first_;
  std::string second_;
};

// Each round forks a child that runs the transaction with a stop set after call k, while the
// parent examines the disk. The first k at which the child runs to its end closes the loop, so the
// number of calls need not be known beforehand.
TEST_P(CommitCrashTest, StoppedAfterAnyCallReopensOldOrNew) {
  ASSERT_EQ(Reopen("before"), kOld);
  int stops = 0;
  bool saw_old = false, saw_new = false;
  for (int k = 0;; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultInjectingSyscalls sys;
      DurabilityModel model(GetParam() ? std::vector<std::string>{first_}
                                       : std::vector<std::string>{first_, second_});
      sys.SetDurabilityModel(&model);
      sys.StopAfter(k);
      RoutingStoreHolder holder(first_, second_, sys);
      RegionConverter c(&holder, first_, second_, kRegionProcessingMode, sys);
      const bool ok = RunTransaction(&c).ok();
      // _exit skips the destructors and the exit handlers inherited from the parent, so no cleanup
      // touches the disk after the transaction. The exit code is all the parent learns from the
      // child itself.
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (code != FaultInjectingSyscalls::kStoppedExitCode) {
      ASSERT_EQ(code, 0) << "the transaction failed without faults";
      EXPECT_EQ(Reopen("complete"), kNew);
      break;
    }
    ++stops;
    const std::string when = "stopped after call " + std::to_string(k);
    const State state = Reopen(when.c_str());
    EXPECT_TRUE(state == kOld || state == kNew) << when;
    saw_old |= state == kOld;
    saw_new |= state == kNew;
    RestoreOld();
  }
  // Guards against a hollow pass: the stops must be many and must fall on both sides of the point
  // where the new state takes over.
  EXPECT_GT(stops, 20);
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

// Runs in this process, as a failing call returns an error instead of ending the program. After a
// fault the store is checked as it was left, then again after a second transaction without faults.
TEST_P(CommitCrashTest, FailingAnyCallLeavesOldOrNewAndTheNextCommitMends) {
  for (int error : {EIO, ENOSPC}) {
    for (int k = 0;; ++k) {
      const std::string when = "call " + std::to_string(k) + " failing with " + strerror(error);
      common::Status status;
      int calls = 0;
      {
        FaultInjectingSyscalls sys;
        sys.FailOperation(k, error);
        RoutingStoreHolder holder(first_, second_, sys);
        RegionConverter c(&holder, first_, second_, kRegionProcessingMode, sys);
        status = RunTransaction(&c);
        // Read before the destructors run, so only calls up to the end of the transaction count.
        calls = sys.total_calls();
      }
      if (k >= calls) break;  // nothing failed: every call was made
      ExpectNoNewUnreferencedSuperblocks(when.c_str());
      // A transaction may succeed although one of its calls failed; then there is no code to
      // check, and the state below must be kNew.
      if (!status.ok()) {
        EXPECT_TRUE(status.code() == common::CanonicalCodeOfErrno(error) ||
                    status.code() == common::kUnknown)
            << when << ": " << status.code();
      }
      const State state = Reopen(when.c_str());
      EXPECT_TRUE(state == kOld || state == kNew) << when;
      if (status.ok()) {
        EXPECT_EQ(state, kNew) << when;  // no failure reported as success
      }
      {
        // Starts from whatever the failed attempt left, old state or new, and must end at kNew
        // either way, with that attempt's stray files gone too.
        RoutingStoreHolder holder(first_, second_);
        RegionConverter c(&holder, first_, second_, kRegionProcessingMode);
        common::Status again = RunTransaction(&c);
        EXPECT_TRUE(again.ok()) << when << ": " << again.logged_code();
      }
      EXPECT_EQ(Reopen(when.c_str()), kNew) << when;
      ExpectNoLeftovers(when.c_str());
      RestoreOld();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roots, CommitCrashTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OneDirectory" : "TwoDirectories";
                         });

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
