/*
 * Checks that download groups are cut into output groups at the tile limit, the byte limit and the
 * level borders, and that the stored form turns back into the same download bytes. The regrouper
 * tests feed groups through Add and look at what a Recorder collected and at the expanded tile
 * counts. The stored-form tests send whole downloads through the streams, comparing bytes or the
 * logged code of the first error. Random input comes from fixed seeds, so a failing round repeats
 * on the next run. Expected counts and offsets are worked out by hand from small frustums, so a
 * change of the format shows up here as changed numbers.
 */
#include "offline/paint/frustum_streams.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/paint/testing/paint_testing.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

using common::Status;
using testing::CanonicalDownload;
using testing::Frustum;
using testing::Record;

// One call of the sink, with the group already parsed so that tests can look at its tiles and
// flags. The index is kept beside it because a group may leave group_index unset.
struct Emitted {
  TileGroup group;
  int32_t index;
  bool last;
};

// A regrouper over `index` that records what it emits.
struct Recorder {
  // Filled through the `this` captured in Make, so the Recorder has to outlive the regrouper and
  // must not be moved while that is in use.
  std::vector<Emitted> emitted;
  std::unique_ptr<FrustumRegrouper> Make(const FrustumTileIndex* index, int32_t max_tiles,
                                         int32_t max_bytes) {
    return FrustumRegrouperFactory().CreateRegrouper(
        index, max_tiles, max_bytes, [this](const std::string& bytes, int32_t k, bool last) {
          Emitted e;
          // A group that does not parse fails the test here but is still recorded, so the later
          // size checks keep their meaning.
          EXPECT_TRUE(e.group.ParseFromString(bytes));
          e.index = k;
          e.last = last;
          emitted.push_back(e);
          return Status();
        });
  }
};

