// The NFA simulation: all threads advance together over the text, one byte
// at a time, in priority order, so the time is linear in the text.
#include <cstring>
#include <vector>

#include "pattr/program.h"
#include "pattr/search_request.h"

namespace pattr {

namespace {

// One path through the program with its capture positions. Queue entries share it by count, so cap
// is written only on a freshly allocated thread; next_free links it while it is idle.
struct Thread {
  int ref;
  int64_t* cap;
  Thread* next_free;
};

// A sparse map from instruction index to thread, kept in insertion order.
class ThreadQueue {
 public:
  explicit ThreadQueue(int size) : sparse_(size, 0) { dense_.reserve(size); }
  // sparse_ may hold stale indexes after clear(), so an id counts as present only if the entry it
  // points to lies within dense_ and names that id.
  bool has(int id) const {
    int i = sparse_[id];
    return i < static_cast<int>(dense_.size()) && dense_[i].id == id;
  }
  Thread** add(int id) {
    sparse_[id] = static_cast<int>(dense_.size());
    dense_.push_back({id, nullptr});
    return &dense_.back().t;
  }
  // Drops entries without touching reference counts; threads must be released first.
  void clear() { dense_.clear(); }
  int size() const { return static_cast<int>(dense_.size()); }
  int id(int i) const { return dense_[i].id; }
  Thread* thread(int i) const { return dense_[i].t; }

 private:
  struct Entry {
    int id;
    Thread* t;
  };
  std::vector<int> sparse_;
  std::vector<Entry> dense_;
};

class NfaMatcher {
 public:
  NfaMatcher(Program* prog, const SearchRequest& r)
      : prog_(prog), r_(r), q0_(prog->size()), q1_(prog->size()), match_(r.nslots, -1) {
    // Room for the most one AddToQueue call can push: two entries per kSave, one per kAssert or
    // kSkip, and the starting one.
    stack_.reserve(2 * prog->inst_count(kSave) + prog->inst_count(kAssert) +
                   prog->inst_count(kSkip) + 1);
  }
  ~NfaMatcher() {
    for (Thread* t : all_) delete[] t->cap;
    for (Thread* t : all_) delete t;
  }

  bool Search(StringPiece* groups, int ngroups);

 private:
  struct StackEntry {
    int id;
    Thread* restore;
  };

  // A recycled thread keeps its old captures, so the caller must fill cap.
  Thread* Alloc() {
    Thread* t = free_;
    if (t != nullptr) {
      free_ = t->next_free;
    } else {
      t = new Thread;
      t->cap = new int64_t[r_.nslots];
      all_.push_back(t);
    }
    t->ref = 1;
    return t;
  }
  Thread* Incref(Thread* t) {
    t->ref++;
    return t;
  }
  void Decref(Thread* t) {
    if (--t->ref > 0) return;
    t->next_free = free_;
    free_ = t;
  }
  void CopyCap(int64_t* dst, const int64_t* src) {
    std::memcpy(dst, src, sizeof(int64_t) * r_.nslots);
  }
  void ReleaseRest(ThreadQueue* q, int from) {
    for (int i = from; i < q->size(); i++) {
      if (q->thread(i) != nullptr) Decref(q->thread(i));
    }
    q->clear();
  }

  void AddToQueue(ThreadQueue* q, int id0, int c, int64_t p, Thread* t0);
  int Step(ThreadQueue* runq, ThreadQueue* nextq, int c, int64_t p);

