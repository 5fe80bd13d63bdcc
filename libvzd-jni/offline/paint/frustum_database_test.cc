/*
 * Runs PaintFrustumDatabase against real files in temporary directories. The round-trip tests
 * write a download form, load groups back and compare them as text, with and without encryption
 * and as a delta against a stored base. The damage tests bypass the writer: they lay out stored
 * files byte by byte and expect the logged code of the exact check that refuses them. Others make
 * chosen system calls fail and look for files left behind. Since trailers are cached by file name,
 * tests that rewrite one name with new bytes use a new database for each.
 */
#include "offline/paint/frustum_database.h"

#include <errno.h>

#include <zlib.h>

#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/testing/paint_testing.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

using common::Status;
using common::StatusOr;
using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;
using testing::CanonicalDownload;
using testing::Frustum;
using testing::Record;
using testing::Tile;
using common::resource_testing::Varint;

// Root (4, 3, 5), zoom list [4, 5]: 1 + 4 tiles, download groups of 2.
TileFrustumId SmallFrustum() { return Frustum(4, 3, 5, {4, 5}); }
// In index order: the root, then (6,10), (7,10), (7,11) and (6,11) of zoom 5, so "c" and "d"
// belong to the last two.
std::vector<std::string> SmallTiles() { return {"root", "", "", "c", "d"}; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FrustumDatabaseTest : public ::testing::Test {
 protected:
  StatusOr<OfflinePaintFrustumResource> Write(PaintFrustumDatabase& db, const std::string& key,
                                              const std::string& download,
                                              const OfflinePaintFrustumResource* base = nullptr,
                                              const TileFrustumId& frustum = SmallFrustum()) {
    // The counter gives each download its own file, since a test may write several into the one
    // directory.
    const testing::ResourceFile file = testing::WriteResourceFile(
        downloads_.path(), "download" + std::to_string(count_++),
        testing::FrustumHeader(frustum, base != nullptr ? base->resource_key() : ""), download);
    // Lives only for this call, so the database must be done with the input when WriteFrustum
    // returns.
    common::ResourceInputStream input(file.path, "", file.verification);
    return db.WriteFrustum(base, key, &input);
  }

  // Every entry of the group holding `tile`, payloads joined by '|'.
  std::string Group(PaintFrustumDatabase& db, const OfflinePaintFrustumResource& record,
                    const carmo_util::TileCoordinateProto& tile, Status* status = nullptr) {
    std::vector<TileEntry> entries;
    // Entries are rendered even when loading fails; a test that cares about the error passes
    // `status`.
    Status s = db.LoadTileGroup(record, tile, &entries);
    std::string out;
    for (const TileEntry& e : entries) {
      out += std::to_string(e.first.zoom()) + "/" + std::to_string(e.first.x()) + "/" +
             std::to_string(e.first.y()) + "=" + e.second + "|";
    }
    if (status != nullptr) *status = std::move(s);
    return out;
  }

  ScopedTempDir root_;
  ScopedTempDir downloads_;
  int count_ = 0;
};

TEST_F(FrustumDatabaseTest, EqualRootsStorePlainFilesDifferentRootsGcm) {
  for (bool encrypt : {false, true}) {
    common::PosixFileManager files(root_.path());
    PaintFrustumDatabase db(&files, encrypt);
    // Both rounds share one root directory, so each needs its own key to get its own file.
    const std::string key = encrypt ? "encrypted" : "plain";
    StatusOr<OfflinePaintFrustumResource> record =
        Write(db, key, CanonicalDownload(SmallFrustum(), 2, SmallTiles()));
    ASSERT_TRUE(record.ok()) << record.status().logged_code();
    EXPECT_EQ(record->resource_key(), key);
    EXPECT_EQ(record->file_name(), KeyText(key));
    EXPECT_EQ(record->frustum_id().SerializeAsString(), SmallFrustum().SerializeAsString());
    const std::string on_disk = ReadFile(root_.Join(record->file_name()));
    // The header's zoom list bytes appear only in the plain file.
    const bool plain_header = on_disk.find(SmallFrustum().SerializeAsString()) != std::string::npos;
    EXPECT_EQ(plain_header, !encrypt);
    EXPECT_EQ(record->has_encryption_key(), encrypt);
    if (encrypt) {
      EXPECT_EQ(record->encryption_key().size(), 16u);
      EXPECT_EQ(record->key_type(), OfflinePaintFrustumResource::AES_128_GCM_CHUNKED);
    }
    // Asking for one tile returns its whole group. The download came in groups of 2, yet zoom 5
    // comes back as one group of 4, which shows that the write regrouped it.
    EXPECT_EQ(Group(db, *record, Tile(5, 7, 11)), "5/6/10=|5/7/10=|5/7/11=c|5/6/11=d|");
    EXPECT_EQ(Group(db, *record, Tile(4, 3, 5)), "4/3/5=root|");
  }
}

TEST_F(FrustumDatabaseTest, AnUnwrittenGroupYieldsEmptyPayloads) {
  common::PosixFileManager files(root_.path());
  PaintFrustumDatabase db(&files, false);
  // Stored groups [root] and the four tiles of zoom 5, which hold no data:
  // that group is not written.
  auto record = Write(db, "k", CanonicalDownload(SmallFrustum(), 4, {"root", "", "", "", ""}));
  ASSERT_TRUE(record.ok());
  Status status;
  // The index still names all four tiles, so they are listed with empty payloads and the status
  // stays OK.
  EXPECT_EQ(Group(db, *record, Tile(5, 6, 10), &status), "5/6/10=|5/7/10=|5/7/11=|5/6/11=|");
  EXPECT_TRUE(status.ok());
}

TEST_F(FrustumDatabaseTest, ADeltaAgainstTheStoredFormRebuildsTheNextVersion) {
  for (bool encrypt : {false, true}) {
    common::PosixFileManager files(root_.path());
    PaintFrustumDatabase db(&files, encrypt);
    const std::string old_download = CanonicalDownload(SmallFrustum(), 2, SmallTiles());
    auto base = Write(db, "v1", old_download);
    ASSERT_TRUE(base.ok());
    // The delta copies the whole old download form and adds nothing: it
    // decodes only when the stored file turns back into that form exactly.
    const uint32_t n = static_cast<uint32_t>(old_download.size());
    // The delta rebuilds the old download unchanged, so the checksum of its result is that of the
    // old text.
    const uint32_t adler = static_cast<uint32_t>(
        adler32(1, reinterpret_cast<const Bytef*>(old_download.data()), n));
    std::string delta = "\x01" + Varint(0) + Varint(n);  // version; skip 0, source n
    for (int i = 0; i < 4; ++i) delta.push_back(static_cast<char>(adler >> (8 * i)));
    delta += Varint(0) + Varint(1);                    // no data, one instruction
    delta += "\x13" + Varint(n) + Varint(0);           // COPY n bytes from 0
    // The base record comes out of the StatusOr as a pointer, which makes Write name its key in
    // the download's header.
    auto next = Write(db, "v2", delta, &*base);
    ASSERT_TRUE(next.ok()) << next.status().logged_code();
    EXPECT_EQ(Group(db, *next, Tile(5, 7, 11)), "5/6/10=|5/7/10=|5/7/11=c|5/6/11=d|");
  }
}

TEST_F(FrustumDatabaseTest, ACutDownloadLeavesNoFile) {
  common::PosixFileManager files(root_.path());
  PaintFrustumDatabase db(&files, false);
  OfflineTileFrustumHeader header;
  *header.mutable_frustum_id() = SmallFrustum();
  header.set_group_size(2);
  TileGroup first;
  first.add_tiles("root");
  // The group flagged last never comes.
  const std::string cut = testing::DownloadForm(header, {first});
  auto record = Write(db, "cut", cut);
  ASSERT_FALSE(record.ok());
  // The copy itself succeeds, as the input simply ends; it is Finished() that turns the missing
  // last group into 1016.
  EXPECT_EQ(record.status().logged_code(), 1016);
  EXPECT_FALSE(files.Exists(KeyText("cut")));
  EXPECT_FALSE(files.Exists(TemporaryName(KeyText("cut"))));
}

// A stored file made by hand: the header record of SmallFrustum, `records`
// as the group records of groups 0, 1, ..., and a trailer with their offsets.
std::string HandMadeFile(const std::vector<std::string>& records,
                         OfflineTileFrustumMetadata metadata) {
  OfflineTileFrustumHeader header;
  *header.mutable_frustum_id() = SmallFrustum();
  header.set_group_size(2);
  std::string file = Record(header.SerializeAsString());
  *metadata.mutable_frustum_id() = SmallFrustum();
  for (const std::string& r : records) {
    // Taken before the record is appended, so it is the record's first byte.
    metadata.add_group_offsets(static_cast<int32_t>(file.size()));
    file += r;
  }
  // The closing offset ends the last record. A 12-byte header with records of 20 and 30 bytes
  // gives 12, 32 and 62.
  metadata.add_group_offsets(static_cast<int32_t>(file.size()));
  const std::string trailer = metadata.SerializeAsString();
  file += trailer;
  // The length follows the trailer, low byte first, as ReadStoredTrailer expects.
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(trailer.size() >> (8 * i)));
  return file;
}

