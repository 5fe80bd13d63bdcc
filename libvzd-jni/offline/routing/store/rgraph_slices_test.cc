// Slice reading over real data files: crafted headers, the open-file
// cache, the slice cache and the two prefetch streams.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <random>

#include "alloc/allocation_probe.h"

#include "offline/common/compression/compression.h"
#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/key_record.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/testing/store_test_files.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::FaultInjectingSyscalls;
using common::testing_support::Op;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;

constexpr int kDataset = 5;

// Three blocks with a routile each; block 0's raw bytes compress well.
const wendric::RoutilesForCell& ThreeBlockCell(TestCellBuilder* cell) {
  // Only block 0 has enough repeated bytes to be worth compressing, which gives the fixture both a
  // zlib slice and plain ones.
  for (int b = 0; b < 3; ++b) {
    testing_support::TestBlock& block = cell->Block(b);
    const int p = block.AddPolyline({{100 * b, 200}, {100 * b + 10, 210}});
    block.AddSegment(p);
    block.AddSegment(p, true);
    block.routile()->set_bytes_8(b == 0 ? std::string(5000, 'a') : "block " + std::to_string(b));
  }
  return cell->Finish();
}

// Builds a store with one committed cell at (3, 4). Each test works on header_, a copy it can
// change without touching the store, and on two slice indexes found in it: one compressed, one
// plain with a checksum.
class SliceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.AddDataset(kDataset, 10, 3).ok());
    TestCellBuilder cell(3, 4, 10, 6);
    ASSERT_TRUE(store_.AddCell(kDataset, ThreeBlockCell(&cell), 3).ok());
    ASSERT_TRUE(store_.Commit().ok());
    header_ = *store_.Header(3, 4, 10, kDataset);
    for (int i = 0; i < header_.slices_size(); ++i) {
      const RCellSliceProto& s = header_.slices(i);
      if (s.kind() == 1 && compressed_ < 0) compressed_ = i;
      if (s.kind() == 0 && s.has_fixed32_6() && plain_ < 0) plain_ = i;
    }
    ASSERT_GE(compressed_, 0);
    ASSERT_GE(plain_, 0);
  }
  std::unique_ptr<GlobalRGraph> Graph(common::Syscalls& sys = common::DefaultSyscalls()) {
    auto graph = store_.NewGraph(sys);
    uint32_t slot;
    EXPECT_TRUE(graph->RegisterDataset(kDataset, &slot).ok());
    return graph;
  }
  std::string Path(int file) const {
    return RGraphDataPath(header_.data_file_ids(file), store_.data_dir());
  }

  TestGraphStore store_;
  RCellHeader header_;
  int compressed_ = -1;
  int plain_ = -1;
};

