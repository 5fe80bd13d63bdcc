// The block trie: a trie stored as a tree of blocks, read block by block
// through a Reader, so that a lookup touches only the blocks on its path.
//
// File: the blocks of every level (leaves first, so a block's children lie
// before it), then the root, length-suffixed: the prefix varint (64-bit
// form) of the number of levels L, then the top block's pointer. A block
// pointer is three 64-bit prefix varints: the block's offset from the start
// of the data, the length of its value area and of its key stream; the block
// is its value area followed by its key stream.
//
// Key stream: a bit stream of records (drop: gamma of the bytes to cut from
// the previous key, 1 for the first record; add: gamma of the bytes to
// append + 1; the bytes; gamma of the value length + 1), then an end code,
// the gamma of the last key's length + 1 (2 for an empty block). The value
// area holds the records' values back to back.
//
// Leaves hold the keys and values. A higher block holds per child (the
// child's first key, empty value) and (its last key, its pointer), or only
// the second when both keys are equal.
#ifndef VZD_OFFLINE_SEARCH_INDEX_BLOCK_TRIE_H_
#define VZD_OFFLINE_SEARCH_INDEX_BLOCK_TRIE_H_

#include <stdint.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "offline/common/io/reader.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/trie.h"
#include "offline/search/index/write_tracker.h"

namespace carmo_vzd_offline {
namespace search {

// The most levels a block trie may have; a root naming more is damaged.
constexpr uint64_t kMaxBlockTrieLevels = 64;

// The blocks a trie keeps decoded for its lookups: the top and index blocks
// that every lookup passes and the leaves of recent ones, some tens of KB
// each. Up to half of them (and of their memory) are index blocks held below
// their parent for the trie's life; the others are the cache of recent ones.
constexpr size_t kBlockTrieDecodedBlocks = 32;
// The memory those blocks may take together; a block that would take more
// alone is read as stored.
constexpr size_t kBlockTrieDecodedBytes = 2 << 20;

class BlockTrie : public Trie {
 public:
  // Reads the root at the end of the reader's data; null when it cannot be
  // read or is inconsistent. FindPrefix keeps up to `cache_blocks` blocks
  // decoded (0: it reads every block as stored, bit by bit).
  static std::unique_ptr<BlockTrie> Create(std::unique_ptr<common::Reader> reader,
                                           size_t cache_blocks = kBlockTrieDecodedBlocks);

  // A block as the decoded-block cache keeps it.
  struct DecodedBlock;

  // A block pointer's bytes as the decoded-block cache keys them: three
  // prefix varints take at most 27 bytes, and the last byte holds the
  // length, so that keys are compared and hashed a word at a time.
  struct BlockName {
    static constexpr size_t kMaxBytes = 27;
    uint64_t words[4];
    bool operator==(const BlockName& o) const {
      return words[0] == o.words[0] && words[1] == o.words[1] && words[2] == o.words[2] && words[3] == o.words[3];
    }
  };
  struct BlockNameHash {
    size_t operator()(const BlockName& n) const {
      const uint64_t h = (n.words[0] ^ (n.words[1] * 0x9e3779b97f4a7c15u) ^ n.words[2] ^ n.words[3]) *
                         0xff51afd7ed558ccdu;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };

  // Any failure to read a block answers false. Safe to call from several
  // threads at once.
  bool FindPrefix(const std::string& key, std::string* completion,
                  std::unique_ptr<MemBlock>* value) const override;
  // Searches the decoded blocks (the top one kept decoded for the trie's
  // life, one block beside the cache's bound) when every block on the path
  // decodes in strict trie order; else answers as FindPrefix does.
  bool FindValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value) const override;
  // Keeps a note for each value found in a decoded block.
  bool FindNotedValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value,
                      ValueNote** note) const override;
  // The iterator borrows the trie's reader. Null when a block cannot be
  // read; an iterator that meets an unreadable block later becomes done.
  std::unique_ptr<Iterator> NewIterator(const std::string& prefix) const override;

