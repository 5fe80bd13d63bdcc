/*
 * Runs the cache over tile files written to a temporary directory and counts tile opens, sources
 * created and address decodings. The fixture hands the cache a mapper and a factory that count and
 * then forward to the real ones. Tests compare object pointers to tell a kept result from one
 * decoded anew, and read the counters to tell which tiles were evicted. Loops that fill the cache
 * wrap tile numbers with t % kTiles, so what matters in them is how many distinct tiles they use
 * and which ones they leave out.
 */
#include "offline/search/feature/feature_source_cache.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/file_util.h"
#include "offline/search/feature/testing/feature_tiles.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::testing_support::ScopedTempDir;

// Records each tile before forwarding, so failed opens are listed too. The length of the list
// gives the number of attempts, and its last entry the tile asked for most recently.
class CountingMapper : public ShardTileFileMapper {
 public:
  common::StatusOr<OpenedTile> OpenTile(ShardTile tile) override {
    opened.push_back(tile);
    return ShardTileFileMapper::OpenTile(tile);
  }
  std::vector<ShardTile> opened;
};

// A tile source that counts the address decodings it is asked for.
class AddressCountingSource : public FeatureSource {
 public:
  AddressCountingSource(std::unique_ptr<FeatureSource> source, int* decoded)
      : source_(std::move(source)), decoded_(decoded) {}
  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) override {
    return source_->GetFeature(doc_id);
  }
  common::StatusOr<SharedAddresses> GetAddresses(DocId doc_id) override {
    // Counted before forwarding, so a request the source refuses counts as well.
    ++*decoded_;
    return source_->GetAddresses(doc_id);
  }
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) override {
    ++*decoded_;
    return source_->GetAlternativeAddresses(doc_id);
  }
  common::StatusOr<DocId> GetAddressParent(DocId doc_id) override { return source_->GetAddressParent(doc_id); }

 private:
  std::unique_ptr<FeatureSource> source_;
  int* decoded_;
};

// Wraps each source it creates so that address decodings reach the fixture's counter. Both
// counters are borrowed and must outlive the factory and its sources; the fixture declares them
// before cache_, so they are destroyed after it.
class CountingFactory : public FeatureSourceFactory {
 public:
  CountingFactory(int* created, int* decoded)
      : FeatureSourceFactory(std::make_unique<StringSourceCache>(1 << 16)), created_(created), decoded_(decoded) {}
  common::StatusOr<std::unique_ptr<FeatureSource>> Create(const common::KeyRecord* key_record,
                                                          std::unique_ptr<common::Reader> reader) override {
    // Raised before the real factory can fail, but a file the mapper cannot open never gets here
    // and leaves it unchanged.
    ++*created_;
    VZD_ASSIGN_OR_RETURN(std::unique_ptr<FeatureSource> source,
                         FeatureSourceFactory::Create(key_record, std::move(reader)));
    return std::unique_ptr<FeatureSource>(std::make_unique<AddressCountingSource>(std::move(source), decoded_));
  }

 private:
  int* created_;
  int* decoded_;
};

// Two more than the 70 tiles the cache keeps open, so a test can overflow it and still have a tile
// to spare.
constexpr int kTiles = 72;

