// Loading generations from the stored region: the shards the book names,
// what is left out and recorded, and what ends a load at once.
#include "offline/search/service/search_handler_impl.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/service/testing/stored_region.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

namespace fs = std::filesystem;
using common::Status;

// Each test edits the stored files or book_, then calls Load and inspects handler_. Edits made
// after Load do not reach the generation already loaded.
class ShardLoadingTest : public ::testing::Test {
 public:
  // The table tests also call this by hand for each case. Replacing region_ and book_ undoes the
  // previous case's damage; handler_ stays as it was until the next Load.
  void SetUp() override {
    auto region = StoredRegion::Create();
    ASSERT_TRUE(region.ok()) << region.status().code() << " " << region.status().logged_code();
    region_ = std::move(region).value();
    book_ = region_->descriptor();
  }

  // Builds a new handler on each call, so load messages, shard numbers and caches start afresh
  // even when one test loads several times. The book is passed as it stands, with the test's
  // edits.
  Status Load() {
    handler_ = std::make_unique<SearchHandlerImpl>(tokenizer_.get(), &cameras_, model_.get());
    return handler_->LoadShards(region_->SecureFiles(), region_->BulkFiles(), book_);
  }

  // The documents whose name is the term.
  std::vector<DocId> Docs(const std::string& term) {
    std::vector<InvertedIndex::Match> matches;
    // The lookup has to succeed even when nothing matches: tests that expect no documents rely on
    // true with an empty match list.
    EXPECT_TRUE(handler_->inverted_index().GetTermIterators(term, {"geo"}, &matches));
    std::vector<DocId> docs;
    for (InvertedIndex::Match& m : matches) {
      for (; !m.iterator->done(); m.iterator->Next()) docs.push_back(m.iterator->doc_id());
    }
    return docs;
  }

  // The first name of the feature at `doc`, or the error code.
  std::string NameAt(DocId doc) {
    auto feature = handler_->feature_source()->GetFeature(doc);
    // The error becomes text, so a failed lookup shows up as a plain mismatch against the expected
    // name.
    if (!feature.ok()) return "error " + std::to_string(feature.status().code());
    return (*feature)->GetOriginalName(0).first;
  }

  // The pointer leads into book_, so changes through it are what Load sees. An unknown name fails
  // the test, yet still returns a fresh entry so that callers need no null check.
  IndexDescriptorProto_Shard* ShardEntry(const std::string& name) {
    for (int i = 0; i < book_.shard_size(); ++i) {
      if (book_.shard(i).name() == name) return book_.mutable_shard(i);
    }
    ADD_FAILURE() << name;
    return book_.add_shard();
  }

