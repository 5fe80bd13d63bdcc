// Decoding of the encoded payloads of a road-graph tile: decryption,
// decompression, columnar rebuilding and parsing into the target message.
#ifndef WENDRIC_OFFLINE_CLIENT_PROTO_ENCODED_PAYLOAD_H_
#define WENDRIC_OFFLINE_CLIENT_PROTO_ENCODED_PAYLOAD_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "serix/message_lite.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"

namespace wendric {

// The largest declared uncompressed size accepted. The size comes from the
// payload itself, so it is checked before it sizes the output buffer; one
// cell's tile is far smaller.
constexpr int64_t kMaxUncompressedPayloadSize = int64_t{64} << 20;

constexpr size_t kPayloadKeyLength = 16;
constexpr size_t kPayloadNonceLength = 12;

// Why a payload did not decode. Callers report every failure as code 2.
enum class PayloadDecodeResult {
  kOk = 0,
  kUnsupportedEncryption,      // encryption neither 1 nor 2
  kBadKeyLength,               // encrypted, key not 16 bytes
  kBadNonceLength,             // encrypted, nonce not 12 bytes
  kDecryptionFailed,
  kUnsupportedCompression,     // compression neither 1, 2 nor 3
  kMissingUncompressedSize,    // compressed without uncompressed_size
  kBadUncompressedSize,        // negative, or above kMaxUncompressedPayloadSize
  kDecompressionFailed,        // corrupt stream, or not exactly the declared size
  kColumnarDecodingFailed,
  kParseFailed,                // malformed message or missing required fields
};

const char* PayloadDecodeResultName(PayloadDecodeResult result);

// Decodes `payload` into `target` with the 16-byte AES-128 `key` (used only
// when the payload is encrypted). On failure `target` is left undecoded.
PayloadDecodeResult DecodeEncodedPayload(const RoadGraphTileProto::EncodedPayload& payload,
                                         const std::string& key,
                                         ::zentrik::serix::MessageLite* target);

// The message types a payload type selects: RoutilesForCell and
// RoutileDatasetMetadata for 1, Snaptile and SnaptileDatasetMetadata for 2.
// Null for any other payload type, which is refused.
std::unique_ptr<::zentrik::serix::MessageLite> NewTileMessage(int payload_type);
std::unique_ptr<::zentrik::serix::MessageLite> NewMetadataMessage(int payload_type);

}  // namespace wendric

#endif  // WENDRIC_OFFLINE_CLIENT_PROTO_ENCODED_PAYLOAD_H_
