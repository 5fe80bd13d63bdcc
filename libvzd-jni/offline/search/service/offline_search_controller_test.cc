/*
 * Exercises the controller on real files in a scratch directory, with fake index generations in
 * place of a real index. Each load records its descriptor in the fixture's `loads_` and takes its
 * position there as its number, and a search answers with that number, so a test can tell how
 * often the controller reloaded, from what data, and which generation is in service. Stored state
 * is checked by opening a second controller on the same roots or by looking at the files directly.
 * Later tests cover failed loads, an unreadable book, empty roots and requests running beside data
 * operations.
 */
#include "offline/search/service/offline_search_controller.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/search/data/testing/search_resources.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

namespace fs = std::filesystem;
using common::Status;
using common::StatusOr;
using common::testing_support::ScopedTempDir;

// Reads in binary, so two results can be compared byte for byte. A file that cannot be opened
// reads as an empty string rather than failing the test here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The status of `result` (its rvalue status() is an error in every case).
template <typename T>
Status StatusOf(const StatusOr<T>& result) {
  // Gives operations that return a StatusOr the plain Status result that the case tables below
  // expect, so they can sit beside the others.
  return common::CopyStatus(result.status());
}

// What the generations were built from, and what the next load answers.
struct Loads {
  // One entry per LoadShards call, in call order, failed loads included. Tests clear it to restart
  // both the count and the numbering.
  std::vector<IndexDescriptorProto> descriptors;
  // Run inside LoadShards; its status is the load's.
  std::function<Status(const IndexDescriptorProto&)> on_load = [](const IndexDescriptorProto&) {
    return Status();
  };
};

// A generation that answers a search with its number in the event id.
class NumberedGeneration : public LoadableSearchHandler {
 public:
  // `loads` is borrowed. It belongs to the fixture, while the controllers are locals of the test
  // bodies, so it outlives the generations that point to it.
  explicit NumberedGeneration(Loads* loads) : loads_(loads) {}

  Status LoadShards(std::unique_ptr<common::FileManager>, std::unique_ptr<common::FileManager>,
                    const IndexDescriptorProto& descriptor) override {
    // Recorded before `on_load` runs, so a failing load uses up a number too. The number is the
    // size after the push: the first load is generation 1, and after a clear() the next one is 1
    // again.
    loads_->descriptors.push_back(descriptor);
    number_ = static_cast<int>(loads_->descriptors.size());
    return loads_->on_load(descriptor);
  }
  Status Search(const common::RequestContext&, const vzd::TarvexSearchRequestProto&,
                vzd::TarvexSearchResponseProto* response, DebugDataProto*) override {
    response->set_event_id("generation " + std::to_string(number_));
    return Status();
  }
  Status Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                 vzd::TarvexSuggestResponseProto*, DebugDataProto*) override {
    // This operation and the three below fail with different logged codes, 1 to 4, so the code a
    // caller gets back tells which of them was reached.
    return Status(common::kNotFound, 1);
  }
  Status PlaceDetails(const common::RequestContext&, const vzd::TarvexPlaceDetailsRequestProto&,
                      vzd::TarvexPlaceDetailsResponseProto*) override {
    return Status(common::kNotFound, 2);
  }
  Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto&,
                         vzd::TarvexLocationDetailsResponseProto*) override {
    return Status(common::kNotFound, 3);
  }
  Status ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto&,
                          WaypointResponseProto*, DebugDataProto*) override {
    return Status(common::kNotFound, 4);
  }
  // The controller never reaches the index itself.
  const InvertedIndex& inverted_index() const override { std::abort(); }
  FeatureSource* feature_source() override { return nullptr; }

 private:
  Loads* loads_;
  int number_ = 0;
};

// Passed explicitly with the five-argument ProcessResourceFile, so StoreShard works without a
// SetProcessingParameters call before it.
OfflineSearchParameters Parameters() {
  OfflineSearchParameters p;
  p.set_mode(vzd::OfflineRizuParametersProto_OfflineSearchParameters_Mode_MODE_1);
  return p;
}

