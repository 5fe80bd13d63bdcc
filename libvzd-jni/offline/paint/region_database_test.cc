/*
 * Checks the region database against real files in temporary directories: which region serves a
 * tile, when resources may be deleted, and what stays on disk after a failure. A region normally
 * goes through AddRegion, then AddUnassignedFrustum for its frustum records, then
 * OnRegionProcessed with the keys of both, and the helper Complete runs these in that order. Lists
 * and resources files are read back from the first root by separate code, so what was written is
 * compared and not only what the database remembers. The update tests start from one stored state
 * and break single steps of a completion through injected faults.
 */
#include "offline/paint/region_database.h"

#include <errno.h>

#include <fstream>

#include "gtest/gtest.h"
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
using testing::Frustum;
using testing::Tile;

// Must equal the zoom list Group builds for its default root zoom 4. The list is part of the match
// between a frustum and a group, so a record with other zooms would fill no slot.
const std::vector<int> kZooms = {4, 5};

// Width and height count frustums at the root zoom. Group(1, 1, 2, 1) has two slots, x 1 and x 2
// at y 1, each listing zooms 4 and 5.
TileFrustumGroup Group(int x, int y, int width, int height, int zoom = 4) {
  TileFrustumGroup g;
  std::vector<int> zooms = {zoom, zoom + 1};
  *g.mutable_frustum_id() = Frustum(zoom, x, y, zooms);
  g.set_width(width);
  g.set_height(height);
  return g;
}

OfflinePaintRegion Region(const std::string& id, int64_t version,
                          const std::vector<TileFrustumGroup>& groups) {
  OfflinePaintRegion r;
  r.set_region_id(id);
  r.set_version(version);
  for (const auto& g : groups) *r.add_frustum_groups() = g;
  return r;
}

// Two storage roots and a download directory, new for each test. Databases opened in one test
// share these directories, so a second Open shows what the first database left on disk.
class RegionDatabaseTest : public ::testing::Test {
 protected:
  RegionDatabaseTest() : a_(root_a_.path()), b_(root_b_.path()) {}

