/*
 * Round-trip tests for the encrypting writer, the random-access reader and the two decrypting
 * streams, with CTR and chunked GCM. Helpers make patterned plaintext, encrypt it into memory and
 * record each write that reaches the inner writer. The tests then read ranges, skip and back up,
 * and compare with the matching part of the plaintext. Most sizes are chosen to cross a chunk,
 * buffer or cipher block boundary, and damaged or cut data must end in an error.
 */
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"
#include "offline/common/encryption/encrypted_input_stream.h"
#include "offline/common/encryption/encrypted_reader.h"
#include "offline/common/encryption/encrypted_writer.h"
#include "offline/common/encryption/legacy_encrypted_input_stream.h"
#include "offline/common/io/string_reader.h"
#include "ovra/strings/memblock.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using zentrik::serix::io::ArrayInputStream;

const std::string kKey = "fedcba9876543210";
const std::string kCtrNonce(12, '\x5a');
const std::string kGcmNonce = "gcmnonce";

// The i / 251 term breaks the 256-byte period that i * 13 alone would have: byte 0 is 0, but byte
// 256 is 3329 modulo 256, which is 1. Data read from a wrong chunk therefore does not pass as the
// right one.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + i / 251);
  return s;
}

// Records every write and whether it was closed.
class RecordingWriter : public Writer {
 public:
  explicit RecordingWriter(std::vector<size_t>* writes, std::string* contents, bool* closed)
      : writes_(writes), contents_(contents), closed_(closed) {}
  Status Write(const void* data, size_t size) override {
    writes_->push_back(size);
    contents_->append(static_cast<const char*>(data), size);
    return Status();
  }
  Status Close() override {
    *closed_ = true;
    return Status();
  }

 private:
  std::vector<size_t>* writes_;
  std::string* contents_;
  bool* closed_;
};

// Holds what a RecordingWriter saw. It is kept apart from the writer, so that a test can look at
// it after the writer is destroyed.
struct Written {
  std::vector<size_t> writes;
  std::string contents;
  bool closed = false;
};

// The writer keeps pointers into `w`, so `w` must outlive it.
std::unique_ptr<Writer> Recording(Written* w) {
  return std::make_unique<RecordingWriter>(&w->writes, &w->contents, &w->closed);
}

// Encrypts `plain` in chunks of 4080 bytes, each stored as 4096 with its tag. The sixth 777-byte
// piece is split: 195 bytes complete the first chunk at 4080 and 582 begin the second.
std::string GcmStore(const std::string& plain, Written* w) {
  EncryptedWriter writer(std::move(MakeAesGcmEncryptor(kKey, kGcmNonce, 4080)).value(), Recording(w));
  // Odd pieces, so that chunks are filled across writes.
  for (size_t at = 0; at < plain.size(); at += 777) {
    EXPECT_TRUE(writer.Write(plain.data() + at, std::min<size_t>(777, plain.size() - at)).ok());
  }
  EXPECT_TRUE(writer.Close().ok());
  return w->contents;
}

std::unique_ptr<Reader> ReaderOver(const std::string& bytes) {
  return std::make_unique<StringReader>(std::make_unique<StringDataMemBlock>(bytes));
}