class ControllerTest : public ::testing::Test {
 protected:
  // Both roots exist as empty directories before a controller is opened on them. Tests of an empty
  // root pass "" to Open instead.
  void SetUp() override {
    for (const std::string& d : {secure_, bulk_, downloads_}) fs::create_directories(d);
  }

  std::unique_ptr<OfflineSearchController> Open(const std::string& secure, const std::string& bulk) {
    // The factory lives on in the controller after Open returns, so it holds a copy of this
    // pointer and no reference to a local. Controllers opened in one test share the same `loads_`
    // and its numbering.
    Loads* loads = &loads_;
    return OfflineSearchController::Create(secure, bulk, [loads](Tokenizer*, carmo_shared::viewport::CameraGenerator*,
                                                                 const carmo::quality::scoring::viewport::CompactModel*) {
      return std::make_unique<NumberedGeneration>(loads);
    });
  }
  std::unique_ptr<OfflineSearchController> Open() { return Open(secure_, bulk_); }

  // A downloaded shard descriptor of format 5 stored as `id`.
  Status StoreShard(OfflineSearchController* c, const std::string& id) {
    // The download is written under the same name on each call, with content that differs by `id`.
    // Storing a shard ties it to no region; that is OnRegionProcessed's part.
    const data_testing::Download d = data_testing::WriteDownload(
        downloads_, "download", data_testing::SearchHeader(1, 5), "shard " + id);
    return c->ProcessResourceFile(id, d.path, "", d.verification, Parameters());
  }

  // The event id of a search: which generation answered.
  std::string Served(OfflineSearchController* c) {
    vzd::TarvexSearchResponseProto response;
    Status s = c->Search(common::RequestContext(), vzd::TarvexSearchRequestProto(), &response, nullptr);
    EXPECT_TRUE(s.ok());
    return response.event_id();
  }

  // Counts attempted loads since the last clear(), not successful ones, so it can run ahead of the
  // number that Served() returns.
  int LoadCount() const { return static_cast<int>(loads_.descriptors.size()); }

  // Must stay declared ahead of the three paths, whose initializers call Join on it; members are
  // initialized in declaration order.
  ScopedTempDir dir_;
  const std::string secure_ = dir_.Join("secure");
  const std::string bulk_ = dir_.Join("bulk");
  const std::string downloads_ = dir_.Join("downloads");
  Loads loads_;
};

TEST_F(ControllerTest, InitLoadsTheStoredBookAndRequestsReachTheGeneration) {
  {
    // The first controller is gone at the end of this block, so what the second one knows can come
    // only from the files under the two roots.
    auto c = Open();
    ASSERT_TRUE(c->Init().ok());
    ASSERT_TRUE(StoreShard(c.get(), "s").ok());
    ASSERT_TRUE(c->OnRegionProcessed("r", {"s"}).ok());
  }
  // Forgets the loads of the first controller, so the second one's Init is entry 0 and generation
  // 1.
  loads_.descriptors.clear();
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  ASSERT_EQ(1, LoadCount());
  ASSERT_EQ(1, loads_.descriptors[0].shard_size());
  EXPECT_EQ("s", loads_.descriptors[0].shard(0).resource_id());
  EXPECT_TRUE(c->HasActiveRegions());
  EXPECT_EQ("generation 1", Served(c.get()));
  // Each request goes to its own operation of the generation.
  vzd::TarvexSuggestResponseProto suggest;
  // The logged codes 1, 2 and 3 are those that NumberedGeneration gives Suggest, PlaceDetails and
  // LocationDetails.
  EXPECT_EQ(1, c->Suggest(common::RequestContext(), {}, &suggest, nullptr).logged_code());
  vzd::TarvexPlaceDetailsResponseProto place;
  EXPECT_EQ(2, c->PlaceDetails(common::RequestContext(), {}, &place).logged_code());
  vzd::TarvexLocationDetailsResponseProto location;
  EXPECT_EQ(3, c->LocationDetails(common::RequestContext(), {}, &location).logged_code());
}

