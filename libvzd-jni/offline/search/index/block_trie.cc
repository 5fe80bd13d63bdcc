#include "offline/search/index/block_trie.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>

#include "offline/common/io/mem_blocks.h"
#include "offline/search/index/exact_keys.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

size_t CommonPrefixLength(StringPiece a, StringPiece b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Reads the key stream of one block record by record.
class BlockReader {
 public:
  // What SkipShared passed over.
  struct Passed {
    uint64_t shortest = 0;     // the shortest length kept of the current key
    uint64_t last_length = 0;  // the length of the last record passed
    uint64_t value_offset = 0;
    uint64_t value_length = 0;
  };

  // The key stream is [keys, end), the value area the value_area bytes
  // before it, starting at values.
  void Start(const char* keys, const char* end, const char* values, uint64_t value_area) {
    bits_ = BitReader(keys, end);
    prefix_limit_ = 0;
    end_ = false;
    damaged_ = false;
    key_.clear();
    values_ = values;
    value_area_ = value_area;
    value_offset_ = 0;
    value_length_ = 0;
    const uint32_t first = bits_.ReadGamma();
    if (!bits_.ok()) return Fail();
    if (first == 2) {
      end_ = true;
      return;
    }
    if (!ReadRecord()) Fail();
  }

  bool end() const { return end_; }
  bool damaged() const { return damaged_; }
  // The bytes of the current key that the next record keeps; negative when
  // the read-ahead drop cuts more than the key (the end code).
  int64_t next_kept() const {
    return static_cast<int64_t>(key_.size()) - static_cast<int64_t>(next_drop_);
  }
  uint64_t value_offset() const { return value_offset_; }
  uint64_t value_length() const { return value_length_; }
  const std::string& key() const { return key_; }
  StringPiece value() const { return ValueAt(value_offset_, value_length_); }
  StringPiece ValueAt(uint64_t offset, uint64_t length) const {
    return StringPiece(values_ + offset, length);
  }

  void SetPrefixLimit(uint64_t n) { prefix_limit_ = n; }

  // To the next record; the end once it would keep fewer than the prefix
  // limit's bytes of the current key (the end code keeps none).
  void Next() {
    if (end_) return;
    const uint64_t drop = next_drop_;
    if (key_.size() < drop + prefix_limit_) {
      end_ = true;
      return;
    }
    key_.resize(key_.size() - drop);
    if (!ReadRecord()) Fail();
  }

  // Passes over the records that keep at least max(n, prefix limit) bytes of
  // the current key without rebuilding them, then moves to the record after.
  void SkipShared(uint64_t n, Passed* out) {
    if (end_) return;
    const uint64_t limit = std::max(n, prefix_limit_);
    uint64_t length = key_.size();
    Passed passed{length, length, value_offset_, value_length_};
    while (true) {
      const uint64_t drop = next_drop_;
      if (length < drop || length - drop < limit) break;
      length -= drop;
      passed.shortest = std::min(passed.shortest, length);
      uint64_t added;
      if (!ReadAdded(false, &added)) return Fail();
      length += added;
      if (!ReadValueAndDrop(&passed.value_offset, &passed.value_length)) return Fail();
      passed.last_length = length;
    }
    if (out != nullptr) *out = passed;
    // The bytes not rebuilt are all dropped by the next record, which keeps
    // fewer than limit bytes.
    key_.resize(passed.last_length);
    value_offset_ = passed.value_offset;
    value_length_ = passed.value_length;
    Next();
  }

  // Moves to the first record at or after this one that begins with k;
  // false once no such record can follow.
  bool SeekPrefix(StringPiece k) {
    while (!end_) {
      const size_t c = CommonPrefixLength(k, key_);
      if (c == k.size()) return true;
      if (c == key_.size()) return false;
      if (static_cast<uint8_t>(key_[c]) > static_cast<uint8_t>(k[c])) return false;
      SkipShared(c + 1, nullptr);
    }
    return false;
  }

 private:
  // A failed read may have left the value past the value area.
  void Fail() {
    end_ = true;
    damaged_ = true;
    value_offset_ = 0;
    value_length_ = 0;
  }

  uint64_t RemainingBits() const {
    const uint64_t end = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bits_.end())) * 8;
    const uint64_t at = bits_.bit_address();
    return at >= end ? 0 : end - at;
  }

  // The add field and its bytes, appended to the key when rebuild is set.
  bool ReadAdded(bool rebuild, uint64_t* added) {
    const uint32_t code = bits_.ReadGamma();
    if (code == 0) return false;
    *added = code - 1;
    if (*added * 8 > RemainingBits()) return false;
    if (rebuild) {
      // Four bytes per read: the stream holds them least significant first.
      const size_t at = key_.size();
      key_.resize(at + *added);
      char* out = &key_[at];
      uint64_t i = 0;
      for (; i + 4 <= *added; i += 4) {
        const uint32_t word = bits_.ReadBits(32);
        for (int b = 0; b < 4; ++b) out[i + b] = static_cast<char>(word >> (8 * b));
      }
      for (; i < *added; ++i) out[i] = static_cast<char>(bits_.ReadBits(8));
    } else {
      bits_.Skip(*added * 8);
    }
    return true;
  }

  // The value that follows the one at (offset, length), and the next drop.
  bool ReadValueAndDrop(uint64_t* offset, uint64_t* length) {
    *offset += *length;
    const uint32_t code = bits_.ReadGamma();
    if (code == 0) return false;
    *length = code - 1;
    if (*offset > value_area_ || *length > value_area_ - *offset) return false;
    next_drop_ = bits_.ReadGamma();
    return bits_.ok();
  }

  bool ReadRecord() {
    uint64_t added;
    return ReadAdded(true, &added) && ReadValueAndDrop(&value_offset_, &value_length_);
  }

  BitReader bits_;
  uint32_t next_drop_ = 0;  // read ahead
  uint64_t prefix_limit_ = 0;
  bool end_ = true;
  bool damaged_ = false;
  std::string key_;
  const char* values_ = nullptr;
  uint64_t value_area_ = 0;
  uint64_t value_offset_ = 0;
  uint64_t value_length_ = 0;
};