TEST(EncryptedWriterTest, GcmChunksAndChunkedReader) {
  const std::string plain = Pattern(10000);
  Written w;
  const std::string stored = GcmStore(plain, &w);
  // 10000 bytes are 4080 + 4080 + 1840, and each part grows by a 16-byte tag, so the total is
  // 10048.
  EXPECT_EQ((std::vector<size_t>{4096, 4096, 1856}), w.writes);
  EXPECT_TRUE(w.closed);
  ASSERT_EQ(10048u, stored.size());

  std::unique_ptr<Reader> reader = MakeEncryptedReader(
      std::move(MakeAesGcmDecryptor(kKey, kGcmNonce, 4080)).value(), ReaderOver(stored));
  // The reader takes the three tags off the stored size again.
  EXPECT_EQ(10000, reader->Size());
  // The ranges cover the whole data, 80 bytes of one chunk with 120 of the next, exactly the
  // middle chunk, the last byte, a span over all three chunks, and exactly the short last chunk.
  struct Range {
    int64_t offset, length;
  } ranges[] = {{0, 10000}, {4000, 200}, {4080, 4080}, {9999, 1}, {100, 9000}, {8160, 1840}};
  for (const Range& r : ranges) {
    std::string out(r.length, '\0');
    ASSERT_TRUE(reader->Read(r.offset, r.length, &out[0]).ok()) << r.offset;
    EXPECT_EQ(plain.substr(r.offset, r.length), out) << r.offset;
  }
  std::unique_ptr<MemBlock> block = reader->ReadBlock(5000, 10);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(plain.substr(5000, 10), block->AsStringPiece().ToString());
  char byte;
  // A negative offset, a range one byte past the end, and an empty range that starts past the end
  // are all refused.
  for (const Range& r : {Range{-1, 1}, Range{9999, 2}, Range{10001, 0}}) {
    Status s = reader->Read(r.offset, r.length, &byte);
    EXPECT_EQ(2, s.code());
    EXPECT_EQ(0, s.logged_code());
  }
  // A null output is an error only when there are bytes to deliver.
  EXPECT_EQ(0, reader->Read(0, 1, nullptr).logged_code());
  EXPECT_FALSE(reader->Read(0, 1, nullptr).ok());
  EXPECT_TRUE(reader->Read(50, 0, nullptr).ok());

  std::string damaged = stored;
  // Stored byte 4106 lies in the second chunk, which starts at 4096. The read of 4000 to 4200
  // needs that chunk and fails, while the first chunk has its own tag and still reads.
  damaged[4096 + 10] ^= 4;
  std::unique_ptr<Reader> bad = MakeEncryptedReader(
      std::move(MakeAesGcmDecryptor(kKey, kGcmNonce, 4080)).value(), ReaderOver(damaged));
  std::string out(200, '\0');
  EXPECT_EQ(320, bad->Read(4000, 200, &out[0]).logged_code());
  std::string first(4080, '\0');
  EXPECT_TRUE(bad->Read(0, 4080, &first[0]).ok());
}

// Closing with nothing buffered must write nothing yet still close the inner writer, and later
// writes are refused.
TEST(EncryptedWriterTest, CtrCloseFlushesAndClosed) {
  Written empty;
  {
    EncryptedWriter writer(std::move(MakeAesCtrEncryptor(kKey, kCtrNonce)).value(), Recording(&empty));
    EXPECT_TRUE(writer.Close().ok());
    EXPECT_EQ(2, writer.Write("x", 1).code());
  }
  EXPECT_TRUE(empty.writes.empty());
  EXPECT_TRUE(empty.closed);

  Written ten;
  const std::string plain = Pattern(5000 + 10);
  {
    EncryptedWriter writer(std::move(MakeAesCtrEncryptor(kKey, kCtrNonce)).value(), Recording(&ten));
    ASSERT_TRUE(writer.Write(plain.data(), plain.size()).ok());
    // The null pointer is refused before the buffer is touched, so the contents compared below are
    // unaffected.
    EXPECT_EQ(0, writer.Write(nullptr, 3).logged_code());
    EXPECT_FALSE(writer.Write(nullptr, 3).ok());
    // Of 5010 bytes one full 4096-byte piece has gone out, and 914 are still buffered.
    EXPECT_EQ((std::vector<size_t>{4096}), ten.writes);
    // Destruction closes the writer and flushes what is buffered.
  }
  EXPECT_EQ((std::vector<size_t>{4096, 914}), ten.writes);
  EXPECT_TRUE(ten.closed);
  std::unique_ptr<Reader> reader = MakeEncryptedReader(
      std::move(MakeAesCtrDecryptor(kKey, kCtrNonce)).value(), ReaderOver(ten.contents));
  EXPECT_EQ(5010, reader->Size());
  // 4001 is one byte past a 16-byte cipher block boundary, and the range crosses 4096, where the
  // writer's two pieces meet. The second read goes back to offset 3, so the reader must be able to
  // reposition the keystream in both directions.
  std::string out(700, '\0');
  ASSERT_TRUE(reader->Read(4001, 700, &out[0]).ok());
  EXPECT_EQ(plain.substr(4001, 700), out);
  ASSERT_TRUE(reader->Read(3, 700, &out[0]).ok());
  EXPECT_EQ(plain.substr(3, 700), out);
}

