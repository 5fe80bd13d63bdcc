/*
 * Drives the routing store against real files in two temporary directories and checks returned
 * codes, directory contents and what a later store reads back. A test plants or damages files,
 * opens a store through the fixture, makes pending changes, commits them with WriteAll and then
 * looks at the index and the disk. Disk faults come from a syscall layer that fails a chosen call
 * by kind and zero-based position, and memory limits are checked with an allocation probe. A root
 * belongs to one live store at a time, so a test that reopens must drop its first store
 * beforehand. The tests outside the fixture check the file framing, the file names and the key
 * conversions without a store.
 */
#include "offline/routing/store/routing_db.h"

#include <errno.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>

#include "alloc/allocation_probe.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/store_keys.h"
#include "offline/routing/store/testing/store_test_files.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using common::testing_support::ScopedTempDir;
using Key = RoutingDB::PrimaryKey;

using testing_support::FileNames;
using testing_support::PutFile;

// A header of `blocks` segment blocks, with the given level and coverage.
RCellHeader Header(int level, int blocks, int coverage = -1) {
  // The block count is carried as the number of block_start entries, whose values are all 0. A
  // negative coverage leaves the coverage field unset, which is not the same as coverage 0.
  RCellHeader h;
  h.mutable_routile_cell_header()->set_level(level);
  if (coverage >= 0) h.mutable_routile_cell_header()->set_coverage_level(coverage);
  for (int i = 0; i < blocks; ++i) h.mutable_segment_table()->add_block_start(0);
  return h;
}

class RoutingDBTest : public ::testing::Test {
 protected:
  // Uses EXPECT because a function that returns a value cannot use ASSERT. A failed open therefore
  // marks the test failed and returns null, so a test where the open may fail must check the
  // pointer before using it.
  std::shared_ptr<RoutingDB> OpenStore(common::Syscalls& sys = common::DefaultSyscalls()) {
    std::shared_ptr<RoutingDB> db;
    common::Status s = RoutingDB::Open(first_.path(), second_.path(), &db, sys);
    EXPECT_TRUE(s.ok()) << s.logged_code();
    return db;
  }
  std::string Index() const { return first_.Join("index"); }

  // The directories belong to the fixture, so they outlive a store held by a local variable of a
  // test body.
  ScopedTempDir first_;
  ScopedTempDir second_;
};

// Pins the framing byte for byte, since files written earlier must stay readable. The empty
// message is the special case: four zero bytes with no zlib stream behind them.
TEST(FramingTest, GoldenBytes) {
  EXPECT_EQ(EncodeLengthPrefixedZlib(""), std::string(4, '\0'));
  const std::string framed = EncodeLengthPrefixedZlib("abc");
  EXPECT_EQ(framed.substr(0, 4), std::string("\0\0\0\x03", 4));
  EXPECT_EQ(framed.substr(4), common::ZlibCompress("abc", 3));  // level 9
  // Index 5 is the second byte of the stream: four bytes of length come first, then the zlib
  // method byte, then the byte that carries the compression level.
  EXPECT_EQ(static_cast<uint8_t>(framed[5]), 0xDA);             // zlib header of level 9
  std::string message;
  ASSERT_TRUE(DecodeLengthPrefixedZlib(framed, kMaxIndexBytes, &message).ok());
  EXPECT_EQ(message, "abc");
  ASSERT_TRUE(DecodeLengthPrefixedZlib(std::string(4, '\0'), kMaxIndexBytes, &message).ok());
  EXPECT_EQ(message, "");
  // In order: no prefix at all, a prefix one byte short, a stream cut by one byte, a length one
  // above and one below the real 3, and a length far above the maximum. A wrong length has to fail
  // in both directions, so trailing output is as much a fault as missing output.
  const std::string kBad[] = {"", std::string(3, '\0'), framed.substr(0, framed.size() - 1),
                              std::string("\0\0\0\x04", 4) + framed.substr(4),
                              std::string("\0\0\0\x02", 4) + framed.substr(4),
                              std::string("\xff\xff\xff\xff", 4) + framed.substr(4)};
  for (const std::string& bad : kBad) {
    common::Status s = DecodeLengthPrefixedZlib(bad, kMaxIndexBytes, &message);
    EXPECT_EQ(s.code(), common::kUnknown);
    EXPECT_EQ(s.logged_code(), 2043);
  }
}

TEST(NamesTest, DataPathsAndTheirPattern) {
  EXPECT_EQ(RGraphDataPath("ab", "/d"), "/d/rgraph-ab.data");
  EXPECT_EQ(RGraphDataPath("ab", "/d/"), "/d/rgraph-ab.data");
  EXPECT_EQ(RGraphDataPath("ab", ""), "rgraph-ab.data");
  std::string id;
  EXPECT_TRUE(ParseRGraphDataPath("/d/rgraph-0123.data", &id));
  EXPECT_EQ(id, "0123");
  EXPECT_TRUE(ParseRGraphDataPath("/d/rgraph-.data", &id));
  EXPECT_EQ(id, "");
  // The pattern needs a slash before the file name, so the bare name that RGraphDataPath builds
  // for an empty directory does not parse back. The next case shows that the match runs to the end
  // of the path: a suffix after ".data" is refused.
  EXPECT_FALSE(ParseRGraphDataPath("rgraph-01.data", &id));
  EXPECT_FALSE(ParseRGraphDataPath("/d/rgraph-01.data.XXXXXX", &id));
  RCellSuperblockEntry e;
  e.set_name("3-4-z9-b");
  EXPECT_EQ(SuperblockPath("/r", e), "/r/superblock-3-4-z9-b");
}

// A missing index is not damage. An unrelated file in the root must survive the open, whereas a
// damaged index would have had the root wiped.
TEST_F(RoutingDBTest, MissingIndexGivesAnEmptyStoreAndDeletesNothing) {
  PutFile(first_.Join("other"), "x");
  auto db = OpenStore();
  bool empty = false;
  ASSERT_TRUE(db->IsEmpty(&empty).ok());
  EXPECT_TRUE(empty);
  EXPECT_EQ(FileNames(first_.path()), std::set<std::string>{"other"});
}

// The inputs fail at different stages. Some are too short for the length prefix, one has its
// stream cut by two bytes, and two are framed correctly: version 7 where 8 is expected, and a zero
// length, which decodes to an empty message with no version at all.
TEST_F(RoutingDBTest, DamagedOrForeignIndexWipesBothRoots) {
  RCellIndex foreign;
  foreign.set_version(7);
  const std::string good = EncodeLengthPrefixedZlib(foreign.SerializeAsString());
  const std::string kIndexes[] = {"",      std::string(1, '\0'), std::string(2, '\x01'),
                                  "abc",   good.substr(0, good.size() - 2), good,
                                  std::string(4, '\0')};
  for (const std::string& bytes : kIndexes) {
    PutFile(Index(), bytes);
    PutFile(first_.Join("superblock-0-0-z9-a"), "s");
    PutFile(second_.Join("rgraph-01.data"), "d");
    auto db = OpenStore();
    ASSERT_NE(db, nullptr);
    bool empty = false;
    // The status is not looked at here. Because empty starts as false, a call that failed without
    // setting it would still fail the next check.
    db->IsEmpty(&empty);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(FileNames(first_.path()).empty()) << bytes.size();
    EXPECT_TRUE(FileNames(second_.path()).empty()) << bytes.size();
  }
}

