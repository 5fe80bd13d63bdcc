/*
 * Drives a client over real temporary directories through import, completion, serving, deletion
 * and wiping, and checks both what it returns and which files remain at its two roots. Process
 * wraps a payload in a download file and imports it, while StoreRegion bypasses the import and
 * writes a finished region's files straight to the roots. Fetch turns the outcome of a tile
 * request into one string, so errors, absence and payloads compare alike. A client reads its
 * region list once, so files planted by a test must be in place before that client's first use.
 */
#include "offline/paint/offline_paint_client.h"

#include <errno.h>
#include <unistd.h>

#include <filesystem>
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
using common::testing_support::ScopedTempDir;
using testing::CanonicalDownload;
using testing::Frustum;
using testing::Tile;

// A missing file also reads as the empty string, so a test that cares about the difference has to
// check existence separately.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncation lets a loop plant new content under the same name without remains of a longer earlier
// file.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because directory iteration has no fixed order and the tests compare whole lists. Links
// and directories are listed like files.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Root (4, 0, 0) with the 16 tiles of zoom 6.
TileFrustumId BigFrustum() { return Frustum(4, 0, 0, {6}); }

// With width and height 1 the group covers the frustum's own root tile and nothing beside it.
TileFrustumGroup OneGroup(const TileFrustumId& frustum) {
  TileFrustumGroup g;
  *g.mutable_frustum_id() = frustum;
  g.set_width(1);
  g.set_height(1);
  return g;
}

class OfflinePaintClientTest : public ::testing::Test {
 protected:
  // With `one_root` both file managers point at the same directory, which shows that the region
  // files and the frustum files can share it without clashing.
  std::unique_ptr<OfflinePaintClient> Open(common::Syscalls& sys = common::DefaultSyscalls(),
                                           uint32_t budget = OfflinePaintClient::kNeighbourBudget,
                                           bool one_root = false) {
    return std::make_unique<OfflinePaintClient>(
        std::make_unique<common::PosixFileManager>(a_.path(), sys),
        std::make_unique<common::PosixFileManager>(one_root ? a_.path() : b_.path(), sys), sys,
        OfflinePaintClient::kTileCacheUnits, budget);
  }
  // Each call writes a new download file, so importing the same key twice does not depend on the
  // first file still being there.
  Status Process(OfflinePaintClient& client, const std::string& key,
                 const ResourceResponseHeader& header, const std::string& payload) {
    const testing::ResourceFile file = testing::WriteResourceFile(
        downloads_.path(), "d" + std::to_string(count_++), header, payload);
    return client.ProcessResourceFile(key, file.path, "", file.verification);
  }
  // A complete region "r" of one frustum whose stored file is `stored`,
  // written straight into both roots.
  void StoreRegion(const TileFrustumId& frustum, const std::string& stored) {
    // The name has to equal the record's file_name below, because the record is the link from a
    // slot to its stored bytes.
    WriteFile(b_.Join("F"), stored);
    OfflinePaintFrustumResource record;
    record.set_resource_key("f");
    *record.mutable_frustum_id() = frustum;
    record.set_file_name("F");
    OfflinePaintRegionList list;
    auto* entry = list.add_entries();
    // The region's group and the group in the resources file must be the same: a tile is placed
    // with the region's geometry, and the resulting indexes are then used on the stored groups.
    entry->mutable_region()->set_region_id("r");
    *entry->mutable_region()->add_frustum_groups() = OneGroup(frustum);
    entry->set_resource_key("k");
    entry->set_complete(true);
    OfflinePaintRegionResources resources;
    resources.set_region_id("r");
    auto* group = resources.add_group_resources();
    *group->mutable_frustum_group() = OneGroup(frustum);
    *group->add_frustums() = record;
    // Both files hold plain serialized messages, and the resources file is named after the region
    // id rather than the resource key.
    WriteFile(a_.Join(kRegionListFileName), list.SerializeAsString());
    WriteFile(a_.Join(KeyText("r")), resources.SerializeAsString());
  }
  // A null payload prints as "none", so it stays distinct from an error, which carries its logged
  // code.
  std::string Fetch(OfflinePaintClient& client, const carmo_util::TileCoordinateProto& tile) {
    auto t = client.FetchTile(tile);
    if (!t.ok()) return "error " + std::to_string(t.status().logged_code());
    return *t == nullptr ? "none" : **t;
  }

