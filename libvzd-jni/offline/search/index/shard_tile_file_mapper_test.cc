/*
 * Checks the rules by which ShardTileFileMapper takes shards and opens their tiles, against real
 * files in a temporary directory. SetUp writes three small tile files before each test; Descriptor
 * names the files of each tile, and Add hands the descriptor to a mapper together with default
 * entries. The tests then open tiles by shard and tile number and compare the bytes read, the
 * entry returned or the error code. The last test fills in the entries itself, since their keys
 * decide whether a tile is decrypted.
 */
#include "offline/search/index/shard_tile_file_mapper.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/file_util.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/search/index/testing/index_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// One inner list per tile, so an inner list with no name or with two makes a tile that AddShard
// has to refuse.
ShardDescriptorProto Descriptor(const std::vector<std::vector<std::string>>& tile_names) {
  ShardDescriptorProto d;
  for (const auto& names : tile_names) {
    ShardDescriptorProto_FeatureSourceTile* tile = d.add_feature_source_tile();
    for (const std::string& n : names) tile->add_file_name(n);
  }
  return d;
}

std::string ReadAll(common::Reader* reader) {
  std::string bytes(static_cast<size_t>(reader->Size()), '\0');
  EXPECT_TRUE(reader->Read(0, reader->Size(), &bytes[0]).ok());
  return bytes;
}

class ShardTileFileMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"t0", "t1", "t2"}) Write(name, std::string("tile ") + name);
  }
  // A failed ASSERT leaves only this helper; a test that calls it goes on.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(common::WriteFile(common::DefaultSyscalls(), dir_.Join(name), bytes.data(), bytes.size()).ok());
  }
  // Ownership of the manager goes to AddShard, so each call gets a new one over the same
  // directory.
  std::unique_ptr<common::FileManager> Files() {
    return std::make_unique<common::PosixFileManager>(dir_.path());
  }
  common::Status Add(ShardTileFileMapper* m, uint16_t shard, const ShardDescriptorProto& d,
                     size_t entries) {
    return m->AddShard(shard, Files(), d, std::vector<TileFileEntry>(entries));
  }

  common::testing_support::ScopedTempDir dir_;
};

TEST_F(ShardTileFileMapperTest, ShardsAreAddedInOrderWithOneEntryAndOneSafeNamePerTile) {
  ShardTileFileMapper mapper;
  const ShardDescriptorProto three = Descriptor({{"t0"}, {"t1"}, {"t2"}});
  EXPECT_EQ(common::kUnknown, Add(&mapper, 1, three, 3).code());
  EXPECT_TRUE(Add(&mapper, 0, three, 3).ok());
  // Shard 0 is there already, so the next number the mapper takes is 1.
  EXPECT_EQ(common::kUnknown, Add(&mapper, 0, three, 3).code());
  // Three tiles but two entries: the counts must agree.
  EXPECT_EQ(common::kUnknown, Add(&mapper, 1, three, 2).code());
  EXPECT_EQ(common::kUnknown, Add(&mapper, 1, Descriptor({{"t0"}, {"t1", "t2"}}), 2).code());
  EXPECT_EQ(common::kUnknown, Add(&mapper, 1, Descriptor({{"t0"}, {}}), 2).code());
  for (const std::string unsafe : {"..", ".", "a/b", ""}) {
    EXPECT_EQ(common::kUnknown, Add(&mapper, 1, Descriptor({{"t0"}, {unsafe}}), 2).code()) << unsafe;
  }
  // None of the refused calls left a shard behind, so shard 1 can still be added next.
  EXPECT_EQ(1u, mapper.shard_count());
  EXPECT_TRUE(Add(&mapper, 1, three, 3).ok());
  EXPECT_TRUE(Add(&mapper, 2, Descriptor({{"t2"}}), 1).ok());
  EXPECT_EQ(3u, mapper.shard_count());

  auto tile = mapper.OpenTile(MakeShardTile(2, 0));
  ASSERT_TRUE(tile.ok());
  EXPECT_EQ("tile t2", ReadAll(tile->reader.get()));
  EXPECT_EQ(nullptr, tile->entry);
  tile = mapper.OpenTile(MakeShardTile(1, 1));
  ASSERT_TRUE(tile.ok());
  EXPECT_EQ("tile t1", ReadAll(tile->reader.get()));
}