TEST_F(RoutingDBTest, AnIndexClaimingAGibibyteIsRefusedWithinWhatItHolds) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // About 1 MB of noise behind framing that claims 1 GiB: within what so
  // many deflated bytes could give, so only inflating shows it is short.
  std::mt19937 rng(3);
  // Random bytes hardly compress, so the stream stays about as long as its input. Deflate can
  // expand at most about 1032 to 1, so 1040 KiB of stream could in principle give a little over 1
  // GiB, which is what makes the claimed length possible.
  std::string noise(1040 << 10, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string stream = common::ZlibCompress(noise.data(), noise.size());
  // Must agree with the big-endian prefix written below: the bytes 40 00 00 00 are 2 to the power
  // of 30.
  constexpr uint32_t kClaimed = 1u << 30;
  ASSERT_LE(kClaimed, common::MaxInflatedSize(stream.size()));
  PutFile(Index(), std::string("\x40\0\0\0", 4) + stream);
  PutFile(first_.Join("superblock-0-0-z9-a"), "s");
  {
    // Set up after the input has been built and written, and closed before the directory checks,
    // so the block around it holds just the open.
    orv_testing::AllocationProbe probe;
    auto db = OpenStore();
    ASSERT_NE(db, nullptr);
    // The file, its inflated part and their copies; nowhere near 1 GiB.
    EXPECT_LT(probe.peak_bytes(), 16 << 20);
  }
  // Damaged, so both roots are wiped as for any other damaged index.
  EXPECT_TRUE(FileNames(first_.path()).empty());
}

// A framed file whose zlib stream really inflates to `message`, padded with
// noise after the stream's end to about `file_bytes`, claiming `claimed`
// bytes.
std::string Framed(uint32_t claimed, const std::string& message, size_t file_bytes) {
  // Each cast keeps the low byte of its shift, which gives the big-endian prefix. The claimed
  // length is independent of the message's size, so a case can lie about it.
  std::string file = {static_cast<char>(claimed >> 24), static_cast<char>(claimed >> 16),
                      static_cast<char>(claimed >> 8), static_cast<char>(claimed)};
  file += common::ZlibCompress(message.data(), message.size());
  // The fixed seed makes the padding the same on each run. A file_bytes of 0, or one below the
  // size already reached, adds nothing.
  std::mt19937 rng(5);
  while (file.size() < file_bytes) file += static_cast<char>(rng());
  return file;
}

// The wire form of a length.
std::string Varint(size_t value) {
  // Seven bits per byte, lowest first, with the top bit set on each byte but the last. For 300 the
  // loop emits 0xAC (44 with the top bit) and leaves 2, giving AC 02. A value below 128 skips the
  // loop and takes one byte.
  std::string out;
  for (; value >= 0x80; value >>= 7) out += static_cast<char>(0x80 | (value & 0x7f));
  return out + static_cast<char>(value);
}

// `unit` repeated up to `bytes`.
std::string Repeated(const std::string& unit, size_t bytes) {
  // Appends whole units, so the result can be shorter than asked: a 4-byte unit in 10 bytes gives
  // 8. The unit must not be empty, or the loop would never end.
  std::string out;
  out.reserve(bytes);
  while (out.size() + unit.size() <= bytes) out += unit;
  return out;
}