  ScopedTempDir a_;
  ScopedTempDir b_;
  ScopedTempDir downloads_;
  int count_ = 0;
};

// The requested tile is index 2, the middle of the first stored group of five, so it has two
// neighbours on either side. The budget covers the requested tile plus the prefetched ones, and a
// sum equal to the budget still fits: with 20,480 bytes, tiles 2 and 3 make 10,240 + 10,240, and
// tile 1 would make 30,720.
TEST_F(OfflinePaintClientTest, PrefetchNeighboursWithinTheByteBudget) {
  const FrustumTileIndex index(BigFrustum(), 16);
  std::vector<carmo_util::TileCoordinateProto> at(5);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(index.TileAt(0, i, &at[i]));
  struct Case {
    size_t tile_bytes;
    uint32_t budget;
    std::vector<int> cached;  // besides the requested tile 2
    // The requested tile weighs its bytes and a prefetched neighbour weighs one unit: 10,240 + 4 =
    // 10,244 when all four neighbours are cached.
    int64_t units;
  } cases[] = {
      {102400, 0x20000, {}, 102400},  // the first neighbour makes 204,800 bytes
      {10240, 0x20000, {3, 1, 4, 0}, 10244},
      // Budgets that stop the prefetch one neighbour later each: the order is 3, 1, 4, 0.
      {10240, 10240 * 2, {3}, 10241},
      {10240, 10240 * 3, {3, 1}, 10242},
      {10240, 10240 * 4, {3, 1, 4}, 10243},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tiles(16);
    // A different letter for each tile makes a payload cached under the wrong coordinate visible.
    // The other eleven tiles stay empty.
    for (int i = 0; i < 5; ++i) tiles[i] = std::string(c.tile_bytes, static_cast<char>('a' + i));
    bool ok;
    // Stored groups of five tiles without a byte limit.
    StoreRegion(BigFrustum(),
                testing::StoreFrustum(CanonicalDownload(BigFrustum(), 16, tiles), 5, 0, &ok));
    ASSERT_TRUE(ok);
    // A new client for each case starts with an empty tile cache and reads the files just
    // rewritten.
    auto client = Open(common::DefaultSyscalls(), c.budget);
    EXPECT_EQ(Fetch(*client, at[2]), tiles[2]);
    EXPECT_EQ(client->TileCacheUnits(), c.units) << c.tile_bytes << " " << c.budget;
    // Index 2 is left out because it is cached whatever the budget; its payload is compared after
    // the loop.
    for (int i : {0, 1, 3, 4}) {
      const bool expected = std::find(c.cached.begin(), c.cached.end(), i) != c.cached.end();
      EXPECT_EQ(client->CachedTile(at[i]) != nullptr, expected) << i << " " << c.budget;
    }
    EXPECT_EQ(*client->CachedTile(at[2]), tiles[2]);
  }
}

// Absence is remembered as an empty string, which keeps repeated requests for a missing tile in
// the cache. A fetch must turn that empty string back into null, as the second one here shows.
TEST_F(OfflinePaintClientTest, AbsentTilesAreCachedAsEmpty) {
  auto client = Open();
  EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "none");
  ASSERT_NE(client->CachedTile(Tile(5, 1, 1)), nullptr);
  EXPECT_EQ(*client->CachedTile(Tile(5, 1, 1)), "");
  EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "none");
  // Field 4 plays no part in a tile's identity.
  carmo_util::TileCoordinateProto sized = Tile(5, 1, 1);
  sized.set_tile_size(512);
  EXPECT_NE(client->CachedTile(sized), nullptr);
}

TEST_F(OfflinePaintClientTest, TransactionsOpenAndCloseOnce) {
  auto client = Open();
  EXPECT_EQ(client->TransactionCommit().logged_code(), 1006);
  ASSERT_TRUE(client->TransactionBegin().ok());
  // The refused second begin leaves the first transaction open, so the commit that follows
  // succeeds.
  EXPECT_EQ(client->TransactionBegin().logged_code(), 1073);
  ASSERT_TRUE(client->TransactionCommit().ok());
  EXPECT_EQ(client->TransactionCommit().logged_code(), 1006);
}

