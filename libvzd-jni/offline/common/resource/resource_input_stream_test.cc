/*
 * Builds small resource files in memory, reads them through ResourceInputStream and checks the
 * decoded bytes and the logged code of the final status. Make, Header and CtrEncrypt prepare a
 * file together with its verification info; ReadAll drains a stream over it and reduces the result
 * to an Outcome, which the table tests compare row by row. Tests that need Skip, SetDeltaBase or
 * header() build the stream themselves. An ArrayInputStream points at its bytes without copying
 * them, so each file or base string has to outlive the stream that reads it.
 */
#include "offline/common/resource/resource_input_stream.h"

#include <cstddef>
#include <string>

#include "alloc/allocation_probe.h"
#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "offline/common/compression/xz_stream_testing.h"
#include "offline/common/resource/resource_file_writer.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using resource_testing::MakeResourceFile;
using resource_testing::RawResourceFile;
using resource_testing::ResourceFile;
using resource_testing::Varint;
using resource_testing::WithHeaderChecksum;
using zentrik::serix::io::ArrayInputStream;

// The key has 16 bytes, as AES-128 needs, and the nonce 12. The failing cases below differ from
// these lengths on purpose.
const std::string kKey = "resource-key-16b";
const std::string kNonce = "twelve-bytes";

// CTR mode keeps the length, so a size change means that the helper failed. The check is non-fatal
// because a function that returns a value cannot use ASSERT.
std::string CtrEncrypt(const std::string& plain) {
  std::string out = resource_testing::CtrEncrypt(kKey, kNonce, plain);
  EXPECT_EQ(plain.size(), out.size());
  return out;
}

ResourceFile Make(const std::string& header_block, const std::string& payload) {
  return MakeResourceFile(header_block, payload);
}

// A negative compression leaves the field unset, which is a different header from an explicit 0.
// In the tests 1 stands for xz and 2 for gzip. Header(-1, true) therefore carries a nonce and says
// nothing about compression.
ResourceResponseHeader Header(int compression, bool encrypted) {
  ResourceResponseHeader h;
  if (compression >= 0) h.mutable_payload_encoding()->set_compression(static_cast<ResourcePayloadEncoding::Compression>(compression));
  if (encrypted) h.mutable_payload_encoding()->set_encryption_nonce(kNonce);
  return h;
}

ResourceFile Raw(const std::string& bytes) { return RawResourceFile(bytes); }

struct Outcome {
  std::string payload;
  int code;  // logged code, -1 for OK
};

// The source hands out at most 50 bytes at a time by default, so the 3000-byte payload arrives in
// many pieces and the layers must carry state from one piece to the next.
Outcome ReadAll(const ResourceFile& r, const std::string& key, int block = 50) {
  auto source = std::make_unique<ArrayInputStream>(r.file.data(), static_cast<int>(r.file.size()), block);
  ResourceInputStream stream(std::move(source), key, r.verification);
  Outcome o;
  const void* data;
  int size;
  while (stream.Next(&data, &size)) o.payload.append(static_cast<const char*>(data), size);
  // The status is read after Next has returned false, since errors found at the end of the payload
  // show only then. A stream that failed during construction ends up here too, with an empty
  // payload.
  Status s = stream.status();
  // An OK status would give logged code 9999; -1 replaces it so that the tables read more easily.
  o.code = s.ok() ? -1 : s.logged_code();
  return o;
}

// A file, the key it is read with and the logged code expected (-1 for OK).
struct FileCase {
  const char* name;
  ResourceFile file;
  std::string key;
  int code;
};

// 3000 letters that repeat every 26 bytes, because 7 and 26 share no factor: A, H, O, V, C and so
// on. Neighbouring bytes differ, so a shifted or dropped byte shows up in a comparison, and the
// text still compresses well.
const std::string kPayload = [] {
  std::string s;
  for (int i = 0; i < 3000; ++i) s += static_cast<char>('A' + (i * 7) % 26);
  return s;
}();

