#include "offline/search/data/index_descriptor.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/encryption/encrypted_writer.h"
#include "offline/common/encryption/random_key.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/posix_file.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::KeyRecord;
using common::testing_support::ScopedTempDir;

std::vector<std::string> Names(const IndexDescriptorProto& d) {
  std::vector<std::string> names;
  for (const ResourceMetadata& m : d.resource_metadata()) names.push_back(m.resource_id());
  return names;
}

TEST(ResourceNameLessTest, BytewiseUnsignedWithPrefixFirst) {
  struct Case {
    std::string a, b;
    bool less;
  } cases[] = {
      {"a", "ab", true},   {"ab", "b", true},     {"a", "a", false},  {"b", "ab", false},
      {"", "a", true},     {"a", "", false},      {"\x80", "b", false}, {"b", "\x80", true},
      {std::string("a\0", 2), "a", false}, {"a", std::string("a\0", 2), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.less, ResourceNameLess()(c.a, c.b)) << c.a << " < " << c.b;
  }
}

TEST(ResourceTableTest, KeepsNamesSortedAndFindsThem) {
  IndexDescriptorProto d;
  FindOrAddResource("b", &d)->set_format_version(2);
  FindOrAddResource("a", &d)->set_format_version(1);
  ResourceMetadata* between = FindOrAddResource("ab", &d);
  EXPECT_EQ((std::vector<std::string>{"a", "ab", "b"}), Names(d));
  EXPECT_EQ(1, FindResourceIndex("ab", d));
  EXPECT_EQ(-1, FindResourceIndex("aa", d));
  EXPECT_EQ(-1, FindResourceIndex("c", d));
  EXPECT_EQ(nullptr, FindResource("aa", d));
  // A new entry holds its id alone: the defaults of key type and grouping.
  EXPECT_EQ("ab", between->resource_id());
  EXPECT_FALSE(between->has_key_type());
  EXPECT_EQ(1, between->key_type());
  EXPECT_TRUE(between->legacy_grouping());
  EXPECT_FALSE(between->has_format_version());
  EXPECT_EQ(std::string("\x0a\x02" "ab", 4), between->SerializeAsString());

  // An existing name changes nothing.
  EXPECT_EQ(FindResource("b", &d), FindOrAddResource("b", &d));
  EXPECT_EQ(3, d.resource_metadata_size());
  EXPECT_EQ(2, FindResource("b", d)->format_version());

  EXPECT_TRUE(RemoveResource("ab", &d));
  EXPECT_FALSE(RemoveResource("ab", &d));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(d));
  EXPECT_EQ(1, FindResource("a", d)->format_version());
}

TEST(ResourceTableTest, ManyInsertionsStaySorted) {
  IndexDescriptorProto d;
  for (int i = 0; i < 50; ++i) FindOrAddResource(std::to_string((i * 37) % 50), &d);
  for (int i = 0; i < 50; ++i) FindOrAddResource(std::to_string(i), &d);
  ASSERT_EQ(50, d.resource_metadata_size());
  for (int i = 1; i < 50; ++i) {
    EXPECT_TRUE(ResourceNameLess()(d.resource_metadata(i - 1).resource_id(),
                                   d.resource_metadata(i).resource_id()));
  }
  for (int i = 0; i < 50; ++i) EXPECT_NE(-1, FindResourceIndex(std::to_string(i), d));
}

TEST(ResourceTableTest, SetResourceKey) {
  const std::string key(16, 'k');
  struct Case {
    const char* name;
    KeyRecord record;
    int code;  // 0 for OK
    int key_type;
    std::string stored_key;
    int chunk_size;
  } cases[] = {
      {"counter mode", {key, std::string(12, '\0'), 1, 0}, 0, 1, key, 99},
      {"chunked", {key, std::string(8, '\0'), 2, 4080}, 0, 2, key, 4080},
      {"empty key", {"", std::string(12, '\0'), 1, 4080}, 0, 0, "", 0},
      {"type 0", {key, std::string(12, '\0'), 0, 0}, 0, 0, "", 0},
      {"non-zero nonce byte", {key, std::string("\0\0\0\0\0\1\0\0", 8), 2, 4080}, 2, 2, "old", 99},
      {"empty nonce", {key, "", 1, 0}, 2, 2, "old", 99},
      {"unknown type", {key, std::string(12, '\0'), 7, 0}, 2, 2, "old", 99},
  };
  for (const Case& c : cases) {
    ResourceMetadata entry;
    entry.set_resource_id("r");
    entry.set_encryption_key("old");
    entry.set_key_type(IndexDescriptorProto_ResourceMetadata_KeyType_CHUNKED_AES_128_GCM);
    entry.set_chunk_size(99);
    common::Status s = SetResourceKey(c.record, &entry);
    EXPECT_EQ(c.code, s.code()) << c.name;
    EXPECT_TRUE(entry.has_key_type()) << c.name;
    EXPECT_EQ(c.key_type, entry.key_type()) << c.name;
    EXPECT_EQ(c.stored_key, entry.encryption_key()) << c.name;
    EXPECT_EQ(c.chunk_size, entry.chunk_size()) << c.name;
    EXPECT_EQ(c.chunk_size != 0, entry.has_chunk_size()) << c.name;
  }
}

