// Memory-block views, the string reader and writer, the window reader and
// the caching reader.
#include <string.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/caching_reader.h"
#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/common/io/window_reader.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// The reader views the caller's string without copying it, so the string has to outlive the
// reader.
std::unique_ptr<StringReader> ReaderOver(const std::string& bytes) {
  return std::make_unique<StringReader>(MakeNoCleanupMemBlock(bytes.data(), bytes.size()));
}

TEST(MemBlocksTest, NoCleanupAndSubBlocks) {
  const std::string bytes = "0123456789";
  // Starts at index 2 and runs for 5 bytes, so it covers indexes 2 to 6.
  std::unique_ptr<MemBlock> view = MakeNoCleanupMemBlock(bytes.data() + 2, 5);
  EXPECT_EQ(bytes.data() + 2, view->data());
  EXPECT_EQ("23456", view->AsStringPiece().ToString());

  std::shared_ptr<MemBlock> parent = std::make_shared<StringDataMemBlock>(std::string("abcdefgh"));
  const char* parent_bytes = parent->data();
  std::unique_ptr<MemBlock> slice = MakeSubMemBlock(parent, parent_bytes + 3, 4);
  // One reference is the local variable, the other is held by the slice.
  EXPECT_EQ(2, parent.use_count());
  parent.reset();  // the slice keeps the parent's bytes alive
  EXPECT_EQ("defg", slice->AsStringPiece().ToString());
  EXPECT_EQ(parent_bytes + 3, slice->data());
}

TEST(StringReaderTest, RangesAndNullBuffer) {
  const std::string bytes = "0123456789";
  std::unique_ptr<StringReader> reader = ReaderOver(bytes);
  EXPECT_EQ(10, reader->Size());
  struct Case {
    int64_t offset, length;
    int logged_code;  // 9999: OK
  };
  // With 10 bytes, {4, 0} is a valid empty read but {10, 0} is refused because the offset equals
  // the size. {9, 2} fails since only 10 - 9 = 1 byte is left.
  const Case cases[] = {{0, 10, 9999}, {9, 1, 9999}, {4, 0, 9999}, {10, 0, 1},
                        {0, 11, 1},    {-1, 1, 1},   {3, -1, 1},   {9, 2, 1}};
  for (const Case& c : cases) {
    char buf[16] = {};
    EXPECT_EQ(c.logged_code, reader->Read(c.offset, c.length, buf).logged_code())
        << c.offset << "," << c.length;
    std::unique_ptr<MemBlock> block = reader->ReadBlock(c.offset, c.length);
    EXPECT_EQ(c.logged_code == 9999, block != nullptr);
    if (block != nullptr) {
      EXPECT_EQ(bytes.data() + c.offset, block->data());  // no copy
    }
  }
  // The range is valid here, so the null buffer is what gets reported, as code 0 instead of the
  // range code 1.
  EXPECT_EQ(0, reader->Read(0, 1, nullptr).logged_code());
  char buf[4];
  ASSERT_TRUE(reader->Read(3, 4, buf).ok());
  EXPECT_EQ("3456", std::string(buf, 4));
}

TEST(StringWriterTest, Appends) {
  StringWriter writer;
  ASSERT_TRUE(writer.Write("ab", 2).ok());
  ASSERT_TRUE(writer.Write("", 0).ok());
  ASSERT_TRUE(writer.Write("cde", 3).ok());
  ASSERT_TRUE(writer.Close().ok());
  EXPECT_EQ("abcde", writer.contents());
  EXPECT_EQ("abcde", writer.TakeContents());
}