// The cases run in table order on one controller and build on each other: "DeleteRegion" removes
// the region that "OnRegionProcessed" added. With five reloading cases after the load in Init, the
// test ends at six loads. A new case has to fit the state left by those before it.
TEST_F(ControllerTest, OnlyOperationsThatChangeWhatIsServedReload) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  ASSERT_TRUE(StoreShard(c.get(), "s").ok());
  ASSERT_TRUE(StoreShard(c.get(), "t").ok());
  struct Case {
    const char* name;
    std::function<Status()> run;
    bool reloads;
  };
  const Case cases[] = {
      {"ProcessResourceFile", [&] { return StoreShard(c.get(), "u"); }, false},
      {"OnRegionProcessed", [&] { return StatusOf(c->OnRegionProcessed("r", {"s"})); }, true},
      {"DeleteResources", [&] { return c->DeleteResources({"t"}); }, false},
      {"ProcessCachedPlacesData", [&] { return c->ProcessCachedPlacesData("places"); }, true},
      {"DeleteCachedPlacesData", [&] { return c->DeleteCachedPlacesData(); }, true},
      {"DeleteRegion", [&] { return c->DeleteRegion("r"); }, true},
      {"OnProcessingFinished", [&] { return c->OnProcessingFinished(); }, true},
      {"IsEmpty", [&] { return StatusOf(c->IsEmpty()); }, false},
      {"TransactionBegin", [&] { return c->TransactionBegin(); }, false},
      {"TransactionCommit", [&] { return c->TransactionCommit(); }, false},
  };
  for (const Case& k : cases) {
    const int before = LoadCount();
    Status s = k.run();
    ASSERT_TRUE(s.ok()) << k.name << " " << s.logged_code();
    EXPECT_EQ(k.reloads ? before + 1 : before, LoadCount()) << k.name;
    // After a reload the newest generation must answer; after an operation without one, the count
    // and the generation in service are both unchanged.
    EXPECT_EQ("generation " + std::to_string(LoadCount()), Served(c.get())) << k.name;
  }
  // The reloads saw the region come and go and the shard that lost it dropped.
  EXPECT_EQ(1, loads_.descriptors[1].shard(0).region_id_size());
  // Entry 0 is the load from Init and entry 1 the one from OnRegionProcessed, the first reloading
  // case, where shard "s" has gained region "r". The last entry is from OnProcessingFinished,
  // after the region was deleted; by then no shard is listed, "u" included, which never had a
  // region.
  EXPECT_EQ(0, loads_.descriptors.back().shard_size());
  EXPECT_FALSE(c->HasActiveRegions());
}

TEST_F(ControllerTest, AFailedDataStepSkipsTheReloadAndPassesItsCodeOn) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  const int before = LoadCount();
  // No shard "missing" was stored, so the data step itself fails. Its code 2 and logged code 3003
  // come back unchanged, and the unchanged count shows that no generation was built.
  StatusOr<int64_t> unknown = c->OnRegionProcessed("r", {"missing"});
  EXPECT_EQ(2, unknown.status().code());
  EXPECT_EQ(3003, unknown.status().logged_code());
  EXPECT_EQ(before, LoadCount());
}

TEST_F(ControllerTest, AFailedReloadIsTheResultAndTheLastGenerationStays) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  ASSERT_TRUE(StoreShard(c.get(), "s").ok());
  // Set after Init, so load 1 succeeds while the reloads behind OnRegionProcessed and DeleteRegion
  // both fail with 77. Those use up numbers 2 and 3, yet generation 1 goes on answering.
  loads_.on_load = [](const IndexDescriptorProto&) { return Status(common::kUnknown, 77); };
  StatusOr<int64_t> bytes = c->OnRegionProcessed("r", {"s"});
  EXPECT_EQ(77, bytes.status().logged_code());
  EXPECT_EQ(77, c->DeleteRegion("r").logged_code());
  EXPECT_EQ("generation 1", Served(c.get()));
  // The data step itself was done and written.
  EXPECT_FALSE(c->HasActiveRegions());
}