TEST_F(ShardTileFileMapperTest, UnknownShardsTilesAndMissingFilesAreCodeTwo) {
  ShardTileFileMapper mapper;
  // AddShard accepts the name of a file that does not exist: tile 4 fails only when it is opened.
  // One file may also serve two tiles, here 0 and 3.
  ASSERT_TRUE(Add(&mapper, 0, Descriptor({{"t0"}, {"t1"}, {"t2"}, {"t0"}, {"missing"}}), 5).ok());
  ASSERT_TRUE(Add(&mapper, 1, Descriptor({{"t0"}}), 1).ok());
  ASSERT_TRUE(Add(&mapper, 2, Descriptor({{"t0"}}), 1).ok());
  // Tiles run from 0 to 4 and shards from 0 to 2, so 5 here and 3 below are the first numbers past
  // the end.
  EXPECT_EQ(common::kUnknown, mapper.OpenTile(MakeShardTile(0, 5)).status().code());
  EXPECT_EQ(common::kUnknown, mapper.OpenTile(MakeShardTile(3, 0)).status().code());
  EXPECT_EQ(common::kUnknown, mapper.OpenTile(MakeShardTile(0, 4)).status().code());
  EXPECT_TRUE(mapper.OpenTile(MakeShardTile(0, 3)).ok());
}

TEST_F(ShardTileFileMapperTest, KeysDecideHowATileIsOpened) {
  const common::KeyRecord key = common::MakeKeyRecord(std::string(16, '\x5a'), 1, 0).value();
  const std::string plain = "encrypted tile bytes";
  const std::string secret = EncryptCtrForTest(key, plain);
  // EncryptCtrForTest reports failure as an empty string.
  ASSERT_FALSE(secret.empty());
  Write("secret", secret);

  std::vector<TileFileEntry> entries(5);
  entries[0].key = key;                    // decrypted as a whole
  entries[1].key = key;                    // decrypted by its string source
  entries[1].group_decryption = true;
  entries[2].key = key;                    // type 0: plain
  entries[2].key.type = common::kKeyRecordNone;
  entries[3].key = common::MakeEmptyKeyRecord();
  entries[4].key = key;
  // AddShard takes this type without complaint; the refusal comes when the tile is opened.
  entries[4].key.type = 9;
  ShardTileFileMapper mapper;
  ASSERT_TRUE(mapper.AddShard(0, Files(), Descriptor({{"secret"}, {"secret"}, {"secret"}, {"t0"}, {"secret"}}),
                              std::move(entries)).ok());

  auto whole = mapper.OpenTile(MakeShardTile(0, 0));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(plain, ReadAll(whole->reader.get()));
  EXPECT_EQ(nullptr, whole->entry);

  auto grouped = mapper.OpenTile(MakeShardTile(0, 1));
  ASSERT_TRUE(grouped.ok());
  // With group_decryption the reader gives the file's bytes still encrypted, and the entry comes
  // along because its key is needed later.
  EXPECT_EQ(secret, ReadAll(grouped->reader.get()));
  ASSERT_NE(nullptr, grouped->entry);
  EXPECT_TRUE(grouped->entry->group_decryption);
  EXPECT_EQ(key.key, grouped->entry->key.key);
  // A second open gives the same address, so the entry is not a copy made for each open.
  EXPECT_EQ(grouped->entry, mapper.OpenTile(MakeShardTile(0, 1))->entry);

  for (TileId t : {2, 3}) {
    auto open = mapper.OpenTile(MakeShardTile(0, t));
    ASSERT_TRUE(open.ok());
    // kKeyRecordNone gives back the stored bytes although the key itself is filled in.
    EXPECT_EQ(t == 2 ? secret : "tile t0", ReadAll(open->reader.get()));
    EXPECT_EQ(nullptr, open->entry);
  }
  EXPECT_EQ(common::kUnknown, mapper.OpenTile(MakeShardTile(0, 4)).status().code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
