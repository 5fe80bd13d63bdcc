// Address decoding over arbitrary address sets: the input is split into the
// sets of local documents 1, 2, ... (each a length byte and that many
// bytes); every document's addresses, alternative addresses and parent are
// decoded. Nothing may crash, and a decoded reference stays in the tile.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "offline/search/feature/address_decoder.h"

namespace {

using namespace carmo_vzd_offline::search;  // NOLINT

const ShardTile kTile = MakeShardTile(3, 2);

class Sets : public RawAddressSource {
 public:
  carmo_vzd_offline::common::StatusOr<std::string> GetRawAddress(DocId doc_id) override {
    const LocalDocId local = LocalDocIdOf(doc_id);
    if (ShardTileOf(doc_id) != kTile) std::abort();
    if (local == 0 || local > sets.size()) {
      return carmo_vzd_offline::common::Status(carmo_vzd_offline::common::kUnknown, 0);
    }
    return sets[local - 1];
  }
  std::vector<std::string> sets;
};

void Check(const std::vector<DecodedAddress>& addresses) {
  for (const DecodedAddress& a : addresses) {
    for (DocId d : a.doc_ids) {
      if (ShardTileOf(d) != kTile) std::abort();
    }
    for (const AddressTerm& t : a.terms) {
      if (const AddressTerm::Reference* r = t.value.get<AddressTerm::Reference>()) {
        if (ShardTileOf(r->doc_id) != kTile) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sets source;
  for (size_t at = 0; at < size && source.sets.size() < 16;) {
    const size_t n = data[at++];
    const size_t take = n < size - at ? n : size - at;
    source.sets.emplace_back(reinterpret_cast<const char*>(data) + at, take);
    at += take;
  }
  ProtoAddressDecoder decoder;
  for (LocalDocId local = 0; local <= source.sets.size(); ++local) {
    const DocId doc = MakeDocId(kTile, local);
    auto own = decoder.GetAddresses(doc, &source);
    if (own.ok()) Check(own.value());
    auto alternative = decoder.GetAlternativeAddresses(doc, &source);
    if (alternative.ok()) Check(alternative.value());
    auto parent = decoder.GetAddressParent(doc, &source);
    if (parent.ok() && parent.value() != 0 && ShardTileOf(parent.value()) != kTile) std::abort();
  }
  return 0;
}