struct LoadedBlock {
  std::shared_ptr<MemBlock> memory;
  BlockReader reader;
};

// A block pointer's numbers.
struct BlockPlace {
  uint64_t offset;
  uint64_t value_length;
  uint64_t key_length;
};

// False when the pointer is not three prefix varints naming bytes that a
// reader's offsets can reach.
bool ParseBlockPlace(StringPiece pointer, BlockPlace* out) {
  const char* p = pointer.data();
  const char* const end = p + pointer.size();
  if ((p = PrefixVarint::Parse64WithLimit(p, end, &out->offset)) == nullptr ||
      (p = PrefixVarint::Parse64WithLimit(p, end, &out->value_length)) == nullptr ||
      (p = PrefixVarint::Parse64WithLimit(p, end, &out->key_length)) == nullptr || p != end) {
    return false;
  }
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  return out->value_length <= kMax / 2 && out->key_length <= kMax / 2 &&
         out->offset <= kMax - out->value_length - out->key_length;
}

bool LoadBlockAt(common::Reader* reader, const BlockPlace& place, LoadedBlock* out) {
  const uint64_t total = place.value_length + place.key_length;
  std::unique_ptr<MemBlock> block =
      reader->ReadBlock(static_cast<int64_t>(place.offset), static_cast<int64_t>(total));
  if (block == nullptr || block->length() != total) return false;
  out->memory = std::move(block);
  const char* data = out->memory->data();
  out->reader.Start(data + place.value_length, data + total, data, place.value_length);
  return true;
}

bool LoadBlock(common::Reader* reader, StringPiece pointer, LoadedBlock* out) {
  BlockPlace place;
  return ParseBlockPlace(pointer, &place) && LoadBlockAt(reader, place, out);
}

using BlockName = BlockTrie::BlockName;

// False when the pointer is too long to be one.
bool MakeBlockName(StringPiece pointer, BlockName* out) {
  if (pointer.size() > BlockName::kMaxBytes) return false;
  char bytes[sizeof(out->words)] = {};
  memcpy(bytes, pointer.data(), pointer.size());
  bytes[sizeof(bytes) - 1] = static_cast<char>(pointer.size());
  memcpy(out->words, bytes, sizeof(bytes));
  return true;
}

}  // namespace

// A block whose key stream was read to its end without damage: every record
// with its full key, so that lookups compare strings instead of reading
// bits. Blocks that do not decode cleanly are never kept in this form.
struct BlockTrie::DecodedBlock {
  struct Record {
    uint32_t key_offset;  // in keys
    uint32_t key_size;
    uint64_t head;      // TrieOrderHead(key)
    int64_t next_kept;  // as BlockReader::next_kept() on this record
    uint64_t value_offset;
    uint64_t value_length;
  };
  std::shared_ptr<MemBlock> memory;
  const char* values = nullptr;
  std::vector<Record> records;
  std::string keys;  // every record's key, back to back: one allocation
  StringPiece KeyOf(const Record& r) const { return StringPiece(keys.data() + r.key_offset, r.key_size); }
  size_t bytes = 0;  // the memory it holds, about
  // Keys strictly in trie order, each keeping exactly its common prefix with
  // the one before: a seek may then search by halves.
  bool canonical = true;
  // For an exact key of a canonical block: an open-addressing table of
  // record numbers + 1 (0: free) in the low half of a slot and the high half
  // of the key's hash in the other, by the key's hash, a power of two long,
  // built by the second exact lookup: a block read for one lookup is
  // searched by halves instead.
  mutable std::atomic<uint32_t> exact_lookups{0};
  mutable base::OnceWord slots_once{0};
  mutable std::vector<uint64_t> slots;
  // The records' value notes, made by the first lookup that asks for one.
  mutable base::OnceWord notes_once{0};
  mutable std::unique_ptr<Trie::ValueNote[]> notes;
  // For a held index block: per record, the index block below it once that
  // is held too (null: not held), so that a lookup passes the index levels
  // without the cache's lock and table. Set once under the cache's lock.
  mutable base::OnceWord children_once{0};
  mutable std::unique_ptr<std::atomic<const DecodedBlock*>[]> children;
};

