// The grammar engine: reads a tokenized query as a phrase of address parts.
// Rules are added to a Grammar (terminals, sequences, repetition,
// alternatives, conditions, groups in any order); Match is a memoised
// top-down chart parse over token ranges that evaluates each (rule, piece)
// once per call and keeps its results as a shared graph of match sets,
// expanded into readings only at the root. Ambiguity below a sequence becomes
// one disjunctive fragment; nothing is de-duplicated.
#ifndef VZD_OFFLINE_SEARCH_QUERY_GRAMMAR_H_
#define VZD_OFFLINE_SEARCH_QUERY_GRAMMAR_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/query/query_fragment.h"
#include "offline/search/query/query_token.h"

namespace carmo_vzd_offline {
namespace search {
namespace grammar {

struct Symbol_tag_ {};

// The index of a rule in its grammar, in a type of its own.
class Symbol {
 public:
  using Tag = Symbol_tag_;
  constexpr Symbol() = default;
  constexpr explicit Symbol(int32_t value) : value_(value) {}
  constexpr int32_t value() const { return value_; }
  constexpr bool operator==(Symbol other) const { return value_ == other.value_; }
  constexpr bool operator!=(Symbol other) const { return value_ != other.value_; }

 private:
  int32_t value_ = 0;
};

constexpr Symbol kNeverSymbol(0);    // matches nothing
constexpr Symbol kEpsilonSymbol(1);  // matches only the empty token sequence

// A piece [begin, end) of a tokenized query; the token vector is borrowed.
class Query {
 public:
  Query(const std::vector<QueryToken>* tokens, int32_t begin, int32_t end)
      : tokens_(tokens), begin_(begin), end_(end) {}
  explicit Query(const std::vector<QueryToken>* tokens)
      : Query(tokens, 0, static_cast<int32_t>(tokens->size())) {}

  const std::vector<QueryToken>* tokens() const { return tokens_; }
  int32_t begin() const { return begin_; }
  int32_t end() const { return end_; }

  // The texts of the piece's tokens joined by single spaces.
  std::string Text() const;
  // Empty when the last token has no prefix; otherwise the texts of all but
  // the last token, then the last token's prefix, joined by single spaces.
  std::string PrefixText() const;
  bool HasPrefix() const;
  // ([begin, k), [k, end)) for k = begin+1 .. end-1.
  std::vector<std::pair<Query, Query>> Splits() const;

 private:
  const std::vector<QueryToken>* tokens_;
  int32_t begin_;
  int32_t end_;
};

class TerminalMatcher {
 public:
  virtual ~TerminalMatcher() = default;
  // Every reading of exactly the piece as this terminal; empty: no match. An
  // error aborts the whole grammar match.
  virtual common::StatusOr<std::vector<std::unique_ptr<QueryFragment>>> Match(
      const Query& query) const = 0;
};

class MatchSet {
 public:
  virtual ~MatchSet() = default;
  virtual std::vector<Reading> Enumerate() const = 0;
};

class MatchCache;

class RuleMatcher {
 public:
  virtual ~RuleMatcher() = default;
  // The readings of exactly the piece (null: none). Sub-rules are matched
  // only through the cache.
  virtual common::StatusOr<std::shared_ptr<MatchSet>> Match(const Query& query,
                                                            MatchCache* cache) const = 0;
  virtual bool MatchesEmpty() const = 0;
};

class MatchCache {
 public:
  virtual ~MatchCache() = default;
  // The memoised result of rule->Match(query, this).
  virtual common::StatusOr<std::shared_ptr<MatchSet>> Match(const RuleMatcher* rule,
                                                            const Query& query) = 0;
};

// The per-item rule of AnyOrder; any other value behaves as kOptional.
using Occurrence = int32_t;
constexpr Occurrence kOnce = 0;        // exactly once
constexpr Occurrence kAnyNumber = 1;   // any number of times, none included
constexpr Occurrence kOptional = 2;    // at most once
constexpr Occurrence kOnceOrMore = 3;  // at least once, recurring anywhere after

// Callers pass a handful of items; 2^n masks are built, so more than this
// many are refused.
constexpr size_t kMaxAnyOrderItems = 16;

class Grammar {
 public:
  using Condition = std::function<bool(const Query&)>;

  Grammar();
  Grammar(const Grammar&) = delete;
  Grammar& operator=(const Grammar&) = delete;
  ~Grammar();

  Symbol Terminal(std::unique_ptr<TerminalMatcher> terminal);
  Symbol Seq(const std::vector<Symbol>& symbols);
  // One or more repetitions.
  Symbol Star(Symbol symbol);
  Symbol If(Condition condition, Symbol symbol);
  Symbol IfElse(Condition condition, Symbol then_symbol, Symbol else_symbol);
  Symbol Or(const std::vector<Symbol>& symbols);
  Symbol Optional(Symbol symbol);
  Symbol AnyOrder(const std::vector<std::pair<Symbol, Occurrence>>& items);

  // Every reading of the query from root. Code 2 after a construction error
  // and for a root below 2 or past the rules.
  common::StatusOr<std::vector<Reading>> Match(Symbol root, const Query& query) const;

  const std::vector<std::string>& errors() const { return errors_; }
  size_t rule_count() const { return matchers_.size(); }

 private:
  Symbol AddMatcher(std::unique_ptr<RuleMatcher> matcher);
  const RuleMatcher* GetMatcher(Symbol symbol);
  Symbol AddError(std::string message);

  std::vector<std::unique_ptr<RuleMatcher>> matchers_;
  std::vector<std::string> errors_;
};

}  // namespace grammar
}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_GRAMMAR_H_