TEST(ResourceInputStreamTest, DecodesEveryEncoding) {
  const std::string xz = XzCompress(kPayload.data(), kPayload.size(), 6);
  const std::string half = kPayload.substr(0, 1000);
  // Two complete xz streams back to back, holding bytes 0 to 999 and 1000 to 2999. A decoder that
  // stopped at the first stream end would return 1000 bytes with no error.
  const std::string xz2 = XzCompress(half.data(), half.size(), 6) + XzCompress(kPayload.data() + 1000, 2000, 6);
  const std::string gz = ZlibCompress(kPayload.data(), kPayload.size());
  const std::string xz_64m_dictionary = compression_testing::WithDictionarySize(
      XzCompress(kPayload.data(), kPayload.size(), 0), 64u << 20);
  // An empty result means that the helper could not set the dictionary size; going on would test
  // an empty payload instead.
  ASSERT_FALSE(xz_64m_dictionary.empty());
  struct Case {
    const char* name;
    ResourceFile file;
    std::string key;
  } cases[] = {
      {"plain", Make(Header(-1, false).SerializeAsString(), kPayload), ""},
      {"checksummed", Make(WithHeaderChecksum(Header(0, false)), kPayload), ""},
      {"xz", Make(Header(1, false).SerializeAsString(), xz), ""},
      {"two xz streams", Make(Header(1, false).SerializeAsString(), xz2), ""},
      {"zlib", Make(Header(2, false).SerializeAsString(), gz), ""},
      {"encrypted xz", Make(Header(1, true).SerializeAsString(), CtrEncrypt(xz)), kKey},
      {"encrypted plain", Make(Header(0, true).SerializeAsString(), CtrEncrypt(kPayload)), kKey},
      // The largest standard dictionary fits the xz memory limit.
      {"xz, 64 MiB dictionary", Make(Header(1, false).SerializeAsString(), xz_64m_dictionary), ""},
  };
  // All rows run even if one fails, so the row name goes into each message.
  for (const Case& c : cases) {
    Outcome o = ReadAll(c.file, c.key);
    EXPECT_EQ(-1, o.code) << c.name;
    EXPECT_EQ(kPayload, o.payload) << c.name;
  }
  // With no payload the first Next already returns false, and that has to count as a clean end,
  // not as a truncated file.
  Outcome empty = ReadAll(Make(Header(0, false).SerializeAsString(), ""), "");
  EXPECT_EQ(-1, empty.code);
  EXPECT_TRUE(empty.payload.empty());
}

TEST(ResourceInputStreamTest, PayloadHeaderPartIsMerged) {
  ResourceResponseHeader extra;
  extra.set_delta_base_id("");
  extra.set_value_1000000(42);
  const std::string part = extra.SerializeAsString();
  ResourceResponseHeader h = Header(0, false);
  h.set_payload_header_length(static_cast<int>(part.size()));
  // The header part sits in front of the payload, inside the encoded data, and
  // payload_header_length tells the stream where it stops.
  ResourceFile r = Make(h.SerializeAsString(), part + kPayload);
  auto source = std::make_unique<ArrayInputStream>(r.file.data(), static_cast<int>(r.file.size()));
  ResourceInputStream stream(std::move(source), "", r.verification);
  // No Next has been called yet, so this and the next check show that the part is read and merged
  // during construction.
  ASSERT_TRUE(stream.status().ok());
  EXPECT_EQ(42, stream.header().value_1000000());
  const void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  // The size of the first block is not fixed, so only that many bytes are compared. Had the part
  // not been consumed, the block would begin with its bytes.
  EXPECT_EQ(kPayload.substr(0, size), std::string(static_cast<const char*>(data), size));
}