// Encrypts in one call. CTR adds no tag, so the output has the length of the input.
std::string CtrEncrypt(const std::string& plain) {
  auto encryptor = std::move(MakeAesCtrEncryptor(kKey, kCtrNonce)).value();
  std::string out(plain.size(), '\0');
  EXPECT_TRUE(encryptor->Encrypt(plain.size(), reinterpret_cast<const uint8_t*>(plain.data()),
                                 out.size(), reinterpret_cast<uint8_t*>(&out[0])).ok());
  return out;
}

TEST(EncryptedInputStreamTest, CtrBlocks) {
  const std::string plain = Pattern(100000);
  const std::string stored = CtrEncrypt(plain);
  // The input comes in blocks of 30000 bytes, so the stream has to join several of them to return
  // 65536 at once.
  ArrayInputStream input(stored.data(), static_cast<int>(stored.size()), 30000);
  EncryptedInputStream stream(std::move(MakeAesCtrDecryptor(kKey, kCtrNonce)).value(), &input);
  const void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(65536, size);
  EXPECT_EQ(plain.substr(0, 65536), std::string(static_cast<const char*>(data), size));
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(34464, size);
  EXPECT_EQ(plain.substr(65536), std::string(static_cast<const char*>(data), size));
  // The 100 bytes given back lower ByteCount() to 99900 and come again from the next call.
  stream.BackUp(100);
  EXPECT_EQ(99900, stream.ByteCount());
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(100, size);
  EXPECT_EQ(plain.substr(99900), std::string(static_cast<const char*>(data), size));
  EXPECT_FALSE(stream.Next(&data, &size));
  // Reaching the end makes Next return false without marking the stream as failed.
  EXPECT_FALSE(stream.failed());
  EXPECT_EQ(100000, stream.ByteCount());
}

TEST(EncryptedInputStreamTest, GcmSkipAndDamage) {
  const std::string plain = Pattern(10000);
  Written w;
  const std::string stored = GcmStore(plain, &w);
  // The stream keeps a pointer to `input`, so each block below declares the input first and
  // destroys it last.
  auto open = [](ArrayInputStream* input) {
    return EncryptedInputStream(std::move(MakeAesGcmDecryptor(kKey, kGcmNonce, 4080)).value(), input);
  };
  const void* data;
  int size;
  {
    ArrayInputStream input(stored.data(), static_cast<int>(stored.size()), 1000);
    EncryptedInputStream stream = open(&input);
    // Position 5000 is inside the second chunk, which covers 4080 to 8160, so Next returns the
    // remaining 3160 bytes.
    ASSERT_TRUE(stream.Skip(5000));
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(3160, size);
    EXPECT_EQ(plain.substr(5000, 3160), std::string(static_cast<const char*>(data), size));
    // Backing up goes from 8160 to 8000, and the skip of 100 stays within the backed-up bytes. The
    // next skip takes the last 60 of them and then the whole 1840-byte last chunk.
    stream.BackUp(160);
    ASSERT_TRUE(stream.Skip(100));
    // Exactly to the end of the data.
    ASSERT_TRUE(stream.Skip(60 + 1840));
    EXPECT_EQ(10000, stream.ByteCount());
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_FALSE(stream.failed());
  }
  {
    ArrayInputStream input(stored.data(), static_cast<int>(stored.size()));
    EncryptedInputStream stream = open(&input);
    EXPECT_TRUE(stream.Skip(8160));
    // 8160 + 1841 is 10001, one byte more than there is.
    EXPECT_FALSE(stream.Skip(1841));
  }
  {
    ArrayInputStream input(stored.data(), static_cast<int>(stored.size()));
    EncryptedInputStream stream = open(&input);
    EXPECT_FALSE(stream.Skip(3 * 4080));
    // A skip that runs past the end stops at the end, and the count shows the bytes really passed.
    EXPECT_EQ(10000, stream.ByteCount());
  }
  {
    std::string damaged = stored;
    // Stored byte 5000 is in the second chunk, so the first Next still succeeds.
    damaged[5000] ^= 1;
    ArrayInputStream input(damaged.data(), static_cast<int>(damaged.size()));
    EncryptedInputStream stream = open(&input);
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_TRUE(stream.failed());
  }
  {
    // A stored tail shorter than a tag is a damaged file, not an end.
    const std::string cut = stored.substr(0, 4096 + 10);
    ArrayInputStream input(cut.data(), static_cast<int>(cut.size()));
    EncryptedInputStream stream = open(&input);
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_TRUE(stream.failed());
  }
  {
    ArrayInputStream input(stored.data(), static_cast<int>(stored.size()));
    EncryptedInputStream stream = open(&input);
    stream.BackUp(1);  // no Next before
    EXPECT_TRUE(stream.failed());
    EXPECT_FALSE(stream.Next(&data, &size));
  }
}

