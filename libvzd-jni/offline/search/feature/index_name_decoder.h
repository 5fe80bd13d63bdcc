// The index names of a stored feature: a map from index terms to entries (a
// hit rank and a set of name numbers) coded as a keyless trie. The trie's
// shape alone tells where a term's entry lies; the terms are not stored, so
// a term that was never stored still lands on some entry.
//
// The field is one bit stream (least significant bit first, gamma codes):
// the trie nodes in pre-order, then the entries in the trie's leaf order.
// A node starts with gamma t at a bit position p of the key (0 at the root):
//   t = 1   leaf: one entry;
//   t = 2   terminal: gamma g, then its child at 8q, q = ceil(p / 8) - 1 + g
//           bytes; the child's entries, then its own (keys ending at byte q);
//   t >= 3  branch on key bit b = p + t - 3 (bit i of a key is bit
//           7 - i % 8 of byte i / 8): the 0 child, then the 1 child, both at
//           b + 1.
// An entry: a hit rank, one gamma value that is stepped over, and a set
// code (gamma header) of name numbers plus 1.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_INDEX_NAME_DECODER_H_
#define VZD_OFFLINE_SEARCH_FEATURE_INDEX_NAME_DECODER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/hit_rank_coder.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct IndexNameQuery {
  std::string key;
  // Every entry whose key starts with `key`, instead of the one for `key`.
  bool prefix = false;
};

// Pairs of (name number, hit rank).
using IndexNames = std::vector<std::pair<uint32_t, float>>;

class IndexNameDecoder {
 public:
  virtual ~IndexNameDecoder() = default;
  virtual common::StatusOr<IndexNames> Decode(const char* data, size_t size, const IndexNameQuery& query) const = 0;
};

// Matching entries in entry order, names in set order. A field that ends
// before its trie or a needed entry is complete, or whose entries would give
// more than kMaxIndexNames pairs, is code 2; nothing at or past `size` is
// read.
class KeylessTrieIndexNameDecoder : public IndexNameDecoder {
 public:
  static constexpr size_t kMaxIndexNames = 1 << 16;

  explicit KeylessTrieIndexNameDecoder(std::unique_ptr<HitRankDecoder> hit_rank_decoder)
      : hit_rank_decoder_(std::move(hit_rank_decoder)) {}
  common::StatusOr<IndexNames> Decode(const char* data, size_t size, const IndexNameQuery& query) const override;

 private:
  std::unique_ptr<HitRankDecoder> hit_rank_decoder_;
};

// Needs `keyless_trie` with a `min_fixed` hit-rank encoding; code 2 otherwise
// and for parameters the hit-rank coder refuses.
common::StatusOr<std::shared_ptr<IndexNameDecoder>> MakeIndexNameDecoder(const IndexNamesEncodingProto& encoding);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_INDEX_NAME_DECODER_H_