namespace {

using DecodedBlock = BlockTrie::DecodedBlock;

// The key's first 8 bytes as a big-endian number, the missing ones 0xff:
// two keys whose heads differ are in the trie order of their heads (a key
// that ends within 8 bytes comes after its extensions there, whose next
// byte is below 0xff or the same), so a search compares whole keys only
// between equal heads.
uint64_t TrieOrderHead(StringPiece key) {
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0xffu);
  return head;
}

// Null when the block is damaged, or when its keys written out whole would
// take more than the budget (keys can grow by a byte per record of a few
// bits).
std::shared_ptr<const DecodedBlock> Decode(LoadedBlock* loaded) {
  auto out = std::make_shared<DecodedBlock>();
  BlockReader& r = loaded->reader;
  const char* values = loaded->memory->data();
  out->bytes = sizeof(DecodedBlock) + loaded->memory->length();
  while (!r.end()) {
    out->bytes += sizeof(DecodedBlock::Record) + r.key().size() + 4 * sizeof(uint64_t) + sizeof(Trie::ValueNote);
    if (out->bytes > kBlockTrieDecodedBytes) return nullptr;
    out->records.push_back({static_cast<uint32_t>(out->keys.size()), static_cast<uint32_t>(r.key().size()),
                            TrieOrderHead(r.key()), r.next_kept(), r.value_offset(), r.value_length()});
    out->keys += r.key();
    r.Next();
  }
  if (r.damaged()) return nullptr;
  for (size_t i = 1; i < out->records.size(); ++i) {
    const StringPiece before = out->KeyOf(out->records[i - 1]);
    const StringPiece key = out->KeyOf(out->records[i]);
    if (!TrieOrderLess(before, key) ||
        static_cast<uint64_t>(out->records[i - 1].next_kept) != CommonPrefixLength(before, key)) {
      out->canonical = false;
    }
  }
  out->values = values;
  out->memory = std::move(loaded->memory);
  return out;
}

// The first record of a canonical decoded block that does not come before
// the key in trie order.
const DecodedBlock::Record* FirstNotBefore(const DecodedBlock& block, StringPiece key) {
  const uint64_t head = TrieOrderHead(key);
  const auto it = std::lower_bound(block.records.begin(), block.records.end(), key,
                                   [head, &block](const DecodedBlock::Record& r, StringPiece k) {
                                     return r.head != head ? r.head < head : TrieOrderLess(block.KeyOf(r), k);
                                   });
  return it == block.records.end() ? nullptr : &*it;
}

// The record of exactly the key in a canonical block, or null.
const DecodedBlock::Record* FindRecord(const DecodedBlock& block, StringPiece key) {
  if (block.slots_once.load(std::memory_order_acquire) != base::kOnceDone) {
    if (block.exact_lookups.fetch_add(1, std::memory_order_relaxed) == 0) {
      const DecodedBlock::Record* r = FirstNotBefore(block, key);
      return r != nullptr && r->key_size == key.size() && memcmp(block.KeyOf(*r).data(), key.data(), key.size()) == 0
                 ? r
                 : nullptr;
    }
    auto build = [&block] {
      size_t size = 1;
      while (size < 2 * block.records.size()) size *= 2;
      block.slots.assign(size, 0);
      for (size_t i = 0; i < block.records.size(); ++i) {
        const uint64_t hash = ExactKeyHash(block.KeyOf(block.records[i]));
        size_t h = hash & (size - 1);
        while (block.slots[h] != 0) h = (h + 1) & (size - 1);
        block.slots[h] = (hash >> 32 << 32) | (i + 1);
      }
    };
    RunOnceCalling(&block.slots_once, build);
  }
  const size_t mask = block.slots.size() - 1;
  const uint64_t hash = ExactKeyHash(key);
  for (size_t h = hash & mask; block.slots[h] != 0; h = (h + 1) & mask) {
    const uint64_t slot = block.slots[h];
    if ((slot ^ hash) >> 32 != 0) continue;
    const DecodedBlock::Record& r = block.records[static_cast<uint32_t>(slot) - 1];
    if (SameKey(block.KeyOf(r), key)) return &r;
  }
  return nullptr;
}

