/*
 * Answers prefix lookups and iterates over a trie by decoding its bit stream in place; no table of
 * nodes is built. MakeSimpleTrie checks only the header and the size of the values area, so damage
 * in the tree is found while nodes are read, and each reading path has its own checks. Walk leads
 * from the root to the node for a key, and both FindPrefix and NewIterator start from the Position
 * it leaves. The two halves of a Position must move together: whoever skips a subtree's bits must
 * also skip its values.
 */
#include "offline/search/index/simple_trie.h"

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "offline/common/io/mem_blocks.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// A node's first bit, and where its value lies in the values area.
struct Position {
  BitReader bits;
  // Offset from the start of the values area, 0 at the root. Values lie in pre-order, so it grows
  // by a node's own value and by the totals of the subtrees passed over.
  uint64_t value_cursor = 0;
};

// A skip can carry the reader past the end; that counts as 0 bits left instead of wrapping to a
// huge number.
uint64_t RemainingBits(const BitReader& r) {
  const uint64_t end = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.end())) * 8;
  return r.bit_address() >= end ? 0 : end - r.bit_address();
}

// n label bytes into out; false when the stream cannot hold them.
bool ReadLabelBytes(BitReader* r, uint64_t n, std::string* out) {
  // Checked before the loop, so a damaged length cannot make the string grow far beyond the block.
  if (n * 8 > RemainingBits(*r)) return false;
  for (uint64_t i = 0; i < n; ++i) out->push_back(static_cast<char>(r->ReadBits(8)));
  return true;
}

class EmptyTrieIterator : public Trie::Iterator {
 public:
  const std::string& key() const override {
    // key() returns a reference, so the string must outlive every iterator; it is deliberately not
    // freed, which also keeps it valid during program exit.
    static const std::string* const kEmpty = new std::string();
    return *kEmpty;
  }
  StringPiece value() const override { return StringPiece(); }
  bool Done() const override { return true; }
  void Next() override {}
};

// Walks depth first with an explicit stack. Below the top lie nodes still to be expanded and
// expanded nodes whose value waits for its turn; after Advance the top is the current entry, and
// an empty stack means done.
class SimpleTrieIterator : public Trie::Iterator {
 public:
  // A well-formed tree has at most one node per two bits of its stream, so
  // expanding more nodes than that means the stream is damaged.
  SimpleTrieIterator(const char* values, uint64_t value_area, std::string key, Position start,
                     uint64_t tree_bits)
      : values_(values), value_area_(value_area), budget_(tree_bits / 2 + 1) {
    stack_.push_back(Entry{std::move(key), start, false, StringPiece()});
    Advance();
  }

  // key() and value() need Done() to be false, since they read the top of the stack. The key
  // reference ends with the next call of Next.
  const std::string& key() const override { return stack_.back().key; }
  StringPiece value() const override { return stack_.back().value; }
  bool Done() const override { return stack_.empty(); }
  void Next() override {
    if (stack_.empty()) return;
    stack_.pop_back();
    Advance();
  }

 private:
  struct Entry {
    std::string key;
    Position position;
    // False while the node still has to be expanded; true once it has been and its value is ready
    // to be returned.
    bool has_value;
    StringPiece value;
  };
  struct Child {
    std::string label;
    // Both numbers stay 0 for the last child: the stream omits them, as no sibling follows that
    // would need them.
    uint64_t subtree_bits = 0;
    uint64_t value_total = 0;
  };

  // Expands nodes until the top carries a value; a damaged node ends the
  // iteration.
  void Advance() {
    while (!stack_.empty() && !stack_.back().has_value) {
      if (budget_ == 0 || !Expand()) {
        stack_.clear();
        return;
      }
      --budget_;
    }
  }

