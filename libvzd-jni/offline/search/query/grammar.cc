/*
 * Builds grammar rules bottom up and matches them against ranges of query tokens. Each builder
 * method appends a matcher that points at earlier ones, and a Symbol is the index of a matcher.
 * Matching starts at the root; composite rules split their range and ask the cache for each part,
 * so a rule is worked out once per range. The result is a tree of match sets that is turned into
 * readings only at the end. A null set means no match, while a match of no tokens is told by
 * MatchesEmpty alone, so the rules that combine others have to ask for it separately.
 */
#include "offline/search/query/grammar.h"

#include <vector>

namespace carmo_vzd_offline {
namespace search {
namespace grammar {

using common::Status;
using common::StatusOr;
using SetResult = StatusOr<std::shared_ptr<MatchSet>>;

// Joins the token texts with single spaces; an empty range gives an empty string.
std::string Query::Text() const {
  std::string text;
  for (int32_t i = begin_; i < end_; ++i) {
    if (i > begin_) text += ' ';
    text += (*tokens_)[i].text;
  }
  return text;
}

// Only the last token of the range counts, so a range that stops before a prefix token has no
// prefix.
bool Query::HasPrefix() const { return end_ > begin_ && !(*tokens_)[end_ - 1].prefix.empty(); }

// Whole text for every token but the last, which gives its prefix instead. Texts "big" and "cat"
// with the last prefix "ca" give "big ca"; a single token gets no leading space.
std::string Query::PrefixText() const {
  if (!HasPrefix()) return std::string();
  std::string text = Query(tokens_, begin_, end_ - 1).Text();
  if (end_ - 1 > begin_) text += ' ';
  text += (*tokens_)[end_ - 1].prefix;
  return text;
}

// Both halves always hold at least one token: three tokens give two splits, and one token or none
// gives no split.
std::vector<std::pair<Query, Query>> Query::Splits() const {
  std::vector<std::pair<Query, Query>> splits;
  for (int32_t k = begin_ + 1; k < end_; ++k) {
    splits.emplace_back(Query(tokens_, begin_, k), Query(tokens_, k, end_));
  }
  return splits;
}

namespace {

// One fragment as one reading. The set may be held by the cache and by several larger sets, so
// Enumerate hands out a shared pointer and can be called repeatedly.
class LeafMatchSet : public MatchSet {
 public:
  explicit LeafMatchSet(std::shared_ptr<QueryFragment> fragment) : fragment_(std::move(fragment)) {}
  std::vector<Reading> Enumerate() const override { return {Reading{fragment_}}; }

 private:
  std::shared_ptr<QueryFragment> fragment_;
};

// Alternatives for the same range, listed in the order of the parts; equal readings are not
// merged. Union below makes it only with two or more non-null parts.
class UnionMatchSet : public MatchSet {
 public:
  explicit UnionMatchSet(std::vector<std::shared_ptr<MatchSet>> parts) : parts_(std::move(parts)) {}
  std::vector<Reading> Enumerate() const override {
    std::vector<Reading> readings;
    for (const auto& part : parts_) {
      std::vector<Reading> more = part->Enumerate();
      for (Reading& reading : more) readings.push_back(std::move(reading));
    }
    return readings;
  }

 private:
  std::vector<std::shared_ptr<MatchSet>> parts_;
};

// One reading standing for all of a set's readings.
Reading Flatten(const MatchSet& set) {
  // No set enumerates to nothing: a leaf and a product give one reading, and a union has at least
  // two parts. So this is either one reading or several to be packed into a single fragment.
  std::vector<Reading> readings = set.Enumerate();
  if (readings.size() == 1) return std::move(readings[0]);
  return Reading{std::shared_ptr<QueryFragment>(MakeQueryFragmentFromReadings(readings))};
}

class ProductMatchSet : public MatchSet {
 public:
  ProductMatchSet(std::shared_ptr<MatchSet> left, std::shared_ptr<MatchSet> right)
      : left_(std::move(left)), right_(std::move(right)) {}
  // Yields one reading, the left fragments followed by the right ones. Flattening each side first
  // keeps the count from multiplying: 3 readings on the left and 4 on the right give one reading
  // of two fragments, not 12 readings.
  std::vector<Reading> Enumerate() const override {
    Reading reading = Flatten(*left_);
    Reading right = Flatten(*right_);
    reading.insert(reading.end(), right.begin(), right.end());
    return {std::move(reading)};
  }