// Hands the group over in serialized form, as AddGroup expects, so parsing is exercised too.
Status Add(FrustumRegrouper& regrouper, const TileGroup& group) {
  const std::string bytes = group.SerializeAsString();
  return regrouper.AddGroup(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// An index of -1 leaves group_index unset, which means the group follows the previous one; index 0
// is therefore written out and differs from no index.
TileGroup Group(const std::vector<std::string>& tiles, int index = -1, bool last = false) {
  TileGroup g;
  for (const std::string& t : tiles) g.add_tiles(t);
  if (index >= 0) g.set_group_index(index);
  if (last) g.set_last_group(true);
  return g;
}

// The tile count of every closed output group, one entry a group.
std::vector<int32_t> Counts(const FrustumRegrouper& regrouper) {
  std::vector<int32_t> counts;
  for (const TileCountRun& run : regrouper.GroupTileCounts()) {
    // A run {400 tiles, 2 groups} becomes 400, 400, so expectations can be written without knowing
    // how neighbouring groups were merged.
    counts.insert(counts.end(), static_cast<size_t>(run.groups), run.tiles);
  }
  return counts;
}

TEST(FrustumRegrouperTest, ThousandTilesRegroupAs400_400_200) {
  // Zoom 5 under a root of zoom 0 has 4^5 = 1024 tiles, enough for a single input group of 1000.
  const FrustumTileIndex input(Frustum(0, 0, 0, {5}), std::vector<int32_t>{1000});
  Recorder recorder;
  // A byte limit of 0 is below 1 and so switched off; the tile limit alone cuts here.
  auto regrouper = recorder.Make(&input, 400, 0);
  ASSERT_TRUE(Add(*regrouper, Group(std::vector<std::string>(1000, "t"), -1, true)).ok());
  ASSERT_EQ(recorder.emitted.size(), 3u);
  EXPECT_EQ(recorder.emitted[0].group.tiles_size(), 400);
  EXPECT_EQ(recorder.emitted[1].group.tiles_size(), 400);
  EXPECT_EQ(recorder.emitted[2].group.tiles_size(), 200);
  // Groups 1 and 2 directly follow an emitted group, so their index is implied and must stay
  // unset.
  EXPECT_FALSE(recorder.emitted[1].group.has_group_index());
  EXPECT_FALSE(recorder.emitted[2].group.has_group_index());
  EXPECT_TRUE(recorder.emitted[2].last);
  EXPECT_TRUE(recorder.emitted[2].group.last_group());
  EXPECT_EQ(Counts(*regrouper), (std::vector<int32_t>{400, 400, 200}));
}

// The first tile's 150 bytes pass the limit of 100, and the group closes after that tile, not
// before it. The other three add up to 6 bytes and share the second group.
TEST(FrustumRegrouperTest, ATileReachingTheByteLimitEndsItsGroup) {
  const FrustumTileIndex input(Frustum(0, 0, 0, {1}), 4);
  Recorder recorder;
  auto regrouper = recorder.Make(&input, 400, 100);
  ASSERT_TRUE(
      Add(*regrouper, Group({std::string(150, 'a'), "bb", "cc", "dd"}, -1, true)).ok());
  EXPECT_EQ(Counts(*regrouper), (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(recorder.emitted.size(), 2u);
  EXPECT_EQ(recorder.emitted[1].group.tiles(0), "bb");
}

TEST(FrustumRegrouperTest, SkippedAndEmptyGroups) {
  // Levels of 1 and 4 tiles, download groups of 2: [1] [2] [2].
  const FrustumTileIndex input(Frustum(3, 1, 1, {3, 4}), 2);
  // The output limit of 2 tiles equals the input group size, so output and input groups line up
  // and the indexes can be compared directly.
  Recorder recorder;
  auto regrouper = recorder.Make(&input, 2, 0);
  ASSERT_TRUE(Add(*regrouper, Group({"a", "b"}, 2, true)).ok());
  // Groups 0 and 1 were skipped: empty, closed by the level change and the
  // tile limit, and never emitted.
  EXPECT_EQ(Counts(*regrouper), (std::vector<int32_t>{1, 2, 2}));
  ASSERT_EQ(recorder.emitted.size(), 1u);
  EXPECT_EQ(recorder.emitted[0].index, 2);
  // The index has to be explicit, since the groups before this one were left out and a reader
  // would otherwise take it for group 0.
  EXPECT_EQ(recorder.emitted[0].group.group_index(), 2);

  Recorder empty;
  auto all_empty = empty.Make(&input, 2, 0);
  // With no payload anywhere the final group is emitted all the same; without it no record would
  // carry last_group.
  ASSERT_TRUE(Add(*all_empty, Group({""}, -1, true)).ok());
  ASSERT_EQ(empty.emitted.size(), 1u);
  EXPECT_EQ(empty.emitted[0].index, 0);
  EXPECT_TRUE(empty.emitted[0].last);
}

TEST(FrustumRegrouperTest, RefusedGroups) {
  const FrustumTileIndex input(Frustum(3, 1, 1, {3, 4}), 2);
  // Each case breaks one rule. The levels give groups of 1, 2 and 2 tiles: {"b", "c"} would fit
  // group 1 and is refused just for coming after the last, index 3 is one past the end, and two
  // tiles do not fit group 0. The byte 0xff begins a varint that never ends.
  struct Case {
    const char* what;
    std::vector<std::string> before;  // serialized groups added first
    std::string group;
    int code;
  } cases[] = {
      {"does not parse", {}, "\xff", 1061},
      {"after the last", {Group({"a"}, -1, true).SerializeAsString()},
       Group({"b", "c"}).SerializeAsString(), 1062},
      {"index not increasing", {Group({"a"}).SerializeAsString()},
       Group({"a"}, 0).SerializeAsString(), 1063},
      {"index beyond the groups", {}, Group({"a", "b"}, 3).SerializeAsString(), 1064},
      {"tile count differs", {}, Group({"a", "b"}).SerializeAsString(), 1065},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    auto regrouper = recorder.Make(&input, 400, 0);
    for (const std::string& b : c.before) {
      ASSERT_TRUE(regrouper->AddGroup(b.data(), static_cast<int32_t>(b.size())).ok()) << c.what;
    }
    Status s = regrouper->AddGroup(c.group.data(), static_cast<int32_t>(c.group.size()));
    // The refusals share code 2, so it takes the logged code to tell them apart.
    EXPECT_EQ(s.code(), 2) << c.what;
    EXPECT_EQ(s.logged_code(), c.code) << c.what;
  }
}

// Root (3, 0, 0), zoom list [3], one tile "A" in download groups of 1.
std::string SmallDownload() {
  return CanonicalDownload(Frustum(3, 0, 0, {3}), 1, {"A"});
}

// Pins the layout byte by byte. The header record is 1 length byte and 14 bytes of message, so the
// group record starts at offset 15. The trailer has 2 + 4 + 12 + 3 = 21 bytes, hence the closing
// length 0x15.
TEST(FrustumStoredFormTest, GoldenBytesOfASmallFrustum) {
  bool ok;
  const std::string stored = testing::StoreFrustum(SmallDownload(), 400, 0x40000, &ok);
  ASSERT_TRUE(ok);
  // The explicit length is needed because the bytes contain zeros, at which a plain C string would
  // end.
  const std::string frustum_id("\x0a\x06\x08\x03\x10\x00\x18\x00\x10\x03", 10);
  const std::string header = std::string("\x0e\x0a\x0a", 3) + frustum_id + "\x10\x01";
  const std::string group("\x22\x01\x41\x28\x01", 5);  // tiles "A", last_group
  const std::string deflated = common::ZlibCompress(group.data(), group.size());
  // Keeps the hand-written varints one byte long: with at most 99 compressed bytes the end offset
  // is at most 15 + 2 + 99 = 116, below 128.
  ASSERT_LT(deflated.size(), 100u);
  const char end = static_cast<char>(15 + 2 + deflated.size());
  // The offsets hold one entry more than there are groups; the last is where the trailer begins.
  const std::string trailer = std::string("\x08\x01", 2) +         // group_size 1
                              std::string("\x12\x02\x0f", 3) + end +  // offsets [15, end]
                              std::string("\x22\x0a", 2) + frustum_id +
                              std::string("\x2a\x01\x01", 3);      // tile counts [1]
  const std::string expected = header + static_cast<char>(deflated.size()) + '\x05' + deflated +
                               trailer + std::string("\x15\x00\x00\x00", 4);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(testing::RestoreDownload(stored, &ok), SmallDownload());
  EXPECT_TRUE(ok);
}

// Payloads of every tile: about half empty, with runs of empty groups, of
// random lengths up to 3 KiB so that byte limits cut groups too.
std::vector<std::string> RandomTiles(std::mt19937* random, int count) {
  std::vector<std::string> tiles(count);
  int empty_run = 0;
  for (std::string& t : tiles) {
    if (empty_run > 0) {
      --empty_run;
      continue;
    }
    const int pick = static_cast<int>((*random)() % 10);
    if (pick < 4) continue;
    if (pick == 4) {
      empty_run = static_cast<int>((*random)() % 30);
      continue;
    }
    // The + 1 keeps a filled tile from having length 0, which would make it an empty one.
    t.resize((*random)() % 3000 + 1);
    for (char& c : t) c = static_cast<char>((*random)());
  }
  return tiles;
}

TEST(FrustumStoredFormTest, RandomFrustumsTurnBackIntoTheirDownloadForm) {
  std::mt19937 random(51);
  for (int round = 0; round < 24; ++round) {
    // The zoom list is deliberately not ascending: its levels hold 1, 16, 4 and 64 tiles, 85 in
    // all, and follow one another in list order.
    const TileFrustumId frustum = Frustum(6, 13, 40, {6, 8, 7, 9});
    const int group_size = static_cast<int>(random() % 9) + 1;
    const FrustumTileIndex index(frustum, group_size);
    std::vector<std::string> tiles = RandomTiles(&random, index.TileCount());
    if (round == 0) tiles.assign(tiles.size(), std::string());  // all empty
    const std::string download = CanonicalDownload(frustum, group_size, tiles);
    const uint32_t max_tiles = static_cast<uint32_t>(random() % 50) + 1;
    // All 85 tiles together have at most 255,000 bytes, under 0x40000 = 262,144, so even rounds
    // are cut by tiles and levels alone. With 4000 in odd rounds, payload bytes can close groups
    // as well.
    const uint32_t max_bytes = round % 2 == 0 ? 0x40000 : 4000;
    bool ok;
    const std::string stored = testing::StoreFrustum(download, max_tiles, max_bytes, &ok);
    ASSERT_TRUE(ok) << round;
    EXPECT_EQ(testing::RestoreDownload(stored, &ok), download) << round;
    EXPECT_TRUE(ok) << round;
  }
}

// Writes `download` in pieces of `piece` bytes; the logged code of the
// stream's status.
int WritePieces(const std::string& download, size_t piece, std::string* stored) {
  FrustumRegrouperFactory factory;
  zentrik::serix::io::StringOutputStream out(stored);
  FrustumCopyingOutputStream stream(&factory, 400, 0x40000, &out);
  for (size_t at = 0; at < download.size(); at += piece) {
    const std::string part = download.substr(at, piece);
    // Write returns false once an error is met; the rest of the download is then not offered.
    if (!stream.Write(part.data(), static_cast<int>(part.size()))) break;
  }
  // Hands back buffer space that was reserved but not filled, so that the string ends with the
  // last byte written.
  stream.ReleaseOutput();
  return stream.status().logged_code();
}

// Pieces of one byte split length varints as well as payloads, so the stream has to keep
// unfinished records between calls. The 1 + 4 + 16 tiles of the three levels are the 21 payloads
// passed in.
TEST(FrustumStoredFormTest, RecordsSplitAnywhereAreWrittenAlike) {
  std::mt19937 random(7);
  const std::string download =
      CanonicalDownload(Frustum(2, 1, 2, {2, 3, 4}), 3, RandomTiles(&random, 21));
  bool ok;
  const std::string whole = testing::StoreFrustum(download, 400, 0x40000, &ok);
  ASSERT_TRUE(ok);
  for (size_t piece : {1u, 2u, 7u, 64u}) {
    std::string stored;
    EXPECT_EQ(WritePieces(download, piece, &stored), common::kOkLoggedCode) << piece;
    EXPECT_EQ(stored, whole) << piece;
  }
}

TEST(FrustumStoredFormTest, RefusedDownloads) {
  OfflineTileFrustumHeader no_id;
  no_id.set_group_size(4);
  OfflineTileFrustumHeader unsupported;
  *unsupported.mutable_frustum_id() = Frustum(3, 8, 0, {3});  // root outside its grid
  // Valid except for the group size, which isolates that check from the one on the root tile.
  OfflineTileFrustumHeader zero_groups;
  *zero_groups.mutable_frustum_id() = Frustum(3, 0, 0, {3});
  zero_groups.set_group_size(0);
  struct Case {
    const char* what;
    std::string download;
    int code;
  } cases[] = {
      {"data after the last group", SmallDownload() + Record("x"), 1001},
      {"header does not parse", Record("\xff"), 1067},
      {"header of a frustum the index does not support", Record(unsupported.SerializeAsString()),
       1067},
      {"header with group size 0", Record(zero_groups.SerializeAsString()), 1067},
      {"header without frustum id", Record(no_id.SerializeAsString()), 1068},
      {"a group that does not parse", SmallDownload().substr(0, 15) + Record("\xff"), 1061},
  };
  for (const Case& c : cases) {
    std::string stored;
    // The whole download goes in with one Write, so the surplus record after the last group is
    // noticed within that same call.
    EXPECT_EQ(WritePieces(c.download, c.download.size(), &stored), c.code) << c.what;
  }
}

TEST(FrustumStoredFormTest, AFailedOutputIsReported) {
  // The header record alone takes 15 bytes, so 8 bytes of room run out before any group could be
  // stored.
  char room[8];
  zentrik::serix::io::ArrayOutputStream out(room, sizeof(room));
  FrustumRegrouperFactory factory;
  FrustumCopyingOutputStream stream(&factory, 400, 0x40000, &out);
  const std::string download = SmallDownload();
  EXPECT_FALSE(stream.Write(download.data(), static_cast<int>(download.size())));
  EXPECT_EQ(stream.status().logged_code(), 1002);
  EXPECT_FALSE(stream.ReleaseOutput());
}

TEST(FrustumInputStreamTest, DamagedStoredFiles) {
  bool ok;
  const std::string stored = testing::StoreFrustum(SmallDownload(), 400, 0x40000, &ok);
  ASSERT_TRUE(ok);
  OfflineTileFrustumMetadata metadata;
  metadata.set_group_size(1);
  *metadata.mutable_frustum_id() = Frustum(3, 0, 0, {3});
  // The first 15 bytes are the intact header record. Then a group claims 3 compressed bytes
  // inflating to 5, but "xyz" is no zlib stream: its first two bytes, 0x7879, are not a multiple
  // of 31 as a zlib header must be.
  std::string bad_stream = stored.substr(0, 15) + "\x03\x05" + "xyz";
  // Where the file is cut decides the code: 5 bytes end inside the header record, 19 inside the
  // first group's compressed bytes. The length varint ff ff 03 claims 65,535 bytes from a single
  // compressed one, and is refused with the code of a cut record, not that of a failed inflate.
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"header cut", stored.substr(0, 5), 1069},
      {"group record cut", stored.substr(0, 19), 1070},
      {"group length beyond what its bytes inflate to", stored.substr(0, 15) + std::string("\x01\xff\xff\x03", 4) + "x",
       1070},
      {"group that does not inflate", bad_stream, 1071},
  };
  for (const Case& c : cases) {
    FrustumRegrouperFactory factory;
    zentrik::serix::io::ArrayInputStream source(c.bytes.data(), static_cast<int>(c.bytes.size()));
    FrustumInputStream input(&factory, metadata, &source);
    char buffer[256];
    int n;
    // Reads on past whatever comes out before the damage; the loop ends with 0 at a regular end
    // and -1 on an error, and the check below needs the latter.
    while ((n = input.Read(buffer, sizeof(buffer))) > 0) {
    }
    EXPECT_EQ(n, -1) << c.what;
    EXPECT_EQ(input.status().logged_code(), c.code) << c.what;
  }
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
