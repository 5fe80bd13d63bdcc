/*
 * Checks how WriterOutputStream cuts its output into writes, counts its bytes and behaves after a
 * failed write. A recording writer notes the size and content of the writes that succeed, so a
 * test compares both the block boundaries and the joined bytes. Bytes reach the writer when a
 * block is full, on Flush, or when the stream is destroyed.
 */
#include "offline/common/io/writer_output_stream.h"

#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "serix/io/coded_stream.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

class RecordingWriter : public Writer {
 public:
  Status Write(const void* data, size_t size) override {
    // A failing write records nothing, so an empty sizes proves that no write got through.
    if (fail) return Status(kUnknown, 7);
    sizes.push_back(size);
    bytes.append(static_cast<const char*>(data), size);
    return Status();
  }
  Status Close() override { return Status(); }

  bool fail = false;
  std::vector<size_t> sizes;
  std::string bytes;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The step of 7 makes the values repeat only after 256 bytes, so a byte lost or doubled at a
  // block edge shows up in the comparison.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
  return s;
}

TEST(WriterOutputStreamTest, BlockSizes) {
  struct Case {
    int block_size;
    size_t total;
    std::vector<size_t> writes;
  };
  const Case cases[] = {
      {65536, 100000, {65536, 34464}},
      {65536, 65536, {65536}},
      {65536, 0, {}},
      {1000, 2500, {1000, 1000, 500}},
      {1, 3, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    RecordingWriter writer;
    const std::string data = Pattern(c.total);
    {
      WriterOutputStream stream(&writer, c.block_size);
      // Declared after the stream and so destroyed before it: it first gives back the unused rest
      // of its block, then the stream writes out just the bytes in use, such as the 34464 left of
      // 100000.
      zentrik::serix::io::CodedOutputStream coded(&stream);
      coded.WriteRaw(data.data(), static_cast<int>(data.size()));
    }  // flushed when destroyed
    EXPECT_EQ(c.writes, writer.sizes) << c.block_size << "/" << c.total;
    EXPECT_EQ(data, writer.bytes);
  }
}

TEST(WriterOutputStreamTest, ExplicitFlushAndByteCount) {
  RecordingWriter writer;
  WriterOutputStream stream(&writer, 16);
  void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  ASSERT_EQ(16, size);
  memcpy(data, "0123456789abcdef", 16);
  // Six of the 16 bytes are given back, so the count and the flushed write are both 10.
  stream.BackUp(6);
  EXPECT_EQ(10, stream.ByteCount());
  ASSERT_TRUE(stream.Flush());
  EXPECT_EQ(std::vector<size_t>{10}, writer.sizes);
  EXPECT_EQ("0123456789", writer.bytes);
}

TEST(WriterOutputStreamTest, AFailedWriteFailsTheStream) {
  RecordingWriter writer;
  writer.fail = true;
  WriterOutputStream stream(&writer, 8);
  void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));  // the first block is only buffered
  memset(data, 'x', size);
  EXPECT_FALSE(stream.Next(&data, &size));  // writing it out fails
  writer.fail = false;
  // Failed for good: nothing more reaches the writer, even once it works.
  EXPECT_FALSE(stream.Flush());
  // Next may still hand out a buffer after the failure, so either answer is accepted; what counts
  // is that the flush after it fails too.
  if (stream.Next(&data, &size)) memset(data, 'y', size);
  EXPECT_FALSE(stream.Flush());
  EXPECT_TRUE(writer.sizes.empty());
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
