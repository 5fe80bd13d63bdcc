// The one-pass matcher: for programs that never have to choose between
// alternatives on the same byte, one table lookup per byte decides the next
// node, the assertions it needs and the capture slots to set.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pattr/program.h"
#include "pattr/search_request.h"

namespace pattr {

namespace {

// Compiles a program into a flat table of 32-bit action words and runs searches over it.
// CheckOnePass explores the program breadth-first, makes a node for each distinct byte target and
// gives up once two paths compete for a byte or an instruction. SearchWithOnePass needs the table
// from that call and then walks it with a single running set of captures. Both rely on one word
// layout: next node in the high 16 bits, assertion flags in bits 0 to 5, the match-wins bit at 6,
// capture slots in bits 7 to 14.
constexpr int kIndexShift = 16;
constexpr uint32_t kEmptyAllFlags = 0x3F;
constexpr uint32_t kMatchWins = 1u << 6;
constexpr int kCapShift = 5;  // slot j is bit kCapShift + j, for slots 2..9
constexpr int kMaxCap = 10;
constexpr uint32_t kCapMask = 0xFFu << 7;
// No position satisfies both word-boundary conditions, so a word with both bits set marks an empty
// entry.
constexpr uint32_t kImpossible = kAtWordBoundary | kNotAtWordBoundary;
constexpr int kMaxNodes = 65000;

inline bool Satisfied(uint32_t cond, StringPiece context, const char* p) {
  return (cond & kEmptyAllFlags & ~Program::EmptyFlagsAt(context, p)) == 0;
}

// Slots 0 and 1, the bounds of the whole match, are written by the search itself.
inline void ApplyCaptures(uint32_t cond, int64_t p, int64_t* cap, int ncap) {
  for (int i = 2; i < ncap; i++) {
    if (cond & (1u << (kCapShift + i))) cap[i] = p;
  }
}

// Instruction indexes, each at most once.
class IdSet {
 public:
  explicit IdSet(int n) : seen_(n, false) {}
  bool Add(int id) {
    if (seen_[id]) return false;
    seen_[id] = true;
    order_.push_back(id);
    return true;
  }
  void Clear() {
    for (int id : order_) seen_[id] = false;
    order_.clear();
  }
  size_t size() const { return order_.size(); }
  int at(size_t i) const { return order_[i]; }