// Shard 0 of kTiles tiles, tile t holding two features with fprints 100t+1
// and 100t+2; files written as each test asks.
class FeatureSourceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int t = 0; t < kTiles; ++t) WriteTile(t, FeatureTileDescriptor());
    auto mapper = std::make_unique<CountingMapper>();
    // Taken before the mapper is moved into the cache, which then owns it; the pointer is good
    // only until cache_ is reset.
    mapper_ = mapper.get();
    ShardDescriptorProto shard;
    // The position in this list is the tile id, so tile 3 is read from the file "tile3".
    for (int t = 0; t < kTiles; ++t) shard.add_feature_source_tile()->add_file_name("tile" + std::to_string(t));
    ASSERT_TRUE(mapper->AddShard(0, std::make_unique<common::PosixFileManager>(dir_.path()), shard,
                                 std::vector<TileFileEntry>(kTiles))
                    .ok());
    cache_ = std::make_unique<FeatureSourceCache>(std::make_unique<CountingFactory>(&created_, &decoded_),
                                                  std::make_unique<ShardTileLRUCache>(), std::move(mapper));
  }

  // A gtest ASSERT returns from the function it stands in, so a failed write ends this helper and
  // not the test that called it.
  void WriteFile(int tile, const std::string& bytes) {
    ASSERT_TRUE(common::WriteFile(common::DefaultSyscalls(), dir_.Join("tile" + std::to_string(tile)), bytes.data(),
                                  bytes.size())
                    .ok());
  }

  // The feature written at i gets local id i, so tile 3 holds 301 at local id 1 and 302 at local
  // id 2. The files can be rewritten after SetUp, because the cache opens a tile only when it is
  // first asked for.
  void WriteTile(int tile, const FeatureSourceDescriptorProto& descriptor) {
    std::vector<std::string> features;
    for (int i = 1; i <= 2; ++i) {
      FeatureDataProto f;
      f.set_fprint(100 * tile + i);
      AddressSetProto set;
      // The first feature names local id 2 as its address parent and the second names 0, which the
      // address test reads back as doc + 1 and 0.
      set.set_local_doc_id(i == 1 ? 2 : 0);
      f.add_extra_data(set.SerializeAsString());
      features.push_back(f.SerializeAsString());
    }
    // The last two arguments vary with the tile, so the tiles do not all share one stored form:
    // tile 3 passes 1 and true, tile 4 passes 0 and false.
    auto stored = MakeStoredFeatureTile(features, descriptor, tile % 2, tile % 3 == 0);
    ASSERT_TRUE(stored.ok());
    WriteFile(tile, stored.value());
  }

  // Also called just to use a tile, with the result ignored. A failure is reported with the tile
  // number and gives -1, which no written feature has.
  int64_t Fprint(int tile, int local) {
    auto feature = cache_->GetFeature(MakeDocId(MakeShardTile(0, static_cast<TileId>(tile)), static_cast<LocalDocId>(local)));
    EXPECT_TRUE(feature.ok()) << tile;
    return feature.ok() ? feature.value()->GetFprint() : -1;
  }

  ScopedTempDir dir_;
  CountingMapper* mapper_ = nullptr;
  int created_ = 0;
  int decoded_ = 0;
  std::unique_ptr<FeatureSourceCache> cache_;
};

TEST_F(FeatureSourceCacheTest, TheSameDocIdReturnsTheSameFeatureWithoutOpeningTheTile) {
  const DocId doc = MakeDocId(MakeShardTile(0, 3), 2);
  auto first = cache_->GetFeature(doc);
  ASSERT_TRUE(first.ok());
  auto again = cache_->GetFeature(doc);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(first.value().get(), again.value().get());
  EXPECT_EQ(302, again.value()->GetFprint());
  EXPECT_EQ(1u, mapper_->opened.size());
  // Another feature of the cached tile: a new object, no new open.
  auto other = cache_->GetFeature(doc - 1);
  ASSERT_TRUE(other.ok());
  EXPECT_NE(first.value().get(), other.value().get());
  EXPECT_EQ(301, other.value()->GetFprint());
  EXPECT_EQ(1u, mapper_->opened.size());
  EXPECT_EQ(1, created_);
}

TEST_F(FeatureSourceCacheTest, FeaturesReadInTurnAreReadOnceWhileTheirTileIsOpen) {
  const DocId a = MakeDocId(MakeShardTile(0, 3), 2);
  const DocId b = MakeDocId(MakeShardTile(0, 4), 1);
  auto first = cache_->GetFeature(a).value();
  auto other = cache_->GetFeature(b).value();
  auto again = cache_->GetFeature(a).value();
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), other.get());
  EXPECT_EQ(401, other->GetFprint());
  EXPECT_EQ(2u, mapper_->opened.size());
  // Served again, tile 3 became the most recent: 69 other tiles keep it.
  for (int t = 5; t < 5 + 69; ++t) Fprint(t % kTiles, 1);
  // The loop ran over tiles 5 to 71, then 0 and 1: 69 tiles without tile 3, which makes 70 with
  // it. Tile 4 was the one evicted. This read makes tile 3 the most recent once more.
  EXPECT_EQ(first.get(), cache_->GetFeature(a).value().get());
  // Once its tile has left the cache, the feature is read from a new open.
  for (int t = 5; t < 5 + 70; ++t) Fprint(t % kTiles, 1);
  // This time tile 2 was the 70th other tile and pushed tile 3 out. The count is taken after the
  // loop, so the one extra open expected below belongs to tile 3 alone.
  const size_t opened = mapper_->opened.size();
  auto reopened = cache_->GetFeature(a).value();
  // The test still holds the old object, so a new one cannot have been given its address.
  EXPECT_NE(first.get(), reopened.get());
  EXPECT_EQ(302, reopened->GetFprint());
  EXPECT_EQ(opened + 1, mapper_->opened.size());
}