// The layout ReadStoredGroup takes apart: compressed length, plain length, zlib stream.
std::string GroupRecord(const std::string& group) {
  const std::string z = common::ZlibCompress(group.data(), group.size());
  return common::resource_testing::Varint(static_cast<uint32_t>(z.size())) +
         common::resource_testing::Varint(static_cast<uint32_t>(group.size())) + z;
}

TEST_F(FrustumDatabaseTest, DamagedStoredFiles) {
  TileGroup one_tile;
  one_tile.add_tiles("x");
  const std::string good = GroupRecord(one_tile.SerializeAsString());
  // Group 0 is the root alone and group 1 the four tiles of zoom 5. A one-tile record used for
  // group 1 therefore runs out at position 1, which is the 1012 case.
  OfflineTileFrustumMetadata counts_1_4;
  counts_1_4.add_group_tile_counts(1);
  counts_1_4.add_group_tile_counts(4);
  OfflineTileFrustumMetadata unsupported;
  *unsupported.mutable_frustum_id() = Frustum(40, 0, 0, {40});
  // The default group size passes the trailer check, as the cases with counts_1_4 show, so it is
  // the frustum itself that is refused.
  const std::string unsupported_trailer = unsupported.SerializeAsString();
  std::string unsupported_file = unsupported_trailer;
  for (int i = 0; i < 4; ++i) unsupported_file.push_back(static_cast<char>(unsupported_trailer.size() >> (8 * i)));
  // How the raw bytes fail: length 255 exceeds the 0 bytes before it; length 1 selects the byte
  // ff, which is no message; 03 05 are two good lengths before a stream that is not zlib; 85
  // announces a further varint byte that is not there; ff ff 03 is a group length of 65535, more
  // than a stream of one byte can inflate to. Strings with zero bytes inside need their length
  // given.
  struct Case {
    const char* what;
    std::string file;
    carmo_util::TileCoordinateProto tile;
    int code;
  } cases[] = {
      {"inflated group does not parse", HandMadeFile({GroupRecord("\xff")}, counts_1_4),
       Tile(4, 3, 5), 1003},
      {"group holds fewer tiles than the index", HandMadeFile({good, good}, counts_1_4),
       Tile(5, 6, 10), 1012},
      {"tile outside the frustum", HandMadeFile({good}, counts_1_4), Tile(5, 0, 0), 1019},
      {"file of 3 bytes", "abc", Tile(4, 3, 5), 1020},
      {"trailer longer than the file", std::string("\xff\x00\x00\x00", 4), Tile(4, 3, 5), 1020},
      {"trailer does not parse", std::string("\xff\x01\x00\x00\x00", 5), Tile(4, 3, 5), 1020},
      {"trailer of an unsupported frustum", unsupported_file, Tile(4, 3, 5), 1020},
      {"stream does not inflate", HandMadeFile({"\x03\x05xyz"}, counts_1_4), Tile(4, 3, 5), 1022},
      {"record lengths missing", HandMadeFile({"\x85"}, counts_1_4), Tile(4, 3, 5), 1059},
      {"group length beyond its bytes", HandMadeFile({"\x01\xff\xff\x03x"}, counts_1_4),
       Tile(4, 3, 5), 1059},
  };
  common::PosixFileManager files(root_.path());
  for (const Case& c : cases) {
    // The cases reuse the file name "f", so a shared database would answer from the trailer cached
    // for the previous one.
    PaintFrustumDatabase db(&files, false);
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // they are read.
    std::ofstream(root_.Join("f"), std::ios::binary | std::ios::trunc) << c.file;
    OfflinePaintFrustumResource record;
    record.set_file_name("f");
    Status status;
    Group(db, record, c.tile, &status);
    EXPECT_EQ(status.code(), 2) << c.what;
    EXPECT_EQ(status.logged_code(), c.code) << c.what;
  }
}