// Feeds each hostile message through both readers, once as the index and once as a superblock. The
// two differ in what follows the failure: a bad index wipes the store and opens it empty, while a
// bad superblock fails its queries and is left on disk.
TEST_F(RoutingDBTest, IndexAndSuperblockFilesAreInflatedWithinTheirBudgets) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // Files whose claimed lengths deflate's ratio allows: beyond the budget
  // they are refused before inflating; at the budget the output holds the
  // claimed length and one growth step, never a last doubling's old and new
  // buffer. A message that inflates within its budget but would parse to
  // many times its length is refused within its parse budget: at most ten
  // times the file and 64 MiB.
  constexpr size_t kFile = 1 << 20;
  constexpr uint32_t kBudget = kMaxSuperblockBytes;
  // Twice the 4 MiB budget, so the rows that use it whole have a stream that really does give more
  // than is allowed. Zeros deflate to a few KiB, and noise then pads the file to its wanted size.
  const std::string zeros(8 << 20, '\0');
  // One row describes both files of a case. The message may differ from the claimed length, and a
  // file_bytes of 0 leaves the stream without padding.
  struct Case {
    const char* name;
    size_t file_bytes;
    uint32_t claimed;
    // What the stream really gives, as the index and as a superblock.
    std::string index_message;
    std::string superblock_message;
    // Zero: ten times the file and 64 MiB.
    int64_t peak_below;
  };
  // Cells holding an empty header until a few MiB of the parse budget are
  // left, then one whose header's node table holds 2 MiB of packed one-byte
  // numbers: four bytes each in memory, and more while their array doubles.
  std::string headers_then_numbers = Repeated(
      std::string("\x0a\x02\x32\x00", 4),
      4 * ((kMaxParsedSuperblockBytes - (3 << 20)) /
           (sizeof(RCellEntry) + sizeof(RCellHeader) + 2 * sizeof(void*))));
  {
    // The cells before this leave about 3 MiB of the 48 MiB parse budget. These 2 Mi one-byte
    // numbers need four bytes each, 8 MiB in memory, so the budget has to run out in the middle of
    // one array and not between two cells.
    const std::string numbers(2 << 20, '\x01');
    // Cell (1) > header (6) > node table (4) > block_source (3), packed.
    const std::string source = "\x1a" + Varint(numbers.size()) + numbers;
    // Built from the inside out, because each enclosing level needs the finished length of what it
    // holds. The tag byte is the field number times 8 plus 2 for a length-delimited field: field 4
    // gives 0x22, field 6 gives 0x32.
    const std::string table = "\x22" + Varint(source.size()) + source;
    const std::string header = "\x32" + Varint(table.size()) + table;
    headers_then_numbers += "\x0a" + Varint(header.size()) + header;
  }
  // The 3 MiB limits leave room for a 1 MiB file and one copy of it, but not for 4 MiB of output
  // as well, so passing shows that nothing near the budget was inflated. In the 64 KiB row the
  // file, its copy and the first buffer take 128 + 512 = 640 KiB, which fits in the 800 KiB
  // allowed on top of the budget.
  const Case cases[] = {
      {"one beyond the budget", kFile, kBudget + 1, zeros.substr(0, kBudget + 1),
       zeros.substr(0, kBudget + 1), 3 << 20},
      {"a gibibyte", kFile, 1u << 30, zeros, zeros, 3 << 20},
      {"the most 1 MB could give", kFile,
       static_cast<uint32_t>(common::MaxInflatedSize(kFile - 4)), zeros, zeros, 3 << 20},
      // The file and its copy, the budget and the first buffer (eight times
      // the file), not the 2 MiB and 4 MiB of a last doubling.
      {"the budget, given in full", 64 << 10, kBudget, zeros.substr(0, kBudget),
       zeros.substr(0, kBudget), kBudget + (800 << 10)},
      // Two million empty superblock entries and cell entries: 80 bytes and
      // more each once parsed.
      {"empty entries", 0, kBudget, Repeated(std::string("\x1a\x00", 2), kBudget),
       Repeated(std::string("\x0a\x00", 2), kBudget), 0},
      // A million datasets holding empty metadata, cells holding an empty
      // header: nested, a few hundred bytes each.
      {"entries of an empty nested message", 0, kBudget,
       Repeated(std::string("\x2a\x02\x12\x00", 4), kBudget),
       Repeated(std::string("\x0a\x02\x32\x00", 4), kBudget), 0},
      {"empty headers, then packed numbers", 0,
       static_cast<uint32_t>(headers_then_numbers.size()), headers_then_numbers,
       headers_then_numbers, 0},
  };
  // The rows take their budget from the superblock constant but are used as index files too. If
  // the two budgets ever differ, the table has to be split.
  static_assert(kMaxIndexBytes == kMaxSuperblockBytes, "one table for both files");
  RCellIndex index;
  index.set_version(kIndexFormatVersion);
  // Its coordinates stay unset and so read as 0, and the index gives no superblock level, so the
  // default 9 applies. A query for (0, 0) on level 9 therefore leads to the file named here.
  RCellSuperblockEntry* entry = index.add_superblocks();
  entry->set_name("0-0-z9-a");
  const std::string good_index = EncodeLengthPrefixedZlib(index.SerializeAsString());
  for (const Case& c : cases) {
    const std::string as_index = Framed(c.claimed, c.index_message, c.file_bytes);
    const std::string as_superblock = Framed(c.claimed, c.superblock_message, c.file_bytes);
    for (const std::string* file : {&as_index, &as_superblock}) {
      // A claim that a stream of this size could never reach might be refused for that reason
      // alone, and the case would no longer test the budgets. The 4 bytes taken off are the length
      // prefix, which is not part of the stream.
      ASSERT_LE(c.claimed, common::MaxInflatedSize(file->size() - 4)) << c.name;
    }
    // The zero rows scale with the file: for a file of 100 KiB the limit is about 65 MiB, which
    // covers the 48 MiB parse budget and the inflated message.
    auto peak_below = [&](const std::string& file) {
      return c.peak_below != 0 ? c.peak_below
                               : static_cast<int64_t>(10 * file.size()) + (int64_t{64} << 20);
    };
    // As the index: damaged (zeros do not parse either), so the store is
    // wiped and opens empty.
    PutFile(Index(), as_index);
    {
      orv_testing::AllocationProbe probe;
      auto db = OpenStore();
      ASSERT_NE(db, nullptr);
      bool empty = false;
      db->IsEmpty(&empty);
      EXPECT_TRUE(empty) << c.name;
      EXPECT_LT(probe.peak_bytes(), peak_below(as_index)) << "index, " << c.name;
    }
    // As a superblock: its queries fail with the store's damaged framing or
    // damaged message, and the file stays.
    PutFile(Index(), good_index);
    PutFile(first_.Join("superblock-0-0-z9-a"), as_superblock);
    {
      // The probe is declared before the store, so the store is destroyed first and its
      // allocations stay within the probe's life.
      orv_testing::AllocationProbe probe;
      auto db = OpenStore();
      const RCellHeader* found = nullptr;
      const Status s = db->FindRCellHeader(0, 0, 9, 1, &found);
      EXPECT_EQ(s.code(), common::kUnknown) << c.name;
      // The claimed length decides the stage that fails. At 4194305 the framing is refused with
      // 2043; at 4194304 the message is inflated and it is the parse that fails with 2044.
      EXPECT_EQ(s.logged_code(), c.claimed > kMaxSuperblockBytes ? 2043 : 2044) << c.name;
      EXPECT_LT(probe.peak_bytes(), peak_below(as_superblock)) << "superblock, " << c.name;
      // Queried again and again, it costs the store's arena at most one more
      // block (a reused array parses further into the room it kept before its
      // next growth is refused), and then nothing.
      const int64_t live = probe.live_bytes();
      // A failed superblock is not remembered as loaded, so the same query goes through the parse
      // again and has to give the same code.
      EXPECT_EQ(db->FindRCellHeader(0, 0, 9, 1, &found).logged_code(), s.logged_code());
      const int64_t again = probe.live_bytes();
      EXPECT_LT(again - live, 2 << 20) << "superblock again, " << c.name;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db->FindRCellHeader(0, 0, 9, 1, &found).logged_code(), s.logged_code());
      }
      // Exact equality is wanted here. The arena frees nothing while the store lives, so a load
      // that did not parse into the kept damaged superblock would add to the live bytes on each
      // query.
      EXPECT_EQ(probe.live_bytes(), again) << "superblock again and again, " << c.name;
    }
    EXPECT_TRUE(FileNames(first_.path()).count("superblock-0-0-z9-a")) << c.name;
  }
}