// 68 tiles stay below the limit of 70 and their 136 features below the 256 kept, so nothing may be
// dropped between the passes.
TEST_F(FeatureSourceCacheTest, ManyFeaturesReadInTurnAreEachReadOnce) {
  // Both features of 68 open tiles (the same local ids in every tile), read
  // twice over: the second pass gives back the objects of the first.
  std::vector<std::shared_ptr<const Feature>> first;
  for (int pass = 0; pass < 2; ++pass) {
    // Restarts with each pass and advances with local, so tile t and local id l fall on index 2t +
    // l - 1: tile 3, local id 2 is index 7 both times.
    size_t i = 0;
    for (int t = 0; t < 68; ++t) {
      for (LocalDocId local = 1; local <= 2; ++local, ++i) {
        auto feature = cache_->GetFeature(MakeDocId(MakeShardTile(0, static_cast<TileId>(t)), local)).value();
        EXPECT_EQ(100 * t + local, feature->GetFprint());
        if (pass == 0) {
          first.push_back(feature);
        } else {
          EXPECT_EQ(first[i].get(), feature.get()) << t << " " << local;
        }
      }
    }
  }
  EXPECT_EQ(68, created_);
}

TEST_F(FeatureSourceCacheTest, TheLeastRecentlyUsedTileLeavesAtThe71st) {
  for (int t = 0; t < 70; ++t) EXPECT_EQ(100 * t + 1, Fprint(t, 1));
  EXPECT_EQ(70, created_);
  EXPECT_EQ(2, Fprint(0, 2));   // tile 0 used again: it becomes the most recent
  EXPECT_EQ(7001, Fprint(70, 1));  // evicts tile 1, the least recent
  EXPECT_EQ(71, created_);
  // Without the read of its second feature, tile 0 would have been the one evicted, and this would
  // have raised created_.
  EXPECT_EQ(1, Fprint(0, 1));
  EXPECT_EQ(71, created_);
  // The feature itself is still among the kept ones, but its tile is closed, so it is not served
  // from there.
  EXPECT_EQ(101, Fprint(1, 1));  // reopened through the factory
  EXPECT_EQ(72, created_);
  EXPECT_EQ(ShardTile{1}, mapper_->opened.back());
}

TEST_F(FeatureSourceCacheTest, EveryTileUsedBecomesTheMostRecentWhateverWasUsedBefore) {
  EXPECT_EQ(301, Fprint(3, 1));
  EXPECT_EQ(401, Fprint(4, 1));
  EXPECT_EQ(301, Fprint(3, 1));  // a kept feature: tile 3 is the most recent again
  // The kept read above must also have made tile 3 the last tile. If tile 4 were still remembered
  // as last, this read would skip the cache lookup, and tile 4 would be evicted in place of tile
  // 3.
  EXPECT_EQ(402, Fprint(4, 2));  // a new feature of tile 4: now tile 4 is
  // Tiles 5 to 71, then 0 and 1, are 69 new tiles; with tiles 3 and 4 that makes 71, one over the
  // limit.
  for (int t = 5; t < 5 + 69; ++t) Fprint(t % kTiles, 1);
  EXPECT_EQ(71, created_);  // the 71st tile evicted tile 3, the least recent
  EXPECT_EQ(401, Fprint(4, 1));
  EXPECT_EQ(71, created_);
  EXPECT_EQ(301, Fprint(3, 1));
  EXPECT_EQ(72, created_);
  EXPECT_EQ(ShardTile{3}, mapper_->opened.back());
}

