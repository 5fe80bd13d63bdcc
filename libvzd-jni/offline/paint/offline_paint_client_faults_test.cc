// Every file call of the client's imports, commits and region changes failed
// in turn: the store afterwards holds the old or the new state, and nothing
// it references is missing.
#include <errno.h>

#include <fstream>
#include <functional>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/offline_paint_client.h"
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

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// False both when the file cannot be opened and when its bytes do not parse. The checks below call
// it for files that exist or that a complete region needs, so false there is a failure.
template <typename Message>
bool ReadMessage(const std::string& path, Message* message) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return message->ParseFromString(bytes);
}

// Two roots and a download directory that outlive the clients opened on them. One client can
// therefore be failed and destroyed, and another opened on exactly what it left on disk.
class Store {
 public:
  std::unique_ptr<OfflinePaintClient> Open(common::Syscalls& sys) {
    return std::make_unique<OfflinePaintClient>(
        std::make_unique<common::PosixFileManager>(a_.path(), sys),
        std::make_unique<common::PosixFileManager>(b_.path(), sys), sys,
        OfflinePaintClient::kTileCacheUnits, OfflinePaintClient::kNeighbourBudget);
  }
  // The counter gives each download a file of its own. The writer is not handed the client's
  // Syscalls, so the swept calls are those of the client alone.
  Status Process(OfflinePaintClient& client, const std::string& key,
                 const ResourceResponseHeader& header, const std::string& payload) {
    const testing::ResourceFile file = testing::WriteResourceFile(
        downloads_.path(), "d" + std::to_string(count_++), header, payload);
    return client.ProcessResourceFile(key, file.path, "", file.verification);
  }

  // One tile of zoom 4 and four of zoom 5 make the five payloads that ImportFrustum lists. The
  // fourth of them, "tile", is what a fetch of (5, 1, 1) must return.
  static TileFrustumId TheFrustum() { return Frustum(4, 0, 0, {4, 5}); }

  // A single group of width and height 1 has one slot, so one frustum record is enough to complete
  // the region.
  Status ImportRegion(OfflinePaintClient& client) {
    OfflinePaintRegion region;
    region.set_region_id("r");
    TileFrustumGroup* g = region.add_frustum_groups();
    *g->mutable_frustum_id() = TheFrustum();
    g->set_width(1);
    g->set_height(1);
    return Process(client, "region-key", testing::RegionHeader(), region.SerializeAsString());
  }
  Status ImportFrustum(OfflinePaintClient& client) {
    return Process(client, "frustum-key", testing::FrustumHeader(TheFrustum()),
                   CanonicalDownload(TheFrustum(), 4, {"", "a", "b", "tile", ""}));
  }
  // The declared length of 3 matches the payload "red", which is the whole data of the archive's
  // one entry.
  Status ImportArchive(OfflinePaintClient& client) {
    PaintResourceArchive archive;
    archive.set_archive_name("style");
    auto* entry = archive.add_entries();
    entry->set_name("colors");
    entry->set_length(3);
    return Process(client, "archive-key", testing::ArchiveHeader(archive), "red");
  }
  // The region's key selects the list entry to complete and the frustum's key fills its slot. The
  // success value, a byte count, is dropped because the sweep needs just the status.
  Status Complete(OfflinePaintClient& client) {
    auto bytes = client.OnRegionProcessed("r", {"region-key", "frustum-key", "archive-key"});
    return bytes.ok() ? Status() : std::move(bytes).status();
  }

  // Nothing referenced is missing, and the tile and resource are each either
  // served or absent, never an error.
  void ExpectConsistent(const std::string& where) {
    // A root without a list file counts as an empty store: the message stays empty and the loops
    // below find nothing to check.
    OfflinePaintRegionList list;
    if (Exists(a_.Join(kRegionListFileName))) {
      ASSERT_TRUE(ReadMessage(a_.Join(kRegionListFileName), &list)) << where;
    }
    for (const auto& record : list.unassigned_frustums()) {
      EXPECT_TRUE(Exists(b_.Join(record.file_name()))) << where;
    }
    for (const auto& entry : list.entries()) {
      // An incomplete region promises no resources file, as a fault may have struck before that
      // file was written.
      if (!entry.complete()) continue;
      OfflinePaintRegionResources resources;
      ASSERT_TRUE(ReadMessage(a_.Join(KeyText(entry.region().region_id())), &resources)) << where;
      for (const auto& group : resources.group_resources()) {
        for (const auto& record : group.frustums()) {
          EXPECT_TRUE(Exists(b_.Join(record.file_name()))) << where;
        }
      }
    }
    PaintResourceArchiveList archives;
    if (Exists(a_.Join(kResourceListFileName))) {
      ASSERT_TRUE(ReadMessage(a_.Join(kResourceListFileName), &archives)) << where;
    }
    // Archives still pending are checked as well, since a later commit would make them served.
    for (const auto* l : {&archives.archives(), &archives.pending_archives()}) {
      for (const auto& archive : *l) {
        EXPECT_TRUE(Exists(a_.Join(KeyText(archive.resource_id())))) << where;
      }
    }
    // A fresh client without faults knows nothing of what the failed one held in memory, so it
    // answers as the store would after a restart.
    auto client = Open(common::DefaultSyscalls());
    auto tile = client->FetchTile(Tile(5, 1, 1));
    ASSERT_TRUE(tile.ok()) << where << " " << tile.status().logged_code();
    if (*tile != nullptr) {
      EXPECT_EQ(**tile, "tile") << where;
    }
    auto resource = client->archive_database()->FetchResource("colors", "");
    if (resource.ok()) {
      EXPECT_EQ(*resource, "red") << where;
    } else {
      // Code 5 is accepted as absence. Any other code means the lists name something that could
      // not be read.
      EXPECT_EQ(resource.status().code(), 5) << where;
    }
  }