 private:
  std::shared_ptr<MatchSet> left_;
  std::shared_ptr<MatchSet> right_;
};

std::shared_ptr<MatchSet> Product(std::shared_ptr<MatchSet> a, std::shared_ptr<MatchSet> b) {
  // A sequence needs both sides, so one missing side means no match.
  if (a == nullptr || b == nullptr) return nullptr;
  return std::make_shared<ProductMatchSet>(std::move(a), std::move(b));
}

// Drops the null sets, so callers may push failed matches without a check. Nothing left gives null
// again, and a single set is returned without a wrapper.
std::shared_ptr<MatchSet> Union(std::vector<std::shared_ptr<MatchSet>> list) {
  std::vector<std::shared_ptr<MatchSet>> parts;
  for (auto& set : list) {
    if (set != nullptr) parts.push_back(std::move(set));
  }
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return std::move(parts[0]);
  return std::make_shared<UnionMatchSet>(std::move(parts));
}

class NeverMatcher : public RuleMatcher {
 public:
  SetResult Match(const Query&, MatchCache*) const override {
    return std::shared_ptr<MatchSet>();
  }
  bool MatchesEmpty() const override { return false; }
};

// Stands for the empty string. Match still returns null, because the empty match is reported
// through MatchesEmpty and the enclosing rule then gives the whole range to its other part.
class EpsilonMatcher : public RuleMatcher {
 public:
  SetResult Match(const Query&, MatchCache*) const override {
    return std::shared_ptr<MatchSet>();
  }
  bool MatchesEmpty() const override { return true; }
};

class TerminalMatcherAdaptor : public RuleMatcher {
 public:
  explicit TerminalMatcherAdaptor(std::unique_ptr<TerminalMatcher> terminal)
      : terminal_(std::move(terminal)) {}
  SetResult Match(const Query& query, MatchCache*) const override {
    StatusOr<std::vector<std::unique_ptr<QueryFragment>>> fragments = terminal_->Match(query);
    if (!fragments.ok()) return std::move(fragments).status();
    // Several fragments from one terminal are alternatives for the same range, so each gets a leaf
    // of its own and they are joined by Union.
    std::vector<std::shared_ptr<MatchSet>> sets;
    for (auto& fragment : fragments.value()) {
      sets.push_back(std::make_shared<LeafMatchSet>(std::shared_ptr<QueryFragment>(std::move(fragment))));
    }
    return Union(std::move(sets));
  }
  bool MatchesEmpty() const override { return false; }

 private:
  std::unique_ptr<TerminalMatcher> terminal_;
};

// Tries each cut that leaves both sides at least one token, then the cases where one side matches
// nothing. Three tokens are cut as 1+2 and 2+1.
class SeqMatcher : public RuleMatcher {
 public:
  SeqMatcher(const RuleMatcher* first, const RuleMatcher* second) : first_(first), second_(second) {}
  SetResult Match(const Query& query, MatchCache* cache) const override {
    std::vector<std::shared_ptr<MatchSet>> sets;
    for (int32_t k = query.begin() + 1; k < query.end(); ++k) {
      SetResult left = cache->Match(first_, Query(query.tokens(), query.begin(), k));
      if (!left.ok()) return std::move(left).status();
      // Without a left match the right side cannot help, so its work is saved.
      if (left.value() == nullptr) continue;
      SetResult right = cache->Match(second_, Query(query.tokens(), k, query.end()));
      if (!right.ok()) return std::move(right).status();
      sets.push_back(Product(std::move(left).value(), std::move(right).value()));
    }
    // The first rule may take no tokens, which leaves the whole range to the second; the next
    // block is the mirror case. Both sides being empty is covered by MatchesEmpty.
    if (first_->MatchesEmpty()) {
      SetResult whole = cache->Match(second_, query);
      if (!whole.ok()) return std::move(whole).status();
      sets.push_back(std::move(whole).value());
    }
    if (second_->MatchesEmpty()) {
      SetResult whole = cache->Match(first_, query);
      if (!whole.ok()) return std::move(whole).status();
      sets.push_back(std::move(whole).value());
    }
    return Union(std::move(sets));
  }
  bool MatchesEmpty() const override { return first_->MatchesEmpty() && second_->MatchesEmpty(); }