// Each case changes one thing in a copy of the good header and reads through a fresh graph, so no
// open file carries over. 2000 stands for a bad header reference, 2050 for a bad range or read,
// 2051 for key, cipher or checksum trouble, 2052 for decompression and 2053 for a failed open.
TEST_F(SliceTest, CraftedHeaders) {
  const struct {
    const char* name;
    std::function<void(RCellHeader*, int plain, int compressed, int* slice)> craft;
    int code;
    int logged_code;
  } kCases[] = {
      {"plain slice", [](RCellHeader*, int p, int, int* s) { *s = p; }, 0, 0},
      {"compressed slice", [](RCellHeader*, int, int c, int* s) { *s = c; }, 0, 0},
      {"compression 3 is stored, its CRC holds",
       [](RCellHeader* h, int p, int, int* s) {
         // Value 3 has no decoder and is taken as stored bytes, so the length stays end minus
         // start and the CRC is still checked.
         h->mutable_slices(p)->set_kind(static_cast<RCellSliceProto::Kind>(3));
         *s = p;
       },
       0, 0},
      {"compression 3 with a wrong CRC",
       [](RCellHeader* h, int p, int, int* s) {
         h->mutable_slices(p)->set_kind(static_cast<RCellSliceProto::Kind>(3));
         h->mutable_slices(p)->set_fixed32_6(h->slices(p).fixed32_6() ^ 1);
         *s = p;
       },
       2, 2051},
      {"a wrong CRC on a compressed slice is not checked",
       [](RCellHeader* h, int, int c, int* s) {
         // Only stored slices have their CRC compared; a zlib slice is held to its declared size
         // instead, as the next case shows.
         h->mutable_slices(c)->set_fixed32_6(12345);
         *s = c;
       },
       0, 0},
      {"plain size one too large",
       [](RCellHeader* h, int, int c, int* s) {
         h->mutable_slices(c)->set_int64_5(h->slices(c).int64_5() + 1);
         *s = c;
       },
       2, 2052},
      {"compressed stream cut short",
       [](RCellHeader* h, int, int c, int* s) {
         // The file key has no tag to check, so the lost byte shows only when the stream is
         // inflated: 2052, not 2051.
         h->mutable_slices(c)->set_end_offset(h->slices(c).end_offset() - 1);
         *s = c;
       },
       2, 2052},
      {"zlib stream read as xz",
       [](RCellHeader* h, int, int c, int* s) {
         h->mutable_slices(c)->set_kind(RCellSliceProto::SLICE_KIND_2);
         *s = c;
       },
       2, 2052},
      {"plain size beyond the cap",
       [](RCellHeader* h, int, int c, int* s) {
         h->mutable_slices(c)->set_int64_5(int64_t{1} << 40);
         *s = c;
       },
       2, 2052},
      {"slice key of 15 bytes",
       [](RCellHeader* h, int p, int, int* s) {
         // Setting bytes_7 switches this slice to GCM, so the bad length is met in that branch;
         // the next case meets it in the CTR branch.
         h->mutable_slices(p)->set_bytes_7(std::string(15, 'k'));
         *s = p;
       },
       2, 2051},
      {"file key of 15 bytes",
       [](RCellHeader* h, int p, int, int* s) {
         *s = p;
         h->set_bytes_16(h->slices(p).file_index(), std::string(15, 'k'));
       },
       2, 2051},
      {"no file key",
       [](RCellHeader* h, int p, int, int* s) {
         h->clear_bytes_16();
         *s = p;
       },
       2, 2051},
      {"end past the file",
       [](RCellHeader* h, int p, int, int* s) {
         h->mutable_slices(p)->set_end_offset(h->slices(p).end_offset() + (int64_t{1} << 40));
         *s = p;
       },
       2, 2050},
      {"end before start",
       [](RCellHeader* h, int p, int, int* s) {
         h->mutable_slices(p)->set_end_offset(h->slices(p).start_offset() - 1);
         *s = p;
       },
       2, 2050},
      {"upper-case file id",
       [](RCellHeader* h, int p, int, int* s) {
         *s = p;
         h->set_data_file_ids(h->slices(p).file_index(), "0123456789ABCDEF");
       },
       2, 2000},
      {"file id that leaves the directory",
       [](RCellHeader* h, int p, int, int* s) {
         *s = p;
         // Exactly 16 characters, so the length test lets it through and the character test must
         // stop it.
         h->set_data_file_ids(h->slices(p).file_index(), "../../0123456789");
       },
       2, 2000},
      {"slice index past the slices",
       [](RCellHeader* h, int, int, int* s) { *s = h->slices_size(); }, 2, 2000},
      {"file index past the files",
       [](RCellHeader* h, int p, int, int* s) {
         h->mutable_slices(p)->set_file_index(7);
         *s = p;
       },
       2, 2000},
      {"missing data file",
       [](RCellHeader* h, int p, int, int* s) {
         *s = p;
         // A well-formed id passes every header check and fails only at open, which is why this
         // case alone gives code 5.
         h->set_data_file_ids(h->slices(p).file_index(), "0123456789abcdef");
       },
       5, 2053},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RCellHeader h(header_);
    int slice = -1;
    c.craft(&h, plain_, compressed_, &slice);
    auto graph = Graph();
    SliceBuffer out;
    common::Status s = graph->ReadSlice(h, slice, &out);
    EXPECT_EQ(s.code(), c.code);
    if (c.code != 0) {
      EXPECT_EQ(s.logged_code(), c.logged_code);
      EXPECT_FALSE(out.read);
    } else {
      ASSERT_TRUE(out.read);
      // A compressed slice declares its plain size in int64_5. Any other has no tag here, so its
      // plain length equals its stored length.
      EXPECT_EQ(out.length, h.slices(slice).kind() == 1
                                ? h.slices(slice).int64_5()
                                : h.slices(slice).end_offset() - h.slices(slice).start_offset());
    }
    if (c.code == 5) {
      EXPECT_NE(s.error().find("open"), std::string::npos) << s.error();
    }
  }
}