 private:
  ScopedTempDir a_;
  ScopedTempDir b_;
  ScopedTempDir downloads_;
  int count_ = 0;
};

using Scenario = std::function<void(Store&, OfflinePaintClient& setup, OfflinePaintClient& faulty)>;

// The scenario runs once without a fault to count the client's file calls, then once for each call
// with that call failing: 40 calls give 40 runs, k from 0 to 39. Each run gets a new Store, so no
// damage carries over. The scenario must issue the same calls in the same order up to the fault,
// or k would not reach every one of them.
void Sweep(const char* name, const Scenario& scenario) {
  int total = 0;
  {
    Store store;
    FaultInjectingSyscalls counting;
    auto setup = store.Open(common::DefaultSyscalls());
    // Only this client counts, so calls made through `setup` are neither numbered nor failed.
    auto client = store.Open(counting);
    scenario(store, *setup, *client);
    total = counting.total_calls();
  }
  // A scenario that gave up early would leave almost nothing to sweep and still pass; the lower
  // bound catches that.
  ASSERT_GT(total, 10) << name;
  for (int k = 0; k < total; ++k) {
    Store store;
    FaultInjectingSyscalls sys;
    sys.FailOperation(k, EIO);
    {
      // Both clients are destroyed at the end of this block, before the check opens its own.
      auto setup = store.Open(common::DefaultSyscalls());
      auto client = store.Open(sys);
      scenario(store, *setup, *client);
    }
    store.ExpectConsistent(std::string(name) + " call " + std::to_string(k));
  }
}

// The scenario stops at the first step that fails, so the check sees the store just as the fault
// left it.
TEST(OfflinePaintClientFaultsTest, ImportsAndCompletion) {
  Sweep("imports", [](Store& store, OfflinePaintClient&, OfflinePaintClient& client) {
    if (!store.ImportRegion(client).ok()) return;
    if (!store.ImportFrustum(client).ok()) return;
    if (!store.ImportArchive(client).ok()) return;
    store.Complete(client);
  });
}

// The same steps between begin and commit, which lets the fault fall inside the commit while
// several imports are waiting for it.
TEST(OfflinePaintClientFaultsTest, ImportsInATransaction) {
  Sweep("transaction", [](Store& store, OfflinePaintClient&, OfflinePaintClient& client) {
    client.TransactionBegin();
    if (!store.ImportRegion(client).ok()) return;
    if (!store.ImportFrustum(client).ok()) return;
    if (!store.ImportArchive(client).ok()) return;
    if (!client.TransactionCommit().ok()) return;
    store.Complete(client);
  });
}

TEST(OfflinePaintClientFaultsTest, RegionChanges) {
  Sweep("region changes", [](Store& store, OfflinePaintClient& setup, OfflinePaintClient& client) {
    // The finished region is built through the client without faults, so these asserts hold in
    // every run and the sweep covers the deletions alone.
    ASSERT_TRUE(store.ImportRegion(setup).ok());
    ASSERT_TRUE(store.ImportFrustum(setup).ok());
    ASSERT_TRUE(store.ImportArchive(setup).ok());
    Status completed = store.Complete(setup);
    ASSERT_TRUE(completed.ok()) << completed.logged_code();
    // The region goes first: the region database refuses to delete the key of a region that is
    // still complete.
    if (!client.DeleteRegion("r").ok()) return;
    if (!client.DeleteResources({"region-key", "frustum-key", "archive-key"}).ok()) return;
    client.DeleteAllData();
  });
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
