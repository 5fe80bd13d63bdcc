/*
 * Drives the stream through a small subclass that serves a fixed list of chunks and counts its
 * fills. The fill count shows what the returned data cannot: whether a call asked the producer for
 * a chunk it did not need. The tests cover backing up, its misuse, skipping, and empty or failing
 * fills.
 */
#include "offline/search/index/buffered_input_stream.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Hands out the given chunks, then ends; a chunk "!" fails its fill.
class ChunkStream : public BufferedInputStream {
 public:
  explicit ChunkStream(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  int fills = 0;

 protected:
  bool HasMore() override { return next_ < chunks_.size(); }
  common::Status Fill(std::string* buffer) override {
    ++fills;
    // The index is in range only because Next asks HasMore before each fill.
    const std::string& chunk = chunks_[next_++];
    if (chunk == "!") return common::Status(common::kUnknown, 7);
    *buffer = chunk;
    return common::Status();
  }

 private:
  std::vector<std::string> chunks_;
  size_t next_ = 0;
};

std::string NextText(ChunkStream* s) {
  const void* data;
  int size;
  if (!s->Next(&data, &size)) return "<none>";
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

TEST(BufferedInputStreamTest, BacksUpOnceIntoTheLastChunk) {
  ChunkStream s({"abc"});
  EXPECT_EQ("abc", NextText(&s));
  s.BackUp(2);
  // Three bytes handed out less two backed up.
  EXPECT_EQ(1, s.ByteCount());
  EXPECT_EQ("bc", NextText(&s));
  EXPECT_EQ(3, s.ByteCount());
  EXPECT_EQ("<none>", NextText(&s));
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(1, s.fills);
}

TEST(BufferedInputStreamTest, MisusedBackUpsFailTheStreamForGood) {
  ChunkStream twice({"abc", "def"});
  EXPECT_EQ("abc", NextText(&twice));
  twice.BackUp(1);
  twice.BackUp(1);
  EXPECT_TRUE(twice.failed());
  EXPECT_EQ("<none>", NextText(&twice));
  // The second chunk is still unread, so the skip is false because of the failure, not the end of
  // the stream.
  EXPECT_FALSE(twice.Skip(1));

  ChunkStream beyond({"abc", "def"});
  EXPECT_EQ("abc", NextText(&beyond));
  beyond.BackUp(4);
  EXPECT_TRUE(beyond.failed());
  EXPECT_EQ("<none>", NextText(&beyond));

  ChunkStream negative({"abc"});
  EXPECT_EQ("abc", NextText(&negative));
  negative.BackUp(-1);
  EXPECT_TRUE(negative.failed());
}

TEST(BufferedInputStreamTest, SkipReadsWholeChunksAndGivesBackTheSurplus) {
  ChunkStream s({"abc", "def", "ghi"});
  EXPECT_TRUE(s.Skip(5));
  EXPECT_EQ(5, s.ByteCount());
  EXPECT_EQ(2, s.fills);
  // Skipping 5 takes abc and de, leaving f.
  EXPECT_EQ("f", NextText(&s));

  // Ending exactly at the end of the stream, and skipping nothing, read no
  // further chunk.
  ChunkStream exact({"abc", "def"});
  EXPECT_TRUE(exact.Skip(6));
  EXPECT_EQ(6, exact.ByteCount());
  EXPECT_TRUE(exact.Skip(0));
  EXPECT_EQ(2, exact.fills);
  EXPECT_FALSE(exact.Skip(1));
  // Reaching the end makes Skip false but is not a failure.
  EXPECT_FALSE(exact.failed());

  ChunkStream past({"abc"});
  EXPECT_FALSE(past.Skip(4));
  // A skip past the end still consumes what was there.
  EXPECT_EQ(3, past.ByteCount());
}

TEST(BufferedInputStreamTest, EmptyAndFailedFills) {
  ChunkStream s({"", "x", "!", "y"});
  const void* data;
  int size = -1;
  ASSERT_TRUE(s.Next(&data, &size));
  // An empty chunk is a successful read, not the end.
  EXPECT_EQ(0, size);
  EXPECT_EQ("x", NextText(&s));
  EXPECT_EQ("<none>", NextText(&s));
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(7, s.fill_status().logged_code());
  // The stream stays failed although more would come.
  EXPECT_EQ("<none>", NextText(&s));
  // The fills were the empty chunk, x and the failing one; y was never asked for.
  EXPECT_EQ(3, s.fills);
  EXPECT_EQ(1, s.ByteCount());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