// The decoder has to grow its output with the data: reserving the declared size up front is what
// the peak limit of 4 << 20 bytes is there to catch.
TEST_F(SliceTest, ASliceClaimingTheLargestSizeCostsAboutWhatItHolds) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  // 64 KiB of noise, compressed: either stream gives 64 KiB, and the slice
  // claims the most a slice may declare, within what deflate could give.
  std::mt19937 rng(5);
  std::string noise(64 << 10, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const struct {
    int kind;
    std::string stream;
  } kCases[] = {
      {1, common::ZlibCompress(noise.data(), noise.size())},
      {2, common::XzCompress(noise.data(), noise.size(), 6)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    // Otherwise the claim could be refused as impossible for the stream's size, with nothing
    // decoded. Deflate can give about 1032 bytes for one, so 64 KiB of stream allows roughly 64
    // MiB.
    ASSERT_LE(kMaxSliceBytes, static_cast<int64_t>(common::MaxInflatedSize(c.stream.size())));
    // The file key at zero counter is its own inverse: enciphering is the
    // same keystream as deciphering.
    const std::string key = common::MakeZeroString(16);
    auto cipher = common::MakeAesCtrDecryptor(key, common::MakeZeroString(12));
    ASSERT_TRUE(cipher.ok());
    std::string file = c.stream;
    uint8_t* p = reinterpret_cast<uint8_t*>(&file[0]);
    // Position 0 here matches the start offset of 0 set below; ReadSlice deciphers from the
    // slice's start, so another offset would not undo this.
    ASSERT_TRUE((*cipher)->Decrypt(0, file.size(), file.size(), p, p).ok());
    // Fifteen characters and the kind's digit make the 16 hex digits that IsDataFileId asks for.
    const std::string id = "00000000000000c" + std::to_string(c.kind);
    testing_support::PutFile(RGraphDataPath(id, store_.data_dir()), file);
    RCellHeader h;
    h.add_data_file_ids(id);
    h.add_bytes_16(key);
    RCellSliceProto* slice = h.add_slices();
    slice->set_file_index(0);
    slice->set_start_offset(0);
    slice->set_end_offset(static_cast<int64_t>(file.size()));
    slice->set_kind(static_cast<RCellSliceProto::Kind>(c.kind));
    slice->set_int64_5(kMaxSliceBytes);
    auto graph = Graph();
    {
      SliceBuffer out;
      orv_testing::AllocationProbe probe;
      const common::Status s = graph->ReadSlice(h, 0, &out);
      // 2052 shows that the bytes were deciphered and the decoder itself gave up, 64 KiB being
      // less than the claim.
      EXPECT_EQ(s.logged_code(), 2052);
      EXPECT_FALSE(out.read);
      EXPECT_LT(probe.peak_bytes(), 4 << 20);
    }
    // The same slice declaring its true size reads whole.
    slice->set_int64_5(static_cast<int64_t>(noise.size()));
    SliceBuffer out;
    ASSERT_TRUE(graph->ReadSlice(h, 0, &out).ok());
    EXPECT_EQ(out.bytes, noise);
  }
}

// Both slices start at 0 of the same file and differ only in the end part of their key: -1 for the
// whole file, the end offset for the range.
TEST_F(SliceTest, WholeFileSliceIsKeyedApartFromTheSliceAtOffsetZero) {
  const int file = header_.slices(plain_).file_index();
  RCellHeader h(header_);
  // Slice "whole": the whole file; slice "first": the range of the file's
  // first slice, which starts at 0.
  int first = -1;
  for (int i = 0; i < h.slices_size(); ++i) {
    if (h.slices(i).file_index() == file && h.slices(i).start_offset() == 0) first = i;
  }
  ASSERT_GE(first, 0);
  RCellSliceProto* whole = h.add_slices();
  // Neither a start, a kind nor a CRC is set, so ReadSlice takes the whole file as stored bytes
  // and has no checksum to compare.
  whole->set_file_index(file);
  const int whole_index = h.slices_size() - 1;
  auto graph = Graph();
  RCell cell(&h, graph.get(), 0);
  graph->StopSegmentPrefetch();
  SliceBuffer* all = graph->GetSlice(&cell, whole_index, 0);
  SliceBuffer* part = graph->GetSlice(&cell, first, 0);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_NE(all, part);
  EXPECT_EQ(all->length, static_cast<int64_t>(std::filesystem::file_size(Path(file))));
  // The file key deciphers the whole file from position 0: every plain
  // slice of the file reads the same inside it.
  for (int i = 0; i < header_.slices_size(); ++i) {
    const RCellSliceProto& s = header_.slices(i);
    if (s.file_index() != file || s.kind() != 0) continue;
    SliceBuffer one;
    ASSERT_TRUE(graph->ReadSlice(header_, i, &one).ok());
    // A slice reads the same at its offset only if its keystream starts at that offset too, so
    // this checks the position given to Decrypt.
    EXPECT_EQ(memcmp(all->data() + s.start_offset(), one.data(), one.length), 0) << i;
  }
}

TEST_F(SliceTest, TruncatedFileIsAShortRead) {
  int last = -1;
  for (int i = 0; i < header_.slices_size(); ++i) {
    if (header_.slices(i).file_index() == 0) last = i;
  }
  ASSERT_GE(last, 0);
  // One byte less than the slice needs: its length now exceeds what is left after its offset by 1,
  // and the range check refuses it before any pread.
  std::filesystem::resize_file(Path(0), header_.slices(last).end_offset() - 1);
  auto graph = Graph();
  SliceBuffer out;
  common::Status s = graph->ReadSlice(header_, last, &out);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 2050);
}