  Program* prog_;
  SearchRequest r_;
  ThreadQueue q0_, q1_;
  std::vector<StackEntry> stack_;
  std::vector<Thread*> all_;
  Thread* free_ = nullptr;
  std::vector<int64_t> match_;
  bool matched_ = false;
};

// Follows every instruction reachable from id0 without consuming a byte, adding them in priority
// order. The explicit stack replaces recursion, and the caller keeps its reference to t0.
void NfaMatcher::AddToQueue(ThreadQueue* q, int id0, int c, int64_t p, Thread* t0) {
  if (id0 == 0) return;
  stack_.clear();
  stack_.push_back({id0, nullptr});
  bool have_flags = false;
  uint32_t flags = 0;
  while (!stack_.empty()) {
    StackEntry a = stack_.back();
    stack_.pop_back();
    // Such an entry marks the end of a kSave's path: the copied captures are dropped and the
    // earlier ones return.
    if (a.restore != nullptr) {
      Decref(t0);
      t0 = a.restore;
    }
    int id = a.id;
    // The first path to reach an instruction has the highest priority, so later arrivals are
    // dropped; this also ends empty loops.
    while (id != 0 && !q->has(id)) {
      Thread** tp = q->add(id);
      const Instruction* ip = prog_->inst(id);
      int follow = 0;
      switch (ip->kind()) {
        case kSplitMatch:
          *tp = Incref(t0);
          follow = id + 1;
          break;
        case kBytes:
          // The byte at p is tested here, ahead of time, so Step can advance queued byte threads
          // without comparing. Otherwise the entry stays null and just marks the visit.
          if (c >= 0 && ip->Matches(c)) *tp = Incref(t0);
          if (!ip->last()) follow = id + 1;
          break;
        case kAccept:
          *tp = Incref(t0);
          if (!ip->last()) follow = id + 1;
          break;
        case kSave:
          // Pushed first so that it is popped last: the alternative runs after the whole path
          // through the save, and after the restore entry has put the old captures back.
          if (!ip->last()) stack_.push_back({id + 1, nullptr});
          if (ip->slot() < r_.nslots) {
            stack_.push_back({0, t0});
            Thread* t = Alloc();
            CopyCap(t->cap, t0->cap);
            t->cap[ip->slot()] = p;
            t0 = t;
          }
          follow = ip->next();
          break;
        case kAssert:
          if (!ip->last()) stack_.push_back({id + 1, nullptr});
          if (!have_flags) {
            flags = r_.flags_at(p);
            have_flags = true;
          }
          // Passes when no required bit is missing: needing 0101 with 0100 present leaves 0001,
          // and the path ends.
          if ((ip->empty_flags() & ~flags) == 0) follow = ip->next();
          break;
        case kSkip:
          if (!ip->last()) stack_.push_back({id + 1, nullptr});
          follow = ip->next();
          break;
        default:  // kSplit never survives flattening; kReject ends the path
          break;
      }
      id = follow;
    }
  }
}

// Threads in runq were queued at p - 1 and have already matched that byte; c is the byte at p,
// used to filter what enters nextq. Returns an instruction to finish from when the rest of the
// text is known to match, else 0.
int NfaMatcher::Step(ThreadQueue* runq, ThreadQueue* nextq, int c, int64_t p) {
  nextq->clear();
  for (int i = 0; i < runq->size(); i++) {
    Thread* t = runq->thread(i);
    if (t == nullptr) continue;
    // Leftmost comes before longest: a thread that starts after the recorded match cannot win.
    if (r_.longest && matched_ && match_[0] < t->cap[0]) {
      Decref(t);
      continue;
    }
    int id = runq->id(i);
    const Instruction* ip = prog_->inst(id);
    switch (ip->kind()) {
      case kBytes:
        AddToQueue(nextq, ip->next(), c, p, t);
        break;
      case kSplitMatch:
        // The shortcut is valid only for the first entry, with no preferred thread ahead of it.
        // Otherwise the search carries on through the instructions from id + 1, which were queued
        // as well.
        if (i != 0) break;
        if (SplitMatchGreedy(*prog_, id) || r_.longest) {
          CopyCap(match_.data(), t->cap);
          matched_ = true;
          Decref(t);
          ReleaseRest(runq, i + 1);
          return SplitMatchGreedy(*prog_, id) ? id + 2 : id + 1;
        }
        break;
      case kAccept:
        if (r_.endmatch && p - 1 != r_.end()) break;
        if (r_.longest) {
          // With 2 to 5 recorded, 2 to 7 replaces it but 3 to 9 does not.
          if (!matched_ || t->cap[0] < match_[0] ||
              (t->cap[0] == match_[0] && p - 1 > match_[1])) {
            CopyCap(match_.data(), t->cap);
            match_[1] = p - 1;
            matched_ = true;
          }
        } else {
          // Later entries have lower priority and are cut off. Earlier ones have already moved to
          // nextq and may still replace this match with a preferred one.
          CopyCap(match_.data(), t->cap);
          match_[1] = p - 1;
          matched_ = true;
          Decref(t);
          ReleaseRest(runq, i + 1);
          return 0;
        }
        break;
      default:
        break;
    }
    Decref(t);
  }
  runq->clear();
  return 0;
}

bool NfaMatcher::Search(StringPiece* groups, int ngroups) {
  ThreadQueue* runq = &q0_;
  ThreadQueue* nextq = &q1_;
  int first_byte = r_.anchored ? -1 : prog_->FirstByte();
  const int64_t btext = r_.begin();
  const int64_t etext = r_.end();
  // Runs one step past etext, because an accept queued at p is recorded at p + 1.
  for (int64_t p = btext;; p++) {
    int id = Step(runq, nextq, r_.byte_at(p), p);
    std::swap(runq, nextq);
    nextq->clear();
    if (id != 0) {
      // Everything from here on matches: finish along the matching side.
      p = etext;
      // Saves passed on the way get the end of the text; the step count keeps the walk finite.
      for (int steps = 0; steps <= prog_->size() && id != 0; steps++) {
        const Instruction* ip = prog_->inst(id);
        if (ip->kind() == kSave) {
          if (ip->slot() < r_.nslots) match_[ip->slot()] = p;
          id = ip->next();
        } else if (ip->kind() == kSkip) {
          id = ip->next();
        } else {
          if (ip->kind() == kAccept) {
            match_[1] = p;
            matched_ = true;
          }
          break;
        }
      }
      break;
    }
    if (p > etext) break;
    // Once there is a match, a later start cannot beat it, so no new threads begin.
    if (!matched_ && (!r_.anchored || p == btext)) {
      // Skipping ahead needs an empty queue, or live threads would miss bytes. With first byte x
      // and text aaax, p jumps from 0 to 3.
      if (!r_.anchored && runq->size() == 0 && first_byte >= 0 && p < etext &&
          r_.byte_at(p) != first_byte) {
        const void* hit = std::memchr(r_.context.data() + p, first_byte,
                                      static_cast<size_t>(etext - p));
        p = hit == nullptr ? etext : static_cast<const char*>(hit) - r_.context.data();
      }
      Thread* t = Alloc();
      for (int i = 0; i < r_.nslots; i++) t->cap[i] = -1;
      t->cap[0] = p;
      // Added behind the surviving threads, so earlier starts keep priority.
      AddToQueue(runq, prog_->start(), r_.byte_at(p), p, t);
      Decref(t);
    }
    // Failed byte tests still leave null entries, so a fresh start that fails does not end an
    // unanchored search here.
    if (runq->size() == 0) break;
  }
  for (int i = 0; i < runq->size(); i++) {
    if (runq->thread(i) != nullptr) Decref(runq->thread(i));
  }
  runq->clear();
  if (!matched_) return false;
  // A match recorded short of the end does not count when the whole tail is required.
  if (r_.endmatch && match_[1] != etext) return false;
  SlotsToGroups(r_, match_.data(), groups, ngroups);
  return true;
}

}  // namespace

bool Program::SearchWithNfa(StringPiece text, StringPiece context, SearchAnchor anchor,
                            MatchMode mode, StringPiece* groups, int n) {
  SearchRequest r;
  if (!PrepareRequest(*this, text, context, anchor, mode, n, &r)) return false;
  NfaMatcher m(this, r);
  return m.Search(groups, n);
}

}  // namespace pattr
