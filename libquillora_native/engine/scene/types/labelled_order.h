// A bottom-to-top order of ids, each node carrying the id's payload, found
// through one hash table. The element index builds its caches on it; the
// document storage keeps each element's data in its node, so that one table
// serves the order, the data and the lookup, and the id is stored once.
//
// Each node carries an order label that grows from bottom to top, so that
// sorting a few ids costs what they are: removing leaves the other labels
// alone, and adding below takes the middle of the gap underneath, relabelling
// a small neighbourhood when the gap is used up. Single-threaded.
#ifndef ENGINE_SCENE_TYPES_LABELLED_ORDER_H_
#define ENGINE_SCENE_TYPES_LABELLED_ORDER_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillora {

struct NoPayload {};

namespace labelled_order_internal {

// The hash table's key. A string id is looked up through a view of the copy
// its node holds, so that the table does not copy it again.
template <typename IdType>
struct Key {
  using Type = IdType;
  static const IdType& Of(const IdType& id) { return id; }
};
template <>
struct Key<std::string> {
  using Type = std::string_view;
  static std::string_view Of(const std::string& id) { return id; }
};

}  // namespace labelled_order_internal

template <typename IdType, typename Payload = NoPayload>
class LabelledOrder {
 public:
  LabelledOrder() { positions_.max_load_factor(1.0f); }
  // The table points into the nodes.
  LabelledOrder(const LabelledOrder&) = delete;
  LabelledOrder& operator=(const LabelledOrder&) = delete;

  bool Contains(const IdType& id) const { return positions_.count(KeyOf(id)) != 0; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }

  // Room for `count` ids without rehashing.
  void Reserve(size_t count) { positions_.reserve(count); }

  Payload* Find(const IdType& id) {
    const auto it = positions_.find(KeyOf(id));
    return it == positions_.end() ? nullptr : &PayloadOf(*it->second);
  }
  const Payload* Find(const IdType& id) const {
    const auto it = positions_.find(KeyOf(id));
    return it == positions_.end() ? nullptr : &PayloadOf(*it->second);
  }

  // Puts the id on top with its payload, made in place of `args`; null, and
  // nothing changed, when the id is already present.
  template <typename... Args>
  Payload* AddToTop(const IdType& id, Args&&... args) {
    if (Contains(id)) return nullptr;
    uint64_t label = kTopGap;
    if (!order_.empty()) {
      if (order_.back().label > std::numeric_limits<uint64_t>::max() - kTopGap) RelabelAll();
      label = order_.back().label + kTopGap;
    }
    return Insert(order_.end(), id, label, std::forward<Args>(args)...);
  }

  // Puts the id directly beneath `below`; null, and nothing changed, when the
  // id is already present or `below` is not.
  template <typename... Args>
  Payload* AddBelow(const IdType& id, const IdType& below, Args&&... args) {
    if (Contains(id)) return nullptr;
    const auto it = positions_.find(KeyOf(below));
    if (it == positions_.end()) return nullptr;
    const NodeIt at = it->second;
    if (LabelBelow(at) + 1 >= at->label) MakeRoomBelow(at);
    const uint64_t low = LabelBelow(at);
    return Insert(at, id, low + (at->label - low) / 2, std::forward<Args>(args)...);
  }

  // False when the id is not present.
  bool Remove(const IdType& id) {
    const auto it = positions_.find(KeyOf(id));
    if (it == positions_.end()) return false;
    const NodeIt node = it->second;
    positions_.erase(it);
    order_.erase(node);
    return true;
  }

  void Clear() {
    positions_.clear();
    order_.clear();
  }

  // Walking up the order from `id`: the nearest id above it for which
  // `pick(id, payload)` is true; null when none is or `id` is not present.
  // Costs the distance walked.
  template <typename Pick>
  const IdType* FindAbove(const IdType& id, Pick pick) const {
    const auto it = positions_.find(KeyOf(id));
    if (it == positions_.end()) return nullptr;
    for (auto above = std::next(it->second); above != order_.end(); ++above) {
      if (pick(above->id, PayloadOf(*above))) return &above->id;
    }
    return nullptr;
  }