// The counterpart of the hostile files: the parse budget must not refuse a file that the byte
// budget allows. Whoever lowers a parse budget or enlarges a parsed type will see it here first.
TEST_F(RoutingDBTest, FilesOfRealShapeAtTheirByteBudgetAreWithinTheirParseBudget) {
  // An index of superblock entries as a commit writes them, and a
  // superblock of small cells (eight blocks in one table), each filled to
  // its byte budget: both are read in full.
  RCellIndex index;
  index.set_version(kIndexFormatVersion);
  RCellSuperblockEntry superblock_entry;
  superblock_entry.set_int_1(0);
  superblock_entry.set_int_2(0);
  superblock_entry.set_name("0-0-z9-a");
  superblock_entry.add_bytes_4("region-1");
  superblock_entry.add_bytes_4("region-2");
  superblock_entry.set_min_format(kConvertedCellFormat);
  superblock_entry.set_max_format(kConvertedCellFormat);
  RCellSuperblock superblock;
  RCellEntry cell;
  cell.set_format(kConvertedCellFormat);
  *cell.mutable_header() = Header(9, 8);
  cell.add_bytes_7("region-1");
  // Each entry adds its tag and a length of one or two bytes.
  auto framed_size = [](const auto& m) {
    // A message of 100 bytes counts as 102 and one of 200 as 203. Two length bytes reach up to
    // 16383, far more than these entries need, and the size checks after serialising catch any
    // error in the sum.
    const size_t n = m.ComputeByteSize();
    return n + (n < 128 ? 2 : 3);
  };
  size_t index_bytes = index.ComputeByteSize();
  // The margin of 64 has to cover one more framed entry, since the condition is tested before the
  // entry is added. The sum starts with the size of the version field already in the index.
  for (int i = 0; index_bytes + 64 < kMaxIndexBytes; ++i) {
    // Gives each entry its own coordinates: i = 1234 becomes (234, 1). They share one file name,
    // which does no harm because the query below loads just the superblock at (0, 0).
    superblock_entry.set_int_1(i % 1000);
    superblock_entry.set_int_2(i / 1000);
    index_bytes += framed_size(superblock_entry);
    *index.add_superblocks() = superblock_entry;
  }
  size_t superblock_bytes = 0;
  for (int i = 0; superblock_bytes + 128 < kMaxSuperblockBytes; ++i) {
    // Gives each cell its own key while x stays below 512, the width of the level-9 grid: i = 1000
    // becomes (488, 1). The first one, (0, 0), is the cell looked up at the end.
    PrimaryKeyToProto({i % 512, i / 512, 9, 1, 1}, cell.mutable_key());
    superblock_bytes += framed_size(cell);
    *superblock.add_cells() = cell;
  }
  const std::string index_message = index.SerializeAsString();
  const std::string superblock_message = superblock.SerializeAsString();
  ASSERT_EQ(index_message.size(), index_bytes);
  ASSERT_EQ(superblock_message.size(), superblock_bytes);
  ASSERT_LE(index_bytes, kMaxIndexBytes);
  ASSERT_LE(superblock_bytes, kMaxSuperblockBytes);
  PutFile(Index(), EncodeLengthPrefixedZlib(index_message));
  PutFile(first_.Join("superblock-0-0-z9-a"), EncodeLengthPrefixedZlib(superblock_message));
  auto db = OpenStore();
  EXPECT_EQ(db->index().superblocks_size(), index.superblocks_size());
  const RCellHeader* found = nullptr;
  ASSERT_TRUE(db->FindRCellHeader(0, 0, 9, 1, &found).ok());
  ASSERT_NE(found, nullptr);
  // The eight blocks come from the header, not from the key, whose block count is 1, so this shows
  // that the nested header was read too.
  EXPECT_EQ(found->segment_table().block_start_size(), 8);
}

// The change itself succeeds and the size is checked at commit time, so the failure has to undo
// everything pending, including a good superblock that was written along with the oversized one.
TEST_F(RoutingDBTest, ACommitBeyondAFilesBudgetFailsAndKeepsTheLastOne) {
  // Written, either file could not be read back.
  const struct {
    const char* name;
    std::function<Status(RoutingDB*)> change;
  } cases[] = {
      {"superblock", [](RoutingDB* db) {
         RCellHeader big = Header(9, 1);
         // One string as long as the whole budget: its tag and length alone push the message over
         // the limit.
         big.add_data_file_ids(std::string(kMaxSuperblockBytes, 'x'));
         return db->SetRCellHeader({3, 4, 9, 1, 1}, big);
       }},
      {"index", [](RoutingDB* db) {
         wendric::RoutileDatasetMetadata m;
         m.set_dataset_id(2);
         // The dataset has to be added first, because a region version for an unknown dataset is
         // refused and the commit would never be reached.
         VZD_RETURN_IF_ERROR(db->AddRoutileDataset(m));
         return db->SetRegionDataVersion(std::string(kMaxIndexBytes, 'r'), 2);
       }},
  };
  const Key key{3, 4, 9, 1, 1};
  for (const auto& c : cases) {
    auto db = OpenStore();
    ASSERT_TRUE(db->SetRCellHeader(key, Header(9, 1)).ok());
    ASSERT_TRUE(db->WriteAll().ok());
    // Taken anew in each round, since a further commit of the same cell moves its superblock to
    // the other file name.
    const std::set<std::string> committed = FileNames(first_.path());
    ASSERT_TRUE(c.change(db.get()).ok()) << c.name;
    // A cell in another superblock, whose file the failed commit takes back.
    ASSERT_TRUE(db->SetRCellHeader({40, 40, 9, 1, 1}, Header(9, 1)).ok());
    const Status s = db->WriteAll();
    EXPECT_EQ(s.code(), common::kUnknown) << c.name;
    EXPECT_EQ(s.logged_code(), 2046) << c.name;
    EXPECT_EQ(FileNames(first_.path()), committed) << c.name;
    // Must come before the open. In a plain assignment the new store would be opened while the old
    // one still holds the roots, and the open would be refused with 2045.
    db.reset();
    db = OpenStore();
    const RCellHeader* found = nullptr;
    ASSERT_TRUE(db->FindRCellEntryHeader(key, &found).ok());
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->data_file_ids_size(), 0) << c.name;
    EXPECT_EQ(db->index().superblocks_size(), 1) << c.name;
    EXPECT_EQ(db->index().regions_size(), 0) << c.name;
    db.reset();
  }
}

// The index content is damaged on purpose: had the store treated a failed open of the file as
// damage, it would have wiped the root. A passing fault such as too many open files must not cost
// the user the stored data.
TEST_F(RoutingDBTest, ReadFailureOtherThanDamageIsReturnedAndDeletesNothing) {
  PutFile(Index(), "damaged");
  for (int error : {EIO, EMFILE}) {
    FaultInjectingSyscalls sys;
    sys.FailCall(Op::kOpen, 0, error);
    std::shared_ptr<RoutingDB> db;
    common::Status s = RoutingDB::Open(first_.path(), second_.path(), &db, sys);
    EXPECT_EQ(s.code(), common::kUnknown);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(FileNames(first_.path()), std::set<std::string>{"index"});
  }
}

TEST_F(RoutingDBTest, SecondStoreOnOneRootIsRefusedUntilTheFirstIsGone) {
  auto db = OpenStore();
  ScopedTempDir other;
  std::shared_ptr<RoutingDB> second;
  // Either root, also reached through another spelling of the path.
  const std::pair<std::string, std::string> kRoots[] = {
      {first_.path(), other.path()},
      {other.path(), second_.path() + "/"},
      {first_.path() + "/../" + std::filesystem::path(first_.path()).filename().string(),
       other.path()}};
  for (const auto& r : kRoots) {
    common::Status s = RoutingDB::Open(r.first, r.second, &second);
    EXPECT_EQ(s.code(), common::kUnknown);
    EXPECT_EQ(s.logged_code(), 2045);
    EXPECT_NE(s.error().find("routing store already open"), std::string::npos);
    EXPECT_EQ(second, nullptr);
  }
  db.reset();
  EXPECT_TRUE(RoutingDB::Open(first_.path(), second_.path(), &second).ok());
}