// Walks a decoded block with the moves and answers of BlockReader (without
// a prefix limit, which only the iterator sets).
class DecodedReader {
  using Record = DecodedBlock::Record;

 public:
  using Passed = BlockReader::Passed;

  DecodedReader() = default;
  explicit DecodedReader(std::shared_ptr<const DecodedBlock> block)
      : block_(std::move(block)), records_(&block_->records) {}

  bool end() const { return at_ >= records_->size(); }
  bool damaged() const { return false; }
  StringPiece key() const { return block_->KeyOf((*records_)[at_]); }
  StringPiece value() const { return ValueAt((*records_)[at_].value_offset, (*records_)[at_].value_length); }
  StringPiece ValueAt(uint64_t offset, uint64_t length) const {
    return StringPiece(block_->values + offset, length);
  }

  void Next() {
    if (end()) return;
    at_ = (*records_)[at_].next_kept < 0 ? records_->size() : at_ + 1;
  }

  void SkipShared(uint64_t n, Passed* out) {
    if (end()) return;
    const int64_t limit = static_cast<int64_t>(n);
    const Record& start = (*records_)[at_];
    Passed passed{start.key_size, start.key_size, start.value_offset, start.value_length};
    while ((*records_)[at_].next_kept >= limit) {
      passed.shortest = std::min<uint64_t>(passed.shortest, (*records_)[at_].next_kept);
      ++at_;
      passed.last_length = (*records_)[at_].key_size;
      passed.value_offset = (*records_)[at_].value_offset;
      passed.value_length = (*records_)[at_].value_length;
    }
    if (out != nullptr) *out = passed;
    Next();
  }

  bool SeekPrefix(StringPiece k) {
    if (block_->canonical) {
      // The records before the first that begins with k are those that
      // differ from k at a byte below k's; in trie order they come first.
      const auto before = [&k, this](const Record& r, int) {
        const StringPiece key = block_->KeyOf(r);
        const size_t c = CommonPrefixLength(k, key);
        return c < k.size() && c < key.size() && static_cast<uint8_t>(key[c]) < static_cast<uint8_t>(k[c]);
      };
      if (end()) return false;
      at_ = static_cast<size_t>(std::lower_bound(records_->begin() + at_, records_->end(), 0, before) -
                                records_->begin());
      return !end() && CommonPrefixLength(k, key()) == k.size();
    }
    while (!end()) {
      const size_t c = CommonPrefixLength(k, key());
      if (c == k.size()) return true;
      if (c == key().size()) return false;
      if (static_cast<uint8_t>(key()[c]) > static_cast<uint8_t>(k[c])) return false;
      SkipShared(c + 1, nullptr);
    }
    return false;
  }

 private:
  std::shared_ptr<const DecodedBlock> block_;
  const std::vector<Record>* records_ = nullptr;
  size_t at_ = 0;
};

// A decoded block as FindPrefix walks it, beside the memory its values lie in.
struct DecodedLoadedBlock {
  std::shared_ptr<MemBlock> memory;
  DecodedReader reader;
};

// In a higher block, to the pointer record of the child where the keys
// beginning with k start: 0 when no such key can lie below the block, 1 when
// they may continue into later children, 2 when they all lie in that child;
// -1 for a damaged block.
template <class Reader>
int ChildSearch(Reader* r, StringPiece k) {
  int answer = 0;
  if (r->SeekPrefix(k)) {
    if (r->value().empty()) {
      r->Next();
      if (!r->end()) answer = TrieOrderLess(r->key(), k) ? 1 : 2;
    } else {
      answer = 1;
    }
  } else if (!r->end()) {
    answer = r->value().empty() ? 0 : 2;
  }
  return r->damaged() ? -1 : answer;
}

// The pointers of the first and the last child that hold keys beginning with
// k; false when there is none or the block is damaged.
template <class Reader>
bool ChildRange(Reader* r, StringPiece k, std::string* low, std::string* high) {
  const int answer = ChildSearch(r, k);
  if (answer <= 0) return false;
  *low = r->value().ToString();
  if (answer == 2) {
    *high = *low;
    return true;
  }
  typename Reader::Passed passed;
  r->SkipShared(k.size(), &passed);
  if (r->damaged()) return false;
  if (passed.value_length != 0) {
    *high = r->ValueAt(passed.value_offset, passed.value_length).ToString();
  } else {
    if (r->end()) return false;
    *high = r->value().ToString();
  }
  return !high->empty();
}