// Records what it is asked for.
class CountingReader : public Reader {
 public:
  // A nonzero `shorten` makes ReadBlock return that many bytes fewer than requested, which plays
  // an inner reader that breaks the exact-length rule.
  explicit CountingReader(std::string bytes, int64_t shorten = 0)
      : bytes_(std::move(bytes)), shorten_(shorten) {}
  Status Read(int64_t offset, int64_t length, void* buffer) override {
    reads.push_back({offset, length});
    // Delegating to a StringReader gives real bytes and its codes: 1 for a bad range, 0 for a null
    // buffer.
    return StringReader(MakeNoCleanupMemBlock(bytes_.data(), bytes_.size()))
        .Read(offset, length, buffer);
  }
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override {
    block_reads.push_back({offset, length});
    if (!IsValidReadRange(offset, length, Size())) return nullptr;
    // The block points into bytes_, so it is valid only while this reader lives.
    return MakeNoCleanupMemBlock(bytes_.data() + offset, static_cast<size_t>(length - shorten_));
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

  std::vector<std::pair<int64_t, int64_t>> reads;
  std::vector<std::pair<int64_t, int64_t>> block_reads;

 private:
  std::string bytes_;
  int64_t shorten_;
};

TEST(WindowReaderTest, ShiftsAndChecksAgainstTheWindow) {
  auto inner = std::make_unique<CountingReader>(std::string(200, 'x'));
  // Taken before the move, since the window owns the reader afterwards; the pointer stays good as
  // long as the window exists.
  CountingReader* counting = inner.get();
  WindowReader window(std::move(inner), 100, 50);
  EXPECT_EQ(50, window.Size());
  char buf[64];
  ASSERT_TRUE(window.Read(0, 50, buf).ok());
  ASSERT_EQ(1u, counting->reads.size());
  EXPECT_EQ(std::make_pair(int64_t{100}, int64_t{50}), counting->reads[0]);
  // 41 is more than the 50 - 10 = 40 bytes left in the window. The inner reader does have bytes
  // 110 to 150, so only the window's own check can refuse this.
  EXPECT_EQ(42, window.Read(10, 41, buf).logged_code());
  EXPECT_EQ(42, window.Read(50, 0, buf).logged_code());
  EXPECT_EQ(42, window.Read(-1, 1, buf).logged_code());
  // Still one read: the three refused ranges never reached the inner reader.
  EXPECT_EQ(1u, counting->reads.size());
  ASSERT_NE(nullptr, window.ReadBlock(49, 1));
  EXPECT_EQ(std::make_pair(int64_t{149}, int64_t{1}), counting->block_reads.back());
  EXPECT_EQ(nullptr, window.ReadBlock(10, 41));
  EXPECT_EQ(1u, counting->block_reads.size());
}

TEST(CachingReaderTest, HitsMissesAndSeparateReaders) {
  // 1 MiB of capacity against a few bytes of data, so nothing is evicted in this test.
  CachingReaderCache cache(1 << 20);
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz";
  auto inner_a = std::make_unique<CountingReader>(bytes);
  auto inner_b = std::make_unique<CountingReader>(bytes);
  CountingReader* a_counts = inner_a.get();
  CountingReader* b_counts = inner_b.get();
  CachingReader a(&cache, std::move(inner_a));
  CachingReader b(&cache, std::move(inner_b));
  EXPECT_EQ(26, a.Size());
  {
    std::unique_ptr<MemBlock> first = a.ReadBlock(2, 5);
    std::unique_ptr<MemBlock> again = a.ReadBlock(2, 5);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("cdefg", again->AsStringPiece().ToString());
    EXPECT_EQ(first->data(), again->data());  // the cached bytes, not a copy
    std::unique_ptr<MemBlock> other = b.ReadBlock(2, 5);
    EXPECT_EQ("cdefg", other->AsStringPiece().ToString());
    // 5 bytes for the entry that `first` and `again` share, plus 5 for the one behind `other`.
    EXPECT_EQ(10, cache.pinned_bytes());  // a's entry once, however often held, and b's own
  }
  // The second ReadBlock on `a` was a hit. The same range through `b` still had to go to its own
  // inner reader, so entries are not shared between readers.
  EXPECT_EQ(1u, a_counts->block_reads.size());
  EXPECT_EQ(1u, b_counts->block_reads.size());
  char buf[8];
  ASSERT_TRUE(a.Read(2, 5, buf).ok());  // from the cache
  EXPECT_EQ("cdefg", std::string(buf, 5));
  EXPECT_EQ(1u, a_counts->block_reads.size());
  EXPECT_EQ(2u, cache.entries());
  EXPECT_EQ(10, cache.total_bytes());
  // The blocks died with the scope above, which unpins their entries but leaves them cached.
  EXPECT_EQ(0, cache.pinned_bytes());

  // Offset 26 equals the size, so even an empty range is invalid.
  EXPECT_EQ(nullptr, a.ReadBlock(26, 0));  // the inner reader refuses
  // Only 26 - 20 = 6 bytes remain, so no block comes back and Read reports code 11.
  EXPECT_EQ(11, a.Read(20, 10, buf).logged_code());
  EXPECT_EQ(0, a.Read(0, 1, nullptr).logged_code());
}

TEST(CachingReaderTest, ShortBlockFromTheInnerReader) {
  CachingReaderCache cache(1 << 20);
  CachingReader reader(&cache, std::make_unique<CountingReader>("0123456789", /*shorten=*/1));
  char buf[8];
  // The inner reader hands over 3 bytes for the 4 requested; Read reports the mismatch as code 12.
  EXPECT_EQ(12, reader.Read(0, 4, buf).logged_code());
}

// 4 MiB of capacity, 1 MiB blocks: the least recently used goes first, and a
// block a caller still holds is never evicted.
TEST(CachingReaderTest, EvictionKeepsTheMostRecentAndThePinned) {
  constexpr int64_t kMiB = 1 << 20;
  const std::string bytes(8 * kMiB, 'z');
  CachingReaderCache cache(4 * kMiB);
  auto inner = std::make_unique<CountingReader>(bytes);
  CountingReader* counts = inner.get();
  CachingReader reader(&cache, std::move(inner));

  // Each returned block is dropped at once, so nothing is pinned and the fifth read can push out
  // block 0.
  for (int i = 0; i < 5; ++i) ASSERT_NE(nullptr, reader.ReadBlock(i * kMiB, kMiB));
  EXPECT_EQ(4u, cache.entries());
  EXPECT_EQ(4 * kMiB, cache.total_bytes());
  struct Case {
    int block;
    bool cached;
  };
  // Block 0 went; 1-4 stay. (Checked newest first so that hits do not
  // reorder the ones still to check.)
  const Case cases[] = {{4, true}, {3, true}, {2, true}, {1, true}, {0, false}};
  for (const Case& c : cases) {
    // An unchanged count of inner block reads marks a hit; a miss adds one.
    const size_t before = counts->block_reads.size();
    ASSERT_NE(nullptr, reader.ReadBlock(c.block * kMiB, kMiB));
    EXPECT_EQ(c.cached, counts->block_reads.size() == before) << c.block;
  }

  // Pin block 5, then read four more: 5 survives though it is the oldest.
  std::unique_ptr<MemBlock> held = reader.ReadBlock(5 * kMiB, kMiB);
  // This loop and the next read blocks 6, 7, 0, 1 and 2. That is 5 MiB through a 4 MiB cache,
  // enough to evict block 5 if nobody held it.
  for (int i = 6; i < 8; ++i) ASSERT_NE(nullptr, reader.ReadBlock(i * kMiB, kMiB));
  for (int i = 0; i < 3; ++i) ASSERT_NE(nullptr, reader.ReadBlock(i * kMiB, kMiB));
  // Only block 5 is still held; the other blocks were released right after each check.
  EXPECT_EQ(kMiB, cache.pinned_bytes());
  const size_t before = counts->block_reads.size();
  std::unique_ptr<MemBlock> again = reader.ReadBlock(5 * kMiB, kMiB);
  EXPECT_EQ(before, counts->block_reads.size());
  EXPECT_EQ(held->data(), again->data());
  // Both holders have to go before the entry is unpinned. With nothing pinned, the total must be
  // within the capacity.
  held.reset();
  again.reset();
  EXPECT_LE(cache.total_bytes(), 4 * kMiB);
}

// Several threads over one cache, with eviction going on: every block holds
// the bytes asked for.
TEST(CachingReaderTest, SharedAcrossThreads) {
  std::string bytes(1 << 16, '\0');
  // i * 31 alone repeats every 256 bytes, so all the offsets used below would show the same data.
  // Adding i >> 8 makes the byte at 1024 * k equal 4 * k (12 for k = 3), so a block from a wrong
  // offset is noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 8));
  // Room for only five of the largest 768-byte blocks, so the threads keep forcing evictions.
  CachingReaderCache cache(4096);
  std::vector<std::unique_ptr<CachingReader>> readers;
  for (int r = 0; r < 2; ++r) readers.push_back(std::make_unique<CachingReader>(&cache, ReaderOver(bytes)));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Seeded by thread number: each thread asks for the same sequence on every run, though the
      // interleaving varies.
      std::mt19937 rng(t);
      for (int i = 0; i < 2000; ++i) {
        // The last possible byte range ends at 63 * 1024 + 768 = 65280, below the 65536 available,
        // so a null block is a real failure and not a refused range.
        const int64_t offset = (rng() % 64) * 1024;
        const int64_t length = 256 + (rng() % 3) * 256;
        std::unique_ptr<MemBlock> block = readers[rng() % 2]->ReadBlock(offset, length);
        // Counted in an atomic and checked once after the join, instead of asserting inside the
        // threads.
        if (block == nullptr || block->AsStringPiece() != StringPiece(bytes.data() + offset, length)) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, mismatches.load());
  // All blocks are released by now, so no pinned entry can hold the total above the capacity.
  EXPECT_LE(cache.total_bytes(), 4096);
  EXPECT_EQ(0, cache.pinned_bytes());
}

TEST(CachingReaderTest, BlocksOutliveTheirReader) {
  CachingReaderCache cache(1 << 20);
  std::unique_ptr<MemBlock> block;
  {
    CachingReader reader(&cache, ReaderOver("persist"));
    block = reader.ReadBlock(0, 7);
  }
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(7u, block->length());
  // Releasing the last block after its reader is gone must still work, and the entry stays in the
  // cache.
  block.reset();
  EXPECT_EQ(1u, cache.entries());
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