  // Visits every id and its payload, bottom first.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Node& node : order_) visit(node.id, PayloadOf(node));
  }

  // Sorts the range bottom first; ids that are not present count as level
  // with the bottom one, the sort keeping their given order.
  template <typename Iterator>
  void Sort(Iterator begin, Iterator end) const {
    const uint64_t bottom = order_.empty() ? 0 : order_.front().label;
    // Each label looked up once; the position breaks ties, keeping the sort
    // stable.
    std::vector<std::pair<uint64_t, size_t>> keys;
    std::vector<IdType> ids(begin, end);
    keys.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      const auto it = positions_.find(KeyOf(ids[i]));
      keys.emplace_back(it == positions_.end() ? bottom : it->second->label, i);
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) *begin++ = std::move(ids[key.second]);
  }

 private:
  // The payload is a base, so that an empty one takes no room.
  struct Node : Payload {
    template <typename... Args>
    Node(const IdType& node_id, uint64_t node_label, Args&&... args)
        : Payload{std::forward<Args>(args)...}, id(node_id), label(node_label) {}
    IdType id;
    uint64_t label;
  };
  using NodeIt = typename std::list<Node>::iterator;
  using Key = labelled_order_internal::Key<IdType>;
  // The gap between labels of ids added on top, and the least gap a
  // relabelled neighbourhood leaves.
  static constexpr uint64_t kTopGap = uint64_t{1} << 32;
  static constexpr uint64_t kMinGap = uint64_t{1} << 16;

  static typename Key::Type KeyOf(const IdType& id) { return Key::Of(id); }
  static Payload& PayloadOf(Node& node) { return node; }
  static const Payload& PayloadOf(const Node& node) { return node; }

  template <typename... Args>
  Payload* Insert(NodeIt at, const IdType& id, uint64_t label, Args&&... args) {
    const NodeIt node = order_.emplace(at, id, label, std::forward<Args>(args)...);
    // The key views the node's own copy of the id, which never moves.
    positions_.emplace(KeyOf(node->id), node);
    return &PayloadOf(*node);
  }

  uint64_t LabelBelow(NodeIt at) const {
    return at == order_.begin() ? 0 : std::prev(at)->label;
  }

  // Spreads the labels of the fewest nodes around `at` (doubling their
  // number) whose label range leaves every gap at least kMinGap; the whole
  // list when no smaller neighbourhood does.
  void MakeRoomBelow(NodeIt at) {
    NodeIt first = at == order_.begin() ? at : std::prev(at);
    NodeIt last = at;
    size_t count = first == last ? 1 : 2;
    for (size_t step = 1;; step *= 2) {
      const uint64_t low = first == order_.begin() ? 0 : std::prev(first)->label;
      const auto after = std::next(last);
      const uint64_t high = after == order_.end() ? std::numeric_limits<uint64_t>::max()
                                                  : after->label;
      if ((high - low) / (count + 1) >= kMinGap) {
        Spread(first, after, low, (high - low) / (count + 1));
        return;
      }
      if (first == order_.begin() && after == order_.end()) break;
      for (size_t i = 0; i < step && first != order_.begin(); ++i, ++count) --first;
      for (size_t i = 0; i < step && std::next(last) != order_.end(); ++i, ++count) ++last;
    }
    RelabelAll();
  }

  void RelabelAll() {
    const uint64_t n = order_.size();
    const uint64_t gap = n < (std::numeric_limits<uint64_t>::max() / kTopGap) - 1
                             ? kTopGap
                             : std::numeric_limits<uint64_t>::max() / (n + 1);
    Spread(order_.begin(), order_.end(), 0, gap);
  }

  static void Spread(NodeIt first, NodeIt end, uint64_t low, uint64_t gap) {
    for (uint64_t label = low + gap; first != end; ++first, label += gap) first->label = label;
  }

  std::list<Node> order_;
  std::unordered_map<typename Key::Type, NodeIt> positions_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_LABELLED_ORDER_H_