  void WriteBulk(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a following Load opens it.
    std::ofstream(region_->bulk_path() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // fs::remove returns false when there is no such file, so a mistyped name fails the test instead
  // of leaving the region undamaged.
  void RemoveBulk(const std::string& name) { ASSERT_TRUE(fs::remove(region_->bulk_path() + "/" + name)); }

  // An unencrypted shard descriptor `name` put first in the book.
  void PutPlainShard(const std::string& name, const ShardDescriptorProto& shard) {
    WriteBulk(name, shard.SerializeAsString());
    // The bytes above are written unencrypted, so the metadata entry has to carry the empty key
    // record for the descriptor to be read as it is.
    ASSERT_TRUE(SetResourceKey(common::MakeEmptyKeyRecord(), FindOrAddResource(name, &book_)).ok());
    IndexDescriptorProto_Shard entry;
    entry.set_name(name);
    entry.set_resource_id(name);
    entry.set_active(true);
    book_.add_shard()->CopyFrom(entry);
    // Adding puts the entry last; swapping neighbours carries it to the front and keeps the order
    // of the rest: [shard0, shard1, plain0] becomes [shard0, plain0, shard1], then [plain0,
    // shard0, shard1].
    for (int i = book_.shard_size() - 1; i > 0; --i) book_.mutable_shard()->SwapElements(i, i - 1);
  }
  // What the stored descriptor of shard 0 lists.
  ShardDescriptorProto Shard0() {
    // Rebuilt from the naming functions, not read from disk, so it has to list the same files as
    // RegionResources does. Cases change one field of it and store the result through
    // PutPlainShard.
    ShardDescriptorProto shard;
    shard.mutable_inverted_index()->add_file_name(StoredRegion::IndexName(0));
    for (int t = 0; t < RegionFixture::kTilesPerShard; ++t) {
      shard.add_feature_source_tile()->add_file_name(StoredRegion::TileName(0, t));
    }
    return shard;
  }
  // A metadata entry `name` with the key of `from`.
  void CopyKey(const std::string& from, const std::string& name) {
    const ResourceMetadata copy = *FindResource(from, book_);
    ResourceMetadata* entry = FindOrAddResource(name, &book_);
    entry->CopyFrom(copy);
    // CopyFrom also overwrote the id with that of the source, so the new name has to be set after
    // it.
    entry->set_resource_id(name);
  }

  std::unique_ptr<StoredRegion> region_;
  IndexDescriptorProto book_;
  std::unique_ptr<Tokenizer> tokenizer_ = MakeFliskTokenizer();
  carmo_shared::viewport::CameraGeneratorImpl cameras_;
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model_ =
      carmo::quality::scoring::viewport::LoadCompactModel();
  // Declared last and so destroyed first, because it holds raw pointers to the tokenizer, cameras
  // and model above.
  std::unique_ptr<SearchHandlerImpl> handler_;
};

TEST_F(ShardLoadingTest, LoadsEveryActiveShardOverSharedCaches) {
  ASSERT_TRUE(Load().ok());
  EXPECT_TRUE(handler_->load_messages().empty());
  // Maps shard number to version. StoredRegion stores shard n with version n + 1, hence 0 to 1 and
  // 1 to 2.
  EXPECT_EQ((std::map<uint16_t, uint64_t>{{0, 1}, {1, 2}}), handler_->shard_versions());
  // A document id contains the number the shard got in this load, so the same kind of place lies
  // under tile (0, 0) for one shard and (1, 0) for the other.
  EXPECT_EQ(std::vector<DocId>{MakeDocId(MakeShardTile(0, 0), 1)}, Docs("springfield"));
  EXPECT_EQ(std::vector<DocId>{MakeDocId(MakeShardTile(1, 0), 1)}, Docs("shelbyville"));
  EXPECT_EQ("Springfield", NameAt(MakeDocId(MakeShardTile(0, 0), 1)));
  EXPECT_EQ("Shelbyville", NameAt(MakeDocId(MakeShardTile(1, 0), 1)));

  // 4 * 1024 * 1024 bytes; the string source cache below has half of that.
  EXPECT_EQ(4194304, handler_->block_cache()->capacity_bytes());
  // Both shards' index files read through the one block cache.
  EXPECT_GE(handler_->block_cache()->entries(), 2u);
  EXPECT_EQ(2097152, handler_->string_source_cache()->capacity());
  EXPECT_EQ(70, handler_->tile_cache()->max_units());
}

TEST_F(ShardLoadingTest, NoActiveShardLoadsAnEmptyGeneration) {
  for (int i = 0; i < book_.shard_size(); ++i) book_.mutable_shard(i)->set_active(false);
  // Having nothing to load is no error, and the handler must still answer: terms match nothing and
  // a feature lookup returns an error code.
  ASSERT_TRUE(Load().ok());
  EXPECT_EQ(nullptr, handler_->cached_places_handler());
  EXPECT_TRUE(handler_->shard_versions().empty());
  EXPECT_TRUE(Docs("springfield").empty());
  EXPECT_EQ("error 2", NameAt(MakeDocId(MakeShardTile(0, 0), 1)));
}

// A shard that fails to open is recorded and gets no number; the next shard
// takes number 0, and the load fails only after it was loaded.
TEST_F(ShardLoadingTest, ShardsLeftOutAreRecordedAndNumbersStayDense) {
  const struct {
    const char* name;
    std::function<void(ShardLoadingTest*)> damage;
    std::string message;
  } cases[] = {
      {"descriptor missing", [](ShardLoadingTest* t) { t->RemoveBulk("shard0"); },
       "Failed to read shard descriptor: shard0 with error "},
      {"name outside the root",
       [](ShardLoadingTest* t) { t->ShardEntry("shard0")->set_name("../bulk/shard0"); },
       "Failed to read shard descriptor: ../bulk/shard0 with error "},
      {"index missing", [](ShardLoadingTest* t) { t->RemoveBulk(StoredRegion::IndexName(0)); },
       "Inverted Index for shard0 failed: "},
      {"tile name unsafe",
       [](ShardLoadingTest* t) {
         // Only the name of tile 1 is changed. Copying the key of the real tile to "sub/tile" gets
         // the load past the metadata lookup, which would otherwise end it at once instead of
         // leaving the shard out.
         ShardDescriptorProto shard = t->Shard0();
         shard.mutable_feature_source_tile(1)->set_file_name(0, "sub/tile");
         t->CopyKey(StoredRegion::TileName(0, 1), "sub/tile");
         // Left active, shard0 would load and take number 0, pushing shard1 to number 1 and
         // breaking the expectations all cases share.
         t->ShardEntry("shard0")->set_active(false);
         t->PutPlainShard("plain0", shard);
       },
       "Add feature sources for plain0 failed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.damage(this);
    const Status loaded = Load();
    EXPECT_EQ(common::kUnknown, loaded.code()) << loaded.error();
    EXPECT_EQ(0, loaded.logged_code());
    // Compared whole, so exactly one message is recorded and it stops after the fixed wording,
    // with no error text following.
    EXPECT_EQ(std::vector<std::string>{c.message}, handler_->load_messages());
    // Version 2 identifies the stored shard 1, now under number 0 because the shard before it got
    // none.
    EXPECT_EQ((std::map<uint16_t, uint64_t>{{0, 2}}), handler_->shard_versions());
    // The place that a full load finds under tile (1, 0) is found under (0, 0) here: ids follow
    // the number given at load, not the one in the file names.
    EXPECT_EQ(std::vector<DocId>{MakeDocId(MakeShardTile(0, 0), 1)}, Docs("shelbyville"));
    EXPECT_EQ("Shelbyville", NameAt(MakeDocId(MakeShardTile(0, 0), 1)));
    // Nothing of the failed shard stays searchable, even in the tile case, where its index file is
    // intact.
    EXPECT_TRUE(Docs("springfield").empty());
  }
}

TEST_F(ShardLoadingTest, EveryShardIsTriedAndAllFailuresRecorded) {
  // The two shards fail at different stages, one at its index and one at its descriptor. The
  // messages come in book order.
  RemoveBulk(StoredRegion::IndexName(0));
  RemoveBulk("shard1");
  EXPECT_EQ(common::kUnknown, Load().code());
  EXPECT_EQ((std::vector<std::string>{"Inverted Index for shard0 failed: ",
                                      "Failed to read shard descriptor: shard1 with error "}),
            handler_->load_messages());
  EXPECT_TRUE(handler_->shard_versions().empty());
}

// Broken bookkeeping ends the load before the next shard, whose missing
// descriptor would otherwise be recorded.
TEST_F(ShardLoadingTest, BrokenBookkeepingEndsTheLoadAtOnce) {
  const struct {
    const char* name;
    std::function<void(ShardLoadingTest*)> damage;
    int code;
  } cases[] = {
      {"shard key under neither id nor name",
       [](ShardLoadingTest* t) {
         // Both steps are needed: with only the resource id changed, the key would still be found
         // under the shard's name.
         RemoveResource("shard0", &t->book_);
         t->ShardEntry("shard0")->set_resource_id("elsewhere");
       },
       common::kNotFound},
      {"two index files",
       [](ShardLoadingTest* t) {
         ShardDescriptorProto shard = t->Shard0();
         // The second file exists and has metadata with a key, so it is the number of files alone
         // that ends the load.
         shard.mutable_inverted_index()->add_file_name(StoredRegion::IndexName(1));
         t->PutPlainShard("plain0", shard);
       },
       common::kUnknown},
      {"index file without metadata",
       [](ShardLoadingTest* t) {
         ShardDescriptorProto shard = t->Shard0();
         // The shard still lists exactly one index file, but the book has no entry for that name,
         // hence kNotFound and not kUnknown.
         shard.mutable_inverted_index()->set_file_name(0, "unrecorded");
         t->PutPlainShard("plain0", shard);
       },
       common::kNotFound},
      {"index file stored plain",
       [](ShardLoadingTest* t) {
         // The entry stays and only its key is emptied. A shard descriptor may be stored plain, as
         // PutPlainShard does, but an index file with an empty key ends the load.
         ASSERT_TRUE(SetResourceKey(common::MakeEmptyKeyRecord(),
                                    FindResource(StoredRegion::IndexName(0), &t->book_)).ok());
       },
       common::kUnknown},
      {"tile without one file",
       [](ShardLoadingTest* t) {
         ShardDescriptorProto shard = t->Shard0();
         // Tile 0 now lists two files, both of them stored and recorded; each tile entry has to
         // name exactly one.
         shard.mutable_feature_source_tile(0)->add_file_name(StoredRegion::TileName(0, 1));
         t->PutPlainShard("plain0", shard);
       },
       common::kUnknown},
      {"tile without metadata",
       [](ShardLoadingTest* t) { RemoveResource(StoredRegion::TileName(0, 1), &t->book_); }, common::kNotFound},
      {"tile stored plain",
       [](ShardLoadingTest* t) {
         // The same rule as for the index file: the tile's entry is found, but an empty key is
         // refused.
         ASSERT_TRUE(SetResourceKey(common::MakeEmptyKeyRecord(),
                                    FindResource(StoredRegion::TileName(0, 0), &t->book_)).ok());
       },
       common::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RemoveBulk("shard1");
    c.damage(this);
    const Status loaded = Load();
    EXPECT_EQ(c.code, loaded.code());
    EXPECT_EQ(0, loaded.logged_code());
    // An empty list shows that the load stopped before shard1 and that the error itself is only
    // returned, not recorded as a message.
    EXPECT_TRUE(handler_->load_messages().empty());
  }
}

TEST_F(ShardLoadingTest, ShardKeyFallsBackToTheName) {
  // No metadata has this id, so the key is looked up under the entry's name, "shard1", where the
  // region stored it.
  ShardEntry("shard1")->set_resource_id("no-such-resource");
  ASSERT_TRUE(Load().ok());
  EXPECT_EQ("Shelbyville", NameAt(MakeDocId(MakeShardTile(1, 0), 1)));
}

TEST_F(ShardLoadingTest, ShardFilesLieBesideItsDescriptor) {
  fs::create_directories(region_->bulk_path() + "/sub");
  // All four files move together, while the descriptor inside still lists bare names such as
  // "shard1-index". They can be found only relative to the descriptor's own directory.
  for (const std::string& name : {StoredRegion::ShardName(1), StoredRegion::IndexName(1),
                                  StoredRegion::TileName(1, 0), StoredRegion::TileName(1, 1)}) {
    fs::rename(region_->bulk_path() + "/" + name, region_->bulk_path() + "/sub/" + name);
  }
  // The metadata stays under "shard1", not the new name, so the key now has to come through the
  // entry's resource id.
  ShardEntry("shard1")->set_name("sub/shard1");
  ASSERT_TRUE(Load().ok());
  EXPECT_EQ(std::vector<DocId>{MakeDocId(MakeShardTile(1, 0), 1)}, Docs("shelbyville"));
  EXPECT_EQ("Shelbyville", NameAt(MakeDocId(MakeShardTile(1, 0), 1)));
}

TEST_F(ShardLoadingTest, SavedPlacesThatCannotBeReadFailTheLoadAfterTheShards) {
  // The path is relative to the secure root, where nothing exists under it yet, so this first load
  // meets a missing file.
  book_.set_cached_places_path("places/data");
  EXPECT_EQ(common::kUnknown, Load().code());
  // One message is recorded and it is the empty string, which differs from an empty list. The
  // shards were loaded before the failure and still answer.
  EXPECT_EQ(std::vector<std::string>{""}, handler_->load_messages());
  EXPECT_EQ("Shelbyville", NameAt(MakeDocId(MakeShardTile(1, 0), 1)));

  fs::create_directories(region_->secure_path() + "/places");
  // Both bytes have the continuation bit set, so the first field tag never ends and the message
  // cannot be parsed.
  std::ofstream(region_->secure_path() + "/places/data", std::ios::binary) << "\xff\xff";
  EXPECT_EQ(common::kUnknown, Load().code());
  EXPECT_EQ(std::vector<std::string>{""}, handler_->load_messages());

  EXPECT_EQ(nullptr, handler_->cached_places_handler());

  CachedPlacesProto places;
  places.add_places()->set_name("Home");
  std::ofstream(region_->secure_path() + "/places/data", std::ios::binary | std::ios::trunc)
      << places.SerializeAsString();
  // With a readable file the same book loads without error, so the earlier failures came from the
  // saved places alone.
  EXPECT_TRUE(Load().ok());
  ASSERT_NE(nullptr, handler_->cached_places_handler());
  EXPECT_EQ("Home", handler_->cached_places_handler()->places().places(0).name());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