  // Replaces the top node by its children and, if it has a value, by itself beneath them. False
  // when the node is damaged; the node is then already off the stack.
  bool Expand() {
    Entry entry = std::move(stack_.back());
    stack_.pop_back();
    BitReader& r = entry.position.bits;
    const uint32_t value_code = r.ReadGamma();
    const uint64_t value_offset = entry.position.value_cursor;
    if (value_code > 1) {
      const uint64_t length = value_code - 2;
      // Compared by subtraction, as the sum of offset and length is what damaged input could push
      // past the area. An empty value (code 2) at the very end of the area passes.
      if (value_offset > value_area_ || length > value_area_ - value_offset) return false;
      entry.value = StringPiece(values_ + value_offset, length);
      entry.has_value = true;
      entry.position.value_cursor += length;
    }
    const uint32_t count_code = r.ReadGamma();
    if (count_code == 0) return false;
    // Not sized from count_code, which is unchecked input; it grows only as labels are really
    // read.
    std::vector<Child> children(0);
    for (uint64_t i = 0; i + 1 < count_code; ++i) {
      Child child;
      const uint32_t length = r.ReadGamma();
      if (length == 0 || !ReadLabelBytes(&r, length, &child.label)) return false;
      if (i + 2 < count_code) {
        child.subtree_bits = r.ReadGamma();
        child.value_total = r.ReadGamma();
        // The total is stored plus one because a gamma code cannot express 0, so a zero here means
        // damage.
        if (child.value_total == 0) return false;
        --child.value_total;
      }
      if (!r.ok()) return false;
      children.push_back(std::move(child));
    }
    if (!r.ok()) return false;
    std::vector<Position> positions;
    // The reader now stands behind the last label, where the first child's subtree begins. With
    // the values 3, 1 and 22 for ab, abc and abd, node ab leaves the cursor at 1; child c starts
    // there, and its total of 1 puts child d at 2.
    Position next{r, entry.position.value_cursor};
    for (const Child& child : children) {
      positions.push_back(next);
      next.bits.Skip(child.subtree_bits);
      next.value_cursor += child.value_total;
    }
    // Copied first, because the move below empties entry.
    const std::string key = entry.key;
    if (entry.has_value) stack_.push_back(std::move(entry));
    // Pushed in reverse so that the first child is on top. The node itself lies deeper, so its
    // value follows those of its whole subtree: abc, abd, ab.
    for (size_t i = children.size(); i-- > 0;) {
      stack_.push_back(Entry{key + children[i].label, positions[i], false, StringPiece()});
    }
    return true;
  }

  const char* values_;
  uint64_t value_area_;
  uint64_t budget_;
  std::vector<Entry> stack_;
};

class SimpleTrieImpl : public Trie {
 public:
  SimpleTrieImpl(std::unique_ptr<MemBlock> block, const char* values, uint64_t value_area)
      : block_(std::move(block)),
        root_{BitReader(values + value_area, block_->data() + block_->length()), 0},
        values_(values),
        value_area_(value_area) {}

  // True also when the key ends inside an edge: completion then gets the rest of that edge, and
  // value belongs to the node at its end. A node without a value sets value to null. When no node
  // matches, neither output is touched.
  bool FindPrefix(const std::string& key, std::string* completion,
                  std::unique_ptr<MemBlock>* value) const override {
    Position at = root_;
    std::string rest;
    if (!Walk(&at, key, &rest)) return false;
    if (value != nullptr) {
      BitReader r = at.bits;
      const uint32_t code = r.ReadGamma();
      if (!r.ok()) return false;
      value->reset();
      if (code > 1) {
        const uint64_t length = code - 2;
        if (at.value_cursor > value_area_ || length > value_area_ - at.value_cursor) return false;
        *value = common::MakeNoCleanupMemBlock(values_ + at.value_cursor, length);
      }
    }
    if (completion != nullptr) *completion = std::move(rest);
    return true;
  }