// The passes share the same directories, so the second also depends on the first having deleted
// everything it imported.
TEST_F(OfflinePaintClientTest, ImportServeAndDelete) {
  for (bool one_root : {true, false}) {
    auto client = Open(common::DefaultSyscalls(), OfflinePaintClient::kNeighbourBudget, one_root);
    const TileFrustumId frustum = Frustum(4, 0, 0, {4, 5});
    OfflinePaintRegion region;
    region.set_region_id("r");
    *region.add_frustum_groups() = OneGroup(frustum);
    ASSERT_TRUE(client->TransactionBegin().ok());
    ASSERT_TRUE(Process(*client, "region-key", testing::RegionHeader(), region.SerializeAsString())
                    .ok());
    ASSERT_TRUE(Process(*client, "frustum-key", testing::FrustumHeader(frustum),
                        CanonicalDownload(frustum, 4, {"", "a", "b", "tile", ""}))
                    .ok());
    PaintResourceArchive archive;
    archive.set_archive_name("style");
    auto* entry = archive.add_entries();
    entry->set_name("colors");
    entry->set_length(3);
    ASSERT_TRUE(
        Process(*client, "archive-key", testing::ArchiveHeader(archive), "red").ok());
    // Inside the transaction the archive is pending, and its resources are reported as not found
    // until the commit.
    EXPECT_EQ(client->archive_database()->FetchResource("colors", "").status().code(), 5);
    ASSERT_TRUE(client->TransactionCommit().ok());
    EXPECT_EQ(*client->archive_database()->FetchResource("colors", ""), "red");
    // This fetch caches the tile as absent. The later fetch can return "tile" only if completing
    // the region drops that cached answer.
    EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "none");  // no complete region yet
    auto bytes = client->OnRegionProcessed("r", {"region-key", "frustum-key", "archive-key"});
    ASSERT_TRUE(bytes.ok()) << bytes.status().logged_code();
    // More than the three bytes of "red", so the stored frustum file is part of the sum.
    EXPECT_GT(*bytes, 3);
    EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "tile");
    EXPECT_EQ(Fetch(*client, Tile(4, 0, 0)), "none");  // a tile of the frustum without data
    EXPECT_FALSE(*client->IsEmpty());
    // Imported again: found, nothing written.
    ASSERT_TRUE(Process(*client, "frustum-key", testing::FrustumHeader(frustum), "").ok());
    // Deleting the region must come before deleting its keys, since a complete region's key is
    // refused. The fetch after it also shows that the cached payload is gone.
    ASSERT_TRUE(client->DeleteRegion("r").ok());
    EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "none");
    ASSERT_TRUE(client->DeleteResources({"region-key", "frustum-key", "archive-key"}).ok());
    EXPECT_TRUE(*client->IsEmpty());
    ASSERT_TRUE(client->DeleteAllData().ok());
  }
}

// While a complete region holds the frustum's record, deleting by key reports success and leaves
// the file. Deleting the region turns the record into an unassigned one, and the same call then
// removes the file.
TEST_F(OfflinePaintClientTest, AFrustumAFinishedRegionServesKeepsItsFile) {
  auto client = Open();
  const TileFrustumId frustum = Frustum(4, 0, 0, {4, 5});
  OfflinePaintRegion region;
  region.set_region_id("r");
  *region.add_frustum_groups() = OneGroup(frustum);
  ASSERT_TRUE(Process(*client, "region-key", testing::RegionHeader(), region.SerializeAsString())
                  .ok());
  ASSERT_TRUE(Process(*client, "frustum-key", testing::FrustumHeader(frustum),
                      CanonicalDownload(frustum, 4, {"", "a", "b", "tile", ""}))
                  .ok());
  ASSERT_TRUE(client->OnRegionProcessed("r", {"region-key", "frustum-key"}).ok());
  ASSERT_TRUE(client->DeleteResources({"frustum-key"}).ok());
  EXPECT_EQ(Fetch(*client, Tile(5, 1, 1)), "tile");
  ASSERT_TRUE(client->DeleteRegion("r").ok());
  ASSERT_TRUE(client->DeleteResources({"frustum-key"}).ok());
  EXPECT_FALSE(std::filesystem::exists(b_.Join(KeyText("frustum-key"))));
}