// The layers are chosen from the header alone; a payload header part that
// would change the encoding they were built for is refused.
TEST(ResourceInputStreamTest, PayloadHeaderPartCannotChangeTheEncoding) {
  // The part and the payload, encoded as the outer header says.
  auto with_part = [](const ResourceResponseHeader& part, int compression, bool encrypted) {
    ResourceResponseHeader h = Header(compression, encrypted);
    const std::string bytes = part.SerializeAsString();
    h.set_payload_header_length(static_cast<int>(bytes.size()));
    std::string payload = bytes + kPayload;
    // Part and payload are compressed as one piece and encrypted afterwards, the reverse of the
    // order in which the reader undoes them.
    if (compression == 1) payload = XzCompress(payload.data(), payload.size(), 6);
    if (compression == 2) payload = ZlibCompress(payload.data(), payload.size());
    return Make(h.SerializeAsString(), encrypted ? CtrEncrypt(payload) : payload);
  };
  ResourceResponseHeader to_xz = Header(1, false);
  ResourceResponseHeader to_gzip = Header(2, false);
  ResourceResponseHeader to_none = Header(0, false);
  ResourceResponseHeader add_nonce = Header(-1, true);
  ResourceResponseHeader other_nonce;
  other_nonce.mutable_payload_encoding()->set_encryption_nonce("other-twelve");
  // Repeats both the compression and the nonce of the outer header. An equal value is no change,
  // so this part must be accepted.
  ResourceResponseHeader same = Header(0, true);
  ResourceResponseHeader unknown;
  ASSERT_TRUE(unknown.ParseFromString(std::string("\x1a\x02\x08\x07", 4)));  // compression = 7
  const FileCase cases[] = {
      // Header length 4, payload_header_length 4 and an unknown field, then a
      // part naming xz: the stream was built without decompression.
      {"found by fuzzing", RawResourceFile(std::string("\x04\x38\x04\x70\x01\x1a\x02\x08\x01", 9), 16), "", 211},
      {"plain to xz", with_part(to_xz, 0, false), "", 211},
      {"gzip to xz", with_part(to_xz, 2, false), "", 211},
      {"xz to gzip", with_part(to_gzip, 1, false), "", 211},
      {"gzip to none", with_part(to_none, 2, false), "", 211},
      {"unknown compression", with_part(unknown, 0, false), "", 211},
      {"adds a nonce", with_part(add_nonce, 0, false), "", 211},
      {"changes the nonce", with_part(other_nonce, 0, true), kKey, 211},
      {"repeats the encoding", with_part(same, 0, true), kKey, -1},
      {"repeats xz", with_part(to_xz, 1, false), "", -1},
  };
  for (const FileCase& c : cases) {
    const Outcome o = ReadAll(c.file, c.key);
    EXPECT_EQ(c.code, o.code) << c.name;
    // For a refused file only the code matters, so its payload is not compared.
    if (c.code == -1) {
      EXPECT_EQ(kPayload, o.payload) << c.name;
    }
  }
}

// Each row spoils one thing in an otherwise readable file, so the code names the check that caught
// it. When a file could fail in two places, the expected code also fixes which check comes first.
TEST(ResourceInputStreamTest, ErrorCodes) {
  const std::string plain_header = Header(0, false).SerializeAsString();
  ResourceFile good = Make(plain_header, kPayload);
  // The three helpers take the file by value, so good stays intact for the other rows.
  auto with_verification = [](ResourceFile f, const std::string& v) {
    f.verification = v;
    return f;
  };
  // The verification info still describes the full file. Cut to 1280 bytes, the file is shorter
  // than its 3000-byte payload, and the reader must not take that for a clean end.
  auto cut = [](ResourceFile f, size_t n) {
    f.file.resize(n);
    return f;
  };
  // Changes one bit and keeps the old digests. Offset 1 is the first header byte, after the
  // one-byte length; 215 is expected there and not a header error, so digests are checked before
  // the header is used.
  auto flip = [](ResourceFile f, size_t at) {
    f.file[at] ^= 1;
    return f;
  };
  // The checksum itself is correct, as in the "checksummed" row above. What gets the header
  // refused is the field that follows it.
  std::string checksum_then_field = WithHeaderChecksum(Header(0, false));
  checksum_then_field += std::string("\x30\x01", 2);  // payload_header_length after the checksum
  ResourceResponseHeader bad_sum = Header(0, false);
  bad_sum.set_header_checksum(12345);
  // Promises 5000 bytes of header part, while its row supplies a payload of 3.
  ResourceResponseHeader short_part = Header(0, false);
  short_part.set_payload_header_length(5000);
  // The length matches the three bytes in front of the payload, so reading the part succeeds and
  // parsing it is what fails.
  ResourceResponseHeader bad_part = Header(0, false);
  bad_part.set_payload_header_length(3);
  // A digest is present, which leaves the chunk size as the only fault.
  FileVerificationInfo zero_chunk;
  zero_chunk.set_chunk_size(0);
  zero_chunk.add_chunk_digests("x");
  const std::string gz = ZlibCompress(kPayload.data(), kPayload.size());
  const std::string xz = XzCompress(kPayload.data(), kPayload.size(), 6);
  // The file is built from the damaged bytes, so its digests match and verification passes. The
  // decompressor has to notice, which is why 218 and 217 are expected and not 215.
  std::string bad_gz = gz;
  bad_gz[gz.size() / 2] ^= 0x55;
  std::string bad_xz = xz;
  bad_xz[xz.size() / 2] ^= 0x55;
  // Together with the accepted 64 MiB row, this places the memory limit between what a 64 MiB and
  // a 96 MiB dictionary need.
  const std::string xz_96m_dictionary = compression_testing::WithDictionarySize(
      XzCompress(kPayload.data(), kPayload.size(), 0), 96u << 20);
  ASSERT_FALSE(xz_96m_dictionary.empty());
  const std::string unknown_compression = std::string("\x1a\x02\x08\x07", 4);  // compression = 7
  ResourceResponseHeader delta = Header(0, false);
  delta.set_delta_base_id("base");
  // A bad delta: wrong version.
  ResourceFile bad_delta = Make(delta.SerializeAsString(), "\x02");

  // The key is empty unless a row is about encryption, because a key for a file without a nonce is
  // itself an error, 209. "Header block short" declares 10 bytes and supplies 3. ReadAll never
  // supplies a delta base, which is what brings 213.
  const FileCase cases[] = {
      {"verification unparsable", with_verification(good, "\xff\xff"), "", 202},
      {"chunk size zero", with_verification(good, zero_chunk.SerializeAsString()), "", 202},
      {"header length unreadable", Raw(""), "", 203},
      {"header length cut", Raw("\x85"), "", 203},
      {"header block short", Raw(Varint(10) + "abc"), "", 204},
      {"header unparsable", Make("\xff\xff\xff", kPayload), "", 205},
      {"checksum mismatch", Make(bad_sum.SerializeAsString(), kPayload), "", 207},
      {"checksum not last", Make(checksum_then_field, kPayload), "", 207},
      {"nonce without key", Make(Header(0, true).SerializeAsString(), kPayload), "", 208},
      {"key without nonce", good, kKey, 209},
      {"unknown compression", Make(unknown_compression, kPayload), "", 210},
      {"payload header short", Make(short_part.SerializeAsString(), "abc"), "", 211},
      {"payload header unparsable", Make(bad_part.SerializeAsString(), "\xff\xff\xff" + kPayload), "", 211},
      {"next before delta base", Make(delta.SerializeAsString(), ""), "", 213},
      {"digest mismatch", flip(good, good.file.size() - 3), "", 215},
      {"digest mismatch in header", flip(good, 1), "", 215},
      {"cut at chunk boundary", cut(good, 64 * 20), "", 215},
      {"gzip damaged", Make(Header(2, false).SerializeAsString(), bad_gz), "", 218},
      {"gzip cut short", Make(Header(2, false).SerializeAsString(), gz.substr(0, gz.size() / 2)), "", 218},
      {"xz damaged", Make(Header(1, false).SerializeAsString(), bad_xz), "", 217},
      {"xz cut short", Make(Header(1, false).SerializeAsString(), xz.substr(0, xz.size() / 2)), "", 217},
      {"xz dictionary above the memory limit", Make(Header(1, false).SerializeAsString(), xz_96m_dictionary), "", 217},
      {"no verification", with_verification(good, ""), "", 220},
      {"bad key length", Make(Header(0, true).SerializeAsString(), kPayload), "short", 300},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(c.code, ReadAll(c.file, c.key).code) << c.name;
  }
}