TEST(LegacyEncryptedInputStreamTest, DecryptsSkipsAndGivesBack) {
  const std::string plain = Pattern(70000);
  // The extra bytes stand for data that follows the encrypted part in the same input.
  const std::string stored = CtrEncrypt(plain) + "tail";
  ArrayInputStream input(stored.data(), static_cast<int>(stored.size()), 20000);
  std::string out;
  {
    LegacyEncryptedInputStream stream(std::move(MakeAesCtrDecryptor(kKey, kCtrNonce)).value(), &input);
    const void* data;
    int size;
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(20000, size);
    out.append(static_cast<const char*>(data), size);
    // These five bytes are already in `out`, so the next result is checked by size only and not
    // appended.
    stream.BackUp(5);
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(5, size);
    ASSERT_TRUE(stream.Skip(30000));  // into the second input buffer and beyond
    EXPECT_EQ(50000, stream.ByteCount());
    // From 50000 the stream returns one block of 20000, which brings `out` to 40000. Half of it is
    // then backed up, leaving the count at 60000.
    while (static_cast<int64_t>(out.size()) < 20000 + 20000) {
      ASSERT_TRUE(stream.Next(&data, &size));
      out.append(static_cast<const char*>(data), std::min<size_t>(size, 40000 - out.size()));
      if (out.size() == 40000) stream.BackUp(size - 10000);
    }
    EXPECT_EQ(60000, stream.ByteCount());
    stream.BackUp(1);  // a second BackUp without Next: not allowed
    EXPECT_TRUE(stream.failed());
  }
  EXPECT_EQ(plain.substr(0, 20000), out.substr(0, 20000));
  // Only the 10000 bytes before the backed-up half are compared.
  EXPECT_EQ(plain.substr(50000, 10000), out.substr(20000, 10000));
  {
    // A failed stream gives nothing back on destruction, so that behaviour is tested on a new
    // input.
    ArrayInputStream again(stored.data(), static_cast<int>(stored.size()), 20000);
    {
      LegacyEncryptedInputStream stream(std::move(MakeAesCtrDecryptor(kKey, kCtrNonce)).value(), &again);
      const void* data;
      int size;
      ASSERT_TRUE(stream.Next(&data, &size));
      // Keeps 100 of the 20000 bytes fetched; the destructor returns the other 19900.
      stream.BackUp(size - 100);
    }
    // The input reads on from the first byte not handed out.
    EXPECT_EQ(100, again.ByteCount());
  }
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
