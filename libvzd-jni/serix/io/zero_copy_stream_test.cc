/*
 * Exercises zero-copy streams over arrays, strings and copying sources, following the position as
 * blocks are lent by Next, partly returned by BackUp or passed over by Skip. Two small helper
 * classes stand at the far end of the copying adaptors: one serves a string and can end in an
 * error, the other collects writes and can refuse them. The expected values follow from block
 * sizes of 4 bytes and short inputs. Death tests pin the text of the fatal checks.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace zentrik {
namespace serix {
namespace io {
namespace {

// Ten bytes in blocks of 4 come out as 4, 4 and 2. A refused Next at the end leaves the count at
// 10.
TEST(ArrayInputStreamTest, BlocksBackUpAndSkip) {
  const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ArrayInputStream in(data, 10, 4);
  const void* chunk;
  int size;
  ASSERT_TRUE(in.Next(&chunk, &size));
  EXPECT_EQ(size, 4);
  ASSERT_TRUE(in.Next(&chunk, &size));
  EXPECT_EQ(size, 4);
  ASSERT_TRUE(in.Next(&chunk, &size));
  EXPECT_EQ(size, 2);
  EXPECT_FALSE(in.Next(&chunk, &size));
  EXPECT_EQ(in.ByteCount(), 10);

  ArrayInputStream again(data, 10, 4);
  ASSERT_TRUE(again.Next(&chunk, &size));
  ASSERT_TRUE(again.Next(&chunk, &size));
  ASSERT_TRUE(again.Next(&chunk, &size));
  // Returning one byte moves the count from 10 to 9, so the next block is just the last byte,
  // whose value is 9.
  again.BackUp(1);
  EXPECT_EQ(again.ByteCount(), 9);
  ASSERT_TRUE(again.Next(&chunk, &size));
  EXPECT_EQ(size, 1);
  EXPECT_EQ(static_cast<const char*>(chunk)[0], 9);

  ArrayInputStream skip(data, 10, 4);
  EXPECT_TRUE(skip.Skip(3));
  ASSERT_TRUE(skip.Next(&chunk, &size));
  EXPECT_EQ(static_cast<const char*>(chunk)[0], 3);
  // Fewer than 10 bytes are left here, so the skip fails, yet it still moves the position to the
  // end.
  EXPECT_FALSE(skip.Skip(10));
  EXPECT_EQ(skip.ByteCount(), 10);
}

TEST(ArrayInputStreamTest, BackUpOfTheLastThreeBytes) {
  const char data[10] = {};
  ArrayInputStream in(data, 10, 4);
  const void* chunk;
  int size;
  ASSERT_TRUE(in.Next(&chunk, &size));
  ASSERT_TRUE(in.Next(&chunk, &size));
  ASSERT_TRUE(in.Next(&chunk, &size));
  // The third block holds bytes 8 and 9. Returning both takes the count from 10 to 8, and the same
  // 2 bytes are lent again.
  in.BackUp(2);
  EXPECT_EQ(in.ByteCount(), 8);
  ASSERT_TRUE(in.Next(&chunk, &size));
  ASSERT_EQ(size, 2);
}

// The expected messages are regular expressions, hence the escaped parentheses. One Next permits
// one BackUp: the first call succeeds and uses up that permission, so the second is fatal.
TEST(ArrayInputStreamDeathTest, MisusedBackUpIsFatal) {
  const char data[10] = {};
  EXPECT_DEATH(
      {
        ArrayInputStream in(data, 10, 4);
        const void* chunk;
        int size;
        in.Next(&chunk, &size);
        in.BackUp(1);
        in.BackUp(1);
      },
      "CHECK failed: \\(last_returned_size_\\) > \\(0\\): BackUp\\(\\) can only be called after "
      "a successful Next\\(\\)\\.");
  // Next lent 4 bytes, so returning 5 breaks the upper bound.
  EXPECT_DEATH(
      {
        ArrayInputStream in(data, 10, 4);
        const void* chunk;
        int size;
        in.Next(&chunk, &size);
        in.BackUp(5);
      },
      "CHECK failed: \\(count\\) <= \\(last_returned_size_\\)");
}

TEST(StringOutputStreamTest, LendsTheCapacityThenDoubles) {
  std::string target;
  StringOutputStream out(&target);
  void* data;
  int size;
  ASSERT_TRUE(out.Next(&data, &size));
  // An empty string lends its whole capacity (at least 16 bytes when it has none).
  const size_t capacity = std::string().capacity();
  EXPECT_EQ(size, static_cast<int>(capacity > 0 ? capacity : 16));
  EXPECT_EQ(target.size(), target.capacity());
  const int first = size;
  ASSERT_TRUE(out.Next(&data, &size));
  // With a first block of 15 bytes, for example, a second of 15 gives max(30, 30) = 30.
  EXPECT_EQ(static_cast<int>(target.size()), std::max(2 * first, first + size));
  // Returning the whole second block shrinks the string itself, not just the count.
  out.BackUp(size);
  EXPECT_EQ(static_cast<int>(target.size()), first);
  EXPECT_EQ(out.ByteCount(), first);
}

TEST(LazyStringOutputStreamTest, CallbackOnlyOnFirstWrite) {
  struct Holder {
    std::string value;
    int calls = 0;
    std::string* Get() {
      ++calls;
      return &value;
    }
  };
  Holder unused;
  {
    LazyStringOutputStream out(NewPermanentCallback(&unused, &Holder::Get));
    EXPECT_EQ(out.ByteCount(), 0);
  }
  // Read after the stream's scope has closed, so a callback run by the destructor would be counted
  // too.
  EXPECT_EQ(unused.calls, 0);
  Holder used;
  {
    LazyStringOutputStream out(NewPermanentCallback(&used, &Holder::Get));
    void* data;
    int size;
    ASSERT_TRUE(out.Next(&data, &size));
    ASSERT_TRUE(out.Next(&data, &size));
    // Two Next calls and a BackUp share the string obtained by the first Next, so the counter
    // stays at 1.
    out.BackUp(size);
  }
  EXPECT_EQ(used.calls, 1);
}

TEST(LazyStringOutputStreamDeathTest, NullCallbackIsFatal) {
  EXPECT_DEATH(LazyStringOutputStream(nullptr), "'callback' must not be NULL");
}

class VectorReader : public CopyingInputStream {
 public:
  explicit VectorReader(std::string data, bool fail_after = false)
      : data_(std::move(data)), fail_after_(fail_after) {}
  // Returns the number of bytes copied, which may be less than asked: ten bytes read by fours give
  // 4, 4, 2. Once the data is used up, each call returns 0 for a normal end or -1 for an error.
  int Read(void* buffer, int size) override {
    if (position_ == data_.size()) return fail_after_ ? -1 : 0;
    const int n = std::min<int>(size, static_cast<int>(data_.size() - position_));
    memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::string data_;
  size_t position_ = 0;
  bool fail_after_;
};

TEST(CopyingInputStreamAdaptorTest, BuffersBacksUpAndSkips) {
  CopyingInputStreamAdaptor in(new VectorReader("abcdefghij"), 4);
  // The reader was created with new and nothing else in this test deletes it, so the adaptor has
  // to own it.
  in.SetOwnsSource(true);
  const void* data;
  int size;
  ASSERT_TRUE(in.Next(&data, &size));
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "abcd");
  in.BackUp(2);
  EXPECT_EQ(in.ByteCount(), 2);
  ASSERT_TRUE(in.Next(&data, &size));
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "cd");
  // Four bytes are consumed at this point; skipping "efg" leaves "hij", a block shorter than the
  // buffer.
  EXPECT_TRUE(in.Skip(3));
  ASSERT_TRUE(in.Next(&data, &size));
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "hij");
  EXPECT_FALSE(in.Next(&data, &size));
  EXPECT_FALSE(in.Skip(1));
}

TEST(CopyingInputStreamAdaptorTest, AFailedReadStaysFailed) {
  // With no data the very first Read returns -1. The reader lives on the stack, so ownership is
  // not handed over.
  VectorReader reader("", true);
  CopyingInputStreamAdaptor in(&reader);
  const void* data;
  int size;
  EXPECT_FALSE(in.Next(&data, &size));
  EXPECT_FALSE(in.Next(&data, &size));
  EXPECT_FALSE(in.Skip(1));
}

class StringWriter : public CopyingOutputStream {
 public:
  // A refused write appends nothing.
  bool Write(const void* buffer, int size) override {
    if (fail) return false;
    out.append(static_cast<const char*>(buffer), size);
    return true;
  }
  std::string out;
  bool fail = false;
};

TEST(CopyingOutputStreamAdaptorTest, WritesOnFlushAndDestruction) {
  StringWriter writer;
  {
    CopyingOutputStreamAdaptor out(&writer, 4);
    void* data;
    int size;
    ASSERT_TRUE(out.Next(&data, &size));
    ASSERT_EQ(size, 4);
    memcpy(data, "wxyz", 4);
    ASSERT_TRUE(out.Next(&data, &size));
    memcpy(data, "q", 1);
    // Only "q" of the second 4-byte block is real data. Returning 3 leaves 4 + 1 = 5 bytes
    // counted, of which the writer has so far received the first 4.
    out.BackUp(3);
    EXPECT_EQ(out.ByteCount(), 5);
    EXPECT_EQ(writer.out, "wxyz");
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(writer.out, "wxyzq");
  }
  StringWriter failing;
  failing.fail = true;
  CopyingOutputStreamAdaptor out(&failing, 4);
  void* data;
  int size;
  ASSERT_TRUE(out.Next(&data, &size));
  // The first Next only lends the empty buffer. The second must write it out first, which is where
  // the refusal shows.
  EXPECT_FALSE(out.Next(&data, &size));
  EXPECT_FALSE(out.Flush());
}

}  // namespace
}  // namespace io
}  // namespace serix
}  // namespace zentrik
