/*
 * Answers an exact or prefix lookup in one bit stream by turning a key into entry numbers and then
 * reading entries up to them. TrieWalk and Decode share one BitReader: the walk must consume the
 * whole trie, including subtrees it does not enter, because the entries start right after the last
 * node. Entries carry no length, so those before the wanted one are decoded and dropped. A failed
 * read ends the lookup with the Damaged() status.
 */
#include "offline/search/feature/index_name_decoder.h"

#include "offline/search/index/bit_stream.h"
#include "offline/search/index/interpolative.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

Status Damaged() { return Status(common::kUnknown, 0); }

// Bit 0 is the top bit of byte 0; bit 9 is byte 1 shifted right by 6. Callers first check that the
// key has byte bit / 8.
bool KeyBit(const std::string& key, uint64_t bit) {
  return (static_cast<uint8_t>(key[static_cast<size_t>(bit / 8)]) >> (7 - bit % 8)) & 1;
}

// The walk over the trie nodes. Each node read consumes at least one bit,
// so every loop ends with the stream; a stream that ends early fails.
class TrieWalk {
 public:
  TrieWalk(const std::string& key, BitReader* reader) : key_(key), reader_(reader) {}

  // Entries of `pending` consecutive subtrees, which are stepped over.
  bool CountEntries(uint64_t pending, uint64_t* count) {
    *count = 0;
    // A leaf closes one subtree, a terminal's child takes its place, and a branch leaves two to
    // read. Gammas 3, 1, 1 take pending from 1 through 2 and 1 to 0, with count 2.
    while (pending > 0) {
      const uint32_t t = reader_->ReadGamma();
      if (!reader_->ok()) return false;
      if (t == 1) {
        ++*count;
        --pending;
      } else if (t == 2) {
        ++*count;
        reader_->SkipGamma();
      } else {
        ++pending;
      }
    }
    return reader_->ok();
  }

  // The entry of the key, relative to the subtree's first.
  bool FindEntry(uint64_t* entry) {
    uint64_t p = 0, count = 0, right_subtrees = 0, n = 0;
    for (;;) {
      const uint32_t t = reader_->ReadGamma();
      if (!reader_->ok()) return false;
      if (t == 1) break;
      if (t == 2) {
        const uint64_t q = Terminal(p);
        if (!reader_->ok()) return false;
        // The key ends here, so its entry is the terminal's own, which follows all the child's
        // entries.
        if (key_.size() <= q) {
          if (!CountEntries(1, &n)) return false;
          count += n;
          break;
        }
        p = 8 * q;
        continue;
      }
      const uint64_t b = p + t - 3;
      if (key_.size() <= b / 8) {
        // The key is too short to choose a side, so the result is the first entry below this
        // branch. Both children are still unread and must be stepped over.
        right_subtrees += 2;
        break;
      }
      if (KeyBit(key_, b)) {
        if (!CountEntries(1, &n)) return false;
        count += n;
      } else {
        // The 1 child lies after everything below the 0 child, so it can be skipped only once the
        // descent ends.
        ++right_subtrees;
      }
      p = b + 1;
    }
    *entry = count;
    return CountEntries(right_subtrees, &n);
  }

  // The entries [lo, hi) of the keys that start with the key.
  bool FindRange(uint64_t* lo, uint64_t* hi) {
    uint64_t p = 0, offset = 0, right_subtrees = 0, n = 0, width = 0;
    for (;;) {
      const uint32_t t = reader_->ReadGamma();
      if (!reader_->ok()) return false;
      if (t == 1) {
        width = 1;
        break;
      }
      if (t == 2) {
        const uint64_t q = Terminal(p);
        if (!reader_->ok()) return false;
        if (key_.size() > q) {
          p = 8 * q;
          continue;
        }
        if (!CountEntries(1, &n)) return false;
        // The child's n entries and the terminal's own all start with the key.
        width = n + 1;
        break;
      }
      const uint64_t b = p + t - 3;
      if (key_.size() <= b / 8) {
        if (!CountEntries(2, &width)) return false;
        break;
      }
      if (KeyBit(key_, b)) {
        if (!CountEntries(1, &n)) return false;
        offset += n;
      } else {
        ++right_subtrees;
      }
      p = b + 1;
    }
    *lo = offset;
    *hi = offset + width;
    return CountEntries(right_subtrees, &n);
  }

 private:
  // The byte q at which the keys of a terminal's own entry end.
  uint64_t Terminal(uint64_t p) {
    const uint32_t g = reader_->ReadGamma();
    // With p = 9 and g = 1, q is 2. With p = 0 and g = 1, the unsigned subtraction wraps and
    // adding g brings it back to 0, the empty key.
    return (p + 7) / 8 - 1 + g;
  }

  const std::string& key_;
  BitReader* reader_;
};

}  // namespace

StatusOr<IndexNames> KeylessTrieIndexNameDecoder::Decode(const char* data, size_t size,
                                                         const IndexNameQuery& query) const {
  IndexNames names;
  if (size == 0) return names;
  BitReader reader(data, data + size);
  TrieWalk walk(query.key, &reader);
  uint64_t lo = 0, hi = 0;
  const bool found = query.prefix ? walk.FindRange(&lo, &hi) : walk.FindEntry(&lo);
  if (!found) return Damaged();
  if (!query.prefix) hi = lo + 1;
  InterpolativeDecoder set;
  for (uint64_t k = 0; k < hi; ++k) {
    const float rank = hit_rank_decoder_->DecodeHitRank(&reader);
    // This value must be consumed even though it is unused, or the set would start at the wrong
    // bit.
    reader.SkipGamma();
    if (!reader.ok()) return Damaged();
    set.Start(reader, Interpolative::GammaHeader());
    if (k < lo) {
      set.SkipRange();
    } else {
      // Checked before adding, so names never exceeds the limit and the subtraction cannot wrap.
      if (set.count() > kMaxIndexNames - names.size()) return Damaged();
      for (; !set.Done(); set.Next()) names.emplace_back(set.value() - 1, rank);
    }
    if (set.corrupt() || !set.reader().ok()) return Damaged();
    // The set decoder read on from its own position; the next entry starts where it stopped.
    reader = set.reader();
  }
  return names;
}

StatusOr<std::shared_ptr<IndexNameDecoder>> MakeIndexNameDecoder(const IndexNamesEncodingProto& encoding) {
  if (!encoding.has_keyless_trie()) return Damaged();
  const HitRankEncodingProto& ranks = encoding.keyless_trie().hit_rank_encoding();
  if (!ranks.has_min_fixed()) return Damaged();
  StatusOr<MinFixedHitRankCoder> coder = MinFixedHitRankCoder::Create(ranks.min_fixed());
  if (!coder.ok()) return Damaged();
  return std::shared_ptr<IndexNameDecoder>(std::make_shared<KeylessTrieIndexNameDecoder>(
      std::make_unique<MinFixedHitRankCoder>(std::move(coder).value())));
}

}  // namespace search
}  // namespace carmo_vzd_offline