  // `sys` reaches only the database itself; a_ and b_ keep the calls they were built with. The
  // caller's `sys` has to outlive the database, which borrows it.
  std::unique_ptr<PaintRegionDatabase> Open(common::Syscalls& sys = common::DefaultSyscalls()) {
    return std::make_unique<PaintRegionDatabase>(&a_, &b_, sys);
  }
  // The payload is passed as raw bytes so that tests can also deliver one that does not parse. The
  // counter gives each delivery a file of its own, even when the key repeats.
  Status AddRegion(PaintRegionDatabase& db, const std::string& key, const std::string& payload) {
    const testing::ResourceFile file = testing::WriteResourceFile(
        downloads_.path(), "r" + std::to_string(count_++), testing::RegionHeader(), payload);
    common::ResourceInputStream input(file.path, "", file.verification);
    return db.AddRegion(key, &input);
  }
  // An unassigned frustum record with a file of `bytes` bytes on root B.
  OfflinePaintFrustumResource Frustum4(PaintRegionDatabase& db, const std::string& key, int x,
                                       int y, int bytes = 10) {
    OfflinePaintFrustumResource record;
    record.set_resource_key(key);
    *record.mutable_frustum_id() = Frustum(4, x, y, kZooms);
    record.set_file_name(KeyText(key));
    // The byte count matters because OnRegionProcessed returns the sum of these file sizes: two
    // frustums of the default size give 20.
    std::ofstream(root_b_.Join(record.file_name()), std::ios::binary) << std::string(bytes, 'f');
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this helper
    // returns the record.
    EXPECT_TRUE(db.AddUnassignedFrustum(record).ok());
    return record;
  }
  // Adds and completes region `id` of one 1x1 group at (x, y) served by frustum `f`.
  void Complete(PaintRegionDatabase& db, const std::string& id, int64_t version, int x, int y,
                const std::string& f) {
    // A failed ASSERT leaves only this helper, not the calling test. The entry has to be known
    // before OnRegionProcessed can complete it, and the frustum record has to exist before its key
    // can fill the slot.
    ASSERT_TRUE(
        AddRegion(db, "key-" + id, Region(id, version, {Group(x, y, 1, 1)}).SerializeAsString()).ok());
    Frustum4(db, f, x, y);
    ASSERT_TRUE(db.OnRegionProcessed(id, {"key-" + id, f}).ok()) << id;
  }
  // Folds success and failure into one string, so one comparison covers both. A record whose
  // resource key is unset gives an empty string, which differs from every error text.
  std::string Served(PaintRegionDatabase& db, const carmo_util::TileCoordinateProto& tile) {
    auto record = db.FindFrustumForTile(tile);
    if (!record.ok()) {
      return "error " + std::to_string(record.status().code()) + "/" +
             std::to_string(record.status().logged_code());
    }
    return record->resource_key();
  }
  // Reads the file, not the database's memory. Changes that are not yet written do not show here,
  // so tests call Commit first where nothing else has written the list.
  OfflinePaintRegionList StoredList() {
    std::ifstream in(root_a_.Join(kRegionListFileName), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OfflinePaintRegionList list;
    EXPECT_TRUE(list.ParseFromString(bytes));
    return list;
  }
  // Keeps order and duplicates, so comparing with an exact vector also catches a record that was
  // retired twice.
  std::vector<std::string> UnassignedKeys(const OfflinePaintRegionList& list) {
    std::vector<std::string> keys;
    for (const auto& r : list.unassigned_frustums()) keys.push_back(r.resource_key());
    return keys;
  }

  // The directories are declared before the file managers because members are built in declaration
  // order and the managers take the directories' paths.
  ScopedTempDir root_a_;
  ScopedTempDir root_b_;
  ScopedTempDir downloads_;
  common::PosixFileManager a_;
  common::PosixFileManager b_;
  int count_ = 0;
};

TEST_F(RegionDatabaseTest, TheLargerVersionWinsThenTheLaterEntry) {
  auto db = Open();
  // Version 0 is completed last of these three and still loses, so the version counts before the
  // order. Later "same" ties with "new" at version 5 and wins as the later entry.
  Complete(*db, "old", 1, 2, 3, "f-old");
  Complete(*db, "new", 5, 2, 3, "f-new");
  Complete(*db, "older", 0, 2, 3, "f-older");
  // Tile x 4, y 7 at zoom 5 halves to x 2, y 3 at root zoom 4, the one frustum all these regions
  // cover.
  EXPECT_EQ(Served(*db, Tile(5, 4, 7)), "f-new");
  Complete(*db, "same", 5, 2, 3, "f-same");
  EXPECT_EQ(Served(*db, Tile(5, 4, 7)), "f-same");
  EXPECT_EQ(Served(*db, Tile(4, 2, 3)), "f-same");
  // Two zooms below the root, 8 and 12 shift right by two to 2 and 3, so the position is covered
  // and only the zoom list rules this tile out.
  EXPECT_EQ(Served(*db, Tile(6, 8, 12)), "error 5/0");  // zoom not listed
  EXPECT_EQ(Served(*db, Tile(3, 1, 1)), "error 5/0");  // above the root zoom
  // A new database reads what was written.
  auto reopened = Open();
  // No Commit was called in this test, so OnRegionProcessed has to write the list itself.
  EXPECT_EQ(Served(*reopened, Tile(5, 4, 7)), "f-same");
}

TEST_F(RegionDatabaseTest, GroupGeometry) {
  // Root x 15 of the 16 columns at zoom 4, two frustums wide: x 15 and 0.
  const OfflinePaintRegion wrapping = Region("w", 1, {Group(15, 3, 2, 1)});
  // The slot counts from the group's first column with wrap: x 0 is (0 - 15 + 16) = 1. Tile (5, 1,
  // 7) reduces to root (0, 3) and shares that slot. The last tile, (6, 3, 12), also reduces to (0,
  // 3) but its zoom is not listed.
  struct Case {
    carmo_util::TileCoordinateProto tile;
    bool inside;
    int64_t slot;
  } cases[] = {
      {Tile(4, 15, 3), true, 0}, {Tile(4, 0, 3), true, 1},  {Tile(5, 1, 7), true, 1},
      {Tile(4, 1, 3), false, 0}, {Tile(4, 0, 4), false, 0}, {Tile(3, 7, 1), false, 0},
      {Tile(6, 3, 12), false, 0},
  };
  for (const Case& c : cases) {
    int group = -1;
    int64_t slot = -1;
    EXPECT_EQ(TileInRegion(c.tile, wrapping, &group, &slot), c.inside) << c.tile.x();
    if (c.inside) {
      EXPECT_EQ(slot, c.slot) << c.tile.x();
    }
  }
  int group;
  int64_t slot;
  ASSERT_TRUE(FrustumInRegion(wrapping, Frustum(4, 0, 3, {4, 5}), &group, &slot));
  EXPECT_EQ(slot, 1);
  // Same root tile as above; only the shorter zoom list differs, and that is enough to refuse it.
  EXPECT_FALSE(FrustumInRegion(wrapping, Frustum(4, 0, 3, {4}), &group, &slot));
  // Overlaps do not wrap.
  int64_t x0, y0, w, h;
  // As plain intervals the first group spans columns 15 to 16 and the second only column 0, so
  // they are disjoint even though column 16 wraps to 0.
  EXPECT_FALSE(OverlapFrustumGroups(Group(15, 3, 2, 1), Group(0, 3, 1, 1), &x0, &y0, &w, &h));
  // Columns 1 to 3 meet 2 to 5 in 2 to 3, and rows 1 to 3 meet 0 to 1 in row 1, hence origin (2,
  // 1) and size 2 by 1.
  ASSERT_TRUE(OverlapFrustumGroups(Group(1, 1, 3, 3), Group(2, 0, 4, 2), &x0, &y0, &w, &h));
  EXPECT_EQ(std::vector<int64_t>({x0, y0, w, h}), std::vector<int64_t>({2, 1, 2, 1}));
}

// Key and region are both repeated here. A region delivered again under another key gets a second
// entry instead, as the update tests below rely on.
TEST_F(RegionDatabaseTest, AddingARegionTwiceKeepsOneEntry) {
  auto db = Open();
  const std::string region = Region("r", 1, {Group(1, 1, 1, 1)}).SerializeAsString();
  ASSERT_TRUE(AddRegion(*db, "k", region).ok());
  ASSERT_TRUE(AddRegion(*db, "k", region).ok());
  ASSERT_TRUE(db->Commit().ok());
  EXPECT_EQ(StoredList().entries_size(), 1);
}

TEST_F(RegionDatabaseTest, AMissingSlotFailsAndWritesNothing) {
  auto db = Open();
  ASSERT_TRUE(AddRegion(*db, "k", Region("r", 1, {Group(1, 1, 2, 1)}).SerializeAsString()).ok());
  ASSERT_TRUE(db->Commit().ok());
  Frustum4(*db, "left", 1, 1);
  Frustum4(*db, "right", 2, 1);
  // The record "right" is known to the database, but its key is not passed, so slot 1 stays empty.
  // Only frustums named by the keys may fill slots.
  auto bytes = db->OnRegionProcessed("r", {"k", "left"});
  EXPECT_EQ(bytes.status().logged_code(), 1037);
  EXPECT_FALSE(a_.Exists(KeyText("r")));
  // The last Commit came before the two records were added. Finding none in the file proves that
  // the failed completion did not write the list.
  EXPECT_EQ(StoredList().unassigned_frustums_size(), 0);
  EXPECT_FALSE(StoredList().entries(0).complete());
  bytes = db->OnRegionProcessed("r", {"k", "left", "right"});
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, 20);
  EXPECT_TRUE(a_.Exists(KeyText("r")));
  EXPECT_TRUE(StoredList().entries(0).complete());
}