TEST_F(FrustumDatabaseTest, AGroupLargerThanTheDatabaseWritesIsRefused) {
  // A trailer of a few bytes may name an unwritten group of every tile of a
  // frustum; each would be handed out. Groups of the database's own size are.
  const TileFrustumId frustum = Frustum(0, 0, 0, {0, 10});
  // Zoom 10 below the root tile has 1024 x 1024 = 2^20 tiles, which a count can put into one
  // group. The limit itself, 400, is still served and 401 is refused.
  struct Case {
    std::vector<int32_t> counts;  // none: the fixed download groups
    int32_t group_size;
    size_t entries;
    int code;
  } cases[] = {
      {{1, PaintFrustumDatabase::kMaxGroupTiles}, 4, 400, common::kOkLoggedCode},
      {{1, PaintFrustumDatabase::kMaxGroupTiles + 1}, 4, 0, 1020},
      {{1, 1 << 20}, 4, 0, 1020},
      {{}, PaintFrustumDatabase::kMaxGroupTiles, 400, common::kOkLoggedCode},
      {{}, 1 << 20, 0, 1020},
  };
  common::PosixFileManager files(root_.path());
  for (const Case& c : cases) {
    OfflineTileFrustumMetadata metadata;
    *metadata.mutable_frustum_id() = frustum;
    metadata.set_group_size(c.group_size);
    for (int32_t n : c.counts) metadata.add_group_tile_counts(n);
    // A single offset describes no group at all, so the tile's group counts as unwritten and the
    // size check alone decides the outcome.
    metadata.add_group_offsets(0);  // nothing written
    const std::string trailer = metadata.SerializeAsString();
    std::string file = trailer;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(trailer.size() >> (8 * i)));
    std::ofstream(root_.Join("big"), std::ios::binary | std::ios::trunc) << file;
    PaintFrustumDatabase db(&files, false);
    OfflinePaintFrustumResource record;
    record.set_file_name("big");
    std::vector<TileEntry> entries;
    const Status status = db.LoadTileGroup(record, Tile(10, 0, 0), &entries);  // in group 1
    EXPECT_EQ(status.logged_code(), c.code) << c.counts.size() << " " << c.group_size;
    // A refused group must add nothing to the output, not even its first tiles.
    EXPECT_EQ(entries.size(), c.entries) << c.counts.size() << " " << c.group_size;
  }
}

