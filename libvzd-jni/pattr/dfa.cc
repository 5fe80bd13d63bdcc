/*
 * Runs a compiled program over text as an automaton whose states are built on demand.
 * SearchWithDfa translates mode and anchors, GetDfa supplies the automaton, and Search picks a
 * start state from the context and follows transitions byte by byte. A missing transition is
 * computed by expanding the state into a work queue, stepping it over the byte and looking up the
 * result in the state cache. cache_mu_ is held for a whole search, state_mu_ while states are
 * made. When memory runs out the cache is emptied and the search continues, or reports failure if
 * that brings too little.
 */
#include "pattr/dfa.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pattr/search_request.h"

namespace pattr {

namespace {

// Separates priority groups in a state's stored list; being negative, it cannot clash with an
// instruction index. Inside a WorkQueue marks are numbers from the program size up.
constexpr int kMark = -1;
// One past the largest byte, so the end of the text goes through the same step as a byte.
constexpr int kByteEndText = 256;

// Flag word of a state.
constexpr uint32_t kFlagEmptyMask = 0xFFF;
// The match ended before the byte that led to this state, not after it.
constexpr uint32_t kFlagMatch = 0x1000;
constexpr uint32_t kFlagLastWord = 0x2000;
// Conditions that waiting assertions need sit above this shift; those known to hold sit in the low
// 12 bits.
constexpr int kFlagNeedShift = 16;

// First-byte values of a start entry.
constexpr int kFbUnknown = -1;
// The special values are negative, so a test for >= 0 tells whether a single byte can be searched
// for.
constexpr int kFbMany = -2;
constexpr int kFbNone = -3;

// Start entries: context before the search position, plus one when anchored.
constexpr int kStartBeginText = 0;
// Contexts are even numbers, which leaves bit 0 for the anchored flag and gives indexes 0 to 7.
constexpr int kStartBeginLine = 2;
constexpr int kStartAfterWordChar = 4;
constexpr int kStartAfterNonWordChar = 6;
constexpr int kStartAnchored = 1;

constexpr int64_t kDfaCost = 448;
constexpr int64_t kStateCacheOverhead = 40;

inline uint64_t Rotl64(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

}  // namespace

// Header, transitions and instruction list share one allocation. The list and flag identify the
// state and stay fixed after creation; transitions are filled in as they are computed.
struct LazyDfa::State {
  int* inst;
  int ninst;
  uint32_t flag;
  // Allocated with more than the one declared element. Null means not computed yet.
  std::atomic<State*> next[1];  // one per byte class, then end of text

  bool IsMatch() const { return (flag & kFlagMatch) != 0; }
};

namespace {

// Marker addresses for two outcomes that need no stored state: no further match can come, or the
// match runs to the end whatever follows. They must not be dereferenced.
LazyDfa::State* const kDeadState = reinterpret_cast<LazyDfa::State*>(1);
LazyDfa::State* const kFullMatchState = reinterpret_cast<LazyDfa::State*>(2);
// Also true for null, so callers test for null first where the difference matters.
inline bool IsSpecial(const LazyDfa::State* s) {
  return reinterpret_cast<uintptr_t>(s) <= 2;
}

}  // namespace

// A sparse set of instruction indexes in insertion order; indexes from the
// program size up are marks that separate priority groups.
class LazyDfa::WorkQueue {
 public:
  // sparse_ covers the marks too, as they are inserted as numbers from n on.
  WorkQueue(int n, int maxmark)
      : n_(n), maxmark_(maxmark), sparse_(n + maxmark, 0) {
    dense_.reserve(n + maxmark);
    clear();
  }
  bool is_mark(int i) const { return i >= n_; }
  int maxmark() const { return maxmark_; }
  void clear() {
    dense_.clear();
    nextmark_ = n_;
    // Acting as if a mark had just been added keeps the queue from starting with an empty group.
    last_was_mark_ = true;
  }
  void mark() {
    // Adjacent marks collapse into one, and the limit keeps mark numbers inside sparse_.
    if (last_was_mark_ || nextmark_ >= n_ + maxmark_) return;
    last_was_mark_ = true;
    insert_new(nextmark_++);
  }
  bool contains(int i) const {
    // sparse_ is not reset by clear(), so a position may be stale; it counts only if dense_ holds
    // the same index there.
    int j = sparse_[i];
    return j < static_cast<int>(dense_.size()) && dense_[j] == i;
  }
  // The caller must have checked contains(), or the index would be listed twice.
  void insert_new(int i) {
    if (!is_mark(i)) last_was_mark_ = false;
    sparse_[i] = static_cast<int>(dense_.size());
    dense_.push_back(i);
  }
  size_t size() const { return dense_.size(); }
  int at(size_t i) const { return dense_[i]; }

