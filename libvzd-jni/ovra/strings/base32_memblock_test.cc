/*
 * Tests two independent parts: the Base32 encoder against known texts, and the memory blocks for
 * their shrinking view, their page locking and their fatal checks.
 */
#include <signal.h>

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "ovra/strings/base32.h"
#include "ovra/strings/memblock.h"

namespace {

TEST(Base32Test, EncodingAndPadding) {
  const struct {
    std::string bytes;
    const char* text;
  } kCases[] = {
      // RFC 4648 test vectors, and the pad lengths of 1 to 4 leftover bytes.
      {"", ""},
      {"f", "MY======"},
      {"fo", "MZXQ===="},
      {"foo", "MZXW6==="},
      {"foob", "MZXW6YQ="},
      {"fooba", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI======"},
      {std::string("\0", 1), "AA======"},
      {std::string("\xff\xff\xff\xff\xff", 5), "77777777"},
  };
  for (const auto& c : kCases) {
    std::string out = "junk";
    EXPECT_TRUE(EncodeBase32(c.bytes, &out));
    EXPECT_EQ(c.text, out) << c.bytes;
    EXPECT_EQ(out.size(), Base32EncodedLength(c.bytes.size()));
  }
  // One byte short of the eight characters that even a single input byte takes, so nothing is
  // written.
  char small[7];
  EXPECT_EQ(0u, Base32Encode(reinterpret_cast<const unsigned char*>("f"), 1, small, sizeof(small)));
}

TEST(MemBlockTest, ViewsAndFootprint) {
  StringDataMemBlock block(std::string("0123456789"));
  EXPECT_EQ("0123456789", block.AsStringPiece().ToString());
  block.RemovePrefix(2);
  block.RemoveSuffix(3);
  EXPECT_EQ("23456", block.AsStringPiece().ToString());
  block.RemovePrefix(5);
  EXPECT_TRUE(block.AsStringPiece().empty());
  EXPECT_EQ(0xffffffffu, block.Footprint().first);
  // Counts the 10 bytes the block was made over, although the view is empty by now.
  EXPECT_EQ(10u + 48, block.Footprint().second);
}

TEST(MemBlockTest, LockUnlockAndPageIn) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The 7 extra bytes make the length no multiple of the page size; locking all at once must still
  // cover them.
  StringDataMemBlock block(std::string(5 * page + 7, 'x'));
  if (!block.Lock(true, 0, ~uint64_t{0})) GTEST_SKIP() << "mlock not permitted here";
  EXPECT_EQ(5 * page + 7, block.locked_length());
  block.Unlock();
  EXPECT_EQ(0u, block.locked_length());
  // In chunks, and up to a limit.
  EXPECT_TRUE(block.Lock(false, page + 1, 3 * page));
  // The chunk of page + 1 bytes is rounded up to two pages.
  EXPECT_EQ(3 * page, block.locked_length());  // two pages, then the one left below the limit
  block.Unlock();
  // Locks and unlocks in one go without recording it, so the locked length stays 0.
  block.PageIn();
  EXPECT_EQ(0u, block.locked_length());
  NoCleanupMemBlock view(block.data(), 3);
  EXPECT_EQ("xxx", view.AsStringPiece().ToString());
}

TEST(MemBlockDeathTest, RemovingMoreThanTheViewIsFatal) {
  StringDataMemBlock block(std::string("abc"));
  // The statement runs in a child process, so the block here keeps its three bytes for the second
  // check. The number in the message is the one passed to the check macro, not a position in the
  // source.
  EXPECT_EXIT(block.RemovePrefix(4), testing::KilledBySignal(SIGABRT),
              testing::HasSubstr("native : memblock:40 Check failed: n <= length() \n"));
  EXPECT_EXIT(block.RemoveSuffix(4), testing::KilledBySignal(SIGABRT),
              testing::HasSubstr("native : memblock:46 Check failed: n <= length() \n"));
}

}  // namespace