 private:
  std::vector<bool> seen_;
  std::vector<int> order_;
};

}  // namespace

bool Program::CheckOnePass() {
  // A refusal is remembered too, so the analysis runs at most once.
  if (onepass_tested_) return onepass_table_ != nullptr;
  onepass_tested_ = true;
  if (start_ == 0) return false;
  const int words = bytemap_range_ + 1;  // match condition, then one action per class
  const int64_t node_bytes = 4 * static_cast<int64_t>(words);
  const int maxnodes = 2 + inst_count(kBytes);
  // With 10 byte classes a node takes 11 words, or 44 bytes; a budget of 1,048,576 bytes then
  // allows 262,144 / 44 = 5,957 nodes.
  if (maxnodes >= kMaxNodes || dfa_budget_ / 4 / node_bytes < maxnodes) return false;

  struct Pending {
    int id;
    uint32_t cond;
  };
  std::vector<Pending> stack;
  std::vector<int> node_of(size_, -1);
  std::vector<uint32_t> nodes(words, 0);
  IdSet tovisit(size_), workq(size_);
  tovisit.Add(start_);
  node_of[start_] = 0;
  int nalloc = 1;

  // The list grows while it is being read; the loop ends once no new byte target turns up.
  for (size_t v = 0; v < tovisit.size(); v++) {
    int root = tovisit.at(v);
    int nodeindex = node_of[root];
    uint32_t* node = &nodes[static_cast<size_t>(nodeindex) * words];
    std::fill(node, node + words, kImpossible);
    workq.Clear();
    bool matched = false;
    stack.clear();
    stack.push_back({root, 0});
    while (!stack.empty()) {
      int id = stack.back().id;
      uint32_t cond = stack.back().cond;
      stack.pop_back();
      for (;;) {
        const Instruction* ip = inst(id);
        int follow = 0;
        switch (ip->kind()) {
          case kSplitMatch:
            // Reaching an instruction twice without consuming a byte means two routes with
            // possibly different captures, so the program is refused.
            if (!workq.Add(id + 1)) return false;
            follow = id + 1;
            break;
          case kBytes: {
            int nextindex = node_of[ip->next()];
            if (nextindex == -1) {
              if (nalloc >= maxnodes) return false;
              nextindex = nalloc++;
              tovisit.Add(ip->next());
              node_of[ip->next()] = nextindex;
              nodes.resize(nodes.size() + words, 0);
              // The resize may have moved the storage, so the pointer is taken again.
              node = &nodes[static_cast<size_t>(nodeindex) * words];
            }
            // Example: node 3 with slot 2 to set gives 0x00030080, and 0x000300C0 when a match of
            // higher priority was seen earlier in this node.
            uint32_t newact = (static_cast<uint32_t>(nextindex) << kIndexShift) | cond;
            if (matched) newact |= kMatchWins;
            // An entry already holding the identical action is fine; a different one means this
            // byte leaves a choice.
            auto set_range = [&](int lo, int hi) {
              for (int c = lo; c <= hi; c++) {
                int b = bytemap_[c];
                while (c < 255 && bytemap_[c + 1] == b) c++;
                uint32_t& act = node[1 + b];
                if ((act & kImpossible) == kImpossible) {
                  act = newact;
                } else if (act != newact) {
                  return false;
                }
              }
              return true;
            };
            if (!set_range(ip->lo(), ip->hi())) return false;
            if (ip->fold() && ip->lo() <= 'z' && ip->hi() >= 'a') {
              int lo = std::max(ip->lo(), static_cast<int>('a')) + 'A' - 'a';
              int hi = std::min(ip->hi(), static_cast<int>('z')) + 'A' - 'a';
              if (!set_range(lo, hi)) return false;
            }
            if (!ip->last()) {
              if (!workq.Add(id + 1)) return false;
              follow = id + 1;
            }
            break;
          }
          case kSave:
          case kAssert:
          case kSkip:
            if (!ip->last()) {
              if (!workq.Add(id + 1)) return false;
              // The alternative keeps the conditions from before this instruction and is popped
              // later, which preserves priority order.
              stack.push_back({id + 1, cond});
            }
            if (ip->kind() == kSave && ip->slot() >= 2 && ip->slot() < kMaxCap) {
              cond |= (1u << kCapShift) << ip->slot();
            }
            if (ip->kind() == kAssert) cond |= ip->empty_flags();
            if (!workq.Add(ip->next())) return false;
            follow = ip->next();
            break;
          case kAccept:
            if (matched) return false;
            matched = true;
            node[0] = cond;
            if (!ip->last()) {
              if (!workq.Add(id + 1)) return false;
              follow = id + 1;
            }
            break;
          default:  // kReject
            break;
        }
        if (follow == 0) break;
        id = follow;
      }
    }
  }
  int64_t bytes = static_cast<int64_t>(nalloc) * node_bytes;
  uint8_t* table = new uint8_t[static_cast<size_t>(bytes)];
  std::memcpy(table, nodes.data(), static_cast<size_t>(bytes));
  set_onepass_table(table, bytes);
  return true;
}

bool Program::SearchWithOnePass(StringPiece text, StringPiece context, SearchAnchor anchor,
                                MatchMode mode, StringPiece* groups, int n) {
  // False covers refused requests as well as no match, so callers have to check eligibility
  // beforehand.
  if (onepass_table_ == nullptr) return false;
  if (anchor != kAnchoredSearch && mode != kWholeText) return false;
  // The table records slots up to 9, enough for five groups including the whole match.
  if (n < 0 || n > kMaxCap / 2) return false;
  SearchRequest r;
  if (!PrepareRequest(*this, text, context, anchor, mode, n, &r)) return false;
  if (anchor_end_) mode = kWholeText;
  const int ncap = r.nslots;
  int64_t cap[kMaxCap];
  int64_t matchcap[kMaxCap];
  std::fill(cap, cap + kMaxCap, -1);
  std::fill(matchcap, matchcap + kMaxCap, -1);

  const int words = bytemap_range_ + 1;
  const uint32_t* nodes = reinterpret_cast<const uint32_t*>(onepass_table_);
  const uint32_t* state = nodes;
  const int64_t bp = r.begin();
  const int64_t ep = r.end();
  const char* cbase = r.context.data();
  bool matched = false;
  matchcap[0] = bp;
  cap[0] = bp;
  uint32_t nextmatchcond = state[0];
  int64_t p;
  for (p = bp; p < ep; p++) {
    int c = bytemap_[static_cast<uint8_t>(cbase[p])];
    uint32_t matchcond = nextmatchcond;
    uint32_t cond = state[1 + c];
    if ((cond & kEmptyAllFlags) == 0 || Satisfied(cond, r.context, cbase + p)) {
      state = nodes + static_cast<size_t>(cond >> kIndexShift) * words;
      nextmatchcond = state[0];
    } else {
      state = nullptr;
      nextmatchcond = kImpossible;
    }
    // Copying captures is put off where possible: if the next node matches unconditionally, a
    // longer match will replace this one. It is recorded now when the match has priority over the
    // byte, or when the next node's match has a condition that may fail or cannot match at all.
    if (mode != kWholeText && matchcond != kImpossible &&
        ((cond & kMatchWins) != 0 || (nextmatchcond & kEmptyAllFlags) != 0) &&
        ((matchcond & kEmptyAllFlags) == 0 || Satisfied(matchcond, r.context, cbase + p))) {
      for (int i = 2; i < ncap; i++) matchcap[i] = cap[i];
      if (matchcond & kCapMask) ApplyCaptures(matchcond, p, matchcap, ncap);
      matchcap[1] = p;
      matched = true;
      if (mode == kLeftmostFirst && (cond & kMatchWins)) goto done;
    }
    // Tested after the match check, so a match ending just before a byte with no usable action is
    // kept.
    if (state == nullptr) goto done;
    if (cond & kCapMask) ApplyCaptures(cond, p, cap, ncap);
  }
  {
    // The text is used up, or was empty, and the match condition of the last node decides at the
    // end position. The braces keep goto done from jumping over this initialization.
    uint32_t matchcond = state[0];
    if (matchcond != kImpossible &&
        ((matchcond & kEmptyAllFlags) == 0 || Satisfied(matchcond, r.context, cbase + p))) {
      if (matchcond & kCapMask) ApplyCaptures(matchcond, p, cap, ncap);
      for (int i = 2; i < ncap; i++) matchcap[i] = cap[i];
      matchcap[1] = p;
      matched = true;
    }
  }
done:
  if (!matched) return false;
  if (mode == kWholeText && matchcap[1] != ep) return false;
  SlotsToGroups(r, matchcap, groups, n);
  return true;
}

}  // namespace pattr
