/*
 * Runs ResourceProcessor against a real temporary directory and compares what it stored with the
 * expected plaintext. The fixture writes a download file, opens it as a ResourceInputStream and
 * hands it to the processor. The returned KeyRecord is then the means to read the stored file
 * back. The bulk file manager and the processor share one fault-injecting syscalls object, so a
 * test can make a chosen call fail or count the calls made. Delta tests first store a base, keep
 * its key, and build the delta from the base's download form.
 */
#include "offline/search/data/resource_processor.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/search/data/testing/search_resources.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/index/inverted_index_conversion.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using common::KeyRecord;
using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;
using data_testing::AppendingDelta;
using data_testing::ReadStored;
using data_testing::SearchHeader;
using data_testing::WriteDownload;

// Repeatable bytes whose pattern shifts along the way: i * 131 alone repeats every 256 bytes, and
// the XOR with i >> 7 changes it from one 128-byte stretch to the next. Swapped or repeated blocks
// therefore show up in a comparison.
std::string Payload(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) ^ (i >> 7));
  return s;
}

std::string WireTileBytes() {
  WireTile tile;
  for (int i = 0; i < 40; ++i) tile.strings.push_back("string number " + std::to_string(i));
  return WriteWireTile(tile);
}

std::string WireIndexBytes() {
  return WriteWireIndex(MakeTestDescriptor({{"plain"}}, 1), {}, 10);
}

// The expected disk form comes from the converter itself, so comparisons with it show that the
// conversion was applied, not that its layout is right. The input stream reads `wire` in place,
// which must outlive the draining.
std::string DiskForm(const std::string& wire) {
  zentrik::serix::io::ArrayInputStream input(wire.data(), static_cast<int>(wire.size()));
  auto stream = MakeWireToDiskStream(&input);
  EXPECT_TRUE(stream.ok());
  // Starts as true so that the check below passes only if DrainStream reports success.
  bool failed = true;
  const std::string out = DrainStream(stream->get(), &failed);
  EXPECT_FALSE(failed);
  return out;
}

// The grouping parameter matters for kGroupedFeatureSource; the other modes are given the default
// 1 as well.
ResourceWriteInfo Info(const std::string& id, int32_t location, int32_t mode,
                       int32_t grouping = 1) {
  ResourceWriteInfo info;
  info.resource_id = id;
  info.storage_location = location;
  info.conversion_mode = mode;
  info.grouping_parameter = grouping;
  return info;
}

class ResourceProcessorTest : public ::testing::Test {
 protected:
  // Downloads lie beside the bulk root, not in it, so checks on the bulk directory see just what
  // the processor left there.
  void SetUp() override {
    std::filesystem::create_directories(bulk_dir_);
    std::filesystem::create_directories(downloads_);
  }

  // Writes the download `payload` and stores it as `id`.
  common::StatusOr<KeyRecord> Write(const std::string& id, int32_t location, int32_t mode,
                                    const std::string& payload, int32_t grouping = 1) {
    // The download is written with a plain ofstream, so it adds nothing to the call counts of sys_
    // and cannot use up an injected failure.
    const data_testing::Download d = WriteDownload(downloads_, id, SearchHeader(2, 5), payload);
    common::ResourceInputStream stream(d.path, "", d.verification);
    return processor_.WriteResource(Info(id, location, mode, grouping), &stream, &bulk_);
  }

  // Writes `id` as a delta against the stored `base`.
  common::StatusOr<KeyRecord> WriteDelta(const ResourceWriteInfo& base, const KeyRecord& base_key,
                                         const std::string& id, int32_t mode,
                                         const std::string& delta,
                                         const std::string& header_base = "base") {
    // `header_base` is the base id the delta's own header names, apart from the id in `base`, so a
    // case can make the two disagree.
    const data_testing::Download d =
        WriteDownload(downloads_, id, SearchHeader(2, 5, 0, header_base), delta);
    common::ResourceInputStream stream(d.path, "", d.verification);
    return processor_.WriteDeltaResource(base, base_key, Info(id, 2, mode), &stream, &bulk_);
  }