TEST_F(RegionDatabaseTest, ACompleteRegionsResourceIsDeletedOnlyAfterTheRegion) {
  auto db = Open();
  Complete(*db, "r", 1, 1, 1, "f");
  EXPECT_EQ(db->DeleteResources({"key-r"}).logged_code(), 1030);
  ASSERT_TRUE(db->DeleteRegion("r").ok());
  // Deleting the region does not drop its frustum: the record returns to the unassigned list,
  // where its own key can still be deleted.
  EXPECT_EQ(UnassignedKeys(StoredList()), std::vector<std::string>{"f"});
  EXPECT_EQ(Served(*db, Tile(4, 1, 1)), "error 5/0");
  ASSERT_TRUE(db->DeleteResources({"key-r", "f"}).ok());
  EXPECT_FALSE(a_.Exists(KeyText("r")));
  EXPECT_EQ(StoredList().entries_size(), 0);
  EXPECT_TRUE(*db->IsEmpty());
}

TEST_F(RegionDatabaseTest, AFrustumStillUsedByAnotherRegionIsNotRetired) {
  auto db = Open();
  Complete(*db, "one", 1, 1, 1, "shared");
  // The second region finds the shared record through the first one's resources.
  ASSERT_TRUE(AddRegion(*db, "key-two", Region("two", 1, {Group(1, 1, 1, 1)}).SerializeAsString())
                  .ok());
  ASSERT_TRUE(db->OnRegionProcessed("two", {"key-two", "shared"}).ok());
  auto found = db->FindFrustumResource("shared", Frustum(4, 1, 1, kZooms));
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->file_name(), KeyText("shared"));
  // "two" still fills its slot with the record, so it must not become unassigned yet. That happens
  // when the last complete region using it goes, below.
  ASSERT_TRUE(db->DeleteRegion("one").ok());
  EXPECT_TRUE(UnassignedKeys(StoredList()).empty());
  EXPECT_EQ(Served(*db, Tile(4, 1, 1)), "shared");
  ASSERT_TRUE(db->DeleteRegion("two").ok());
  EXPECT_EQ(UnassignedKeys(StoredList()), std::vector<std::string>{"shared"});
}