 private:
  int n_;
  int maxmark_;
  int nextmark_ = 0;
  bool last_was_mark_ = true;
  std::vector<int> sparse_;
  std::vector<int> dense_;
};

// Keeps a state's contents across a cache reset and finds it again after.
class LazyDfa::StateSaver {
 public:
  StateSaver(LazyDfa* dfa, State* s) : dfa_(dfa), special_(nullptr) {
    if (IsSpecial(s)) {
      special_ = s;
      return;
    }
    inst_.assign(s->inst, s->inst + s->ninst);
    flag_ = s->flag;
  }
  // The state may come back at a different address, so the caller must replace its old pointer.
  // Null means the budget has no room for it.
  State* Restore() {
    if (special_ != nullptr) return special_;
    base::MutexLock l(&dfa_->state_mu_);
    return dfa_->CachedState(inst_.data(), static_cast<int>(inst_.size()), flag_);
  }

 private:
  LazyDfa* dfa_;
  State* special_;
  std::vector<int> inst_;
  uint32_t flag_ = 0;
};

// Uses the same fields as StateEqual, so equal states hash alike.
size_t LazyDfa::StateHash::operator()(const State* s) const {
  const uint64_t k = 0xdc3eb94af8ab4c93ULL;
  uint64_t h = static_cast<uint64_t>(s->flag) + 83;
  for (int i = 0; i < s->ninst; i++) {
    h = Rotl64(h * k, 19) + static_cast<uint64_t>(static_cast<int64_t>(s->inst[i]));
  }
  return static_cast<size_t>(Rotl64(h * k, 19));
}

// Compares contents and leaves out the transitions, which lets CachedState search with a temporary
// key.
bool LazyDfa::StateEqual::operator()(const State* a, const State* b) const {
  if (a == b) return true;
  return a->flag == b->flag && a->ninst == b->ninst &&
         std::equal(a->inst, a->inst + a->ninst, b->inst);
}

// Charges the fixed cost, both queues and the stack to the budget before any state is made. If
// that overdraws it, or fewer than 20 states of the largest size would fit, setup fails and Search
// reports it at once.
LazyDfa::LazyDfa(Program* prog, MatchMode mode, int64_t budget)
    : prog_(prog), mode_(mode), mem_budget_(budget) {
  // Marks are needed for leftmost-longest alone; leftmost-first takes its priorities from the list
  // order.
  int nmark = mode_ == kLeftmostLongest ? prog_->size() : 0;
  // Bounds the stack in AddToQueue: one push per instruction of these kinds, plus marks and the
  // starting index.
  int nstack = prog_->inst_count(kSave) + prog_->inst_count(kAssert) +
               prog_->inst_count(kSkip) + nmark + 1;
  mem_budget_ -= kDfaCost;
  // Two queues with two int arrays each make 16 bytes per slot.
  mem_budget_ -= static_cast<int64_t>(prog_->size() + nmark) * 16;
  mem_budget_ -= static_cast<int64_t>(nstack) * 4;
  if (mem_budget_ < 0) {
    setup_failed_ = true;
    return;
  }
  state_budget_ = mem_budget_;
  // States store list heads only, so list_count is the bound. With 100 lists, no marks and 30 byte
  // classes this is 16 + 400 + 248 = 664 bytes, and 13280 must be available.
  int64_t one_state = 16 + 4 * static_cast<int64_t>(prog_->list_count() + nmark) +
                      8 * static_cast<int64_t>(prog_->bytemap_range() + 1);
  if (state_budget_ < 20 * one_state) {
    setup_failed_ = true;
    return;
  }
  q0_ = new WorkQueue(prog_->size(), nmark);
  q1_ = new WorkQueue(prog_->size(), nmark);
  stack_.reserve(nstack);
}

LazyDfa::~LazyDfa() {
  delete q0_;
  delete q1_;
  ClearCache();
}

// States live in raw storage, so each is destroyed and then released by hand. Pointers to them
// held elsewhere dangle afterwards.
void LazyDfa::ClearCache() {
  for (State* s : cache_) {
    s->~State();
    ::operator delete(static_cast<void*>(s));
  }
  cache_.clear();
}

// Waits for a running search, which holds the same lock.
size_t LazyDfa::cached_states() {
  base::MutexLock l(&cache_mu_);
  return cache_.size();
}

// Follows instructions that consume no byte and adds what it reaches to q in priority order. A
// path ends at an index already in q, which also stops loops. An assertion whose conditions are
// not all in flag stays in q with its target unexplored, so it can be retried when more is known.
void LazyDfa::AddToQueue(WorkQueue* q, int id, uint32_t flag) {
  stack_.clear();
  stack_.push_back(id);
  while (!stack_.empty()) {
    id = stack_.back();
    stack_.pop_back();
    while (true) {
      if (id == kMark) {
        q->mark();
        break;
      }
      if (id == 0 || q->contains(id)) break;
      q->insert_new(id);
      const Instruction* ip = prog_->inst(id);
      int follow = 0;
      switch (ip->kind()) {
        case kBytes:
        case kAccept:
          // Alternatives lie in consecutive slots up to the one marked last, so id + 1 is the next
          // in rank.
          if (!ip->last()) follow = id + 1;
          break;
        case kSave:
        case kSkip:
          // The stack is last in, first out: next is followed first, then a mark if one is pushed,
          // then id + 1.
          if (!ip->last()) stack_.push_back(id + 1);
          // Threads started later in the text rank below the running ones.
          if (ip->kind() == kSkip && q->maxmark() > 0 && id == prog_->unanchored_start() &&
              id != prog_->start()) {
            stack_.push_back(kMark);
          }
          follow = ip->next();
          break;
        case kSplitMatch:
          follow = id + 1;
          break;
        case kAssert:
          if (!ip->last()) stack_.push_back(id + 1);
          if ((ip->empty_flags() & ~flag) == 0) follow = ip->next();
          break;
        default:  // kSplit, kReject
          break;
      }
      if (follow == 0) break;
      id = follow;
    }
  }
}

// Reduces a queue to the contents that identify a state and looks that state up. state_mu_ must be
// held, and null means the budget is spent.
LazyDfa::State* LazyDfa::WorkQueueToState(WorkQueue* q, uint32_t flag) {
  std::vector<int> inst;
  inst.reserve(q->size());
  uint32_t needflags = 0;
  bool sawmatch = false;
  bool sawmark = false;
  for (size_t i = 0; i < q->size(); i++) {
    int id = q->at(i);
    // Threads ranked below an accept cannot win any more. Leftmost-first cuts the list at once;
    // leftmost-longest goes on to the next mark, since threads of one group still compete for
    // length.
    if (sawmatch && (mode_ == kLeftmostFirst || q->is_mark(id))) break;
    if (q->is_mark(id)) {
      if (!inst.empty() && inst.back() != kMark) {
        sawmark = true;
        inst.push_back(kMark);
      }
      continue;
    }
    const Instruction* ip = prog_->inst(id);
    // With a match recorded and a thread that can match through to the end, the remaining text
    // need not be read. The thread must have top priority: first in the queue, or ahead of the
    // marks.
    if (ip->kind() == kSplitMatch && (flag & kFlagMatch) &&
        (mode_ != kLeftmostFirst || (i == 0 && SplitMatchGreedy(*prog_, id))) &&
        (mode_ != kLeftmostLongest || !sawmark)) {
      return kFullMatchState;
    }
    // The head is enough, as AddToQueue walks the rest of the list from it.
    if (prog_->heads_list(id)) inst.push_back(id);
    if (ip->kind() == kAssert) needflags |= ip->empty_flags();
    // With an end anchor the accept may still be refused at the next byte, so it must not cut off
    // other threads.
    if (ip->kind() == kAccept && !prog_->anchor_end()) sawmatch = true;
  }
  if (!inst.empty() && inst.back() == kMark) inst.pop_back();
  // With no assertion waiting, the context bits change nothing; dropping them merges states that
  // would differ in context alone.
  if (needflags == 0) flag &= kFlagMatch;
  // An empty list with the match flag is kept as a state, because its match has yet to be
  // reported.
  if (inst.empty() && flag == 0) return kDeadState;
  if (mode_ == kLeftmostLongest) {
    auto b = inst.begin();
    while (b != inst.end()) {
      auto e = std::find(b, inst.end(), kMark);
      // Order inside a group does not affect the longest match, so 7 3 -1 5 and 3 7 -1 5 become
      // the same state.
      std::sort(b, e);
      b = e == inst.end() ? e : e + 1;
    }
  }
  flag |= needflags << kFlagNeedShift;
  return CachedState(inst.data(), static_cast<int>(inst.size()), flag);
}

// Finds or creates the state with these contents. The caller holds state_mu_, since the cache and
// the budget are changed here.
LazyDfa::State* LazyDfa::CachedState(const int* inst, int n, uint32_t flag) {
  State key_storage;
  key_storage.inst = const_cast<int*>(inst);
  key_storage.ninst = n;
  key_storage.flag = flag;
  auto it = cache_.find(&key_storage);
  if (it != cache_.end()) return *it;
  int nnext = prog_->bytemap_range() + 1;
  // With 31 transitions and 10 instructions this is 16 + 248 + 40 = 304, and the cache overhead
  // makes it 344.
  int64_t mem = 16 + 8 * static_cast<int64_t>(nnext) + 4 * static_cast<int64_t>(n);
  if (mem_budget_ < mem + kStateCacheOverhead) {
    // Makes requests for smaller new states fail too, until ResetCache restores the budget.
    mem_budget_ = -1;
    return nullptr;
  }
  mem_budget_ -= mem + kStateCacheOverhead;
  // sizeof(State) already includes one transition, hence nnext - 1.
  size_t bytes = sizeof(State) + (nnext - 1) * sizeof(std::atomic<State*>) + n * sizeof(int);
  char* space = static_cast<char*>(::operator new(bytes));
  State* s = new (space) State;
  for (int i = 1; i < nnext; i++) new (&s->next[i]) std::atomic<State*>();
  for (int i = 0; i < nnext; i++) s->next[i].store(nullptr, std::memory_order_relaxed);
  s->inst = reinterpret_cast<int*>(space + sizeof(State) +
                                   (nnext - 1) * sizeof(std::atomic<State*>));
  if (n > 0) std::memcpy(s->inst, inst, n * sizeof(int));
  s->ninst = n;
  s->flag = flag;
  cache_.insert(s);
  return s;
}

// Expands the stored list heads again, under the conditions known when the state was made.
void LazyDfa::StateToWorkQueue(State* s, WorkQueue* q) {
  q->clear();
  for (int i = 0; i < s->ninst; i++) {
    if (s->inst[i] == kMark) {
      q->mark();
    } else {
      AddToQueue(q, s->inst[i], s->flag & kFlagEmptyMask);
    }
  }
}

// Expands the same threads with more conditions true, so assertions that were stuck can let their
// paths through. Order and marks are kept.
void LazyDfa::RunWorkQueueOnEmptyString(WorkQueue* oldq, WorkQueue* newq, uint32_t flag) {
  newq->clear();
  for (size_t i = 0; i < oldq->size(); i++) {
    int id = oldq->at(i);
    AddToQueue(newq, oldq->is_mark(id) ? kMark : id, flag);
  }
}

// Steps the threads over c in priority order. An accept in the old queue is a match that ended
// before c. Leftmost-first then drops everything below it; leftmost-longest finishes the group up
// to the next mark.
void LazyDfa::RunWorkQueueOnByte(WorkQueue* oldq, WorkQueue* newq, int c, uint32_t flag,
                                 bool* ismatch) {
  newq->clear();
  for (size_t i = 0; i < oldq->size(); i++) {
    int id = oldq->at(i);
    if (oldq->is_mark(id)) {
      if (*ismatch) break;
      newq->mark();
      continue;
    }
    const Instruction* ip = prog_->inst(id);
    if (ip->kind() == kBytes) {
      if (c != kByteEndText && ip->Matches(c)) AddToQueue(newq, ip->next(), flag);
    } else if (ip->kind() == kAccept) {
      // An end-anchored accept counts at the end of the text and is ignored elsewhere.
      if (prog_->anchor_end() && c != kByteEndText) continue;
      *ismatch = true;
      if (mode_ == kLeftmostFirst) return;
    }
  }
}

// Uses an existing transition without taking state_mu_. The acquire load pairs with the release
// store that publishes a finished state.
LazyDfa::State* LazyDfa::RunStateOnByte(State* s, int c) {
  if (IsSpecial(s)) return s == kFullMatchState ? kFullMatchState : nullptr;
  State* ns = s->next[ByteClass(c)].load(std::memory_order_acquire);
  if (ns != nullptr) return ns;
  base::MutexLock l(&state_mu_);
  return RunStateOnByteLocked(s, c);
}

LazyDfa::State* LazyDfa::RunStateOnByteLocked(State* s, int c) {
  if (IsSpecial(s)) return s == kFullMatchState ? kFullMatchState : nullptr;
  // Checked again under the lock; AnalyzeSearchHelper also comes here directly, without the check
  // in RunStateOnByte.
  State* ns = s->next[ByteClass(c)].load(std::memory_order_relaxed);
  if (ns != nullptr) return ns;
  StateToWorkQueue(s, q0_);
  uint32_t needflag = s->flag >> kFlagNeedShift;
  // beforeflag describes the position just before c, afterflag the one just after it. A newline
  // has a line end before it and a line start after it.
  uint32_t beforeflag = s->flag & kFlagEmptyMask;
  uint32_t oldbeforeflag = beforeflag;
  uint32_t afterflag = 0;
  if (c == '\n') {
    beforeflag |= kAtLineEnd;
    afterflag |= kAtLineStart;
  }
  if (c == kByteEndText) beforeflag |= kAtLineEnd | kAtTextEnd;
  bool islastword = (s->flag & kFlagLastWord) != 0;
  bool isword = c != kByteEndText && Program::IsWordByte(static_cast<uint8_t>(c));
  // A boundary lies where a word and a non-word byte meet. The end of the text counts as non-word,
  // so a text ending in 'a' has a boundary there.
  beforeflag |= isword == islastword ? kNotAtWordBoundary : kAtWordBoundary;
  // The queue is expanded again only if a condition some assertion waits for has newly become
  // true.
  if (needflag & ~oldbeforeflag & beforeflag) {
    RunWorkQueueOnEmptyString(q0_, q1_, beforeflag);
    std::swap(q0_, q1_);
  }
  bool ismatch = false;
  RunWorkQueueOnByte(q0_, q1_, c, afterflag, &ismatch);
  std::swap(q0_, q1_);
  uint32_t flag = afterflag;
  if (ismatch) flag |= kFlagMatch;
  if (isword) flag |= kFlagLastWord;
  ns = WorkQueueToState(q0_, flag);
  if (ns == nullptr) return nullptr;
  // Stored by byte class, so one computation serves each byte of the class.
  s->next[ByteClass(c)].store(ns, std::memory_order_release);
  return ns;
}

// Invalidates every State pointer, so callers keep what they need in a StateSaver. The start
// entries go back to unknown because they point at freed states.
void LazyDfa::ResetCache() {
  // The cache lock is held for the whole search, so no reader remains.
  for (StartInfo& info : start_) {
    info.start.store(nullptr, std::memory_order_relaxed);
    info.first_byte.store(kFbUnknown, std::memory_order_relaxed);
  }
  ClearCache();
  mem_budget_ = state_budget_;
}

bool LazyDfa::AnalyzeSearch(SearchParams* params) {
  const StringPiece& text = params->text;
  const StringPiece& context = params->context;
  // A text that reaches outside its context gets the dead start state, which Search reports as no
  // match without an error.
  if (text.data() < context.data() ||
      text.data() + text.size() > context.data() + context.size()) {
    params->start = kDeadState;
    params->first_byte = kFbNone;
    return true;
  }
  int start;
  uint32_t flags;
  // The flags describe the byte next to where the search begins. In context "foo bar" with text
  // "bar", a forward search sees the space and gets entry 6 with no flags.
  if (params->run_forward) {
    if (text.data() == context.data()) {
      start = kStartBeginText;
      flags = kAtTextStart | kAtLineStart;
    } else if (text.data()[-1] == '\n') {
      start = kStartBeginLine;
      flags = kAtLineStart;
    } else if (Program::IsWordByte(static_cast<uint8_t>(text.data()[-1]))) {
      start = kStartAfterWordChar;
      flags = kFlagLastWord;
    } else {
      start = kStartAfterNonWordChar;
      flags = 0;
    }
  } else {
    // Backwards, the end of the context acts as the beginning, in line with the swapped conditions
    // of a reversed program.
    const char* end = text.data() + text.size();
    if (end == context.data() + context.size()) {
      start = kStartBeginText;
      flags = kAtTextStart | kAtLineStart;
    } else if (end[0] == '\n') {
      start = kStartBeginLine;
      flags = kAtLineStart;
    } else if (Program::IsWordByte(static_cast<uint8_t>(end[0]))) {
      start = kStartAfterWordChar;
      flags = kFlagLastWord;
    } else {
      start = kStartAfterNonWordChar;
      flags = 0;
    }
  }
  // With a start anchor in the program both entry points are the same, so the anchored entries
  // serve both kinds of search.
  if (params->anchored || prog_->anchor_start()) start |= kStartAnchored;
  StartInfo* info = &start_[start];
  if (!AnalyzeSearchHelper(params, info, flags)) {
    ResetCache();
    // One retry with an empty cache; a second failure means the start transitions do not fit in
    // the budget.
    if (!AnalyzeSearchHelper(params, info, flags)) {
      params->failed = true;
      return false;
    }
  }
  params->start = info->start.load(std::memory_order_acquire);
  params->first_byte = info->first_byte.load(std::memory_order_acquire);
  return true;
}

// Fills in a start entry. first_byte is written last and doubles as the ready flag, so whoever
// sees it set can rely on start.
bool LazyDfa::AnalyzeSearchHelper(SearchParams* params, StartInfo* info, uint32_t flags) {
  if (info->first_byte.load(std::memory_order_acquire) != kFbUnknown) return true;
  base::MutexLock l(&state_mu_);
  if (info->first_byte.load(std::memory_order_relaxed) != kFbUnknown) return true;
  q0_->clear();
  AddToQueue(q0_, params->anchored ? prog_->start() : prog_->unanchored_start(), flags);
  State* start = WorkQueueToState(q0_, flags);
  if (start == nullptr) return false;
  info->start.store(start, std::memory_order_release);
  int fb = kFbNone;
  if (!IsSpecial(start)) {
    // If 'a' alone leads away from the start state, fb ends as 97. A second such byte turns it
    // into kFbMany and ends the loop.
    for (int c = 0; c < 256; c++) {
      State* s = RunStateOnByteLocked(start, c);
      if (s == nullptr) {
        info->first_byte.store(kFbUnknown, std::memory_order_release);
        return false;
      }
      if (s == start) continue;
      if (fb == kFbNone) {
        fb = c;
      } else {
        fb = kFbMany;
        break;
      }
    }
  }
  info->first_byte.store(fb, std::memory_order_release);
  return true;
}

// Follows transitions from p to ep; backwards the two are swapped and p moves down. Later matches
// replace lastmatch, because a surviving thread may extend or outrank the earlier one.
bool LazyDfa::SearchLoop(SearchParams* params) {
  const bool run_forward = params->run_forward;
  const bool want_earliest = params->want_earliest_match;
  const int first_byte = params->first_byte;
  const bool have_first_byte = first_byte >= 0;
  State* start = params->start;
  const uint8_t* bp = reinterpret_cast<const uint8_t*>(params->text.data());
  const uint8_t* p = bp;
  const uint8_t* ep = bp + params->text.size();
  const uint8_t* resetp = nullptr;
  if (!run_forward) std::swap(p, ep);
  const uint8_t* bytemap = prog_->bytemap();
  const uint8_t* lastmatch = nullptr;
  bool matched = false;
  State* s = start;
  if (s->IsMatch()) {
    matched = true;
    lastmatch = p;
    if (want_earliest) {
      params->end = reinterpret_cast<const char*>(lastmatch);
      return true;
    }
  }
  while (p != ep) {
    // Other bytes lead from the start state back to itself, so they can be skipped unread.
    if (have_first_byte && s == start) {
      if (run_forward) {
        p = static_cast<const uint8_t*>(std::memchr(p, first_byte, static_cast<size_t>(ep - p)));
        if (p == nullptr) {
          p = ep;
          break;
        }
      } else {
        p = static_cast<const uint8_t*>(memrchr(ep, first_byte, static_cast<size_t>(p - ep)));
        if (p == nullptr) {
          p = ep;
          break;
        }
        // memrchr points at the byte, but the read below decrements first, so p must be one past
        // it.
        p++;
      }
    }
    int c = run_forward ? *p++ : *--p;
    State* ns = s->next[bytemap[c]].load(std::memory_order_acquire);
    if (ns == nullptr) {
      ns = RunStateOnByte(s, c);
      if (ns == nullptr) {
        // Rebuilding states for nearly every byte is slower than the NFA.
        size_t since_reset = resetp == nullptr ? 0
                             : run_forward     ? static_cast<size_t>(p - resetp)
                                               : static_cast<size_t>(resetp - p);
        // A second reset needs at least ten bytes of progress per cached state: with 500 states,
        // fewer than 5000 bytes since the last one gives up.
        if (resetp != nullptr && since_reset < 10 * cache_.size()) {
          params->failed = true;
          return false;
        }
        resetp = p;
        // Both states must be copied before the reset frees them. start is needed again for the s
        // == start test.
        StateSaver save_start(this, start);
        StateSaver save_s(this, s);
        ResetCache();
        if ((start = save_start.Restore()) == nullptr || (s = save_s.Restore()) == nullptr) {
          params->failed = true;
          return false;
        }
        ns = RunStateOnByte(s, c);
        if (ns == nullptr) {
          params->failed = true;
          return false;
        }
      }
    }
    if (IsSpecial(ns)) {
      // No thread is left, so the last recorded match, if there is one, is final.
      if (ns == kDeadState) {
        params->end = reinterpret_cast<const char*>(lastmatch);
        return matched;
      }
      params->end = reinterpret_cast<const char*>(ep);
      return true;
    }
    s = ns;
    if (s->IsMatch()) {
      matched = true;
      // p has moved past c and the match ended before c, so one step back: after reading index 3
      // forward, p is 4 and the match ends at 3.
      lastmatch = run_forward ? p - 1 : p + 1;
      if (want_earliest) {
        params->end = reinterpret_cast<const char*>(lastmatch);
        return true;
      }
    }
  }
  // Matches show one byte late: run the byte after the text (or its end).
  int lastbyte;
  const char* tb = params->text.data();
  const char* te = tb + params->text.size();
  const char* cb = params->context.data();
  const char* ce = cb + params->context.size();
  if (run_forward) {
    // The real neighbour in the context is used, so assertions at the edge of the text see it.
    lastbyte = te == ce ? kByteEndText : static_cast<uint8_t>(te[0]);
  } else {
    lastbyte = tb == cb ? kByteEndText : static_cast<uint8_t>(tb[-1]);
  }
  State* ns = s->next[ByteClass(lastbyte)].load(std::memory_order_acquire);
  if (ns == nullptr) {
    ns = RunStateOnByte(s, lastbyte);
    if (ns == nullptr) {
      // start need not be saved here, as the loop that used it is over.
      StateSaver save_s(this, s);
      ResetCache();
      if ((s = save_s.Restore()) == nullptr) {
        params->failed = true;
        return false;
      }
      ns = RunStateOnByte(s, lastbyte);
      if (ns == nullptr) {
        params->failed = true;
        return false;
      }
    }
  }
  if (IsSpecial(ns)) {
    if (ns == kDeadState) {
      params->end = reinterpret_cast<const char*>(lastmatch);
      return matched;
    }
    params->end = reinterpret_cast<const char*>(ep);
    return true;
  }
  if (ns->IsMatch()) {
    matched = true;
    // The extra byte did not move p, so no step back is needed.
    lastmatch = p;
  }
  params->end = reinterpret_cast<const char*>(lastmatch);
  return matched;
}

// Holding cache_mu_ throughout keeps the state pointers valid. A false result with failed set says
// nothing about the text.
bool LazyDfa::Search(StringPiece text, StringPiece context, bool anchored,
                     bool want_earliest_match, bool run_forward, bool* failed,
                     const char** end) {
  *end = nullptr;
  if (setup_failed_) {
    *failed = true;
    return false;
  }
  *failed = false;
  base::MutexLock l(&cache_mu_);
  SearchParams params;
  params.text = text;
  params.context = context;
  params.anchored = anchored;
  params.want_earliest_match = want_earliest_match;
  params.run_forward = run_forward;
  if (!AnalyzeSearch(&params)) {
    *failed = true;
    return false;
  }
  if (params.start == kDeadState) return false;
  // An earliest search takes the empty match where it begins, at the start going forward and at
  // the end going backward; otherwise the match spans the whole text.
  if (params.start == kFullMatchState) {
    *end = run_forward == want_earliest_match ? text.data() : text.data() + text.size();
    return true;
  }
  bool ret = SearchLoop(&params);
  if (params.failed) {
    *failed = true;
    return false;
  }
  *end = params.end;
  return ret;
}

void Program::InitFirstDfa(void* self) {
  Program* prog = static_cast<Program*>(self);
  prog->first_dfa_ = new LazyDfa(prog, kLeftmostFirst, prog->dfa_budget_ / 2);
}

void Program::InitLongestDfa(void* self) {
  Program* prog = static_cast<Program*>(self);
  // Two automata of a forward program can be alive together, so each gets half; a reversed one
  // gives this automaton everything.
  int64_t budget = prog->reversed_ ? prog->dfa_budget_ : prog->dfa_budget_ / 2;
  prog->longest_dfa_ = new LazyDfa(prog, kLeftmostLongest, budget);
}

// The once flags keep concurrent callers from creating an automaton twice.
LazyDfa* Program::GetDfa(MatchMode mode) {
  if (mode == kLeftmostFirst) {
    base::RunOnceWithArg(&first_dfa_once_, &Program::InitFirstDfa, this);
    return first_dfa_;
  }
  base::RunOnceWithArg(&longest_dfa_once_, &Program::InitLongestDfa, this);
  return longest_dfa_;
}

// The automaton finds just the far end of a match. The other edge of the result is that of text,
// so for an unanchored search match may cover more than the real match.
bool Program::SearchWithDfa(StringPiece text, StringPiece context, SearchAnchor anchor,
                            MatchMode mode, StringPiece* match, bool* failed) {
  *failed = false;
  if (context.data() == nullptr) context = text;
  if (text.data() == nullptr) text = StringPiece(context.data() == nullptr ? "" : context.data(), 0);
  if (context.data() == nullptr) context = text;
  // Stripped anchors are no longer instructions, so they are enforced here against the context.
  // The flags follow the program's reading direction and are swapped to that of the text.
  bool caret = anchor_start_;
  bool dollar = anchor_end_;
  if (reversed_) std::swap(caret, dollar);
  if (caret && context.data() != text.data()) return false;
  if (dollar && context.data() + context.size() != text.data() + text.size()) return false;
  bool anchored = anchor == kAnchoredSearch || anchor_start_ || mode == kWholeText;
  bool endmatch = false;
  // Whole-text matching runs the longest match and then checks that it reached the far edge.
  if (mode == kWholeText || anchor_end_) {
    endmatch = true;
    mode = kLeftmostLongest;
  }
  bool want_earliest_match = false;
  // With nowhere to store a match only its existence counts, so the search may stop at the first
  // one.
  if (match == nullptr && !endmatch) {
    want_earliest_match = true;
    mode = kLeftmostLongest;
  }
  LazyDfa* dfa = GetDfa(mode);
  const char* ep;
  bool matched = dfa->Search(text, context, anchored, want_earliest_match, !reversed_, failed, &ep);
  if (*failed || !matched) return false;
  if (endmatch && ep != (reversed_ ? text.data() : text.data() + text.size())) return false;
  if (match != nullptr) {
    if (reversed_) {
      *match = StringPiece(ep, static_cast<size_t>(text.data() + text.size() - ep));
    } else {
      *match = StringPiece(text.data(), static_cast<size_t>(ep - text.data()));
    }
  }
  return true;
}

}  // namespace pattr