TEST_F(FrustumDatabaseTest, NegativeGroupLengthAndRangeBeyondTheFile) {
  common::PosixFileManager files(root_.path());
  TileGroup one_tile;
  one_tile.add_tiles("x");
  const std::string good = GroupRecord(one_tile.SerializeAsString());
  // The first list gives group 0 a length of 10 - 40 = -30. In the second it starts at 10 inside
  // the file but is 99990 bytes long, far past the end.
  for (const std::vector<int32_t>& offsets :
       {std::vector<int32_t>{40, 10, 50}, std::vector<int32_t>{10, 100000, 100001}}) {
    OfflineTileFrustumMetadata metadata;
    metadata.add_group_tile_counts(1);
    *metadata.mutable_frustum_id() = SmallFrustum();
    for (int32_t o : offsets) metadata.add_group_offsets(o);
    const std::string trailer = metadata.SerializeAsString();
    // Filler stands in the place of header and records; both offset lists are refused before a
    // byte of it is read.
    std::string file = std::string(60, 'p') + trailer;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(trailer.size() >> (8 * i)));
    std::ofstream(root_.Join("n"), std::ios::binary | std::ios::trunc) << file;
    PaintFrustumDatabase db(&files, false);
    OfflinePaintFrustumResource record;
    record.set_file_name("n");
    Status status;
    Group(db, record, Tile(4, 3, 5), &status);
    EXPECT_EQ(status.logged_code(), 1020) << offsets[0];
  }
}