TEST_F(RegionDatabaseTest, Errors) {
  // A complete region whose resources file is written by hand.
  auto store = [this](const OfflinePaintRegionResources& resources) {
    // Each stored state is read through a new Open, because a database that has already loaded its
    // list would not be a test of these files.
    OfflinePaintRegionList list;
    auto* entry = list.add_entries();
    *entry->mutable_region() = Region("r", 1, {Group(1, 1, 2, 1)});
    entry->set_resource_key("k");
    entry->set_complete(true);
    std::ofstream(root_a_.Join(kRegionListFileName), std::ios::binary | std::ios::trunc)
        << list.SerializeAsString();
    std::ofstream(root_a_.Join(KeyText("r")), std::ios::binary | std::ios::trunc)
        << resources.SerializeAsString();
  };
  OfflinePaintRegionResources no_groups;
  no_groups.set_region_id("r");
  OfflinePaintRegionResources one_slot = no_groups;
  *one_slot.add_group_resources()->mutable_frustum_group() = Group(1, 1, 2, 1);
  // One empty record for a group of two slots. Tile x 2 needs slot 1, which is not stored, and
  // gives 1041; tile x 1 finds slot 0 and serves the empty record, hence the empty key.
  one_slot.mutable_group_resources(0)->add_frustums();
  store(no_groups);
  EXPECT_EQ(Served(*Open(), Tile(4, 1, 1)), "error 2/1040");
  store(one_slot);
  EXPECT_EQ(Served(*Open(), Tile(4, 2, 1)), "error 2/1041");
  EXPECT_EQ(Served(*Open(), Tile(4, 1, 1)), "");

  // Each payload breaks a single rule. Width 17 exceeds the 16 columns of zoom 4. 2048 by 1024
  // fits the 2048 by 2048 grid of zoom 11 but makes 2^21 slots, twice the limit.
  struct Case {
    const char* what;
    std::string region_payload;
    int code;
  } refused[] = {
      {"does not parse", "\xff", 1027},
      {"root zoom 31", Region("r", 1, {Group(0, 0, 1, 1, 31)}).SerializeAsString(), 1027},
      {"width 0", Region("r", 1, {Group(0, 0, 0, 1)}).SerializeAsString(), 1027},
      {"wider than the grid", Region("r", 1, {Group(0, 0, 17, 1)}).SerializeAsString(), 1027},
      {"more slots than a region may have",
       Region("r", 1, {Group(0, 0, 2048, 1024, 11)}).SerializeAsString(), 1027},
  };
  for (const Case& c : refused) {
    ScopedTempDir a;
    common::PosixFileManager files(a.path());
    PaintRegionDatabase db(&files, &b_, common::DefaultSyscalls());
    EXPECT_EQ(AddRegion(db, "k", c.region_payload).logged_code(), c.code) << c.what;
  }

  {
    ScopedTempDir a;
    common::PosixFileManager files(a.path());
    PaintRegionDatabase db(&files, &b_, common::DefaultSyscalls());
    EXPECT_EQ(db.OnRegionProcessed("nothing", {"k"}).status().logged_code(), 1028);
    ASSERT_TRUE(AddRegion(db, "k", Region("r", 1, {Group(1, 1, 1, 1)}).SerializeAsString()).ok());
    // Lies at (9, 9) while the region covers only (1, 1): a named frustum that belongs to no slot
    // is an error and is not skipped.
    OfflinePaintFrustumResource elsewhere;
    elsewhere.set_resource_key("far");
    *elsewhere.mutable_frustum_id() = Frustum(4, 9, 9, kZooms);
    ASSERT_TRUE(db.AddUnassignedFrustum(elsewhere).ok());
    EXPECT_EQ(db.OnRegionProcessed("r", {"k", "far"}).status().logged_code(), 1034);
    // Adding accepts a file name that leads out of the storage root; the completion is what
    // refuses it, with 1021.
    OfflinePaintFrustumResource unsafe;
    unsafe.set_resource_key("unsafe");
    *unsafe.mutable_frustum_id() = Frustum(4, 1, 1, kZooms);
    unsafe.set_file_name("../x");
    ASSERT_TRUE(db.AddUnassignedFrustum(unsafe).ok());
    EXPECT_EQ(db.OnRegionProcessed("r", {"k", "unsafe"}).status().logged_code(), 1021);
    // Stores the entry and records so that the reopened database knows them. The same keys then
    // fail with 1038, so the existing resources file is read before the file name is judged, even
    // for an incomplete region.
    ASSERT_TRUE(db.Commit().ok());
    std::ofstream(a.Join(KeyText("r")), std::ios::binary) << "\xff";
    PaintRegionDatabase reopened(&files, &b_, common::DefaultSyscalls());
    EXPECT_EQ(reopened.OnRegionProcessed("r", {"k", "unsafe"}).status().logged_code(), 1038);
  }
  {
    std::ofstream(root_a_.Join(kRegionListFileName), std::ios::binary | std::ios::trunc) << "\xff";
    auto db = Open();
    EXPECT_EQ(db->Commit().logged_code(), 1032);
    EXPECT_TRUE(db->LoadFailed());
  }
  {
    ScopedTempDir a;
    FaultInjectingSyscalls sys;
    common::PosixFileManager files(a.path(), sys);
    PaintRegionDatabase db(&files, &b_, sys);
    ASSERT_TRUE(AddRegion(db, "k", Region("r", 1, {Group(1, 1, 1, 1)}).SerializeAsString()).ok());
    std::ofstream(a.Join(KeyText("r")), std::ios::binary) << "";
    // Calls are numbered from 0, so the count so far is the index of the next unlink. The empty
    // file written above gives the deletion something to remove.
    sys.FailCall(Op::kUnlink, sys.calls(Op::kUnlink), EACCES);
    EXPECT_EQ(db.DeleteResources({"k"}).logged_code(), 1045);
  }
}