TEST_F(ControllerTest, InterfaceFormOfProcessResourceFileNeedsStoredParameters) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  const data_testing::Download d = data_testing::WriteDownload(
      downloads_, "download", data_testing::SearchHeader(1, 5), "shard");
  // The interface's ProcessResourceFile has no parameters argument and depends on an earlier
  // SetProcessingParameters. Without it the call is refused with code 2 and logged code 0, before
  // anything is written to the bulk root.
  common::OfflineDataProcessorInterface* processing = c.get();
  Status refused = processing->ProcessResourceFile("s", d.path, "", d.verification);
  EXPECT_EQ(2, refused.code());
  EXPECT_EQ(0, refused.logged_code());
  EXPECT_FALSE(fs::exists(bulk_ + "/s"));

  vzd::OfflineRizuParametersProto parameters;
  processing->SetProcessingParameters(parameters);  // no search sub-message: its default
  // The same download is processed again after the refusal, so a refused call must leave the
  // downloaded file usable.
  ASSERT_TRUE(processing->ProcessResourceFile("s", d.path, "", d.verification).ok());
  EXPECT_TRUE(fs::exists(bulk_ + "/s"));
}

TEST_F(ControllerTest, UnparsableBookAtInitWipesBothRootsAndServesEmpty) {
  {
    auto c = Open();
    ASSERT_TRUE(c->Init().ok());
    ASSERT_TRUE(StoreShard(c.get(), "s").ok());
    ASSERT_TRUE(c->OnRegionProcessed("r", {"s"}).ok());
  }
  // Opening with trunc drops the valid book first. The temporary stream is closed at the end of
  // this statement, so the bytes are on file before the next controller opens.
  std::ofstream(secure_ + "/index_descriptor", std::ios::binary | std::ios::trunc) << "\xff\xff\xff";
  loads_.descriptors.clear();
  auto c = Open();
  Status init = c->Init();
  // Init still reports the failure although it has recovered: the caller learns that the data is
  // gone, while the controller is ready for use.
  EXPECT_EQ(2, init.code());
  EXPECT_EQ(0, init.logged_code());
  // The wipe removes what is in the roots but not the roots themselves, so the StoreShard at the
  // end of the test has directories to write to.
  EXPECT_TRUE(fs::is_directory(secure_));
  EXPECT_TRUE(fs::is_directory(bulk_));
  EXPECT_TRUE(fs::is_empty(secure_));
  EXPECT_TRUE(fs::is_empty(bulk_));
  // The wipe installed an empty generation; the controller goes on working.
  ASSERT_EQ(1, LoadCount());
  EXPECT_EQ(0, loads_.descriptors[0].shard_size());
  EXPECT_EQ("generation 1", Served(c.get()));
  EXPECT_TRUE(c->IsEmpty().value());
  EXPECT_TRUE(StoreShard(c.get(), "s").ok());
}