// The holder keeps a weak pointer, so both shared pointers have to go before Acquire opens the
// store again. The old address is not compared with the new one, because a new store may be
// allocated at the same place.
TEST_F(RoutingDBTest, HolderSharesTheLiveStoreAndReopensAfterwards) {
  RoutingStoreHolder holder(first_.path(), second_.path());
  std::shared_ptr<RoutingDB> a, b;
  ASSERT_TRUE(holder.Acquire(&a).ok());
  ASSERT_TRUE(holder.Acquire(&b).ok());
  EXPECT_EQ(a, b);
  const RoutingDB* first = a.get();
  a.reset();
  b.reset();
  ASSERT_TRUE(holder.Acquire(&a).ok());
  EXPECT_NE(a, nullptr);
  (void)first;
}

// A commit writes a changed superblock under the other suffix, switches the index to it and then
// removes the old file. The file named by the index on disk is thus never the one being written,
// and after each commit just one generation is left.
TEST_F(RoutingDBTest, SuperblockGenerationsAlternate) {
  auto db = OpenStore();
  const Key key{3, 4, 9, 1, 1};
  const char* kNames[] = {"superblock-3-4-z9-a", "superblock-3-4-z9-b", "superblock-3-4-z9-a"};
  for (int i = 0; i < 3; ++i) {
    RCellHeader h = Header(9, 1);
    h.set_intake_time(i + 1);
    ASSERT_TRUE(db->SetRCellHeader(key, h).ok());
    ASSERT_TRUE(db->WriteAll().ok());
    EXPECT_EQ(FileNames(first_.path()), (std::set<std::string>{"index", kNames[i]})) << i;
  }
  // A new store reads the last commit back.
  db.reset();
  db = OpenStore();
  const RCellHeader* found = nullptr;
  ASSERT_TRUE(db->FindRCellEntryHeader(key, &found).ok());
  ASSERT_NE(found, nullptr);
  // The third commit stored intake time 3, so this value shows that the reused "-a" name holds the
  // new content and not that of the first commit.
  EXPECT_EQ(found->intake_time(), 3);
  EXPECT_EQ(db->index().superblocks(0).name(), "3-4-z9-a");
}

// The index entry sums up its cells so that queries can pass over a superblock without reading its
// file: the range of formats, the set of region ids, and the coverage level when it is coarser
// than the superblock level.
TEST_F(RoutingDBTest, IndexEntryDescribesItsSuperblock) {
  auto db = OpenStore();
  ASSERT_TRUE(db->SetRCellHeader({0, 0, 10, 1, 1}, Header(10, 1, 8)).ok());
  ASSERT_TRUE(db->UpdateEntryString("r2", {0, 0, 10, 1, 1}).ok());
  ASSERT_TRUE(db->UpdateEntryString("r1", {0, 0, 10, 1, 1}).ok());
  ASSERT_TRUE(db->UpdateEntryString("r1", {0, 0, 10, 1, 1}).ok());  // already there
  RCellEntry* e;
  ASSERT_TRUE(db->FindOrCreateRCellEntry({0, 0, 10, 1, 1}, false, &e).ok());
  EXPECT_EQ(e->bytes_7_size(), 2);
  // Changes the pending entry in place. SetRCellHeader gave both cells of this superblock format
  // 11, so lowering one to 7 makes the smallest and largest format differ.
  e->set_format(7);
  // Level 12 is three levels below the superblock level 9, so (6, 6) shifts right by 3 to
  // superblock (0, 0).
  ASSERT_TRUE(db->SetRCellHeader({6, 6, 12, 1, 1}, Header(12, 1, 10)).ok());  // same superblock
  ASSERT_TRUE(db->SetRCellHeader({9, 9, 9, 1, 1}, Header(9, 1, 10)).ok());
  ASSERT_TRUE(db->WriteAll().ok());
  ASSERT_EQ(db->index().superblocks_size(), 2);
  const RCellSuperblockEntry& a = db->index().superblocks(0);
  EXPECT_EQ(a.int_1(), 0);
  EXPECT_EQ(a.min_format(), 7);
  EXPECT_EQ(a.max_format(), 11);
  ASSERT_EQ(a.bytes_4_size(), 2);
  // The regions were added as r2, r1, r1, but the entry lists them once each and in sorted order.
  EXPECT_EQ(a.bytes_4(0), "r1");
  EXPECT_EQ(a.int_8(), 8);  // coverage 8 under level 9
  const RCellSuperblockEntry& b = db->index().superblocks(1);
  EXPECT_FALSE(b.has_int_8());  // coverage 10
  EXPECT_EQ(db->index().version(), 8);
  EXPECT_EQ(db->index().int_2(), 9);
}

// A superblock that has lost its last cell is not written as an empty file: its index entry goes,
// and then the old file goes because nothing names it any more.
TEST_F(RoutingDBTest, EmptiedSuperblockLeavesIndexAndDisk) {
  auto db = OpenStore();
  ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 1)).ok());
  ASSERT_TRUE(db->WriteAll().ok());
  ASSERT_TRUE(db->DeleteRCell({1, 1, 9, 1, 1}).ok());
  ASSERT_TRUE(db->WriteAll().ok());
  EXPECT_EQ(db->index().superblocks_size(), 0);
  EXPECT_EQ(FileNames(first_.path()), std::set<std::string>{"index"});
}

// One store may use a single directory for both roots without clashing with itself. Cleanup then
// has to recognise data files by name, or it would delete them as files the index does not
// mention; here not a single cell refers to the kept file.
TEST_F(RoutingDBTest, CleanupKeepsDataFilesInASharedRoot) {
  std::shared_ptr<RoutingDB> db;
  ASSERT_TRUE(RoutingDB::Open(first_.path(), first_.path(), &db).ok());
  PutFile(first_.Join("rgraph-01.data"), "d");
  PutFile(first_.Join("stray"), "x");
  ASSERT_TRUE(db->CleanupUnusedFiles().ok());
  EXPECT_EQ(FileNames(first_.path()), std::set<std::string>{"rgraph-01.data"});
}

TEST_F(RoutingDBTest, WipeOfOneSharedRootScansItOnce) {
  FaultInjectingSyscalls sys;
  std::shared_ptr<RoutingDB> db;
  ASSERT_TRUE(RoutingDB::Open(first_.path(), first_.path(), &db, sys).ok());
  PutFile(first_.Join("rgraph-01.data"), "d");
  ASSERT_TRUE(db->DeleteAllData().ok());
  // Counts from the start of the store, so it also shows that opening with a missing index scans
  // no directory.
  EXPECT_EQ(sys.calls(Op::kOpenDir), 1);
  EXPECT_TRUE(FileNames(first_.path()).empty());
}