TEST_F(FrustumDatabaseTest, FileAndSystemFailures) {
  const std::string download = CanonicalDownload(SmallFrustum(), 2, SmallTiles());
  struct Case {
    const char* what;
    Op op;
    int nth;
    int code;
  } cases[] = {
      {"temporary file cannot be opened", Op::kOpen, 0, 1015},
      {"rename fails twice", Op::kRename, 0, 1017},
  };
  for (const Case& c : cases) {
    FaultInjectingSyscalls sys;
    sys.FailCall(c.op, c.nth, EIO);
    // The rename is tried twice, so with one failure only the second attempt would succeed and the
    // write with it.
    sys.FailCall(c.op, c.nth + 1, EIO);
    common::PosixFileManager files(root_.path(), sys);
    PaintFrustumDatabase db(&files, false);
    auto record = Write(db, c.what, download);
    EXPECT_EQ(record.status().logged_code(), c.code) << c.what;
    EXPECT_FALSE(files.Exists(KeyText(c.what))) << c.what;
    // The temporary file must be gone too, since a failed rename deletes it.
    EXPECT_FALSE(files.Exists(TemporaryName(KeyText(c.what)))) << c.what;
  }
  {
    FaultInjectingSyscalls sys;
    common::PosixFileManager files(root_.path(), sys);
    PaintFrustumDatabase db(&files, false);
    auto record = Write(db, "s", download);
    ASSERT_TRUE(record.ok());
    // Calls are counted from 0, so the count so far names the next one. Writing leaves the trailer
    // uncached, so the load has to open the file and ask its size, which fails with 1025.
    sys.FailCall(Op::kFStat, sys.calls(Op::kFStat), EIO);
    Status status;
    Group(db, *record, Tile(4, 3, 5), &status);
    EXPECT_EQ(status.logged_code(), 1025);
    sys.FailCall(Op::kUnlink, sys.calls(Op::kUnlink), EACCES);
    // The failed unlink leaves the file in place, and the second call, with no failure planned,
    // removes it.
    EXPECT_EQ(db.DeleteFrustum("s").logged_code(), 1018);
    EXPECT_TRUE(db.DeleteFrustum("s").ok());
    EXPECT_FALSE(files.Exists(record->file_name()));
  }
}

TEST_F(FrustumDatabaseTest, RecordsThatCannotBeServed) {
  common::PosixFileManager files(root_.path());
  PaintFrustumDatabase db(&files, false);
  OfflinePaintFrustumResource missing;
  missing.set_file_name("absent");
  OfflinePaintFrustumResource outside;
  // Refused as a name before the file manager is asked to open it, with the same code as a missing
  // file.
  outside.set_file_name("../outside");
  OfflinePaintFrustumResource base;
  base.set_resource_key("gone");
  base.set_file_name("gone");
  Status status;
  Group(db, missing, Tile(4, 3, 5), &status);
  EXPECT_EQ(status.logged_code(), 1021);
  Group(db, outside, Tile(4, 3, 5), &status);
  EXPECT_EQ(status.logged_code(), 1021);
  // The empty delta does not matter: the missing base file ends the write before the input is
  // used.
  EXPECT_EQ(Write(db, "next", "", &base).status().logged_code(), 1013);
  EXPECT_EQ(Write(db, "", CanonicalDownload(SmallFrustum(), 2, SmallTiles())).status().logged_code(),
            1010);
}

TEST_F(FrustumDatabaseTest, DeletingDropsCachedMetadata) {
  common::PosixFileManager files(root_.path());
  PaintFrustumDatabase db(&files, false);
  auto first = Write(db, "k", CanonicalDownload(SmallFrustum(), 2, SmallTiles()));
  ASSERT_TRUE(first.ok());
  // This load puts the first trailer into the cache, without which the rest of the test would
  // prove nothing.
  EXPECT_EQ(Group(db, *first, Tile(4, 3, 5)), "4/3/5=root|");
  EXPECT_TRUE(db.DeleteFrustum("k").ok());
  EXPECT_TRUE(db.DeleteFrustum("k").ok());  // already gone
  // Written again with other tiles: the old trailer is not served from the cache.
  auto second = Write(db, "k", CanonicalDownload(SmallFrustum(), 1, {"new", "", "", "", ""}));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(Group(db, *second, Tile(4, 3, 5)), "4/3/5=new|");
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