 private:
  const RuleMatcher* first_;
  const RuleMatcher* second_;
};

// One or more repetitions: the inner rule takes the whole range, or takes a head and this same
// rule takes the rest. The head has at least one token, so the rest is always shorter and the
// recursion ends. No repetitions at all is left to MatchesEmpty.
class StarMatcher : public RuleMatcher {
 public:
  explicit StarMatcher(const RuleMatcher* inner) : inner_(inner) {}
  SetResult Match(const Query& query, MatchCache* cache) const override {
    std::vector<std::shared_ptr<MatchSet>> sets;
    SetResult whole = cache->Match(inner_, query);
    if (!whole.ok()) return std::move(whole).status();
    sets.push_back(std::move(whole).value());
    for (int32_t k = query.begin() + 1; k < query.end(); ++k) {
      SetResult left = cache->Match(inner_, Query(query.tokens(), query.begin(), k));
      if (!left.ok()) return std::move(left).status();
      if (left.value() == nullptr) continue;
      // Going through the cache matters here, since the same tail is reached from many different
      // cuts before it.
      SetResult rest = cache->Match(this, Query(query.tokens(), k, query.end()));
      if (!rest.ok()) return std::move(rest).status();
      sets.push_back(Product(std::move(left).value(), std::move(rest).value()));
    }
    return Union(std::move(sets));
  }
  bool MatchesEmpty() const override { return true; }

 private:
  const RuleMatcher* inner_;
};

class OrMatcher : public RuleMatcher {
 public:
  explicit OrMatcher(std::vector<const RuleMatcher*> alternatives)
      : alternatives_(std::move(alternatives)) {
    // The alternatives exist before this matcher does and their answer does not change, so it is
    // worked out once.
    for (const RuleMatcher* alternative : alternatives_) {
      if (alternative->MatchesEmpty()) matches_empty_ = true;
    }
  }
  SetResult Match(const Query& query, MatchCache* cache) const override {
    std::vector<std::shared_ptr<MatchSet>> sets;
    for (const RuleMatcher* alternative : alternatives_) {
      SetResult set = cache->Match(alternative, query);
      if (!set.ok()) return std::move(set).status();
      sets.push_back(std::move(set).value());
    }
    return Union(std::move(sets));
  }
  bool MatchesEmpty() const override { return matches_empty_; }

 private:
  std::vector<const RuleMatcher*> alternatives_;
  bool matches_empty_ = false;
};

class IfElseMatcher : public RuleMatcher {
 public:
  IfElseMatcher(Grammar::Condition condition, const RuleMatcher* then_rule,
                const RuleMatcher* else_rule)
      : condition_(std::move(condition)), then_rule_(then_rule), else_rule_(else_rule) {}
  SetResult Match(const Query& query, MatchCache* cache) const override {
    // The condition sees the range being tried, not the full query, so it can choose differently
    // for different parts of one query.
    return cache->Match(condition_(query) ? then_rule_ : else_rule_, query);
  }
  bool MatchesEmpty() const override { return false; }

 private:
  Grammar::Condition condition_;
  const RuleMatcher* then_rule_;
  const RuleMatcher* else_rule_;
};

// An open-addressing table keyed by (rule, begin, end): a match asks it about
// the cube of the token count times, so it must cost a few instructions.
class MatchCacheImpl : public MatchCache {
 public:
  MatchCacheImpl() : slots_(kInitialSlots) {}

  SetResult Match(const RuleMatcher* rule, const Query& query) override {
    const Key key{rule, query.begin(), query.end()};
    const size_t found = Find(key);
    // Occupied is judged by the rule and not by the set, because a null set is also an answer:
    // failed matches are remembered too.
    if (slots_[found].key.rule != nullptr) return slots_[found].set;
    SetResult set = rule->Match(query, this);
    // Errors are not stored; the composite matchers pass them straight up, which ends the match.
    if (!set.ok()) return set;
    // The rule's own match may have filled and grown the table.
    Insert(key, set.value());
    return set;
  }

 private:
  // The tokens are not part of the key, so a cache may serve only one token list. Grammar::Match
  // makes a new one for each call.
  struct Key {
    const RuleMatcher* rule;
    int32_t begin;
    int32_t end;
    bool operator==(const Key& other) const {
      return rule == other.rule && begin == other.begin && end == other.end;
    }
  };
  struct Slot {
    // A null rule marks a free slot.
    Key key{nullptr, 0, 0};
    std::shared_ptr<MatchSet> set;
  };
  // The size must be a power of two, since Find uses size - 1 as a mask; Grow keeps this by
  // doubling.
  static constexpr size_t kInitialSlots = 1024;