// Unlink cannot remove a directory, so the first root fails. The wipe still goes on to the second
// root and reports the failure at the end, leaving as little as possible behind.
TEST_F(RoutingDBTest, WipeOfASubdirectoryReportsUnlinkAndStillScansTheSecondRoot) {
  auto db = OpenStore();
  std::filesystem::create_directory(first_.Join("sub"));
  PutFile(second_.Join("rgraph-01.data"), "d");
  common::Status s = db->DeleteAllData();
  EXPECT_EQ(s.logged_code(), 2002);
  EXPECT_NE(s.error().find("unlink"), std::string::npos);
  EXPECT_TRUE(FileNames(second_.path()).empty());
}

TEST_F(RoutingDBTest, ScanFailuresNameTheDirectory) {
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kOpenDir, 0, EACCES);
  common::Status s = ScanDirectory(sys, first_.path(), [](const std::string&) { return true; });
  EXPECT_EQ(s.logged_code(), 2003);
  EXPECT_NE(s.error().find("opendir"), std::string::npos);
  FaultInjectingSyscalls sys2;
  sys2.FailCall(Op::kReadDir, 0, EIO);
  s = ScanDirectory(sys2, first_.path(), [](const std::string&) { return true; });
  EXPECT_EQ(s.logged_code(), 2003);
  EXPECT_NE(s.error().find("readdir"), std::string::npos);
  // The directory was opened before the read failed, so it has to be closed on this path too, or
  // each failed scan would leak a descriptor.
  EXPECT_EQ(sys2.calls(Op::kCloseDir), 1);
}

TEST_F(RoutingDBTest, MissingOrDamagedSuperblockFailsItsQueries) {
  {
    auto db = OpenStore();
    ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 1)).ok());
    ASSERT_TRUE(db->SetRCellHeader({2, 1, 9, 1, 1}, Header(9, 1)).ok());
    ASSERT_TRUE(db->WriteAll().ok());
  }
  // The store that wrote these files is gone by now, so the new one has no cached superblocks and
  // must go to the disk.
  std::filesystem::remove(first_.Join("superblock-1-1-z9-a"));
  // The framing is valid and the message is not: two bytes with the top bit set begin a number
  // that never ends. That is why the query below gives 2044 and not 2043.
  PutFile(first_.Join("superblock-2-1-z9-a"), EncodeLengthPrefixedZlib("\xff\xff"));
  auto db = OpenStore();
  const RCellHeader* h;
  // A lost file is an error, unlike a cell that is simply not stored, for which the call succeeds
  // with a null header. Callers can thus tell missing data from an empty place.
  EXPECT_EQ(db->FindRCellHeader(1, 1, 9, 1, &h).code(), common::kNotFound);
  EXPECT_EQ(db->FindRCellHeader(2, 1, 9, 1, &h).logged_code(), 2044);
  EXPECT_EQ(db->ForEachRCell([](const Key&, const RCellHeader&) { return true; }).code(),
            common::kNotFound);
  // The damaged file stays on disk.
  EXPECT_TRUE(std::filesystem::exists(first_.Join("superblock-2-1-z9-a")));
}

TEST_F(RoutingDBTest, FindRCellHeaderPrefersMoreBlocksAndTheFirstOnTies) {
  auto db = OpenStore();
  RCellHeader a = Header(10, 2), b = Header(11, 3), c = Header(12, 3);
  a.set_intake_time(1);
  b.set_intake_time(2);
  c.set_intake_time(3);
  // Same x, y and version, different levels: all in superblock (0, 0).
  ASSERT_TRUE(db->SetRCellHeader({0, 0, 10, 5, 2}, a).ok());
  ASSERT_TRUE(db->SetRCellHeader({0, 0, 11, 5, 3}, b).ok());
  ASSERT_TRUE(db->SetRCellHeader({0, 0, 12, 5, 3}, c).ok());
  const RCellHeader* found;
  // The level only serves to find the superblock and is not compared with the cells: a query on
  // level 10 returns the level-11 cell. That one beats the first with 3 blocks against 2, and the
  // equal third does not replace it.
  ASSERT_TRUE(db->FindRCellHeader(0, 0, 10, 5, &found).ok());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->intake_time(), 2);
  ASSERT_TRUE(db->FindRCellHeader(0, 0, 10, 6, &found).ok());
  EXPECT_EQ(found, nullptr);
  // On level 10 the coordinates run from 0 to 1023, so 1024 is the first value outside. Level 16
  // is refused below because the finest grid is level 15.
  common::Status s = db->FindRCellHeader(1024, 0, 10, 5, &found);
  EXPECT_EQ(s.logged_code(), 2040);
  EXPECT_EQ(db->FindRCellHeader(0, 0, 16, 5, &found).logged_code(), 2040);
}

// With superblocks on level 9, a level-7 cell shifts left by 2, so (5, 3) becomes (20, 12), the
// first corner of the 4 by 4 superblocks it covers. A level-12 cell shifts right by 3, so 1029
// becomes 128 and 2050 becomes 256.
TEST_F(RoutingDBTest, SuperblockOfACoarseCellIsShiftedLeft) {
  auto db = OpenStore();
  const RoutingDB::SuperblockCoords c = db->ToSuperblockCoords(5, 3, 7);
  EXPECT_EQ(c.x, 20);
  EXPECT_EQ(c.y, 12);
  const RoutingDB::SuperblockCoords f = db->ToSuperblockCoords(1029, 2050, 12);
  EXPECT_EQ(f.x, 128);
  EXPECT_EQ(f.y, 256);
}

TEST_F(RoutingDBTest, CoordinateVisitorFindsCoverageInANeighbouringSuperblock) {
  {
    auto db = OpenStore();
    // A level-8 cell at (1, 1): superblock (2, 2), covering level-15 points
    // [128, 256) in both coordinates, where level-9 superblocks (2, 2) to
    // (3, 3) lie.
    ASSERT_TRUE(db->SetRCellHeader({1, 1, 8, 1, 1}, Header(8, 2, 8)).ok());
    ASSERT_TRUE(db->UpdateEntryString("r", {1, 1, 8, 1, 1}).ok());
    // Pending-only check: the modified superblock's aligned square.
    int calls = 0;
    // The point lies in superblock (3, 3), as 200 shifted right by 6 is 3, while the cell is
    // stored under (2, 2). A visitor that looked just at the point's own superblock would miss it.
    ASSERT_TRUE(db->ForEachRCellAtCoordinates(200, 200, [&](int, int, int, int, int) {
                  ++calls;
                  return true;
                }).ok());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(db->WriteAll().ok());
  }
  auto db = OpenStore();
  // The stored coverage level is what tells a freshly opened store to look beyond the point's own
  // superblock.
  ASSERT_EQ(db->index().superblocks(0).int_8(), 8);
  std::vector<std::vector<int>> seen;
  ASSERT_TRUE(db->ForEachRCellAtCoordinates(255, 200, [&](int x, int y, int v, int b, int r) {
                seen.push_back({x, y, v, b, r});
                return true;
              }).ok());
  // The fourth number is 2, taken from the header's blocks, although the key says 1. The last is
  // the single region id.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 1, 1, 2, 1}}));
  seen.clear();
  // One step past the cell's edge: 255 shifted right by 7 is 1, the cell's x, and 256 gives 2.
  ASSERT_TRUE(db->ForEachRCellAtCoordinates(256, 200, [&](int x, int y, int v, int b, int r) {
                seen.push_back({x, y, v, b, r});
                return true;
              }).ok());
  EXPECT_TRUE(seen.empty());
  bool called = false;
  // The level-15 grid ends at 32767. The range check comes before any visit, so the callback must
  // not run.
  common::Status s = db->ForEachRCellAtCoordinates(32768, 0, [&](int, int, int, int, int) {
    called = true;
    return true;
  });
  EXPECT_EQ(s.logged_code(), 2040);
  EXPECT_FALSE(called);
}