TEST_F(SliceTest, ReadErrorsKeepTheirErrno) {
  FaultInjectingSyscalls sys;
  // Calls are numbered from 0 for each operation, so the three reads below fail, end early and
  // succeed in turn.
  sys.FailCall(Op::kPRead, 0, EIO);
  auto graph = Graph(sys);
  SliceBuffer out;
  common::Status s = graph->ReadSlice(header_, plain_, &out);
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.logged_code(), 2050);
  EXPECT_NE(s.error().find("pread"), std::string::npos);
  sys.FailCall(Op::kPRead, 1, 0);  // end of file at once: a short read
  s = graph->ReadSlice(header_, plain_, &out);
  EXPECT_EQ(s.logged_code(), 2050);
  EXPECT_TRUE(graph->ReadSlice(header_, plain_, &out).ok());
}

// A failed open leaves -1 in open_files_ and an unread entry in the slice cache, so neither stops
// the second try. Each GetSlice therefore costs one more open.
TEST_F(SliceTest, MissingFileIsOpenedAgainOnTheNextRead) {
  FaultInjectingSyscalls sys;
  auto graph = Graph(sys);
  RCellHeader h(header_);
  h.set_data_file_ids(h.slices(plain_).file_index(), "0123456789abcdef");
  RCell cell(&h, graph.get(), 0);
  EXPECT_EQ(graph->GetSlice(&cell, plain_, 0), nullptr);
  EXPECT_EQ(graph->first_error().code(), 5);
  EXPECT_EQ(sys.calls(Op::kOpen), 1);
  EXPECT_EQ(graph->GetSlice(&cell, plain_, 0), nullptr);
  EXPECT_EQ(sys.calls(Op::kOpen), 2);
}

TEST_F(SliceTest, OpenFilesStayBelow256) {
  // 300 empty files, each a whole-file slice of its own.
  RCellHeader h;
  for (int i = 0; i < 300; ++i) {
    char id[17];
    snprintf(id, sizeof(id), "%016x", 0xab00 + i);
    testing_support::PutFile(RGraphDataPath(id, store_.data_dir()), "");
    h.add_data_file_ids(id);
    h.add_bytes_16(common::MakeZeroString(16));
    h.add_slices()->set_file_index(i);
  }
  FaultInjectingSyscalls sys;
  auto graph = Graph(sys);
  for (int i = 0; i < 300; ++i) {
    SliceBuffer out;
    ASSERT_TRUE(graph->ReadSlice(h, i, &out).ok()) << i;
    EXPECT_EQ(out.length, 0);
    EXPECT_LE(graph->open_file_count(), 255u);
    // The 256th id goes over the limit: the 255 files before it are closed and it alone stays
    // open.
    if (i == 255) {
      EXPECT_EQ(graph->open_file_count(), 1u);
    }
  }
  EXPECT_EQ(sys.calls(Op::kOpen), 300);
  // One sweep of 255 closes. The 45 files opened from i = 255 on are still open while the graph
  // lives.
  EXPECT_EQ(sys.calls(Op::kClose), 255);
}