TEST_F(ControllerTest, ReadErrorsAndFailingShardsAtInitKeepTheData) {
  {
    auto c = Open();
    ASSERT_TRUE(c->Init().ok());
    ASSERT_TRUE(StoreShard(c.get(), "s").ok());
    ASSERT_TRUE(c->OnRegionProcessed("r", {"s"}).ok());
  }
  // Taken before the failures are provoked, as the reference for the byte comparisons below.
  const std::string book = ReadFile(secure_ + "/index_descriptor");
  const std::string shard = ReadFile(bulk_ + "/s");

  // A shard that does not load: its error, and every file stays.
  loads_.on_load = [](const IndexDescriptorProto&) { return Status(common::kUnknown, 55); };
  {
    auto c = Open();
    // The book was read here and just the shard load failed, so Init passes on the load's code 55
    // and the region is still known.
    EXPECT_EQ(55, c->Init().logged_code());
    EXPECT_TRUE(c->HasActiveRegions());
  }
  EXPECT_EQ(book, ReadFile(secure_ + "/index_descriptor"));
  EXPECT_EQ(shard, ReadFile(bulk_ + "/s"));

  // A book that cannot be read (a directory in its place) is no reason to
  // give the shards up.
  loads_.on_load = [](const IndexDescriptorProto&) { return Status(); };
  fs::rename(secure_ + "/index_descriptor", dir_.Join("book"));
  fs::create_directories(secure_ + "/index_descriptor");
  {
    auto c = Open();
    EXPECT_FALSE(c->Init().ok());
  }
  // Contrast with the unparsable book, which wipes both roots: when the book cannot be read at
  // all, both the directory standing in its place and the shard's bytes must survive.
  EXPECT_TRUE(fs::is_directory(secure_ + "/index_descriptor"));
  EXPECT_EQ(shard, ReadFile(bulk_ + "/s"));
}

TEST_F(ControllerTest, DeleteAllDataServesAnEmptyGenerationBeforeFilesGo) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  ASSERT_TRUE(StoreShard(c.get(), "s").ok());
  ASSERT_TRUE(c->OnRegionProcessed("r", {"s"}).ok());
  // Starts false, so the test also fails if DeleteAllData never loads a generation.
  bool files_there_at_swap = false;
  // `on_load` runs inside LoadShards and so sees the disk at the moment the new generation is
  // built. The flag becomes true when the descriptor lists no shard while the shard file and the
  // book are both still there; deleting files first would break this.
  loads_.on_load = [&](const IndexDescriptorProto& d) {
    files_there_at_swap = d.shard_size() == 0 && fs::exists(bulk_ + "/s") &&
                          fs::exists(secure_ + "/index_descriptor");
    return Status();
  };
  const int before = LoadCount();
  ASSERT_TRUE(c->DeleteAllData().ok());
  EXPECT_EQ(before + 1, LoadCount());
  EXPECT_TRUE(files_there_at_swap);
  EXPECT_FALSE(fs::exists(bulk_ + "/s"));
  EXPECT_FALSE(fs::exists(secure_ + "/index_descriptor"));
  EXPECT_TRUE(c->IsEmpty().value());
  EXPECT_EQ("generation " + std::to_string(LoadCount()), Served(c.get()));
}

// Requests take only the entrypoint's lock; they run beside data operations
// and their reloads and always find a whole generation.
TEST_F(ControllerTest, RequestsRunBesideDataOperations) {
  auto c = Open();
  ASSERT_TRUE(c->Init().ok());
  ASSERT_TRUE(StoreShard(c.get(), "s").ok());
  // `done` is set after the last data operation, DeleteAllData included, so requests overlap with
  // the whole sequence. The thread is joined before the controller it uses goes away.
  std::atomic<bool> done{false};
  std::atomic<int> answered{0};
  std::thread requests([&] {
    while (!done.load()) {
      vzd::TarvexSearchResponseProto response;
      Status s = c->Search(common::RequestContext(), vzd::TarvexSearchRequestProto(), &response, nullptr);
      // "generation " is 11 characters long, so this checks the prefix and accepts whichever
      // number is in service at the time.
      if (s.ok() && response.event_id().compare(0, 11, "generation ") == 0) answered.fetch_add(1);
    }
  });
  // Each round reloads twice, once for the added region and once for the deleted one: 40 swaps in
  // 20 rounds, plus the one of DeleteAllData.
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(c->OnRegionProcessed("r", {"s"}).ok());
    EXPECT_TRUE(c->DeleteRegion("r").ok());
  }
  EXPECT_TRUE(c->DeleteAllData().ok());
  done.store(true);
  requests.join();
  EXPECT_GT(answered.load(), 0);
}