TEST(ResourceInputStreamTest, StreamLevelErrors) {
  {
    // A null source is reported through the status, with no read attempted.
    ResourceInputStream stream(std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream>(), "", "x");
    EXPECT_EQ(200, stream.status().logged_code());
  }
  {
    // A file that cannot be opened is a bad resource like any other: it reads
    // as empty, so its header length is unreadable.
    const std::string verification = Make(Header(0, false).SerializeAsString(), kPayload).verification;
    ResourceInputStream stream("/nonexistent/dir/file", "", verification);
    // Code 2 is kUnknown. The errno of the failed open does not come through as kNotFound, which
    // would be 5.
    EXPECT_EQ(2, stream.status().code());
    EXPECT_EQ(203, stream.status().logged_code());
    ResourceInputStream unverified("/nonexistent/dir/file", "", "");
    EXPECT_EQ(2, unverified.status().code());
    // The same missing file now gives 220 and not 203, so the verification info is checked before
    // the header length is read.
    EXPECT_EQ(220, unverified.status().logged_code());
  }
  ResourceResponseHeader delta = Header(0, false);
  delta.set_delta_base_id("base");
  ResourceFile file = Make(delta.SerializeAsString(), "\x02");
  {
    auto source = std::make_unique<ArrayInputStream>(file.file.data(), static_cast<int>(file.file.size()));
    ResourceInputStream stream(std::move(source), "", file.verification);
    // Skip before SetDeltaBase has a code of its own, 214, where Next gives 213.
    EXPECT_FALSE(stream.Skip(1));
    EXPECT_EQ(214, stream.status().logged_code());
  }
  {
    static const std::string base = "base";
    auto source = std::make_unique<ArrayInputStream>(file.file.data(), static_cast<int>(file.file.size()));
    ResourceInputStream stream(std::move(source), "", file.verification);
    auto chain = std::make_unique<StreamChain>();
    chain->Add(std::make_unique<ArrayInputStream>(base.data(), 4));
    // Success here means only that the base was accepted. The wrong version in the delta comes to
    // light with the first Next, as 219.
    ASSERT_TRUE(stream.SetDeltaBase(std::move(chain)));
    const void* data;
    int size;
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_EQ(219, stream.status().logged_code());
  }
  {
    ResourceFile plain = Make(Header(0, false).SerializeAsString(), kPayload);
    auto source = std::make_unique<ArrayInputStream>(plain.file.data(), static_cast<int>(plain.file.size()));
    ResourceInputStream stream(std::move(source), "", plain.verification);
    // Offering a base to a file that names none is refused and also puts the stream into an error
    // state.
    EXPECT_FALSE(stream.SetDeltaBase(std::make_unique<StreamChain>()));
    EXPECT_EQ(212, stream.status().logged_code());
  }
  {
    // The decryptor's own error passes through unchanged.
    ResourceResponseHeader h = Header(0, false);
    // One byte shorter than kNonce. The key has the right length, so the result is 301 and not the
    // key error 300.
    h.mutable_payload_encoding()->set_encryption_nonce("eleven-byte");
    ResourceFile f = Make(h.SerializeAsString(), kPayload);
    EXPECT_EQ(301, ReadAll(f, kKey).code);
  }
}