TEST_F(OfflinePaintClientTest, RefusedImports) {
  auto client = Open();
  // A header without a paint part is refused with 1005, before its key or payload could matter.
  ResourceResponseHeader no_paint;
  EXPECT_EQ(Process(*client, "k", no_paint, "").logged_code(), 1005);
  const TileFrustumId frustum = Frustum(4, 0, 0, {4});
  // The header names a base that the store does not have, which is refused with 1072.
  EXPECT_EQ(Process(*client, "k", testing::FrustumHeader(frustum, "missing base"), "")
                .logged_code(),
            1072);
  ResourceResponseHeader other;
  // A resource type without a handler is no error: the import reports success, so such a download
  // does not fail the caller.
  other.mutable_paint_header()->set_resource_type(PaintResourceHeader::UNKNOWN_RESOURCE);
  EXPECT_TRUE(Process(*client, "k", other, "").ok());
}

TEST_F(OfflinePaintClientTest, DeleteAllDataRemovesOnlyTheStoresFiles) {
  auto client = Open();
  ASSERT_TRUE(client->TransactionBegin().ok());
  // A list file, a temporary of one, a file named after a key and a temporary of such a file: one
  // of each kind that counts as the store's own, planted at both roots.
  for (const std::string& name : {std::string(kRegionListFileName),
                                  std::string(kRegionListFileName) + ".Ab3x9Z", KeyText("key"),
                                  TemporaryName(KeyText("other"))}) {
    WriteFile(a_.Join(name), "x");
    WriteFile(b_.Join(name), "x");
  }
  WriteFile(a_.Join("notes.txt"), "kept");
  ScopedTempDir outside;
  WriteFile(outside.Join("target"), "kept");
  // The link bears a store file's name, so the link itself is removed while the file it points to
  // keeps its content.
  ASSERT_EQ(symlink(outside.Join("target").c_str(), a_.Join(KeyText("link")).c_str()), 0);
  // A directory stays even under a name that a store file could have.
  std::filesystem::create_directory(b_.Join(KeyText("dir")));
  ASSERT_TRUE(client->DeleteAllData().ok());
  EXPECT_EQ(Names(a_.path()), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(Names(b_.path()), std::vector<std::string>{KeyText("dir")});
  EXPECT_EQ(ReadFile(outside.Join("target")), "kept");
  // The wipe also closed the transaction opened at the start, so there is nothing left to commit.
  EXPECT_EQ(client->TransactionCommit().logged_code(), 1006);
  EXPECT_TRUE(*client->IsEmpty());
  // Roots gone altogether come back.
  std::filesystem::remove_all(b_.path());
  ASSERT_TRUE(client->DeleteAllData().ok());
  EXPECT_TRUE(std::filesystem::is_directory(b_.path()));
}

TEST_F(OfflinePaintClientTest, DeleteAllDataRefusesTheFileSystemRoot) {
  // The cache size and budget of 16 have no effect here, as no tile is fetched.
  OfflinePaintClient client(std::make_unique<common::PosixFileManager>("/"),
                            std::make_unique<common::PosixFileManager>(b_.path()),
                            common::DefaultSyscalls(), 16, 16);
  EXPECT_EQ(client.DeleteAllData().logged_code(), 1007);
}

TEST_F(OfflinePaintClientTest, TheFirstIsEmptyWipesOnlyAListThatDoesNotParse) {
  // The single byte 0xff announces a further byte that never comes, so the list cannot parse.
  WriteFile(a_.Join(kRegionListFileName), "\xff");
  WriteFile(a_.Join(KeyText("x")), "x");
  {
    FaultInjectingSyscalls sys;
    auto client = Open(sys);
    // The first positioned read fails, which says nothing about the list's content. The client
    // must report the error and leave the files alone.
    sys.FailCall(common::testing_support::Op::kPRead, 0, EIO);
    EXPECT_FALSE(client->IsEmpty().ok());  // read error: nothing wiped
    EXPECT_TRUE(std::filesystem::exists(a_.Join(KeyText("x"))));
  }
  // A second client reads the same bytes without a fault, finds that they do not parse, wipes the
  // store and reports it empty.
  auto client = Open();
  auto empty = client->IsEmpty();
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(*empty);
  EXPECT_FALSE(std::filesystem::exists(a_.Join(KeyText("x"))));
  EXPECT_FALSE(std::filesystem::exists(a_.Join(kRegionListFileName)));
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
