/*
 * Turns an encoded payload into a parsed message in a fixed order: decrypt, decompress, rebuild
 * from columns, parse. Each stage hands its whole output to the next as a string, and the first
 * failure ends the run with a result naming that stage. The target is touched only by the last
 * stage. Two factories create the empty message that fits a payload type, for tiles and for their
 * metadata.
 */
#include "wendric/offline/client/proto/encoded_payload.h"

#include <string.h>

#include <algorithm>

#include "crypto/cipher/cipher.h"
#include "offline/common/columnar/columnar_decoder.h"
#include "offline/common/compression/compression.h"
#include "util/coding/varint.h"
#include "wendric/offline/client/proto/routile_dataset_metadata.sx.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile_metadata.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace wendric {
namespace {

using ::zentrik::serix::MessageLite;
using Payload = RoadGraphTileProto::EncodedPayload;

// The 32-bit block counter of the CTR layout must not wrap.
constexpr uint64_t kMaxCtrLength = (uint64_t{1} << 36) - 16;

// AES-128-CTR with the counter block nonce || big-endian 32-bit block index,
// starting at block 0.
bool DecryptCtr(const std::string& key, const std::string& nonce, const std::string& in,
                std::string* out) {
  // The counter has 2^32 values of 16 bytes each, which is 2^36 bytes; the limit stays one block
  // below that.
  if (in.size() > kMaxCtrLength) return false;
  // The nonce fills the first 12 bytes and the four zero bytes left are block index 0. The caller
  // must have checked the lengths of key and nonce, since neither is checked here.
  uint8_t iv[16] = {0};
  memcpy(iv, nonce.data(), kPayloadNonceLength);
  velcrypt::CipherContext* ctx = velcrypt::CipherContextNew();
  if (ctx == nullptr) return false;
  // CTR mode XORs the data with a key stream, so the encrypting setup also decrypts.
  bool ok = velcrypt::CipherEncryptInit(ctx, velcrypt::Aes128Ctr(),
                                        reinterpret_cast<const uint8_t*>(key.data()), iv) == 1;
  out->resize(in.size());
  size_t done = 0;
  while (ok && done < in.size()) {
    // The cipher call takes an int length, so large input goes in steps of at most 1 GiB. The one
    // context carries the counter from step to step.
    const size_t step = std::min<size_t>(in.size() - done, size_t{1} << 30);
    int written = 0;
    ok = velcrypt::CipherUpdate(ctx, reinterpret_cast<uint8_t*>(&(*out)[done]), &written,
                                reinterpret_cast<const uint8_t*>(in.data() + done),
                                static_cast<int>(step)) == 1 &&
         written == static_cast<int>(step);
    done += step;
  }
  // Reached on success and failure alike, so the context is freed in both cases.
  velcrypt::CipherContextFree(ctx);
  return ok;
}

PayloadDecodeResult Decompress(const Payload& payload, const std::string& in, std::string* out) {
  // An uncompressed payload is passed on as it is; a declared size is not looked at.
  if (payload.compression() == Payload::NO_COMPRESSION) {
    *out = in;
    return PayloadDecodeResult::kOk;
  }
  if (payload.compression() != Payload::XZ && payload.compression() != Payload::ZLIB) {
    return PayloadDecodeResult::kUnsupportedCompression;
  }
  // Presence is tested on its own, so that an absent size isn't taken for a declared size of zero.
  if (!payload.has_uncompressed_size()) return PayloadDecodeResult::kMissingUncompressedSize;
  const int64_t size = payload.uncompressed_size();
  // This must come before the casts below: a size within 0 to 64 MiB fits both uint32_t and size_t
  // unchanged.
  if (size < 0 || size > kMaxUncompressedPayloadSize) {
    return PayloadDecodeResult::kBadUncompressedSize;
  }
  if (payload.compression() == Payload::ZLIB) {
    // The length-prefixed inflate demands exactly the declared size and
    // refuses a size no stream of this length could reach before allocating.
    std::string prefixed;
    // The inflate call expects the size in front of the stream as a varint; a size of 300 would be
    // written as AC 02.
    PutVarint32(&prefixed, static_cast<uint32_t>(size));
    prefixed.append(in);
    if (!carmo_vzd_offline::common::InflateLengthPrefixed(prefixed.data(), prefixed.size(),
                                                           out)) {
      return PayloadDecodeResult::kDecompressionFailed;
    }
    return PayloadDecodeResult::kOk;
  }
  // The output grows as the stream gives bytes: a small payload that claims
  // the largest size costs what it holds.
  if (!carmo_vzd_offline::common::XzDecodeExactlyToString(in.data(), in.size(),
                                                          static_cast<size_t>(size), out)) {
    return PayloadDecodeResult::kDecompressionFailed;
  }
  return PayloadDecodeResult::kOk;
}

}  // namespace