// Deltas whose window declares a data section far larger than the bytes
// that follow: the stream fails without allocating what was declared.
TEST(ResourceInputStreamTest, DeclaredDeltaWindowIsNotAllocatedAhead) {
  // Without the hooks the probe cannot see allocations and the size check would prove nothing.
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the address sanitizer's hooks";
  const std::string delta_header("\x03\x32\x01\x61", 4);  // delta_base_id "a"
  // Version 1, one window of base skip 70, source length 255, a checksum,
  // data length 132565531 and 97 instructions, then 5 bytes.
  const std::string above_cap("\x01\x46\xff\x01\xff\x00\x00\x03\x9b\x94\x9b\x3f\x61\x31\x01\x00\x00\x00", 18);
  // The same without the base skip and with a data length of exactly the
  // window cap: the data section is read, and grows only as bytes arrive.
  std::string at_cap = std::string("\x01\x00\xff\x01\xff\x00\x00\x03", 8) +
                       Varint(DeltaDecoder::kMaxWindowBuffer) + std::string("\x61\x31\x01\x00\x00\x00", 6);
  // Long enough for the 255 source bytes that at_cap takes from the start of the base.
  static const std::string base(300, 'b');
  for (const std::string& delta : {above_cap, at_cap}) {
    ResourceFile r = RawResourceFile(delta_header + delta, 128);
    // Created before the stream, and anew for each delta, so it covers construction, decoding and
    // destruction of that one stream.
    orv_testing::AllocationProbe probe;
    {
      auto source = std::make_unique<ArrayInputStream>(r.file.data(), static_cast<int>(r.file.size()), 100);
      ResourceInputStream stream(std::move(source), "", r.verification);
      ASSERT_TRUE(stream.status().ok());
      auto chain = std::make_unique<StreamChain>();
      chain->Add(std::make_unique<ArrayInputStream>(base.data(), static_cast<int>(base.size())));
      ASSERT_TRUE(stream.SetDeltaBase(std::move(chain)));
      const void* data;
      int size;
      EXPECT_FALSE(stream.Next(&data, &size));
      EXPECT_EQ(219, stream.status().logged_code());
    }
    // The bound is 1,048,576 bytes. above_cap declares 132,565,531, over 126 times as much, so a
    // buffer sized by the declared length could not pass.
    EXPECT_LT(probe.largest_block(), size_t{1} << 20) << delta.size();
  }
}

TEST(ResourceInputStreamTest, SkipToExactEnd) {
  ResourceFile plain = Make(Header(0, false).SerializeAsString(), kPayload);
  auto source = std::make_unique<ArrayInputStream>(plain.file.data(), static_cast<int>(plain.file.size()));
  ResourceInputStream stream(std::move(source), "", plain.verification);
  // Skipping exactly to the end succeeds; the end is reported by the next read. ByteCount is 3000
  // because it counts decoded payload and leaves out the header.
  EXPECT_TRUE(stream.Skip(static_cast<int>(kPayload.size())));
  EXPECT_EQ(static_cast<int64_t>(kPayload.size()), stream.ByteCount());
  const void* data;
  int size;
  EXPECT_FALSE(stream.Next(&data, &size));
  EXPECT_TRUE(stream.status().ok());
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
