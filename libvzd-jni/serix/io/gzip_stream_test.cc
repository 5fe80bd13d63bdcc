/*
 * Checks GzipInputStream against data that the tests compress with zlib themselves. Deflate packs
 * a string, an ArrayInputStream lends the result in blocks, and ReadAll joins the output chunks
 * and looks at the final zlib code. Small blocks and buffers force many refills, while cut or
 * altered data exercises the error paths.
 */
#include "serix/io/gzip_stream.h"

#include <zlib.h>

#include <string>

#include "gtest/gtest.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace zentrik {
namespace serix {
namespace io {
namespace {

// window_bits 15 + 16 writes a gzip member, 15 a zlib stream.
std::string Deflate(const std::string& data, int window_bits) {
  z_stream z = {};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound leaves room for the whole result, which lets the single Z_FINISH call below reach
  // Z_STREAM_END.
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Payload(size_t size) {
  std::string s;
  // The sequence is fixed, so failures repeat: i = 0 gives 'a', i = 1 gives 'h', and i = 13 gives
  // 92 % 26 = 14, which is 'o'.
  for (size_t i = 0; i < size; ++i) s.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
  return s;
}

// Reads the stream to its end; `clean` tells whether it ended cleanly.
std::string ReadAll(GzipInputStream* in, bool* clean) {
  std::string out;
  const void* data;
  int size;
  while (in->Next(&data, &size)) out.append(static_cast<const char*>(data), size);
  *clean = in->ZlibErrorCode() == Z_STREAM_END || in->ZlibErrorCode() == Z_OK;
  return out;
}

TEST(GzipInputStreamTest, ReadsGzipAndZlibInAutomaticMode) {
  const std::string payload = Payload(200000);
  for (int bits : {15 + 16, 15}) {
    const std::string compressed = Deflate(payload, bits);
    // -1 lends all input at once, while 7 splits even the 10-byte gzip header over two chunks. The
    // 1000-byte output buffer needs at least 200 refills for this payload.
    for (int block : {-1, 7}) {
      ArrayInputStream sub(compressed.data(), static_cast<int>(compressed.size()), block);
      GzipInputStream in(&sub, GzipInputStream::AUTO, 1000);
      bool clean = false;
      EXPECT_EQ(ReadAll(&in, &clean), payload) << bits << " " << block;
      EXPECT_TRUE(clean);
      EXPECT_EQ(in.ByteCount(), static_cast<int64_t>(payload.size()));
    }
  }
}

TEST(GzipInputStreamTest, ConcatenatedMembersAreOneOutput) {
  const std::string a = Payload(5000);
  const std::string b = "second member";
  const std::string compressed = Deflate(a, 31) + Deflate(b, 31);
  // The first member's end need not fall on a 100-byte block edge, so input left over in a chunk
  // must reach the second member.
  ArrayInputStream sub(compressed.data(), static_cast<int>(compressed.size()), 100);
  GzipInputStream in(&sub);
  bool clean = false;
  EXPECT_EQ(ReadAll(&in, &clean), a + b);
  EXPECT_TRUE(clean);
  EXPECT_EQ(in.ByteCount(), static_cast<int64_t>(a.size() + b.size()));
}

TEST(GzipInputStreamTest, FormatsRestrictTheHeader) {
  const std::string zlib_data = Deflate("abc", 15);
  ArrayInputStream sub(zlib_data.data(), static_cast<int>(zlib_data.size()));
  GzipInputStream gzip_only(&sub, GzipInputStream::GZIP);
  bool clean = true;
  EXPECT_EQ(ReadAll(&gzip_only, &clean), "");
  EXPECT_FALSE(clean);

  ArrayInputStream sub2(zlib_data.data(), static_cast<int>(zlib_data.size()));
  GzipInputStream zlib_only(&sub2, GzipInputStream::ZLIB);
  EXPECT_EQ(ReadAll(&zlib_only, &clean), "abc");
  EXPECT_TRUE(clean);
}

TEST(GzipInputStreamTest, TruncatedStreamIsAnError) {
  const std::string payload = Payload(50000);
  const std::string compressed = Deflate(payload, 31);
  // The gzip header takes 10 bytes and the trailer 8, so the cuts fall in the header, the
  // compressed data and the trailer. In the last case the member still never ends, so it must
  // count as truncated.
  for (size_t cut : {size_t{5}, compressed.size() / 2, compressed.size() - 3}) {
    ArrayInputStream sub(compressed.data(), static_cast<int>(cut));
    GzipInputStream in(&sub);
    bool clean = true;
    ReadAll(&in, &clean);
    EXPECT_FALSE(clean) << "cut at " << cut;
  }
}

TEST(GzipInputStreamTest, CorruptDataIsAnError) {
  std::string compressed = Deflate(Payload(1000), 31);
  // Four bits flip in each of two neighbouring bytes in the middle of the member.
  compressed[compressed.size() / 2] ^= 0x55;
  compressed[compressed.size() / 2 + 1] ^= 0x55;
  ArrayInputStream sub(compressed.data(), static_cast<int>(compressed.size()));
  GzipInputStream in(&sub);
  bool clean = true;
  ReadAll(&in, &clean);
  EXPECT_FALSE(clean);
}

TEST(GzipInputStreamTest, EmptySubStreamEndsAtOnce) {
  ArrayInputStream sub("", 0);
  GzipInputStream in(&sub);
  const void* data;
  int size;
  // The sub-stream ends before a member starts, so Next returns false with Z_STREAM_END rather
  // than an error code.
  EXPECT_FALSE(in.Next(&data, &size));
}

TEST(GzipInputStreamTest, BackUpAndSkip) {
  const std::string payload = Payload(3000);
  const std::string compressed = Deflate(payload, 31);
  ArrayInputStream sub(compressed.data(), static_cast<int>(compressed.size()));
  GzipInputStream in(&sub, GzipInputStream::AUTO, 512);
  const void* data;
  int size;
  ASSERT_TRUE(in.Next(&data, &size));
  in.BackUp(size - 10);
  EXPECT_EQ(in.ByteCount(), 10);
  // Skip uses up the 502 bytes given back and a 512-byte chunk, then gives back 14: 10 + 502 + 512
  // - 14 = 1010.
  EXPECT_TRUE(in.Skip(1000));
  EXPECT_EQ(in.ByteCount(), 1010);
  ASSERT_TRUE(in.Next(&data, &size));
  EXPECT_EQ(static_cast<const char*>(data)[0], payload[1010]);
}

}  // namespace
}  // namespace io
}  // namespace serix
}  // namespace zentrik