const char* PayloadDecodeResultName(PayloadDecodeResult result) {
  // There is no default case, which lets compilers warn when a new result has no name. A value
  // outside the enum falls through to the last return.
  switch (result) {
    case PayloadDecodeResult::kOk: return "ok";
    case PayloadDecodeResult::kUnsupportedEncryption: return "unsupported encryption";
    case PayloadDecodeResult::kBadKeyLength: return "key not 16 bytes";
    case PayloadDecodeResult::kBadNonceLength: return "nonce not 12 bytes";
    case PayloadDecodeResult::kDecryptionFailed: return "decryption failed";
    case PayloadDecodeResult::kUnsupportedCompression: return "unsupported compression";
    case PayloadDecodeResult::kMissingUncompressedSize: return "missing uncompressed size";
    case PayloadDecodeResult::kBadUncompressedSize: return "uncompressed size out of range";
    case PayloadDecodeResult::kDecompressionFailed: return "decompression failed";
    case PayloadDecodeResult::kColumnarDecodingFailed: return "columnar decoding failed";
    case PayloadDecodeResult::kParseFailed: return "parse failed";
  }
  return "unknown";
}

// The key length is checked before the nonce length, so a payload with both wrong reports the key.
// CTR carries no check value: a wrong key of the right length passes decryption and shows up as a
// failure of a later stage.
PayloadDecodeResult DecodeEncodedPayload(const Payload& payload, const std::string& key,
                                         MessageLite* target) {
  std::string plain;
  switch (payload.encryption()) {
    case Payload::NO_ENCRYPTION:
      plain = payload.data();
      break;
    case Payload::AES_128_CTR:
      if (key.size() != kPayloadKeyLength) return PayloadDecodeResult::kBadKeyLength;
      if (payload.nonce().size() != kPayloadNonceLength) {
        return PayloadDecodeResult::kBadNonceLength;
      }
      if (!DecryptCtr(key, payload.nonce(), payload.data(), &plain)) {
        return PayloadDecodeResult::kDecryptionFailed;
      }
      break;
    // An absent encryption field ends here too; a plain payload has to say that it is plain.
    default:
      return PayloadDecodeResult::kUnsupportedEncryption;
  }
  std::string bytes;
  const PayloadDecodeResult decompressed = Decompress(payload, plain, &bytes);
  if (decompressed != PayloadDecodeResult::kOk) return decompressed;
  // Columns are rebuilt after decompression because the compressed stream holds the column form.
  if (payload.columnar()) {
    std::string rebuilt;
    if (!carmo_vzd_offline::common::DecodeColumnarMessage(bytes, &rebuilt)) {
      return PayloadDecodeResult::kColumnarDecodingFailed;
    }
    bytes.swap(rebuilt);
  }
  if (!target->ParseFromString(bytes)) {
    // A failed parse may leave some fields set; clearing them keeps a caller from seeing half a
    // message.
    target->Clear();
    return PayloadDecodeResult::kParseFailed;
  }
  return PayloadDecodeResult::kOk;
}

// The type is a plain int, so values outside the enum reach the default case and give null, which
// callers must check before use.
std::unique_ptr<MessageLite> NewTileMessage(int payload_type) {
  switch (payload_type) {
    case RoadGraphTileProto::ROUTILES: return std::unique_ptr<MessageLite>(new RoutilesForCell());
    case RoadGraphTileProto::SNAPTILE: return std::unique_ptr<MessageLite>(new Snaptile());
    default: return nullptr;
  }
}

// Must accept the same payload types as NewTileMessage, so that a tile and its metadata are taken
// or refused together.
std::unique_ptr<MessageLite> NewMetadataMessage(int payload_type) {
  switch (payload_type) {
    case RoadGraphTileProto::ROUTILES:
      return std::unique_ptr<MessageLite>(new RoutileDatasetMetadata());
    case RoadGraphTileProto::SNAPTILE:
      return std::unique_ptr<MessageLite>(new SnaptileDatasetMetadata());
    default: return nullptr;
  }
}

}  // namespace wendric