  static size_t Hash(const Key& key) {
    uint64_t h = reinterpret_cast<uintptr_t>(key.rule);
    // Begin fills the upper half and end the lower. The casts to uint32_t keep a negative value
    // from spreading its sign into the other half.
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(key.begin)) << 32) | static_cast<uint32_t>(key.end);
    h *= 0x9E3779B97F4A7C15ull;
    // Multiplying carries bits only upward, and the mask keeps only the low ones. The shift brings
    // the high bits, where begin sits, back down.
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The slot of the key, or the empty slot where it would go.
  size_t Find(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    // Probes one slot at a time, wrapping at the end. It always stops, because Insert leaves at
    // least half of the slots free.
    size_t i = Hash(key) & mask;
    while (slots_[i].key.rule != nullptr && !(slots_[i].key == key)) i = (i + 1) & mask;
    return i;
  }
  void Insert(const Key& key, std::shared_ptr<MatchSet> set) {
    // Growing comes before the search, as it moves every slot. With 1024 slots, 512 entries fit,
    // and the 513th doubles the table since 2 * 513 is above 1024. The key must not be present
    // yet, or used_ would count it twice.
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[Find(key)];
    slot.key = key;
    slot.set = std::move(set);
    ++used_;
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    // After the swap slots_ is the empty larger table, so Find places each entry by the new mask.
    // The number of entries stays the same, so used_ is left alone.
    old.swap(slots_);
    for (Slot& slot : old) {
      if (slot.key.rule == nullptr) continue;
      Slot& moved = slots_[Find(slot.key)];
      moved.key = slot.key;
      moved.set = std::move(slot.set);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace

Grammar::Grammar() {
  // The order is fixed: never takes index 0 and epsilon index 1, and Match refuses roots below 2.
  matchers_.push_back(std::make_unique<NeverMatcher>());
  matchers_.push_back(std::make_unique<EpsilonMatcher>());
}

Grammar::~Grammar() = default;

// Matchers are only appended and each sits behind its own unique_ptr, so symbols and raw pointers
// to earlier matchers stay good when the vector grows.
Symbol Grammar::AddMatcher(std::unique_ptr<RuleMatcher> matcher) {
  matchers_.push_back(std::move(matcher));
  return Symbol(static_cast<int32_t>(matchers_.size() - 1));
}

// Never returns null: an unknown symbol is recorded as an error and answered with the never
// matcher, so builders can go on without a check.
const RuleMatcher* Grammar::GetMatcher(Symbol symbol) {
  if (symbol.value() >= 0 && static_cast<size_t>(symbol.value()) < matchers_.size()) {
    return matchers_[symbol.value()].get();
  }
  AddError("Unknown symbol used: " + std::to_string(symbol.value()));
  return matchers_[kNeverSymbol.value()].get();
}

// Building continues after an error with a symbol that matches nothing; Match later fails if any
// error was recorded.
Symbol Grammar::AddError(std::string message) {
  errors_.push_back(std::move(message));
  return kNeverSymbol;
}

Symbol Grammar::Terminal(std::unique_ptr<TerminalMatcher> terminal) {
  return AddMatcher(std::make_unique<TerminalMatcherAdaptor>(std::move(terminal)));
}

Symbol Grammar::Seq(const std::vector<Symbol>& symbols) {
  if (symbols.empty()) return AddError("Seq() requires at least one symbol");
  Symbol running = symbols[0];
  // Nests to the left: a, b, c becomes (a b) c. A single symbol is returned as it is.
  for (size_t i = 1; i < symbols.size(); ++i) {
    const RuleMatcher* first = GetMatcher(running);
    const RuleMatcher* second = GetMatcher(symbols[i]);
    running = AddMatcher(std::make_unique<SeqMatcher>(first, second));
  }
  return running;
}

Symbol Grammar::Star(Symbol symbol) {
  const RuleMatcher* inner = GetMatcher(symbol);
  // An inner rule that matches nothing could repeat without using a token.
  if (inner->MatchesEmpty()) {
    return AddError("Star() requires symbol that doesn't match empty string");
  }
  return AddMatcher(std::make_unique<StarMatcher>(inner));
}

Symbol Grammar::If(Condition condition, Symbol symbol) {
  const RuleMatcher* then_rule = GetMatcher(symbol);
  return AddMatcher(std::make_unique<IfElseMatcher>(std::move(condition), then_rule,
                                                    matchers_[kNeverSymbol.value()].get()));
}

Symbol Grammar::IfElse(Condition condition, Symbol then_symbol, Symbol else_symbol) {
  const RuleMatcher* then_rule = GetMatcher(then_symbol);
  const RuleMatcher* else_rule = GetMatcher(else_symbol);
  // IfElseMatcher reports that it never matches empty, which would be untrue with such a branch.
  if (then_rule->MatchesEmpty() || else_rule->MatchesEmpty()) {
    return AddError("IfElse() requires both symbols to not match empty string");
  }
  return AddMatcher(std::make_unique<IfElseMatcher>(std::move(condition), then_rule, else_rule));
}

Symbol Grammar::Or(const std::vector<Symbol>& symbols) {
  if (symbols.empty()) return AddError("Or() requires at least one symbol");
  if (symbols.size() == 1) return symbols[0];
  std::vector<const RuleMatcher*> alternatives;
  alternatives.reserve(symbols.size());
  for (Symbol symbol : symbols) alternatives.push_back(GetMatcher(symbol));
  return AddMatcher(std::make_unique<OrMatcher>(std::move(alternatives)));
}

Symbol Grammar::Optional(Symbol symbol) { return Or({symbol, kEpsilonSymbol}); }

// Builds one rule for each set of items already seen, written as a bit mask, so any order is
// accepted without listing the orders: three items need at most 8 masks.
Symbol Grammar::AnyOrder(const std::vector<std::pair<Symbol, Occurrence>>& items) {
  const size_t n = items.size();
  if (n == 0 || n > 63) return AddError("AnyOrder() requires between 1 and 63 symbols");
  if (n > kMaxAnyOrderItems) {
    return AddError("AnyOrder() supports at most " + std::to_string(kMaxAnyOrderItems) +
                    " symbols");
  }
  for (const auto& item : items) {
    if (GetMatcher(item.first)->MatchesEmpty()) {
      return AddError("AnyOrder() requires symbols that don't match empty string");
    }
  }
  const uint32_t masks = 1u << n;
  uint32_t any_number = 0;
  uint32_t required = 0;
  for (size_t i = 0; i < n; ++i) {
    if (items[i].second == kAnyNumber) any_number |= 1u << i;
    if (items[i].second == kOnce || items[i].second == kOnceOrMore) required |= 1u << i;
  }
  constexpr int32_t kNoRule = -1;
  // table[mask] is the rule for ranges in which exactly the items of the mask were seen, apart
  // from any-number items, which get no bit.
  std::vector<int32_t> table(masks, kNoRule);
  std::vector<Symbol> finals;
  // Going upward means that a mask with one bit less is already built.
  for (uint32_t mask = 0; mask < masks; ++mask) {
    if ((mask & any_number) != 0) continue;
    std::vector<Symbol> alternatives;
    if (mask == 0) alternatives.push_back(kEpsilonSymbol);
    for (size_t i = 0; i < n; ++i) {
      if ((mask & (1u << i)) == 0) continue;
      const int32_t without = table[mask & ~(1u << i)];
      // Item i is the last new one here. For the mask of a and b this gives "a, then b" and "b,
      // then a".
      if (without != kNoRule) alternatives.push_back(Seq({Symbol(without), items[i].first}));
    }
    std::vector<Symbol> loose;
    for (size_t i = 0; i < n; ++i) {
      const bool in_mask = (mask & (1u << i)) != 0;
      // An any-number item may appear at every stage; a once-or-more item may repeat only after
      // its first appearance put it in the mask.
      if (items[i].second == kAnyNumber || (items[i].second == kOnceOrMore && in_mask)) {
        loose.push_back(items[i].first);
      }
    }
    Symbol symbol = Or(alternatives);
    // The repeats follow each stage, so they can also fall between two new items.
    if (!loose.empty()) symbol = Seq({symbol, Star(Or(loose))});
    table[mask] = symbol.value();
    // A mask may end the match once it has all required items. With a once and b optional, the
    // masks {a} and {a, b} qualify; with nothing required, the empty mask does too.
    if ((mask & required) == required) finals.push_back(symbol);
  }
  return Or(finals);
}

StatusOr<std::vector<Reading>> Grammar::Match(Symbol root, const Query& query) const {
  if (!errors_.empty()) return Status(2, 0);
  if (root.value() < 2 || static_cast<size_t>(root.value()) >= matchers_.size()) {
    return Status(2, 0);
  }
  MatchCacheImpl cache;
  SetResult set = matchers_[root.value()]->Match(query, &cache);
  if (!set.ok()) return std::move(set).status();
  // No match is a success with an empty list, which callers can tell from an error status.
  if (set.value() == nullptr) return std::vector<Reading>();
  return set.value()->Enumerate();
}

}  // namespace grammar
}  // namespace search
}  // namespace carmo_vzd_offline