// Runs in a scratch working directory that holds files of the store's names.
class EmptyRootTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The working directory belongs to the whole process, so it is saved here and put back in
    // TearDown for the tests that follow.
    old_cwd_ = fs::current_path();
    fs::create_directories(dir_.Join("cwd"));
    fs::current_path(dir_.Join("cwd"));
    // Decoys: an empty root joined to a file name as a relative path would reach these files, and
    // TearDown would find them changed or gone.
    for (const char* name : {"index_descriptor", "s"}) std::ofstream(name) << "not the store's";
  }
  void TearDown() override {
    // The names are relative, so they must be read before the old working directory is restored.
    for (const char* name : {"index_descriptor", "s"}) {
      EXPECT_EQ("not the store's", ReadFile(name)) << name;
    }
    fs::current_path(old_cwd_);
  }
  fs::path old_cwd_;
};

TEST_F(EmptyRootTest, AnEmptySecureRootServesEmptyAndNeverTouchesTheWorkingDirectory) {
  std::ofstream(bulk_ + "/kept") << "kept";
  auto c = Open("", bulk_);
  ASSERT_TRUE(c->Init().ok());
  ASSERT_EQ(1, LoadCount());
  EXPECT_EQ(0, loads_.descriptors[0].shard_size());
  EXPECT_EQ("generation 1", Served(c.get()));
  // Operations that need the missing secure root fail with logged code 3000, while searches are
  // still answered by the empty generation.
  EXPECT_EQ(3000, StoreShard(c.get(), "s").logged_code());
  EXPECT_EQ(3000, c->ProcessCachedPlacesData("places").logged_code());
  EXPECT_EQ(3000, c->DeleteCachedPlacesData().logged_code());
  // The bulk root alone is emptied.
  ASSERT_TRUE(c->DeleteAllData().ok());
  EXPECT_FALSE(fs::exists(bulk_ + "/kept"));
}

TEST_F(EmptyRootTest, AnEmptyBulkRootAnswers3000ToEveryDataOperationOnIt) {
  std::ofstream(secure_ + "/other") << "other";
  auto c = Open(secure_, "");
  ASSERT_TRUE(c->Init().ok());
  EXPECT_EQ("generation 1", Served(c.get()));
  struct Case {
    const char* name;
    std::function<Status()> run;
  };
  const Case cases[] = {
      {"ProcessResourceFile", [&] { return StoreShard(c.get(), "s"); }},
      {"OnRegionProcessed", [&] { return StatusOf(c->OnRegionProcessed("r", {"s"})); }},
      {"DeleteRegion", [&] { return c->DeleteRegion("r"); }},
      {"DeleteResources", [&] { return c->DeleteResources({"s"}); }},
      {"OnProcessingFinished", [&] { return c->OnProcessingFinished(); }},
  };
  // The root is checked ahead of the arguments: OnRegionProcessed names a shard that was never
  // stored and still gives 3000, not the 3003 of an unknown shard.
  for (const Case& k : cases) {
    Status s = k.run();
    EXPECT_EQ(2, s.code()) << k.name;
    EXPECT_EQ(3000, s.logged_code()) << k.name;
  }
  // With no bulk root DeleteAllData still succeeds, and this file in the secure root stays, unlike
  // the one in the bulk root in the previous test.
  ASSERT_TRUE(c->DeleteAllData().ok());
  EXPECT_TRUE(fs::exists(secure_ + "/other"));
}

TEST_F(EmptyRootTest, BothRootsEmpty) {
  auto c = Open("", "");
  ASSERT_TRUE(c->Init().ok());
  EXPECT_EQ("generation 1", Served(c.get()));
  EXPECT_TRUE(c->DeleteAllData().ok());
  // With neither root DeleteAllData has nothing to delete and succeeds, whereas
  // OnProcessingFinished still reports 3000.
  EXPECT_EQ(3000, c->OnProcessingFinished().logged_code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
