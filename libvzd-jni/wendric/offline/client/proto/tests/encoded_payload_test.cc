// Decoding of road-graph tile payloads: every accepted and refused
// combination of encryption, compression, sizes, nonce, key and payload type.
#include "wendric/offline/client/proto/encoded_payload.h"

#include <string>
#include <vector>

#include "alloc/allocation_probe.h"
#include "gtest/gtest.h"
#include "offline/common/compression/compression.h"
#include "wendric/offline/client/proto/routile_dataset_metadata.sx.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile_metadata.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"
#include "wendric/offline/client/proto/testing/payload_for_test.h"

namespace wendric {
namespace {

using Payload = RoadGraphTileProto::EncodedPayload;
using R = PayloadDecodeResult;

// Exactly 16 and 12 characters, the lengths the decoder demands; the refusal cases below add or
// drop one character.
const std::string kKey = "0123456789abcdef";
const std::string kNonce = "nonce-12byte";

// Tests call this again to get the expected bytes, so it must give the same result every time.
std::string SampleMessage() {
  RoutileDatasetMetadata m;
  m.set_dataset_id(7);
  m.mutable_tiling_metadata()->set_level(13);
  m.add_cost_model_metadata()->set_scale(10);
  m.mutable_describer_config()->set_guidance_countries("DE,FR");
  // Enough repetition that compression matters.
  for (int i = 0; i < 200; ++i) m.mutable_tiling_metadata()->add_int32_2(i % 7);
  return m.SerializeAsString();
}

std::string Zlib(const std::string& s) {
  return carmo_vzd_offline::common::ZlibCompress(s.data(), s.size());
}
std::string Xz(const std::string& s) {
  return carmo_vzd_offline::common::XzCompress(s.data(), s.size(), 0);
}

Payload Plain(const std::string& bytes) { return testing_support::PlainPayload(bytes); }

// For a successful decode the payload must hold the sample message, as the result is compared with
// it. The default key does no harm to plain payloads, which never read it.
R Decode(const Payload& p, const std::string& key = kKey) {
  RoutileDatasetMetadata target;
  target.set_dataset_id(99);  // the parse replaces it
  const R r = DecodeEncodedPayload(p, key, &target);
  if (r == R::kOk) {
    EXPECT_EQ(target.SerializeAsString(), SampleMessage());
  }
  return r;
}

TEST(EncodedPayloadTest, PlainPayloadIgnoresNonceAndSize) {
  Payload p = Plain(SampleMessage());
  // The nonce is too short, the size is wrong and the key is empty, yet all of it is ignored
  // because neither the cipher nor a decompressor runs.
  p.set_nonce("short");
  p.set_uncompressed_size(3);
  EXPECT_EQ(Decode(p, ""), R::kOk);
}

TEST(EncodedPayloadTest, EveryAcceptedCombinationDecodes) {
  const std::string plain = SampleMessage();
  struct Case {
    Payload::Compression compression;
    std::string compressed;
  };
  const std::vector<Case> compressions = {
      {Payload::NO_COMPRESSION, plain}, {Payload::XZ, Xz(plain)}, {Payload::ZLIB, Zlib(plain)}};
  // Three compressions, each plain and encrypted, make six payloads.
  for (const Case& c : compressions) {
    for (bool encrypted : {false, true}) {
      SCOPED_TRACE(std::to_string(c.compression) + (encrypted ? " encrypted" : " plain"));
      Payload p;
      p.set_compression(c.compression);
      // The size is that of the message before compression. It is set for the uncompressed case
      // too, where it has no effect.
      p.set_uncompressed_size(static_cast<int64_t>(plain.size()));
      if (encrypted) {
        p.set_encryption(Payload::AES_128_CTR);
        p.set_nonce(kNonce);
        // Encryption is applied to the compressed bytes, the reverse of the decoder, which
        // decrypts first and then decompresses.
        p.set_data(testing_support::CtrEncryptForTest(kKey, kNonce, c.compressed));
      } else {
        p.set_encryption(Payload::NO_ENCRYPTION);
        p.set_data(c.compressed);
      }
      EXPECT_EQ(Decode(p), R::kOk);
    }
  }
}

TEST(EncodedPayloadTest, GzipHeaderIsAcceptedForZlib) {
  const std::string plain = SampleMessage();
  // gzip wrapper around the zlib stream's raw deflate data.
  const std::string z = Zlib(plain);
  // A minimal ten-byte gzip header without optional fields. The explicit length is needed because
  // the literal contains zero bytes.
  std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  // A zlib stream has a two-byte header and a four-byte checksum around the deflate data; of 100
  // bytes, the 94 starting at offset 2 are kept.
  gz += z.substr(2, z.size() - 6);
  const uint32_t crc = carmo_vzd_offline::common::Crc32(plain.data(), plain.size());
  const uint32_t size = static_cast<uint32_t>(plain.size());
  // The gzip trailer is the CRC-32 and then the length of the plain data, both with the lowest
  // byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) gz += static_cast<char>((crc >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; ++i) gz += static_cast<char>((size >> (8 * i)) & 0xff);
  Payload p = Plain(gz);
  p.set_compression(Payload::ZLIB);
  p.set_uncompressed_size(plain.size());
  EXPECT_EQ(Decode(p), R::kOk);
}

TEST(EncodedPayloadTest, RefusedCombinations) {
  const std::string plain = SampleMessage();
  const int64_t size = static_cast<int64_t>(plain.size());
  struct Case {
    const char* what;
    Payload payload;
    std::string key;
    R want;
  };
  std::vector<Case> cases;
  // The payload is taken by value, so p can be changed further for the next case without affecting
  // those already stored.
  auto add = [&](const char* what, Payload p, R want, std::string key = kKey) {
    cases.push_back(Case{what, std::move(p), std::move(key), want});
  };
  Payload p = Plain(plain);
  p.clear_encryption();
  add("encryption absent", p, R::kUnsupportedEncryption);
  p = Plain(plain);
  p.clear_compression();
  add("compression absent", p, R::kUnsupportedCompression);
  p = Plain(plain);
  p.set_encryption(Payload::AES_128_CTR);
  // An absent nonce reads as empty and fails the same length check as one that is a byte off.
  add("encrypted without nonce", p, R::kBadNonceLength);
  p.set_nonce(kNonce + "x");
  add("13-byte nonce", p, R::kBadNonceLength);
  p.set_nonce(kNonce.substr(1));
  add("11-byte nonce", p, R::kBadNonceLength);
  // With a proper nonce in place, the length of the key alone decides the next three cases.
  p.set_nonce(kNonce);
  add("15-byte key", p, R::kBadKeyLength, kKey.substr(1));
  add("17-byte key", p, R::kBadKeyLength, kKey + "x");
  add("empty key", p, R::kBadKeyLength, "");
  // The length cases are refused before any decryption, so plain data was enough for them. This
  // case needs real ciphertext, since the wrong key has the right length and the garbage it yields
  // is noticed only by the parser.
  p.set_data(testing_support::CtrEncryptForTest(kKey, kNonce, plain));
  add("wrong key", p, R::kParseFailed, "fedcba9876543210");
  for (Payload::Compression c : {Payload::XZ, Payload::ZLIB}) {
    const std::string data = c == Payload::XZ ? Xz(plain) : Zlib(plain);
    p = Plain(data);
    p.set_compression(c);
    add("compressed without size", p, R::kMissingUncompressedSize);
    // The declared size has to match exactly, so one byte less and one byte more are both refused.
    p.set_uncompressed_size(size - 1);
    add("size one short", p, R::kDecompressionFailed);
    p.set_uncompressed_size(size + 1);
    add("size one long", p, R::kDecompressionFailed);
    p.set_uncompressed_size(-1);
    add("negative size", p, R::kBadUncompressedSize);
    // The first value above the cap; the cap itself passes this check.
    p.set_uncompressed_size(kMaxUncompressedPayloadSize + 1);
    add("size above the cap", p, R::kBadUncompressedSize);
    // The low 32 bits of this value are all zero, so a cast before the range check would have
    // turned it into a size of 0.
    p.set_uncompressed_size(int64_t{1} << 62);
    add("huge size", p, R::kBadUncompressedSize);
    p.set_uncompressed_size(size);
    // Without its last byte the stream is incomplete, although the declared size is right again.
    p.set_data(data.substr(0, data.size() - 1));
    add("truncated stream", p, R::kDecompressionFailed);
    p.set_data(plain);
    add("not a stream", p, R::kDecompressionFailed);
  }
  // The compression field alone selects the decompressor; the stream's own format is not used to
  // correct it.
  p = Plain(Xz(plain));
  p.set_compression(Payload::ZLIB);
  p.set_uncompressed_size(size);
  add("xz data called zlib", p, R::kDecompressionFailed);
  p = Plain(Zlib(plain));
  p.set_compression(Payload::XZ);
  p.set_uncompressed_size(size);
  add("zlib data called xz", p, R::kDecompressionFailed);
  // The second byte announces a further length byte that never comes, so the parse runs off the
  // end.
  p = Plain("\x0a\xff");
  add("malformed message", p, R::kParseFailed);
  p = Plain(plain);
  // The bytes are a good message, but the flag sends them to the column decoder first, which
  // refuses them.
  p.set_columnar(true);
  add("plain bytes marked columnar", p, R::kColumnarDecodingFailed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoutileDatasetMetadata target;
    // The second decode only supplies a name for the failure message and runs only if the
    // comparison fails.
    EXPECT_EQ(DecodeEncodedPayload(c.payload, c.key, &target), c.want)
        << PayloadDecodeResultName(DecodeEncodedPayload(c.payload, c.key, &target));
    // No refusal may leave fields behind in the target, including those that fail in the parser
    // itself.
    EXPECT_EQ(target.ComputeByteSize(), 0u);
  }
}

TEST(EncodedPayloadTest, ASmallPayloadClaimingTheLargestSizeCostsWhatItHolds) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the allocation hooks";
  const std::string plain = SampleMessage();
  for (Payload::Compression c : {Payload::XZ, Payload::ZLIB}) {
    Payload p = Plain(c == Payload::XZ ? Xz(plain) : Zlib(plain));
    p.set_compression(c);
    // The sample is far smaller than the declared 64 MiB, so both decompressors end in a size
    // mismatch. What matters is the memory used on the way.
    p.set_uncompressed_size(kMaxUncompressedPayloadSize);
    orv_testing::AllocationProbe probe;
    EXPECT_EQ(Decode(p), R::kDecompressionFailed) << c;
    // 4 MiB is a sixteenth of the declared size, so allocating the output up front would break
    // this limit.
    EXPECT_LT(probe.peak_bytes(), 4 << 20) << c;
  }
}

TEST(EncodedPayloadTest, OutOfSetEncryptionAndCompressionReadZeroAndAreRefused) {
  // compression 4 and encryption 3 on the wire.
  const std::string wire = std::string("\x08\x04\x20\x01", 4);
  Payload p;
  ASSERT_TRUE(p.ParseFromString(wire));
  // The parser doesn't store a value outside the enum, so the field counts as absent.
  EXPECT_FALSE(p.has_compression());
  // Encryption is valid in this payload; otherwise the decoder would stop before it looks at the
  // compression.
  EXPECT_EQ(Decode(p), R::kUnsupportedCompression);
  ASSERT_TRUE(p.ParseFromString(std::string("\x08\x01\x20\x03", 4)));
  EXPECT_FALSE(p.has_encryption());
  // The refused field is kept as raw bytes, tag and value, and is not dropped.
  EXPECT_EQ(p.unknown_fields(), std::string("\x20\x03", 2));
  EXPECT_EQ(Decode(p), R::kUnsupportedEncryption);
}

TEST(EncodedPayloadTest, ColumnarBytesAreRebuiltBeforeParsing) {
  // The column-split form of field 1 = 7: the root's tags (8, then the end
  // tag 0) in column 197, the field's value in column 223, no byte columns.
  const std::string columnar("\x02" "\xc5\x02\x08\x00" "\xdf\x01\x07" "\x00", 9);
  Payload p = Plain(columnar);
  // The flag is what routes the bytes through the column decoder; unmarked, they would go straight
  // to the parser.
  p.set_columnar(true);
  RoutileDatasetMetadata target;
  ASSERT_EQ(DecodeEncodedPayload(p, kKey, &target), R::kOk);
  EXPECT_EQ(target.dataset_id(), 7);
  // Writing the message again gives the ordinary form: the tag of field 1, then its value 7.
  EXPECT_EQ(target.SerializeAsString(), std::string("\x08\x07", 2));
}

TEST(EncodedPayloadTest, MissingRequiredFieldsFailTheParse) {
  // A routile note whose name lacks its required text.
  RoutilesForCell cell;
  // The gap is three levels down, in the name of a note of a routile, so the parser must check
  // nested messages as well.
  cell.add_routiles()->add_notes()->mutable_name()->set_language("de");
  RoutilesForCell target;
  EXPECT_EQ(DecodeEncodedPayload(Plain(cell.SerializeAsString()), kKey, &target),
            R::kParseFailed);
  // The same message with the text added decodes, which shows that the missing text was the only
  // cause of the failure.
  cell.mutable_routiles(0)->mutable_notes(0)->mutable_name()->set_text("Hauptstraße");
  EXPECT_EQ(DecodeEncodedPayload(Plain(cell.SerializeAsString()), kKey, &target), R::kOk);
  EXPECT_EQ(target.routiles(0).notes(0).name().text(), "Hauptstraße");
}

TEST(EncodedPayloadTest, PayloadTypesSelectTheirTargets) {
  EXPECT_EQ(NewTileMessage(1)->GetTypeName(), "wendric.RoutilesForCell");
  EXPECT_EQ(NewTileMessage(2)->GetTypeName(), "wendric.Snaptile");
  EXPECT_EQ(NewMetadataMessage(1)->GetTypeName(), "wendric.RoutileDatasetMetadata");
  EXPECT_EQ(NewMetadataMessage(2)->GetTypeName(), "wendric.SnaptileDatasetMetadata");
  // 0 is what an unset payload type reads as, while 3 and -1 lie outside the accepted values.
  for (int refused : {0, 3, -1}) {
    EXPECT_EQ(NewTileMessage(refused), nullptr);
    EXPECT_EQ(NewMetadataMessage(refused), nullptr);
  }
  // Payload type 3 parses into the unknown fields and reads 0.
  RoadGraphTileProto tile;
  ASSERT_TRUE(tile.ParseFromString(std::string("\x08\x03", 2)));
  EXPECT_FALSE(tile.has_payload_type());
  // The type reads 0 here, so a tile of unknown type gets no message to decode into.
  EXPECT_EQ(NewTileMessage(tile.payload_type()), nullptr);
  // Writing the tile again returns the unknown value unchanged, so passing a tile through loses
  // nothing.
  EXPECT_EQ(tile.SerializeAsString(), std::string("\x08\x03", 2));
}

}  // namespace
}  // namespace wendric