// The longest common prefix of the leaf's keys that begin with k, and its
// value when it is one of them; false when the leaf has no such key.
template <class Block>
bool ResolveLeaf(Block* leaf, StringPiece k, std::string* common, std::unique_ptr<MemBlock>* value) {
  auto& r = leaf->reader;
  if (!r.SeekPrefix(k)) return false;
  const std::string first(r.key().data(), r.key().size());
  BlockReader::Passed passed;
  r.SkipShared(k.size(), &passed);
  if (r.damaged()) return false;
  common->assign(first, 0, passed.shortest);
  value->reset();
  if (passed.shortest == passed.last_length) {
    const StringPiece v = r.ValueAt(passed.value_offset, passed.value_length);
    *value = common::MakeSubMemBlock(leaf->memory, v.data(), v.size());
  }
  return true;
}

class BlockTrieIterator : public Trie::Iterator {
 public:
  // A walk of a well-formed trie loads each block once, and every block has
  // a byte at least: loading more blocks than that means that damaged
  // pointers lead back into blocks already seen.
  BlockTrieIterator(common::Reader* reader, std::string prefix, uint32_t levels)
      : reader_(reader),
        prefix_(std::move(prefix)),
        cursors_(levels),
        load_budget_(static_cast<uint64_t>(reader->Size()) + levels) {}

  // False when a block cannot be read.
  bool Start(StringPiece top) {
    const size_t levels = cursors_.size();
    if (!LoadBlock(reader_, top, &cursors_[levels - 1])) return false;
    for (size_t level = levels - 1; level > 0; --level) {
      const int answer = ChildSearch(&cursors_[level].reader, prefix_);
      if (answer < 0) return false;
      if (answer == 0) {
        cursors_.clear();
        return true;
      }
      const std::string child = cursors_[level].reader.value().ToString();
      if (!LoadBlock(reader_, child, &cursors_[level - 1])) return false;
    }
    BlockReader& leaf = cursors_[0].reader;
    if (!leaf.SeekPrefix(prefix_)) {
      if (leaf.damaged()) return false;
      cursors_.clear();
      return true;
    }
    leaf.SetPrefixLimit(prefix_.size());
    return true;
  }

  const std::string& key() const override { return cursors_[0].reader.key(); }
  StringPiece value() const override { return cursors_[0].reader.value(); }
  bool Done() const override { return cursors_.empty(); }

  void Next() override {
    if (cursors_.empty()) return;
    BlockReader& leaf = cursors_[0].reader;
    leaf.Next();
    if (leaf.end() && !NextLeaf()) cursors_.clear();
  }

 private:
  // Moves to the first key of the next leaf if it still begins with the
  // prefix.
  bool NextLeaf() {
    if (cursors_[0].reader.damaged()) return false;
    size_t level = 1;
    for (; level < cursors_.size(); ++level) {
      BlockReader& r = cursors_[level].reader;
      r.Next();
      if (!r.end() && r.value().empty()) r.Next();
      if (!r.end()) break;
    }
    if (level == cursors_.size()) return false;
    for (; level > 0; --level) {
      if (load_budget_ == 0) return false;
      --load_budget_;
      const std::string child = cursors_[level].reader.value().ToString();
      if (!LoadBlock(reader_, child, &cursors_[level - 1])) return false;
      BlockReader& below = cursors_[level - 1].reader;
      if (level - 1 > 0 && !below.end() && below.value().empty()) below.Next();
    }
    BlockReader& leaf = cursors_[0].reader;
    if (!leaf.SeekPrefix(prefix_)) return false;
    leaf.SetPrefixLimit(prefix_.size());
    return true;
  }

  common::Reader* reader_;
  std::string prefix_;
  std::vector<LoadedBlock> cursors_;  // level 0 first; empty when done
  uint64_t load_budget_;
};

}  // namespace

bool TrieOrderLess(StringPiece a, StringPiece b) {
  // memcmp orders bytes as unsigned values; a key comes after its
  // extensions, so of two keys that agree on the shorter one's length the
  // longer comes first.
  const size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0;
  return a.size() > b.size();
}

std::unique_ptr<BlockTrie> BlockTrie::Create(std::unique_ptr<common::Reader> reader, size_t cache_blocks) {
  std::string root;
  if (!ReadIndexFooter(&reader, &root).ok()) return nullptr;
  uint64_t levels;
  const char* end = root.data() + root.size();
  const char* p = PrefixVarint::Parse64WithLimit(root.data(), end, &levels);
  if (p == nullptr || levels == 0 || levels > kMaxBlockTrieLevels) return nullptr;
  return std::unique_ptr<BlockTrie>(
      new BlockTrie(std::move(reader), std::string(p, end), static_cast<uint32_t>(levels), cache_blocks));
}