TEST_F(SliceTest, ReadAheadFilesAreCountedAndPrefetchedSlicesUsedOnce) {
  auto graph = Graph();
  RCell* cell = graph->GetCell(PackCellId(0, 3, 4));
  ASSERT_NE(cell, nullptr);
  const MemoryRegionProto& segments = header_.segment_table();
  const int asked = segments.block_source(2);
  // Asking for block 2 sends both streams through blocks 0 to 2, so their positions end at 3 and
  // the whole cell is cached by one call.
  SliceBuffer* entry = graph->GetSlice(cell, asked, 2);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(cell->prefetch_position(0), 3u);
  EXPECT_EQ(cell->prefetch_position(1), 3u);
  // Every slice of the cell is read: the asked one used, the others not.
  EXPECT_EQ(graph->cached_slice_count(), static_cast<size_t>(header_.slices_size()));
  // Two sums on purpose: prefetched_unused and plain_bytes_delivered count plain bytes, while
  // read_ahead_unread works in stored ones.
  int64_t total = 0, read_ahead = 0;
  for (int i = 0; i < header_.slices_size(); ++i) {
    const RCellSliceProto& s = header_.slices(i);
    const int64_t plain = s.kind() == 1 ? s.int64_5() : s.end_offset() - s.start_offset();
    total += plain;
    if (header_.bool_14(s.file_index())) read_ahead += s.end_offset() - s.start_offset();
  }
  EXPECT_EQ(graph->stats().prefetched_unused, total - entry->length);
  EXPECT_EQ(graph->stats().plain_bytes_delivered, total);
  // One file is read ahead, and its full length was booked as unread when it opened, so what
  // remains is that length less the ranges read.
  EXPECT_EQ(graph->stats().read_ahead_files, 1);
  EXPECT_EQ(graph->stats().read_ahead_unread,
            static_cast<int64_t>(std::filesystem::file_size(Path(1))) - read_ahead);
  // Taking a prefetched slice subtracts it once.
  const int node_slice =
      header_.node_table().block_source_size() > 1 ? header_.node_table().block_source(1) : 0;
  // Block 1 lies behind position 3, so this call reads nothing and only moves the slice's length
  // out of prefetched_unused.
  SliceBuffer* node = graph->GetSlice(cell, node_slice, 1);
  ASSERT_NE(node, nullptr);
  const int64_t after = graph->stats().prefetched_unused;
  EXPECT_EQ(after, total - entry->length - node->length);
  EXPECT_EQ(graph->GetSlice(cell, node_slice, 1), node);
  EXPECT_EQ(graph->stats().prefetched_unused, after);
}

TEST_F(SliceTest, FailedPrefetchGivesNullAndIsRetried) {
  FaultInjectingSyscalls sys;
  sys.FailCall(Op::kPRead, 1, EIO);  // the first prefetched slice
  auto graph = Graph(sys);
  RCell* cell = graph->GetCell(PackCellId(0, 3, 4));
  ASSERT_NE(cell, nullptr);
  const int asked = header_.segment_table().block_source(2);
  // Null although the asked slice itself was read: one failed prefetch fails the whole call.
  EXPECT_EQ(graph->GetSlice(cell, asked, 2), nullptr);
  EXPECT_EQ(graph->first_error().logged_code(), 2050);
  EXPECT_EQ(graph->cached_slice_count(), 1u);  // the asked slice itself
  // The position moves only after a successful read, so the node stream still stands at the block
  // that failed.
  EXPECT_EQ(cell->prefetch_position(0), 0u);
  const int reads = sys.calls(Op::kPRead);
  EXPECT_NE(graph->GetSlice(cell, asked, 2), nullptr);
  EXPECT_GT(sys.calls(Op::kPRead), reads);
  EXPECT_EQ(cell->prefetch_position(0), 3u);
}

// Node reads alone take the node stream to 3 while the segment stream stays at 0.
// PrefetchSegmentsForNodes then turns the segment stream on and brings the two level.
TEST_F(SliceTest, SegmentPrefetchRewindsTheNodeStream) {
  auto graph = Graph();
  RCell* cell = graph->GetCell(PackCellId(0, 3, 4));
  ASSERT_NE(cell, nullptr);
  graph->StopSegmentPrefetch();
  const NodeRecord* last = cell->Node(5);  // block 2
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(cell->prefetch_position(0), 3u);
  EXPECT_EQ(cell->prefetch_position(1), 0u);
  const size_t cached = graph->cached_slice_count();
  // Node 0 lies in block 0, so the segment stream goes to 1 and the node stream is cut from 3 to
  // 1. The kNoCell pair finds no cell and is skipped, which still counts as success.
  ASSERT_TRUE(graph->PrefetchSegmentsForNodes({{cell->id(), 0}, {kNoCell, 0}}));
  EXPECT_TRUE(graph->segment_prefetch());
  EXPECT_EQ(cell->prefetch_position(1), 1u);
  EXPECT_EQ(cell->prefetch_position(0), 1u);
  EXPECT_GT(graph->cached_slice_count(), cached);
  // The node blocks are found again, not decoded again.
  EXPECT_EQ(cell->Node(5), last);
  EXPECT_EQ(cell->prefetch_position(0), 3u);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
