/*
 * Drives BufferedWriter over an in-memory writer that records each chunk reaching it, so that both
 * the bytes and the way they were split can be compared. The record and the closed flag live in
 * the test body and are reached by pointer, because the BufferedWriter owns the recording writer
 * and may destroy it before the checks run. One test covers the splitting with a capacity of 10;
 * the other two make the first inner write fail and follow the error.
 */
#include "offline/common/io/buffered_writer.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// Keeps each write it is given; fails the write numbered `fail_at`.
class RecordingWriter : public Writer {
 public:
  RecordingWriter(std::vector<std::string>* writes, bool* closed, int fail_at)
      : writes_(writes), closed_(closed), fail_at_(fail_at) {}
  Status Write(const void* data, size_t size) override {
    // The number is the count of writes kept so far, so -1 matches none. A failed write is not
    // kept, so the failure repeats on later calls.
    if (static_cast<int>(writes_->size()) == fail_at_) return Status(kUnknown, 7);
    writes_->emplace_back(static_cast<const char*>(data), size);
    return Status();
  }
  Status Close() override {
    *closed_ = true;
    return Status();
  }

 private:
  std::vector<std::string>* writes_;
  bool* closed_;
  int fail_at_;
};

std::string Bytes(size_t n, char first) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 20);
  return s;
}

TEST(BufferedWriterTest, GathersSmallWritesAndPassesLargeOnes) {
  struct Case {
    const char* name;
    std::vector<size_t> writes;
    std::vector<size_t> passed;  // sizes the inner writer sees, close included
  } cases[] = {
      {"small ones gathered", {3, 3, 3, 3}, {10, 2}},
      {"exactly full", {5, 5}, {10}},
      {"large straight through", {25}, {25}},
      {"filled, then the rest through", {4, 25}, {10, 19}},
      {"nothing", {}, {}},
      {"empty writes", {0, 0, 1}, {1}},
  };
  // With capacity 10, {4, 25} passes 10 (4 held plus 6 of the 25) and then the other 19 in one
  // piece.
  for (const Case& c : cases) {
    std::vector<std::string> writes;
    bool closed = false;
    std::string expected;
    {
      BufferedWriter writer(std::make_unique<RecordingWriter>(&writes, &closed, -1), 10);
      char first = 'a';
      for (size_t n : c.writes) {
        const std::string bytes = Bytes(n, first++);
        expected += bytes;
        ASSERT_TRUE(writer.Write(bytes.data(), bytes.size()).ok()) << c.name;
      }
      ASSERT_TRUE(writer.Close().ok()) << c.name;
      EXPECT_TRUE(writer.Close().ok()) << c.name;
    }
    std::vector<size_t> sizes;
    std::string got;
    for (const std::string& w : writes) {
      sizes.push_back(w.size());
      got += w;
    }
    EXPECT_EQ(c.passed, sizes) << c.name;
    EXPECT_EQ(expected, got) << c.name;
    EXPECT_TRUE(closed) << c.name;
  }
}

TEST(BufferedWriterTest, AFailedWriteFailsWhatFollowsAndCloseStillCloses) {
  std::vector<std::string> writes;
  bool closed = false;
  BufferedWriter writer(std::make_unique<RecordingWriter>(&writes, &closed, 0), 4);
  EXPECT_TRUE(writer.Write("ab", 2).ok());
  // Two bytes are held and the capacity is 4, so this write has to reach the inner writer, which
  // fails.
  Status failed = writer.Write("cdef", 4);
  EXPECT_EQ(7, failed.logged_code());
  EXPECT_FALSE(writer.Write("g", 1).ok());
  EXPECT_FALSE(writer.Close().ok());
  EXPECT_TRUE(closed);
  EXPECT_TRUE(writes.empty());
  EXPECT_FALSE(writer.Write("h", 1).ok());
}

TEST(BufferedWriterTest, AFailedFinalFlushIsTheCloseError) {
  std::vector<std::string> writes;
  bool closed = false;
  BufferedWriter writer(std::make_unique<RecordingWriter>(&writes, &closed, 0), 8);
  EXPECT_TRUE(writer.Write("abc", 3).ok());
  // Three bytes stay below the capacity of 8, so the inner writer is first tried here.
  EXPECT_EQ(7, writer.Close().logged_code());
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