namespace {

// The lookup of BlockTrie::FindPrefix over blocks that `load` (pointer,
// out block) -> bool gives.
template <class Block, class Load>
bool FindPrefixIn(const Load& load, StringPiece top, uint32_t levels, const std::string& key,
                  std::string* completion, std::unique_ptr<MemBlock>* value) {
  Block block;
  if (!load(top, &block)) return false;
  std::string low, high;
  uint32_t level = levels - 1;
  for (; level > 0; --level) {
    if (!ChildRange(&block.reader, key, &low, &high)) return false;
    if (low != high) break;
    if (!load(low, &block)) return false;
  }
  std::string common;
  std::unique_ptr<MemBlock> found;
  if (level == 0) {
    if (!ResolveLeaf(&block, key, &common, &found)) return false;
  } else {
    // The keys span several children: the last of them lie below high, the
    // first below low.
    Block last;
    if (!load(high, &last)) return false;
    for (uint32_t l = level - 1; l > 0; --l) {
      std::string child_low, child_high;
      if (!ChildRange(&last.reader, key, &child_low, &child_high)) return false;
      if (!load(child_high, &last)) return false;
    }
    if (!ResolveLeaf(&last, key, &common, &found)) return false;
    if (common.size() > key.size()) {
      Block first;
      if (!load(low, &first)) return false;
      for (uint32_t l = level - 1; l > 0; --l) {
        if (ChildSearch(&first.reader, key) <= 0) return false;
        const std::string child = first.reader.value().ToString();
        if (!load(child, &first)) return false;
      }
      if (!first.reader.SeekPrefix(key)) return false;
      const size_t c = CommonPrefixLength(common, first.reader.key());
      if (c < common.size()) {
        common.resize(c);
        found.reset();
      }
    }
  }
  if (completion != nullptr) completion->assign(common, key.size(), std::string::npos);
  if (value != nullptr) *value = std::move(found);
  return true;
}


}  // namespace

std::shared_ptr<const BlockTrie::DecodedBlock> BlockTrie::Decoded(StringPiece pointer, bool* damaged) const {
  BlockName name;
  if (!MakeBlockName(pointer, &name)) return nullptr;
  {
    std::lock_guard<std::mutex> lock(cache_mutex_);
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
  }
  LoadedBlock loaded;
  if (!LoadBlock(reader_.get(), pointer, &loaded)) return nullptr;
  std::shared_ptr<const DecodedBlock> block = Decode(&loaded);
  if (block == nullptr) {
    *damaged = true;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(cache_mutex_);
  if (cache_.emplace(name, block).second) {
    cache_order_.push_back(name);
    cache_bytes_ += block->bytes;
    while (!cache_order_.empty() && (cache_order_.size() + held_.size() > cache_blocks_ ||
                                     cache_bytes_ + held_bytes_ > kBlockTrieDecodedBytes)) {
      auto oldest = cache_.find(cache_order_.front());
      cache_bytes_ -= oldest->second->bytes;
      cache_.erase(oldest);
      cache_order_.pop_front();
    }
  }
  return block;
}

const BlockTrie::DecodedBlock* BlockTrie::HeldChild(const DecodedBlock& parent, size_t at) {
  if (parent.children_once.load(std::memory_order_acquire) != base::kOnceDone) return nullptr;
  return parent.children[at].load(std::memory_order_acquire);
}

bool BlockTrie::Hold(const DecodedBlock& parent, size_t at, StringPiece pointer,
                     const std::shared_ptr<const DecodedBlock>& child) const {
  BlockName name;
  if (!MakeBlockName(pointer, &name)) return false;
  auto make_children = [&parent] {
    parent.children.reset(new std::atomic<const DecodedBlock*>[parent.records.size()]);
    for (size_t i = 0; i < parent.records.size(); ++i) parent.children[i].store(nullptr, std::memory_order_relaxed);
  };
  RunOnceCalling(&parent.children_once, make_children);
  std::lock_guard<std::mutex> lock(cache_mutex_);
  // Another lookup may have held its own copy meanwhile; this one then
  // stays an ordinary block of the cache.
  if (parent.children[at].load(std::memory_order_relaxed) != nullptr) return false;
  if (2 * (held_.size() + 1) > cache_blocks_ || 2 * (held_bytes_ + child->bytes) > kBlockTrieDecodedBytes) {
    return false;
  }
  held_.push_back(child);
  held_bytes_ += child->bytes;
  // Out of the cache, where it would be counted twice.
  auto cached = cache_.find(name);
  if (cached != cache_.end() && cached->second == child) {
    cache_bytes_ -= child->bytes;
    cache_.erase(cached);
    cache_order_.erase(std::find(cache_order_.begin(), cache_order_.end(), name));
  }
  parent.children[at].store(child.get(), std::memory_order_release);
  return true;
}

bool BlockTrie::FindPrefix(const std::string& key, std::string* completion,
                           std::unique_ptr<MemBlock>* value) const {
  if (cache_blocks_ > 0) {
    bool damaged = false;
    const auto load = [this, &damaged](StringPiece pointer, DecodedLoadedBlock* out) {
      std::shared_ptr<const DecodedBlock> block = Decoded(pointer, &damaged);
      if (block == nullptr) return false;
      out->memory = block->memory;
      out->reader = DecodedReader(std::move(block));
      return true;
    };
    const bool found = FindPrefixIn<DecodedLoadedBlock>(load, top_, levels_, key, completion, value);
    // A block that does not decode whole (damaged or over the budget) is
    // read as stored, where a lookup may still answer before the damage.
    if (!damaged) return found;
  }
  const auto load = [this](StringPiece pointer, LoadedBlock* out) { return LoadBlock(reader_.get(), pointer, out); };
  return FindPrefixIn<LoadedBlock>(load, top_, levels_, key, completion, value);
}

namespace {

StringPiece ValueOf(const DecodedBlock& block, const DecodedBlock::Record& r) {
  return StringPiece(block.values + r.value_offset, r.value_length);
}

}  // namespace

bool BlockTrie::FindValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value) const {
  return FindDecodedValue(key, keep, value, nullptr);
}

