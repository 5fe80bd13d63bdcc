// Road-graph tiles from Java: the envelope parse, the decoding of both
// payloads (decryption, decompression, columnar rebuild, parse) and, on the
// same bytes, a routile cell parse with a serialize-and-reparse check.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "serix/io/coded_stream.h"
#include "wendric/offline/client/proto/encoded_payload.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace {

const std::string kKey = "0123456789abcdef";

void DecodeInto(const wendric::RoadGraphTileProto::EncodedPayload& payload,
                std::unique_ptr<zentrik::serix::MessageLite> target) {
  if (target == nullptr) return;
  if (wendric::DecodeEncodedPayload(payload, kKey, target.get()) ==
      wendric::PayloadDecodeResult::kOk) {
    target->ComputeByteSize();
    target->SerializeAsString();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wendric::RoadGraphTileProto tile;
  if (tile.ParseFromString(bytes)) {
    // Both payload types, whatever the tile says, so every target type is fed.
    for (int type : {1, 2}) {
      if (tile.has_tile()) DecodeInto(tile.tile(), wendric::NewTileMessage(type));
      if (tile.has_metadata()) DecodeInto(tile.metadata(), wendric::NewMetadataMessage(type));
    }
  }
  wendric::RoutilesForCell cell;
  zentrik::serix::io::CodedInputStream input(data, static_cast<int>(size));
  if (cell.MergeFieldsFrom(&input) && input.ConsumedEntireMessage()) {
    const std::string once = cell.SerializeAsString();
    wendric::RoutilesForCell again;
    zentrik::serix::io::CodedInputStream reparse(
        reinterpret_cast<const uint8_t*>(once.data()), static_cast<int>(once.size()));
    if (!again.MergeFieldsFrom(&reparse) || again.SerializeAsString() != once) {
      abort();
    }
  }
  return 0;
}