TEST_F(RoutingDBTest, VisitorsFilterByRegionAndFormatAndStopEarly) {
  auto db = OpenStore();
  ASSERT_TRUE(db->SetRCellHeader({0, 0, 9, 1, 1}, Header(9, 1)).ok());
  ASSERT_TRUE(db->SetRCellHeader({1, 0, 9, 1, 1}, Header(9, 1)).ok());
  ASSERT_TRUE(db->UpdateEntryString("r", {1, 0, 9, 1, 1}).ok());
  RCellEntry* e;
  ASSERT_TRUE(db->FindOrCreateRCellEntry({0, 0, 9, 1, 1}, false, &e).ok());
  // Any format other than the converter's 11 would do to set this cell apart; the second cell
  // keeps 11 and must not be reported for conversion.
  e->set_format(3);
  ASSERT_TRUE(db->WriteAll().ok());
  std::vector<int> xs;
  auto collect = [&](const Key& k, const RCellHeader&) {
    xs.push_back(k.x);
    return true;
  };
  ASSERT_TRUE(db->ForEachRCellInRegion("r", collect).ok());
  EXPECT_EQ(xs, std::vector<int>{1});
  xs.clear();
  ASSERT_TRUE(db->ForEachRCellNeedingConversion(collect).ok());
  EXPECT_EQ(xs, std::vector<int>{0});
  xs.clear();
  ASSERT_TRUE(db->ForEachRCell([&](const Key& k, const RCellHeader&) {
                xs.push_back(k.x);
                // Returning false ends the visit after the first cell, and the call still counts
                // as a success.
                return false;
              }).ok());
  EXPECT_EQ(xs.size(), 1u);
  // Not committed: the query below must already see the region gone from the pending copy.
  ASSERT_TRUE(db->RemoveRegionFromRCells("r").ok());
  xs.clear();
  ASSERT_TRUE(db->ForEachRCellInRegion("r", collect).ok());
  EXPECT_TRUE(xs.empty());
}

// Deleting takes a modifiable copy of the superblock before it looks for the cell, so even a
// delete that finds nothing leaves a pending superblock, and IsEmpty then says no. Adding a region
// to an absent cell, by contrast, is an error.
TEST_F(RoutingDBTest, DeletingAnAbsentCellStillMakesTheModifiedCopy) {
  auto db = OpenStore();
  bool empty = false;
  ASSERT_TRUE(db->DeleteRCell({0, 0, 9, 1, 1}).ok());
  db->IsEmpty(&empty);
  EXPECT_FALSE(empty);
  EXPECT_EQ(db->UpdateEntryString("r", {0, 0, 9, 1, 1}).logged_code(), 2025);
}

TEST_F(RoutingDBTest, DatasetsAndRegionVersionsArePendingUntilCommit) {
  auto db = OpenStore();
  wendric::RoutileDatasetMetadata m;
  m.set_dataset_id(4);
  m.mutable_tiling_metadata()->set_level(12);
  ASSERT_TRUE(db->AddRoutileDataset(m).ok());
  // A dataset that is only pending takes region versions.
  ASSERT_TRUE(db->SetRegionDataVersion("r", 4).ok());
  common::Status s = db->SetRegionDataVersion("r", 5);
  EXPECT_EQ(s.code(), common::kNotFound);
  EXPECT_EQ(s.logged_code(), 2025);
  ASSERT_TRUE(db->WriteAll().ok());
  ASSERT_EQ(db->index().datasets_size(), 1);
  // The value was never set directly: it is copied from the tiling level in the metadata.
  EXPECT_EQ(db->index().datasets(0).grid_zoom(), 12);
  ASSERT_EQ(db->index().regions_size(), 1);
  EXPECT_EQ(db->index().regions(0).int_2(), 4);
  ASSERT_TRUE(db->DeleteDataset(4).ok());
  DatasetEntry d;
  // The index in memory still lists the dataset until the commit, so the lookup has to consult the
  // pending deletion first.
  EXPECT_EQ(db->GetDatasetEntry(4, &d).code(), common::kNotFound);
  ASSERT_TRUE(db->DeleteRegionDataVersion("r").ok());
  ASSERT_TRUE(db->WriteAll().ok());
  EXPECT_EQ(db->index().datasets_size(), 0);
  EXPECT_EQ(db->index().regions_size(), 0);
}

// An index entry may lack the grid zoom. Opening the store fills it in from the metadata, so
// readers need not handle the gap.
TEST_F(RoutingDBTest, IndexDatasetWithoutTilingValueGetsItFromItsMetadata) {
  {
    RCellIndex index;
    index.set_version(8);
    DatasetEntry* d = index.add_datasets();
    d->set_dataset_id(2);
    d->mutable_routile_metadata()->mutable_tiling_metadata()->set_level(13);
    PutFile(Index(), EncodeLengthPrefixedZlib(index.SerializeAsString()));
  }
  auto db = OpenStore();
  DatasetEntry d;
  ASSERT_TRUE(db->GetDatasetEntry(2, &d).ok());
  EXPECT_EQ(d.grid_zoom(), 13);
  // The index is the one file read so far; no query has loaded a superblock.
  EXPECT_EQ(db->stats().files_parsed, 1);
  EXPECT_GT(db->stats().bytes_read, 0);
}