TEST_F(FeatureSourceCacheTest, AddressOperationsGoThroughTheTileSource) {
  const DocId doc = MakeDocId(MakeShardTile(0, 5), 1);
  EXPECT_EQ(doc + 1, cache_->GetAddressParent(doc).value());
  EXPECT_EQ(0u, cache_->GetAddressParent(doc + 1).value());
  // The written features carry no address lines, so the lists are empty, yet each call still
  // returns a list that can be dereferenced.
  EXPECT_TRUE(cache_->GetAddresses(doc).value()->empty());
  EXPECT_TRUE(cache_->GetAlternativeAddresses(doc).value()->empty());
  EXPECT_EQ(1u, mapper_->opened.size());
}

TEST_F(FeatureSourceCacheTest, AddressesAreDecodedOnceWhileTheirTileIsOpen) {
  const DocId doc = MakeDocId(MakeShardTile(0, 5), 1);
  const DocId other = MakeDocId(MakeShardTile(0, 6), 2);
  // The kept list itself is handed out, and a reader's hold outlives it in
  // the cache.
  const SharedAddresses held = cache_->GetAddresses(doc).value();
  ASSERT_NE(held, nullptr);
  // Two tiles and two kinds are asked for in turn, so a memory of only the last answer would
  // decode again on every pass.
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(held, cache_->GetAddresses(doc).value());
    EXPECT_TRUE(cache_->GetAlternativeAddresses(doc).ok());
    EXPECT_TRUE(cache_->GetAddresses(other).ok());
  }
  // Each document and kind once.
  EXPECT_EQ(3, decoded_);
  // A refused document is asked again every time.
  const DocId refused = MakeDocId(MakeShardTile(0, 5), 0);
  // Errors are not kept, so these two calls raise the count from 3 to 5.
  EXPECT_FALSE(cache_->GetAddresses(refused).ok());
  EXPECT_FALSE(cache_->GetAddresses(refused).ok());
  EXPECT_EQ(5, decoded_);
  // Once the tile has left the cache they are decoded again.
  for (int t = 7; t < 7 + 70; ++t) Fprint(t % kTiles, 1);
  // The loop used tiles 7 to 71 and 0 to 4, 70 in all and neither 5 nor 6, so both address tiles
  // were evicted. It read only features, which leaves decoded_ at 5 until this call.
  const SharedAddresses again = cache_->GetAddresses(doc).value();
  EXPECT_EQ(6, decoded_);
  // The pointers differ because held keeps the old list alive, while the contents are equal
  // because the file has not changed.
  EXPECT_NE(held, again);
  EXPECT_EQ(*held, *again);
}

// Local ids start at 1. The refusal comes from the tile source, so the tile has already been
// opened and its source created.
TEST_F(FeatureSourceCacheTest, LocalDocIdZeroOpensTheTileAndIsRefused) {
  auto feature = cache_->GetFeature(MakeDocId(MakeShardTile(0, 4), 0));
  ASSERT_FALSE(feature.ok());
  EXPECT_EQ(2, feature.status().code());
  EXPECT_EQ(1u, mapper_->opened.size());
  EXPECT_EQ(1, created_);
}