bool BlockTrie::FindNotedValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value,
                               ValueNote** note) const {
  *note = nullptr;
  return FindDecodedValue(key, keep, value, note);
}

bool BlockTrie::FindDecodedValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value,
                                 ValueNote** note) const {
  if (cache_blocks_ == 0) return Trie::FindValue(key, keep, value);
  bool damaged = false;
  auto decode_top = [this, &damaged] { top_decoded_ = Decoded(top_, &damaged); };
  RunOnceCalling(&top_once_, decode_top);
  // The pinned top and the index blocks held below it are used in place;
  // the other blocks are held while read.
  std::shared_ptr<const DecodedBlock> held = top_decoded_ != nullptr ? nullptr : Decoded(top_, &damaged);
  const DecodedBlock* block = top_decoded_ != nullptr ? top_decoded_.get() : held.get();
  bool kept = top_decoded_ != nullptr;  // the block lives as long as the trie
  for (uint32_t level = levels_ - 1; level > 0; --level) {
    if (block == nullptr || !block->canonical) return Trie::FindValue(key, keep, value);
    // The child whose keys run from its first key to its last holds the key:
    // the first record not before the key is that child's pointer, or its
    // first key when it equals the key.
    const DecodedBlock::Record* r = FirstNotBefore(*block, key);
    if (r == nullptr) return false;
    if (ValueOf(*block, *r).empty()) {
      if (block->KeyOf(*r) != key || r + 1 == block->records.data() + block->records.size()) return false;
      ++r;
    }
    const size_t at = static_cast<size_t>(r - block->records.data());
    // Leaves are many and change with the lookups: only index blocks are held.
    kept = kept && level > 1;
    if (kept) {
      if (const DecodedBlock* child = HeldChild(*block, at)) {
        block = child;
        continue;
      }
    }
    std::shared_ptr<const DecodedBlock> child = Decoded(ValueOf(*block, *r), &damaged);
    kept = kept && child != nullptr && Hold(*block, at, ValueOf(*block, *r), child);
    held = std::move(child);
    block = held.get();
  }
  if (block == nullptr || !block->canonical) return Trie::FindValue(key, keep, value);
  const DecodedBlock::Record* r = FindRecord(*block, key);
  if (r == nullptr) return false;
  *value = ValueOf(*block, *r);
  if (note == nullptr) {
    *keep = block->memory;
    return true;
  }
  // The note lies in the decoded block, so the memory handed out holds the
  // whole block.
  *keep = std::shared_ptr<MemBlock>(held != nullptr ? held : top_decoded_, block->memory.get());
  auto make_notes = [block] { block->notes.reset(new ValueNote[block->records.size()]); };
  RunOnceCalling(&block->notes_once, make_notes);
  *note = &block->notes[static_cast<size_t>(r - block->records.data())];
  return true;
}

std::unique_ptr<Trie::Iterator> BlockTrie::NewIterator(const std::string& prefix) const {
  auto iterator = std::make_unique<BlockTrieIterator>(reader_.get(), prefix, levels_);
  if (!iterator->Start(top_)) return nullptr;
  return iterator;
}