TEST(ResourceTableTest, KeyReadBackHasZeroNonceOfItsType) {
  IndexDescriptorProto d;
  const std::string key(16, '\x5a');
  ASSERT_TRUE(SetResourceKey({key, std::string(12, '\0'), 1, 0}, FindOrAddResource("ctr", &d)).ok());
  ASSERT_TRUE(SetResourceKey({key, std::string(8, '\0'), 2, 4080}, FindOrAddResource("gcm", &d)).ok());
  ASSERT_TRUE(SetResourceKey(common::MakeEmptyKeyRecord(), FindOrAddResource("none", &d)).ok());
  // Through the stored form: the nonce is never written.
  IndexDescriptorProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(d.SerializeAsString()));
  struct Case {
    const char* id;
    std::string nonce;
    int type;
    int chunk;
  } cases[] = {{"ctr", std::string(12, '\0'), 1, 0},
               {"gcm", std::string(8, '\0'), 2, 4080},
               {"none", "", 0, 0}};
  for (const Case& c : cases) {
    common::StatusOr<KeyRecord> k = GetResourceKey(c.id, parsed);
    ASSERT_TRUE(k.ok()) << c.id;
    EXPECT_EQ(c.nonce, k->nonce) << c.id;
    EXPECT_EQ(c.type, k->type) << c.id;
    EXPECT_EQ(c.chunk, k->chunk_size) << c.id;
    EXPECT_EQ(c.type == 0 ? "" : key, k->key) << c.id;
  }
  common::StatusOr<KeyRecord> absent = GetResourceKey("absent", parsed);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(5, absent.status().code());
  EXPECT_EQ(0, absent.status().logged_code());
}

class DescriptorFilesTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.Join(name), std::ios::binary) << bytes;
  }
  // `plain` encrypted with a fresh key, as the resource writer stores it.
  KeyRecord PutEncrypted(const std::string& name, const std::string& plain, bool chunked) {
    std::unique_ptr<common::Encryptor> encryptor;
    if (chunked) {
      encryptor = std::move(common::MakeRandomKeyGcmEncryptor(std::string(8, '\0'), 4080).value());
    } else {
      encryptor = std::move(common::MakeRandomKeyCtrEncryptor(std::string(12, '\0')).value());
    }
    const KeyRecord key = encryptor->KeyInfo();
    common::EncryptedWriter writer(std::move(encryptor),
                                   common::OpenPosixFileWriter(dir_.Join(name), 0, common::DefaultSyscalls()));
    EXPECT_TRUE(writer.Write(plain.data(), plain.size()).ok());
    EXPECT_TRUE(writer.Close().ok());
    return key;
  }

  ScopedTempDir dir_;
  common::PosixFileManager files_{dir_.path()};
};

TEST_F(DescriptorFilesTest, ReadsIndexDescriptorPlain) {
  IndexDescriptorProto d;
  d.add_shard()->set_name("s");
  d.set_cached_places_path("places/data");
  FindOrAddResource("r", &d)->set_format_version(5);
  Put("index_descriptor", d.SerializeAsString());
  Put("empty", "");
  Put("garbage", "\xff\xff\xff");

  common::StatusOr<IndexDescriptorProto> read = ReadIndexDescriptor("index_descriptor", files_);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(d.SerializeAsString(), read->SerializeAsString());
  common::StatusOr<IndexDescriptorProto> empty = ReadIndexDescriptor("empty", files_);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(0, empty->shard_size());
  for (const char* name : {"garbage", "missing"}) {
    common::StatusOr<IndexDescriptorProto> bad = ReadIndexDescriptor(name, files_);
    ASSERT_FALSE(bad.ok()) << name;
    EXPECT_EQ(2, bad.status().code()) << name;
    EXPECT_EQ(0, bad.status().logged_code()) << name;
  }
}

TEST_F(DescriptorFilesTest, ReadsShardDescriptorThroughDecryptingReader) {
  ShardDescriptorProto shard;
  shard.mutable_inverted_index()->add_file_name("index");
  for (int i = 0; i < 400; ++i) shard.add_feature_source_tile()->add_file_name("tile" + std::to_string(i));
  const std::string plain = shard.SerializeAsString();
  ASSERT_GT(plain.size(), 4080u);  // more than one chunk
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked);
    const KeyRecord key = PutEncrypted("shard", plain, chunked);
    common::StatusOr<ShardDescriptorProto> read = ReadShardDescriptor("shard", files_, key);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(plain, read->SerializeAsString());
    // Read plain, the ciphertext is no descriptor; with another key the
    // chunked form fails its tags.
    EXPECT_FALSE(ReadShardDescriptor("shard", files_, common::MakeEmptyKeyRecord()).ok());
    if (chunked) {
      KeyRecord wrong = key;
      wrong.key[0] ^= 1;
      EXPECT_FALSE(ReadShardDescriptor("shard", files_, wrong).ok());
    }
  }
  // A record no decryptor can be made of: the factory's error.
  common::StatusOr<ShardDescriptorProto> bad_type =
      ReadShardDescriptor("shard", files_, {std::string(16, 'k'), std::string(12, '\0'), 9, 0});
  ASSERT_FALSE(bad_type.ok());
  EXPECT_EQ(2, bad_type.status().code());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