TEST_F(FeatureSourceCacheTest, RefusedTilesAreTriedAgainOnTheNextRequest) {
  using Format = FeatureSourceDescriptorProto_Format_ProtoFeatureSource;
  // Each edit spoils one part of a descriptor that otherwise opens. The first is caught by a check
  // in Create itself, the others by the decoder and string source makers it calls.
  const std::vector<void (*)(FeatureSourceDescriptorProto*)> edits = {
      [](FeatureSourceDescriptorProto* d) { d->mutable_format()->clear_message_feature_source(); },
      [](FeatureSourceDescriptorProto* d) {
        d->mutable_format()->mutable_message_feature_source()->mutable_polyline_encoding()->clear_encoding();
      },
      [](FeatureSourceDescriptorProto* d) { d->mutable_format()->mutable_message_feature_source()->clear_index_names_encoding(); },
      [](FeatureSourceDescriptorProto* d) {
        d->mutable_format()->mutable_message_feature_source()->clear_formatted_address_encoding();
      },
      [](FeatureSourceDescriptorProto* d) {
        // Asking for the mutable message also marks the field as present, so Create does build
        // this optional decoder and meets the bad setting.
        d->mutable_format()->mutable_message_feature_source()->mutable_access_points_encoding()->set_delta_center(false);
      },
      [](FeatureSourceDescriptorProto* d) {
        Format* f = d->mutable_format()->mutable_message_feature_source();
        f->mutable_conflated_address_encoding()->clear_as_packed_conflated_address();
      },
      [](FeatureSourceDescriptorProto* d) {
        d->mutable_format()->mutable_message_feature_source()->mutable_string_source()->clear_grouped();
      },
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    FeatureDataProto feature;
    feature.set_fprint(5);
    auto stored = MakeStoredFeatureTile({feature.SerializeAsString()}, FeatureTileDescriptor(), 0, false);
    ASSERT_TRUE(stored.ok());
    std::string data;
    FeatureSourceDescriptorProto descriptor;
    // The descriptor is split off, edited and appended again with a fresh length, so the footer
    // reads well and the refusal comes from what the descriptor says.
    ASSERT_TRUE(SplitStoredTile(stored.value(), &data, &descriptor).ok());
    edits[i](&descriptor);
    ASSERT_TRUE(AppendLengthSuffixedBlock(descriptor.SerializeAsString(), &data).ok());
    WriteFile(static_cast<int>(i), data);
  }
  // The downloaded form: its string source is ungrouped only.
  WriteFile(10, MakeWireFeatureTile({"x"}, FeatureTileDescriptor(), false));
  WriteFile(11, "abc");
  // The size is passed because the bytes include zeros, where the plain constructor would stop.
  // Four bytes leave no room for a descriptor in front of the length.
  WriteFile(12, std::string("\x01\x00\x10\x00", 4));
  std::vector<int> tiles = {10, 11, 12};
  for (size_t i = 0; i < edits.size(); ++i) tiles.push_back(static_cast<int>(i));
  for (int t : tiles) {
    const DocId doc = MakeDocId(MakeShardTile(0, static_cast<TileId>(t)), 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto feature = cache_->GetFeature(doc);
      ASSERT_FALSE(feature.ok()) << t;
      EXPECT_EQ(2, feature.status().code()) << t;
      EXPECT_EQ(2, cache_->GetAddresses(doc).status().code()) << t;
    }
  }
  // Seven edited tiles and three others, each asked twice for a feature and twice for addresses,
  // give 4 * 10 = 40 opens. A remembered failure would make it fewer.
  EXPECT_EQ(4 * tiles.size(), mapper_->opened.size());
  // A repaired tile opens on the next request.
  WriteTile(0, FeatureTileDescriptor());
  EXPECT_EQ(1, Fprint(0, 1));
}

TEST_F(FeatureSourceCacheTest, AMissingFileOrUnknownTileIsRefusedAndRetried) {
  ASSERT_EQ(0, ::unlink(dir_.Join("tile6").c_str()));
  const DocId doc = MakeDocId(MakeShardTile(0, 6), 1);
  EXPECT_EQ(2, cache_->GetFeature(doc).status().code());
  // The mapper fails first, so the factory is never reached.
  EXPECT_EQ(0, created_);
  WriteTile(6, FeatureTileDescriptor());
  EXPECT_EQ(601, Fprint(6, 1));
  // Shard 1 was never added, and tile 72 is one past the last tile of shard 0.
  EXPECT_EQ(2, cache_->GetFeature(MakeDocId(MakeShardTile(1, 0), 1)).status().code());
  EXPECT_EQ(2, cache_->GetFeature(MakeDocId(MakeShardTile(0, kTiles), 1)).status().code());
}

TEST_F(FeatureSourceCacheTest, AFeatureOutlivesItsTile) {
  auto feature = cache_->GetFeature(MakeDocId(MakeShardTile(0, 0), 2)).value();
  for (int t = 1; t <= 70; ++t) Fprint(t, 1);  // tile 0 is evicted
  // With the tile evicted and the cache gone, the test's pointer is the last hold, so a feature
  // must not lean on its tile source or on anything the cache owns.
  cache_.reset();
  EXPECT_EQ(2, feature->GetFprint());
  EXPECT_EQ("fprint:0x2", feature->GetFprintTerm());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