common::Status StringDeltaBlockBuilder::Add(const std::string& key, const char* value,
                                            size_t length) {
  if (key.size() > 2147483647u || length >= 2147483648u) return Damaged();
  size_t c = 0;
  if (previous_.empty() && encoder_.size_in_bits() == 0) {
    encoder_.WriteGamma(1);
  } else {
    c = CommonPrefixLength(previous_, key);
    const bool ordered =
        previous_.size() > c &&
        (key.size() == c || static_cast<uint8_t>(previous_[c]) < static_cast<uint8_t>(key[c]));
    if (!ordered) return Damaged();
    encoder_.WriteGamma(static_cast<uint32_t>(previous_.size() - c));
  }
  encoder_.WriteGamma(static_cast<uint32_t>(key.size() - c + 1));
  for (size_t i = c; i < key.size(); ++i) encoder_.Write(static_cast<uint8_t>(key[i]), 8);
  previous_ = key;
  encoder_.WriteGamma(static_cast<uint32_t>(length + 1));
  if (length > 0) VZD_RETURN_IF_ERROR(value_writer_->Write(value, length));
  value_length_ += length;
  return common::Status();
}

common::Status StringDeltaBlockBuilder::Finish() {
  const bool empty = previous_.empty() && encoder_.size_in_bits() == 0;
  encoder_.WriteGamma(empty ? 2 : static_cast<uint32_t>(previous_.size() + 1));
  std::string stream;
  encoder_.AppendTo(&stream);
  return key_writer_->Write(stream.data(), stream.size());
}

struct BlockTrieBuilder::Level {
  explicit Level(bool leaf) : is_leaf(leaf), block(&keys, &values) {}

  common::Status Add(const std::string& key, const char* value, size_t length) {
    if (count == 0) first = key;
    last = key;
    ++count;
    return block.Add(key, value, length);
  }

  bool is_leaf;
  common::StringWriter keys;
  common::StringWriter values;
  StringDeltaBlockBuilder block;
  std::string first;
  std::string last;
  uint64_t count = 0;
};

BlockTrieBuilder::BlockTrieBuilder(WriteTracker* output, uint64_t block_size)
    : output_(output), block_size_(block_size) {}

BlockTrieBuilder::~BlockTrieBuilder() = default;

common::Status BlockTrieBuilder::MakeRoom(size_t level) {
  if (level == levels_.size()) {
    levels_.push_back(std::make_unique<Level>(level == 0));
    return common::Status();
  }
  Level& current = *levels_[level];
  const bool full = current.block.size() >= block_size_ && current.count >= (current.is_leaf ? 1 : 3);
  if (!full) return common::Status();
  Entry entry;
  VZD_RETURN_IF_ERROR(FinishLevel(&current, &entry));
  VZD_RETURN_IF_ERROR(AddEntry(level + 1, entry));
  levels_[level] = std::make_unique<Level>(level == 0);
  return common::Status();
}

common::Status BlockTrieBuilder::AddEntry(size_t level, const Entry& entry) {
  VZD_RETURN_IF_ERROR(MakeRoom(level));
  Level& target = *levels_[level];
  if (entry.first != entry.last) VZD_RETURN_IF_ERROR(target.Add(entry.first, nullptr, 0));
  return target.Add(entry.last, entry.pointer.data(), entry.pointer.size());
}

common::Status BlockTrieBuilder::FinishLevel(Level* level, Entry* entry) {
  VZD_RETURN_IF_ERROR(level->block.Finish());
  const uint64_t offset = output_->position();
  const std::string& values = level->values.contents();
  VZD_RETURN_IF_ERROR(output_->Write(values.data(), values.size()));
  const uint64_t value_length = output_->position() - offset;
  const std::string& keys = level->keys.contents();
  VZD_RETURN_IF_ERROR(output_->Write(keys.data(), keys.size()));
  entry->first = level->first;
  entry->last = level->last;
  entry->pointer.clear();
  PrefixVarint::Append64(&entry->pointer, offset);
  PrefixVarint::Append64(&entry->pointer, value_length);
  PrefixVarint::Append64(&entry->pointer, keys.size());
  return common::Status();
}

common::Status BlockTrieBuilder::Add(const std::string& key, const char* value, size_t length) {
  VZD_RETURN_IF_ERROR(MakeRoom(0));
  return levels_[0]->Add(key, value, length);
}

common::Status BlockTrieBuilder::Finish() {
  if (levels_.empty()) levels_.push_back(std::make_unique<Level>(true));
  Entry entry;
  VZD_RETURN_IF_ERROR(FinishLevel(levels_[0].get(), &entry));
  for (size_t level = 1; level < levels_.size(); ++level) {
    VZD_RETURN_IF_ERROR(AddEntry(level, entry));
    VZD_RETURN_IF_ERROR(FinishLevel(levels_[level].get(), &entry));
  }
  std::string root;
  PrefixVarint::Append64(&root, levels_.size());
  root += entry.pointer;
  return WriteLengthSuffixedBlock(root, output_);
}

}  // namespace search
}  // namespace carmo_vzd_offline