  // Uses EXPECT, since the fatal ASSERT macros need a function returning void. A failed read is
  // recorded and gives an empty string, so the caller's comparison runs on.
  std::string Stored(const std::string& id, const KeyRecord& key) {
    common::StatusOr<std::string> bytes = ReadStored(bulk_dir_ + "/" + id, key);
    EXPECT_TRUE(bytes.ok()) << id;
    return bytes.ok() ? bytes.value() : std::string();
  }
  bool Exists(const std::string& id) { return std::filesystem::exists(bulk_dir_ + "/" + id); }

  // Members are initialised in declaration order and later ones use earlier ones: the paths need
  // dir_, and bulk_ and processor_ need sys_. Keep this order.
  ScopedTempDir dir_;
  const std::string bulk_dir_ = dir_.Join("bulk");
  const std::string downloads_ = dir_.Join("downloads");
  FaultInjectingSyscalls sys_;
  common::PosixFileManager bulk_{bulk_dir_, sys_};
  ResourceProcessor processor_{sys_};
};

TEST_F(ResourceProcessorTest, EncryptionFollowsTheStorageLocation) {
  const std::string payload = Payload(20000);
  common::StatusOr<KeyRecord> same = Write("same", kBulkIsSecureRoot, kStoredAsReceived, payload);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(common::kKeyRecordAesCtr, same->type);
  // The nonce is the same zeros for each write, which works because each write has its own key.
  EXPECT_EQ(std::string(12, '\0'), same->nonce);
  EXPECT_EQ(16u, same->key.size());
  EXPECT_EQ(0, same->chunk_size);
  // Counter mode adds no bytes, so the file is exactly as long as the payload.
  EXPECT_EQ(payload.size(), std::filesystem::file_size(bulk_dir_ + "/same"));
  EXPECT_EQ(payload, Stored("same", *same));

  common::StatusOr<KeyRecord> other = Write("other", kBulkElsewhere, kStoredAsReceived, payload);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(common::kKeyRecordAesGcmChunked, other->type);
  EXPECT_EQ(std::string(8, '\0'), other->nonce);
  // 20000 / 4080 rounds up to 5 chunks, so the file grows by 5 * 16 = 80 bytes to 20080.
  EXPECT_EQ(4080, other->chunk_size);
  // Five chunks, each with its 16-byte tag.
  EXPECT_EQ(payload.size() + 5 * 16, std::filesystem::file_size(bulk_dir_ + "/other"));
  EXPECT_EQ(payload, Stored("other", *other));
  // An empty key record reads the file as it lies on disk, which shows that the payload was not
  // stored in the clear.
  EXPECT_NE(payload, ReadStored(bulk_dir_ + "/other", common::MakeEmptyKeyRecord()).value());
}

TEST_F(ResourceProcessorTest, TwoWritesGetTwoKeysAndTheSecondReplacesTheFile) {
  common::StatusOr<KeyRecord> first = Write("r", kBulkElsewhere, kStoredAsReceived, Payload(5000));
  // Much shorter than the first payload, so bytes left over from the 5000 would make the read
  // below fail or differ.
  common::StatusOr<KeyRecord> second = Write("r", kBulkElsewhere, kStoredAsReceived, "short");
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // With a fixed nonce, a repeated key would encrypt two payloads under the same key stream.
  EXPECT_NE(first->key, second->key);
  EXPECT_EQ("short", Stored("r", *second));
}

TEST_F(ResourceProcessorTest, ConvertsIntoTheStoredForms) {
  const std::string tile = WireTileBytes();
  // Both passes store under the same id, so the second also replaces the first. The expected bytes
  // come from GroupTile with the same parameter, which checks that the parameter reaches the
  // grouping.
  for (int32_t grouping : {0, 1}) {
    common::StatusOr<KeyRecord> key = Write("tile", kBulkElsewhere, kGroupedFeatureSource, tile, grouping);
    ASSERT_TRUE(key.ok()) << grouping;
    EXPECT_EQ(GroupTile(grouping, tile).value(), Stored("tile", *key)) << grouping;
  }
  const std::string index = WireIndexBytes();
  common::StatusOr<KeyRecord> key = Write("index", kBulkElsewhere, kDiskFormInvertedIndex, index);
  ASSERT_TRUE(key.ok());
  const std::string disk = Stored("index", *key);
  // Without this, a conversion that changed nothing could satisfy the next check too.
  EXPECT_NE(index, disk);
  EXPECT_EQ(DiskForm(index), disk);
}