// Region "two" is delivered again (version 2, key "key-two-v2") while a
// region beside it ("one"), an overlapping one ("three") and a spare frustum
// are stored; completing it replaces its frustum "f2a" by "f2b".
class RegionUpdateTest : public RegionDatabaseTest {
 protected:
  // The entries end up as one, two, three, and two again at version 2; tests address them by
  // index. The 7 bytes of "f2b" tell its size apart from the 10 of the others. Commit is needed
  // because the last additions follow the last completion.
  void SetUp() override {
    auto db = Open();
    Complete(*db, "one", 1, 1, 1, "f1");
    Complete(*db, "two", 1, 3, 3, "f2a");
    Complete(*db, "three", 1, 3, 3, "f3");
    ASSERT_TRUE(
        AddRegion(*db, "key-two-v2", Region("two", 2, {Group(3, 3, 1, 1)}).SerializeAsString())
            .ok());
    Frustum4(*db, "f2b", 3, 3, 7);
    Frustum4(*db, "spare", 9, 9);
    ASSERT_TRUE(db->Commit().ok());
  }
  std::string FileBytes(const std::string& name) {
    std::ifstream in(root_a_.Join(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Sets `complete` even when it is false, since a present false and an absent field serialize
  // differently and the files are compared byte for byte.
  OfflinePaintRegionListEntry Entry(const OfflinePaintRegion& region, const std::string& key,
                                    bool complete) {
    OfflinePaintRegionListEntry entry;
    *entry.mutable_region() = region;
    entry.set_resource_key(key);
    entry.set_complete(complete);
    return entry;
  }
  // Must build the same fields as Frustum4, but touches neither the database nor the disk, so it
  // serves as an expected value.
  OfflinePaintFrustumResource Record(const std::string& key, int x, int y) {
    OfflinePaintFrustumResource record;
    record.set_resource_key(key);
    *record.mutable_frustum_id() = Frustum(4, x, y, kZooms);
    record.set_file_name(KeyText(key));
    return record;
  }

  // The files once "two" version 2 is complete; `retired` when the record it
  // replaced is known to be unassigned.
  void ExpectCompleted(PaintRegionDatabase& db, const std::string& where, bool retired = true) {
    // The replaced entry of "two" stays at its place with `complete` false, and only the entry
    // whose key was passed is complete. Comparing serialized bytes also fixes the order of
    // entries.
    OfflinePaintRegionList list;
    *list.add_entries() = Entry(Region("one", 1, {Group(1, 1, 1, 1)}), "key-one", true);
    *list.add_entries() = Entry(Region("two", 1, {Group(3, 3, 1, 1)}), "key-two", false);
    *list.add_entries() = Entry(Region("three", 1, {Group(3, 3, 1, 1)}), "key-three", true);
    *list.add_entries() = Entry(Region("two", 2, {Group(3, 3, 1, 1)}), "key-two-v2", true);
    // The spare stays where it was; the replaced frustum comes after it.
    *list.add_unassigned_frustums() = Record("spare", 9, 9);
    if (retired) *list.add_unassigned_frustums() = Record("f2a", 3, 3);
    EXPECT_EQ(FileBytes(kRegionListFileName), list.SerializeAsString()) << where;

    OfflinePaintRegionResources resources;
    resources.set_region_id("two");
    auto* group = resources.add_group_resources();
    *group->mutable_frustum_group() = Group(3, 3, 1, 1);
    *group->add_frustums() = Record("f2b", 3, 3);
    EXPECT_EQ(FileBytes(KeyText("two")), resources.SerializeAsString()) << where;
    // "three" covers the same tile at version 1, so "f2b" is served only if version 2 counts as
    // complete, both in memory and after a reload.
    EXPECT_EQ(Served(db, Tile(4, 3, 3)), "f2b") << where;
    EXPECT_EQ(Served(*Open(), Tile(4, 3, 3)), "f2b") << where;
  }
};

TEST_F(RegionUpdateTest, CompletingWritesTheListAndTheResourcesExactly) {
  auto db = Open();
  auto bytes = db->OnRegionProcessed("two", {"key-two-v2", "f2b"});
  ASSERT_TRUE(bytes.ok()) << bytes.status().logged_code();
  EXPECT_EQ(*bytes, 7);
  ExpectCompleted(*db, "");
}

// The resources file is written before the list: when the list is not, the
// region's resources already name the new frustum, which is also still
// unassigned. Completing again finds the record twice and must take it once.
// The same database still holds the old resources and retires the replaced
// frustum; a reopened one reads the new file and no longer knows it (the
// frustum file stays until its resource is deleted).
TEST_F(RegionUpdateTest, ACompletionWhoseListWasNotWrittenCompletesWhenRetried) {
  for (bool reopen : {false, true}) {
    const std::string list = FileBytes(kRegionListFileName), two = FileBytes(KeyText("two"));
    // Declared before the database so that it is destroyed after it.
    FaultInjectingSyscalls sys;
    auto db = Open(sys);
    // Asking for IsEmpty makes the database load its list first, so the count taken next starts
    // right before the completion.
    ASSERT_FALSE(*db->IsEmpty());
    // The resources file takes the next temporary file and the list the one after, hence the 1.
    // Two calls in a row fail so that a second attempt at the list fails too; both must be used
    // up, or the retry below would meet one.
    const int first = sys.calls(Op::kMakeTemp) + 1;
    sys.FailCall(Op::kMakeTemp, first, EIO);
    sys.FailCall(Op::kMakeTemp, first + 1, EIO);
    ASSERT_FALSE(db->OnRegionProcessed("two", {"key-two-v2", "f2b"}).ok());
    // An unchanged list next to a changed resources file shows that the failure fell between the
    // two writes.
    ASSERT_EQ(FileBytes(kRegionListFileName), list);
    ASSERT_NE(FileBytes(KeyText("two")), two);
    if (reopen) db = Open();
    auto bytes = db->OnRegionProcessed("two", {"key-two-v2", "f2b"});
    ASSERT_TRUE(bytes.ok()) << reopen << " " << bytes.status().logged_code();
    EXPECT_EQ(*bytes, 7);
    ExpectCompleted(*db, reopen ? "reopened" : "same database", !reopen);
    // Back to the state before, for the next round.
    std::ofstream(root_a_.Join(kRegionListFileName), std::ios::binary | std::ios::trunc) << list;
    std::ofstream(root_a_.Join(KeyText("two")), std::ios::binary | std::ios::trunc) << two;
  }
}

// A completion that fails after the slots are rebuilt leaves the list in
// memory as it was: the next write of the list writes the bytes of before.
TEST_F(RegionUpdateTest, AFailedCompletionLeavesTheListAsItWas) {
  auto write = [this](const std::string& name, const std::string& bytes) {
    std::ofstream(root_a_.Join(name), std::ios::binary | std::ios::trunc) << bytes;
  };
  // An entry read from disk may lack `complete`; it must come back without it.
  OfflinePaintRegionList list = StoredList();
  ASSERT_EQ(list.entries(3).resource_key(), "key-two-v2");
  // Entry 3 is the one being completed. Were the flag put back as false and not cleared, the bytes
  // written later would differ from `before`.
  list.mutable_entries(3)->clear_complete();
  const std::string before = list.SerializeAsString();
  // Offset 0 hits the write of the resources file and 1 that of the list. In the last case no call
  // fails, but "three" covers the same tile as "two", so the completion has to read its unreadable
  // resources.
  struct Case {
    const char* what;
    int make_temp_to_fail;  // the first of two failed calls; -1 none
    bool corrupt_three;
    int logged_code;
  } cases[] = {
      {"the resources file is not written", 0, false, 61},
      {"the list is not written", 1, false, 61},
      {"another region's resources are unreadable", -1, true, 1038},
  };
  const std::string two = FileBytes(KeyText("two")), three = FileBytes(KeyText("three"));
  for (const Case& c : cases) {
    // Each case starts from the same files.
    write(kRegionListFileName, before);
    write(KeyText("two"), two);
    if (c.corrupt_three) write(KeyText("three"), "\xff");
    FaultInjectingSyscalls sys;
    auto db = Open(sys);
    ASSERT_FALSE(*db->IsEmpty());
    if (c.make_temp_to_fail >= 0) {
      const int first = sys.calls(Op::kMakeTemp) + c.make_temp_to_fail;
      sys.FailCall(Op::kMakeTemp, first, EIO);
      sys.FailCall(Op::kMakeTemp, first + 1, EIO);
    }
    auto bytes = db->OnRegionProcessed("two", {"key-two-v2", "f2b"});
    EXPECT_EQ(bytes.status().logged_code(), c.logged_code) << c.what;
    // The start of each round restores the list and "two" but not "three", so it is repaired here.
    write(KeyText("three"), three);
    // Writes the list held in memory. Without this step the comparison would see the file as the
    // test wrote it and say nothing about what the failed completion left in memory.
    ASSERT_TRUE(db->Commit().ok()) << c.what;
    EXPECT_EQ(FileBytes(kRegionListFileName), before) << c.what;
  }
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