  uint32_t levels() const { return levels_; }

 private:
  BlockTrie(std::unique_ptr<common::Reader> reader, std::string top, uint32_t levels, size_t cache_blocks)
      : reader_(std::move(reader)), top_(std::move(top)), levels_(levels), cache_blocks_(cache_blocks) {}

  // The block at the pointer, decoded, from the cache or read and added to
  // it; null when it cannot be read, and then `damaged` is set when the
  // block was read but does not decode whole within the budget.
  std::shared_ptr<const DecodedBlock> Decoded(StringPiece pointer, bool* damaged) const;
  // The index block below record `at` of a held block, when held; null
  // otherwise.
  static const DecodedBlock* HeldChild(const DecodedBlock& parent, size_t at);
  // Holds `child`, decoded from the pointer of record `at` of the held block
  // `parent`, below that record for the trie's life, unless the held blocks
  // would pass their share of the budget; true when it is held.
  bool Hold(const DecodedBlock& parent, size_t at, StringPiece pointer,
            const std::shared_ptr<const DecodedBlock>& child) const;
  // FindValue, with the note when `note` is not null.
  bool FindDecodedValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value,
                        ValueNote** note) const;

  std::unique_ptr<common::Reader> reader_;
  std::string top_;  // the top block's pointer
  uint32_t levels_;
  size_t cache_blocks_;
  mutable base::OnceWord top_once_{0};
  mutable std::shared_ptr<const DecodedBlock> top_decoded_;  // set once
  mutable std::mutex cache_mutex_;
  // Keyed by block pointer; the oldest entry leaves first.
  mutable std::unordered_map<BlockName, std::shared_ptr<const DecodedBlock>, BlockNameHash> cache_;
  mutable std::deque<BlockName> cache_order_;
  mutable size_t cache_bytes_ = 0;
  // The index blocks held below their parents, outside the cache.
  mutable std::vector<std::shared_ptr<const DecodedBlock>> held_;
  mutable size_t held_bytes_ = 0;
};

// Writes one block: the key stream to one writer, the values to another.
class StringDeltaBlockBuilder : public TrieBuilder {
 public:
  // Both writers are borrowed.
  StringDeltaBlockBuilder(common::Writer* key_writer, common::Writer* value_writer)
      : key_writer_(key_writer), value_writer_(value_writer) {}

  // A key out of trie order, a key over 2^31 - 1 bytes or a value of 2^31
  // bytes or more is code 2.
  common::Status Add(const std::string& key, const char* value, size_t length) override;
  // Writes the end code and the whole key stream in one call.
  common::Status Finish() override;

  // The length the block will have.
  uint64_t size() const { return (encoder_.size_in_bits() + 7) / 8 + value_length_; }

 private:
  common::Writer* key_writer_;
  common::Writer* value_writer_;
  BitEncoder encoder_;
  std::string previous_;
  uint64_t value_length_ = 0;
};

// Writes a block trie to the tracker's output, one open block per level; a
// level's block goes out once it has reached the block size.
class BlockTrieBuilder : public TrieBuilder {
 public:
  // `output` is borrowed; the index builders use 8192-byte blocks.
  BlockTrieBuilder(WriteTracker* output, uint64_t block_size);
  ~BlockTrieBuilder() override;

  // After a failed Add or Finish the builder is not usable.
  common::Status Add(const std::string& key, const char* value, size_t length) override;
  // Writes the open blocks and the root.
  common::Status Finish() override;

 private:
  struct Level;
  struct Entry {
    std::string first;
    std::string last;
    std::string pointer;
  };

  common::Status MakeRoom(size_t level);
  common::Status AddEntry(size_t level, const Entry& entry);
  common::Status FinishLevel(Level* level, Entry* entry);

  WriteTracker* output_;
  uint64_t block_size_;
  std::vector<std::unique_ptr<Level>> levels_;  // level 0 (the leaves) first
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_BLOCK_TRIE_H_