TEST_F(ResourceProcessorTest, RebuildsEachBaseForm) {
  const std::string tile = WireTileBytes();
  const std::string index = WireIndexBytes();
  const std::string plain = Payload(9000);
  common::StatusOr<KeyRecord> grouped = Write("grouped", kBulkElsewhere, kGroupedFeatureSource, tile);
  // The one base stored with kBulkIsSecureRoot, so base reading is covered for both kinds of
  // encryption.
  common::StatusOr<KeyRecord> disk = Write("disk", kBulkIsSecureRoot, kDiskFormInvertedIndex, index);
  common::StatusOr<KeyRecord> raw = Write("raw", kBulkElsewhere, kStoredAsReceived, plain);
  ASSERT_TRUE(grouped.ok() && disk.ok() && raw.ok());
  // The legacy form is written by the older store, encrypted by itself.
  {
    std::ofstream(bulk_dir_ + "/legacy", std::ios::binary)
        << MakeLegacyTile(GroupTile(0, tile).value(), LegacyTestKey()).value();
  }
  // `base_wire` is the base in download form, which the delta copies from and whose bytes enter
  // its checksum. The stored form must therefore be turned back before the delta applies. For
  // "raw" the result is 9000 + 4 = 9004 bytes; the cases that append nothing expect the base's
  // content in the new stored form.
  struct Case {
    const char* base;
    int32_t base_mode;
    KeyRecord key;
    int32_t mode;
    std::string base_wire;
    std::string appended;
    std::string expected;  // stored plaintext of the new resource
  } cases[] = {
      {"raw", kStoredAsReceived, *raw, kStoredAsReceived, plain, "tail", plain + "tail"},
      {"grouped", kGroupedFeatureSource, *grouped, kGroupedFeatureSource, tile, "",
       GroupTile(1, tile).value()},
      {"legacy", kLegacyGroupedFeatureSource, LegacyTestKey(), kGroupedFeatureSource, tile, "",
       GroupTile(1, tile).value()},
      {"disk", kDiskFormInvertedIndex, *disk, kDiskFormInvertedIndex, index, "", DiskForm(index)},
  };
  for (const Case& c : cases) {
    // Location 2 is passed for "disk" too, although it was stored with location 1: the key record
    // says how a base is encrypted.
    common::StatusOr<KeyRecord> key =
        WriteDelta(Info(c.base, 2, c.base_mode), c.key, std::string("new_") + c.base, c.mode,
                   AppendingDelta(c.base_wire, c.appended), c.base);
    ASSERT_TRUE(key.ok()) << c.base << " " << key.status().logged_code();
    EXPECT_EQ(c.expected, Stored(std::string("new_") + c.base, *key)) << c.base;
  }
}