  std::unique_ptr<Iterator> NewIterator(const std::string& prefix) const override {
    Position at = root_;
    std::string rest;
    if (!Walk(&at, prefix, &rest)) return std::make_unique<EmptyTrieIterator>();
    // The first key is that of the node reached, not the prefix: prefix a with rest b starts at
    // ab. The root's bit count bounds the nodes of any subtree too.
    return std::make_unique<SimpleTrieIterator>(values_, value_area_, prefix + rest, at,
                                                RemainingBits(root_.bits));
  }

 private:
  // Moves the position down the edges that spell k; rest receives what is
  // left of the last edge. False when no node's key begins with k.
  bool Walk(Position* at, StringPiece k, std::string* rest) const {
    rest->clear();
    size_t matched = 0;
    while (matched < k.size()) {
      BitReader& r = at->bits;
      const char c = k[matched];
      const uint32_t value_code = r.ReadGamma();
      // The node's own value precedes those of its children.
      if (value_code > 1) at->value_cursor += value_code - 2;
      const uint32_t count_code = r.ReadGamma();
      if (count_code <= 1) return false;
      bool found = false;
      std::string edge;
      // Bits of the subtrees before the wanted one. They are summed up and skipped after the loop,
      // because all labels come before the first subtree.
      uint64_t skip = 0;
      for (uint64_t i = 0; i + 1 < count_code; ++i) {
        const uint32_t length = r.ReadGamma();
        if (length == 0) return false;
        const char first = static_cast<char>(r.ReadBits(8));
        // The first byte alone picks the child, so no other child can match if the rest of this
        // label does not.
        const bool this_one = !found && first == c;
        if (this_one) {
          if (!ReadLabelBytes(&r, length - 1, &edge)) return false;
        } else {
          r.Skip(8 * static_cast<uint64_t>(length - 1));
        }
        found = found || this_one;
        if (i + 2 < count_code) {
          // From the wanted child on, the lengths are read past but not counted. Looking for abd,
          // only c's total of 1 is added, which moves the cursor from 1 to 2, where 22 starts.
          if (found) {
            r.SkipGamma();
            r.SkipGamma();
          } else {
            skip += r.ReadGamma();
            at->value_cursor += r.ReadGamma() - 1;
          }
        }
        if (!r.ok()) return false;
      }
      if (!found) return false;
      r.Skip(skip);
      const size_t left = k.size() - matched - 1;
      const StringPiece wanted(k.data() + matched + 1, left);
      // The key ends within this edge or exactly at its end. For key a and label ab, left is 0,
      // edge is b, and rest becomes b; for key ab, rest is empty.
      if (left <= edge.size()) {
        if (StringPiece(edge.data(), left) != wanted) return false;
        rest->assign(edge, left, std::string::npos);
        return r.ok();
      }
      if (StringPiece(wanted.data(), edge.size()) != StringPiece(edge)) return false;
      matched += 1 + edge.size();
    }
    // Reached only for an empty key, which stays at the root; other keys return from inside the
    // loop.
    return at->bits.ok();
  }

  // Must stay declared before root_, whose initializer reads the block through this member.
  std::unique_ptr<MemBlock> block_;
  Position root_;
  const char* values_;
  uint64_t value_area_;
};

}  // namespace

common::StatusOr<std::unique_ptr<Trie>> MakeSimpleTrie(std::unique_ptr<MemBlock> block) {
  if (block == nullptr || block->length() == 0) return common::Status(common::kUnknown, 0);
  const char* const data = block->data();
  const char* const end = data + block->length();
  uint32_t value_area;
  const char* values = PrefixVarint::Parse32WithLimit(data, end, &value_area);
  if (values == nullptr || value_area > static_cast<uint64_t>(end - values)) {
    return common::Status(common::kUnknown, 0);
  }
  // Moving the pointer does not move the block it owns, so values stays valid.
  std::unique_ptr<Trie> trie =
      std::make_unique<SimpleTrieImpl>(std::move(block), values, value_area);
  return trie;
}

}  // namespace search
}  // namespace carmo_vzd_offline
