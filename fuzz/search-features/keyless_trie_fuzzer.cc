// The keyless trie of index names over arbitrary bytes and keys. Byte 0
// gives the hit-rank bits (mod 31) and, in bit 7, the prefix flag; byte 1 the
// key length k (mod 16); then k key bytes and the field. The lookup must
// read nothing past the field (the field is copied to a buffer of its own
// size), and a field cut by its last byte answers the same or is refused.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "offline/search/feature/index_name_decoder.h"

using carmo_vzd_offline::search::IndexNameDecoder;
using carmo_vzd_offline::search::IndexNamesEncodingProto;
using carmo_vzd_offline::search::MakeIndexNameDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  IndexNamesEncodingProto encoding;
  encoding.mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()->set_num_bits((data[0] & 0x7F) % 31);
  std::shared_ptr<IndexNameDecoder> decoder = MakeIndexNameDecoder(encoding).value();
  const size_t k = data[1] % 16;
  if (size < 2 + k) return 0;
  const std::string key(reinterpret_cast<const char*>(data) + 2, k);
  const size_t field_size = size - 2 - k;
  std::unique_ptr<char[]> field(new char[field_size]);
  std::copy(data + 2 + k, data + size, field.get());
  const bool prefix = (data[0] & 0x80) != 0;
  auto whole = decoder->Decode(field.get(), field_size, {key, prefix});
  if (whole.ok() && whole.value().size() > carmo_vzd_offline::search::KeylessTrieIndexNameDecoder::kMaxIndexNames) {
    std::abort();
  }
  if (field_size > 1) {  // an empty field answers nothing, whatever it was cut from
    auto cut = decoder->Decode(field.get(), field_size - 1, {key, prefix});
    if (cut.ok() && (!whole.ok() || cut.value() != whole.value())) std::abort();
  }
  return 0;
}