TEST_F(ResourceProcessorTest, FailuresLeaveNoFile) {
  const std::string plain = Payload(10000);
  common::StatusOr<KeyRecord> raw = Write("raw", kBulkElsewhere, kStoredAsReceived, plain);
  ASSERT_TRUE(raw.ok());
  // The logged code tells which step failed, while the code is 2 throughout. Both conversions
  // report 3019, and the legacy mode is refused with 0 although its payload is readable.
  struct Case {
    const char* name;
    Op op;  // the call of the bulk root's syscalls to fail (kMkDir: none is made)
    int32_t mode;
    std::string payload;
    int code;
    int logged_code;
  } cases[] = {
      {"destination not opened", Op::kOpen, kStoredAsReceived, plain, 2, 3016},
      {"write fails", Op::kWrite, kStoredAsReceived, plain, 2, 7},
      {"close fails", Op::kClose, kStoredAsReceived, plain, 2, 8},
      {"file sync fails", Op::kFSync, kStoredAsReceived, plain, 2, 3020},
      {"directory sync fails", Op::kSyncFs, kStoredAsReceived, plain, 2, 40},
      {"regrouping fails", Op::kMkDir, kGroupedFeatureSource, "not a tile at all", 2, 3019},
      {"index conversion fails", Op::kMkDir, kDiskFormInvertedIndex, plain, 2, 3019},
      {"legacy form is never written", Op::kMkDir, kLegacyGroupedFeatureSource, plain, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case may have left, so Exists speaks for this case alone. Removing a
    // missing file is no error.
    std::filesystem::remove(bulk_dir_ + "/x");
    // The count of calls so far serves as the index of the next one, so the failure hits the
    // coming write and not the earlier storing of "raw".
    sys_.FailCall(c.op, sys_.calls(c.op), EIO);
    common::StatusOr<KeyRecord> key = Write("x", kBulkElsewhere, c.mode, c.payload);
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(c.code, key.status().code());
    EXPECT_EQ(c.logged_code, key.status().logged_code());
    // Holds even when just the directory sync fails, by which time the content has been written.
    EXPECT_FALSE(Exists("x"));
  }
  // Cleaning up after a failure must not touch other resources in the bulk root.
  EXPECT_EQ(plain, Stored("raw", *raw));
}

TEST_F(ResourceProcessorTest, DeltaFailures) {
  common::StatusOr<KeyRecord> raw = Write("raw", kBulkElsewhere, kStoredAsReceived, "base bytes");
  ASSERT_TRUE(raw.ok());
  const std::string delta = AppendingDelta("base bytes", "!");
  // Most cases change one thing in a delta that would otherwise apply. An empty `header_base`
  // leaves the base id out of the header, and the stream then refuses the base with 3018. For
  // "../raw" both ids agree, so the refusal comes from the id itself. A missing base gives 3017,
  // but 0 for the disk-form index. The last key has five bytes, a length AES does not take.
  struct Case {
    const char* name;
    ResourceWriteInfo base;
    KeyRecord key;
    std::string header_base;
    int logged_code;
  } cases[] = {
      {"base file missing", Info("gone", 2, kStoredAsReceived), *raw, "gone", 3017},
      {"grouped base file missing", Info("gone", 2, kGroupedFeatureSource), *raw, "gone", 3017},
      {"delta base refused", Info("raw", 2, kStoredAsReceived), *raw, "", 3018},
      {"unsafe base id", Info("../raw", 2, kStoredAsReceived), *raw, "../raw", 0},
      {"indexed base file missing", Info("gone", 2, kDiskFormInvertedIndex), *raw, "gone", 0},
      {"no decryptor for the base key", Info("raw", 2, kStoredAsReceived),
       {"short", std::string(8, '\0'), 2, 4080}, "raw", 303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::StatusOr<KeyRecord> key = WriteDelta(c.base, c.key, "new", kStoredAsReceived, delta, c.header_base);
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(2, key.status().code());
    EXPECT_EQ(c.logged_code, key.status().logged_code());
    // All cases share the id "new", as none of them may create it.
    EXPECT_FALSE(Exists("new"));
  }
}

TEST_F(ResourceProcessorTest, RefusesUnsafeIds) {
  for (const char* id : {"", ".", "..", "a/b", "../x"}) {
    ResourceWriteInfo info = Info(id, 2, kStoredAsReceived);
    // The download gets a name of its own, because ids such as ".." or "a/b" could not serve as
    // its file name here.
    const data_testing::Download d = WriteDownload(downloads_, "d", SearchHeader(2, 5), "payload");
    common::ResourceInputStream stream(d.path, "", d.verification);
    common::StatusOr<KeyRecord> key = processor_.WriteResource(info, &stream, &bulk_);
    ASSERT_FALSE(key.ok()) << id;
    EXPECT_EQ(0, key.status().logged_code()) << id;
  }
  // The id must be refused before anything is opened. This count also covers "../x", which would
  // land outside the directory checked next.
  EXPECT_EQ(0, sys_.calls(Op::kOpen));
  EXPECT_TRUE(std::filesystem::is_empty(bulk_dir_));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