// The commit fails after the new superblock file is written and before the index is replaced. The
// old index and the file it names must then still be a complete store, and the new file must not
// stay behind as a stray.
TEST_F(RoutingDBTest, FailedIndexWriteDropsThePendingChangesAndKeepsTheOldIndex) {
  {
    auto db = OpenStore();
    ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 1)).ok());
    ASSERT_TRUE(db->WriteAll().ok());
  }
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string old_index = contents(Index());
  const std::string old_superblock = contents(first_.Join("superblock-1-1-z9-a"));
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kSyncFs, 0, EIO);  // the first root's sync before the index
  auto db = OpenStore(sys);
  ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 3)).ok());
  common::Status s = db->WriteAll();
  EXPECT_EQ(s.logged_code(), 2004);
  EXPECT_NE(s.error().find("dirsync"), std::string::npos);
  bool empty = true;
  db->IsEmpty(&empty);
  const RCellHeader* h;
  ASSERT_TRUE(db->FindRCellHeader(1, 1, 9, 1, &h).ok());
  // The change set 3 blocks and the committed cell has 1, so reading 1 shows that the pending
  // superblock was dropped and the old file loaded again.
  EXPECT_EQ(HeaderBlockCount(*h), 1);
  // The old superblock file is what the index names, kept byte for byte;
  // the failed commit's new one is taken back.
  EXPECT_EQ(db->index().superblocks(0).name(), "1-1-z9-a");
  EXPECT_FALSE(std::filesystem::exists(first_.Join("superblock-1-1-z9-b")));
  EXPECT_EQ(FileNames(first_.path()), (std::set<std::string>{"index", "superblock-1-1-z9-a"}));
  EXPECT_EQ(old_index, contents(Index()));
  EXPECT_EQ(old_superblock, contents(first_.Join("superblock-1-1-z9-a")));
}

TEST_F(RoutingDBTest, ACommitFailingOnAFullDiskTakesBackTheSuperblocksItWrote) {
  // Five superblocks committed, then all five changed; the disk fills up
  // while the fourth new file is written.
  {
    auto db = OpenStore();
    for (int x = 0; x < 5; ++x) ASSERT_TRUE(db->SetRCellHeader({x, 0, 9, 1, 1}, Header(9, 1)).ok());
    ASSERT_TRUE(db->WriteAll().ok());
  }
  const std::set<std::string> committed = FileNames(first_.path());
  ASSERT_EQ(committed.size(), 6u);
  FaultInjectingSyscalls sys;
  // The position is zero-based, so this is the fourth write; three superblock files are complete
  // by then and the fourth exists in part. The rollback has to remove both kinds.
  sys.FailCall(Op::kWrite, 3, ENOSPC);
  auto db = OpenStore(sys);
  for (int x = 0; x < 5; ++x) ASSERT_TRUE(db->SetRCellHeader({x, 0, 9, 1, 1}, Header(9, 2)).ok());
  EXPECT_EQ(db->WriteAll().code(), common::CanonicalCodeOfErrno(ENOSPC));
  // The set holds the index and the five old files. Taking files back matters most on a full disk,
  // where leftovers would keep the next commit from fitting.
  EXPECT_EQ(FileNames(first_.path()), committed);
  // The next commit writes them again.
  for (int x = 0; x < 5; ++x) ASSERT_TRUE(db->SetRCellHeader({x, 0, 9, 1, 1}, Header(9, 2)).ok());
  ASSERT_TRUE(db->WriteAll().ok());
  const RCellHeader* h;
  ASSERT_TRUE(db->FindRCellHeader(4, 0, 9, 1, &h).ok());
  EXPECT_EQ(HeaderBlockCount(*h), 2);
}

// The harder half of a failed index write: the rename has happened, so the disk already names the
// new superblock file although the commit reports failure. Rolling back to the old index in memory
// would delete or overwrite a file that the disk still needs.
TEST_F(RoutingDBTest, IndexRenamedButNotSyncedIsReadBackSoItsFilesSurvive) {
  {
    auto db = OpenStore();
    ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 1)).ok());
    ASSERT_TRUE(db->WriteAll().ok());
  }
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kSyncFs, 1, EIO);  // the directory sync after the rename
  auto db = OpenStore(sys);
  ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 2)).ok());
  EXPECT_EQ(db->WriteAll().logged_code(), 66);
  // The index on disk names "-b"; the store follows it.
  EXPECT_EQ(db->index().superblocks(0).name(), "1-1-z9-b");
  ASSERT_TRUE(db->SetRCellHeader({1, 1, 9, 1, 1}, Header(9, 3)).ok());
  ASSERT_TRUE(db->WriteAll().ok());
  // The store had taken "-b" as current, so this commit wrote "-a". Had it still believed in "-a",
  // it would have overwritten the file "-b" that the index on disk was naming.
  EXPECT_EQ(db->index().superblocks(0).name(), "1-1-z9-a");
  db.reset();
  db = OpenStore();
  const RCellHeader* h;
  ASSERT_TRUE(db->FindRCellHeader(1, 1, 9, 1, &h).ok());
  EXPECT_EQ(HeaderBlockCount(*h), 3);
}

TEST(StoreKeysTest, TextsAndConversions) {
  // The level, 12 here, does not appear in the text; the number after the letter l is the block
  // count.
  EXPECT_EQ(PrimaryKeyText({3, 4, 12, 7, 2}), "3:4 v7 l2");
  // Packs three fields: 2 in the top two bits, 1234 in the next fifteen and 567 in the lowest
  // fifteen. The text puts the low field before the middle one, hence 2-567:1234.
  const uint32_t id = 2u << 30 | 1234u << 15 | 567u;
  EXPECT_EQ(CellIdText(id), "2-567:1234");
  EXPECT_EQ(SegmentIdText({id, 9}), "2-567:1234,9");
  std::ostringstream os;
  os << SegmentId{id, 9};
  EXPECT_EQ(os.str(), "2-567:1234,9");
  RoutilePrimaryKeyProto p;
  PrimaryKeyToProto({3, 4, 12, 7, 2}, &p);
  EXPECT_TRUE(PrimaryKeyFromProto(p) == (Key{3, 4, 12, 7, 2}));
  EXPECT_TRUE(PrimaryKeyFromProto(RoutilePrimaryKeyProto()) == Key{});
  EXPECT_EQ(RelatedSegmentKind(1), 0);
  EXPECT_EQ(RelatedSegmentKind(22), 1);
  EXPECT_EQ(RelatedSegmentKind(5), 2);
}

TEST(StoreKeysTest, LatLngRectTurnsMinusPiIntoPi) {
  auto rect = [](double lng_lo, double lng_hi) {
    uint8_t bytes[32];
    // The order in the stored bytes is low and high latitude, then low and high longitude, as four
    // doubles of 8 bytes.
    const double v[4] = {0.1, 0.2, lng_lo, lng_hi};
    memcpy(bytes, v, 32);  // little-endian machines only, like the format
    return DecodeLatLngRect(bytes);
  };
  const double pi = M_PI;
  EXPECT_EQ(rect(-pi, 1.0).lng().lo(), pi);
  EXPECT_EQ(rect(-pi, 1.0).lng().hi(), 1.0);
  // Minus pi and pi are the same meridian, so a lone minus pi is rewritten. The pair is the
  // exception, as it means the full circle: turning its low end too would leave a single point at
  // pi.
  EXPECT_EQ(rect(-pi, pi).lng().lo(), -pi);
  EXPECT_EQ(rect(1.0, -pi).lng().hi(), pi);
  EXPECT_EQ(rect(0.5, 1.0).lat().lo(), 0.1);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
