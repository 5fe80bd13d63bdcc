// The lazy DFA: deterministic states built on demand from sets of program
// instructions and cached, with their transitions, within a memory budget.
// When the budget runs out the cache is thrown away; when that happens too
// often the search gives up and the caller runs another matcher.
#ifndef PATTR_DFA_H_
#define PATTR_DFA_H_

#include <atomic>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "base/port/mutex.h"
#include "ovra/strings/stringpiece.h"
#include "pattr/program.h"

namespace pattr {

class LazyDfa {
 public:
  LazyDfa(Program* prog, MatchMode mode, int64_t budget);
  LazyDfa(const LazyDfa&) = delete;
  LazyDfa& operator=(const LazyDfa&) = delete;
  ~LazyDfa();

  // Whether text has a match; *end receives where it ends (forward) or
  // begins (backward). *failed: out of memory, nothing decided.
  bool Search(StringPiece text, StringPiece context, bool anchored, bool want_earliest_match,
              bool run_forward, bool* failed, const char** end);

  bool setup_failed() const { return setup_failed_; }
  // Number of states in the cache (for tests).
  size_t cached_states();

  struct State;
  class WorkQueue;

 private:
  struct StartInfo {
    std::atomic<State*> start{nullptr};
    std::atomic<int> first_byte{-1};
  };
  struct SearchParams {
    StringPiece text;
    StringPiece context;
    bool anchored = false;
    bool want_earliest_match = false;
    bool run_forward = true;
    State* start = nullptr;
    int first_byte = -1;
    bool failed = false;
    const char* end = nullptr;
  };
  struct StateHash {
    size_t operator()(const State* s) const;
  };
  struct StateEqual {
    bool operator()(const State* a, const State* b) const;
  };
  class StateSaver;

  void AddToQueue(WorkQueue* q, int id, uint32_t flag);
  State* WorkQueueToState(WorkQueue* q, uint32_t flag);
  State* CachedState(const int* inst, int n, uint32_t flag);
  void StateToWorkQueue(State* s, WorkQueue* q);
  void RunWorkQueueOnEmptyString(WorkQueue* oldq, WorkQueue* newq, uint32_t flag);
  void RunWorkQueueOnByte(WorkQueue* oldq, WorkQueue* newq, int c, uint32_t flag, bool* ismatch);
  State* RunStateOnByte(State* s, int c);
  State* RunStateOnByteLocked(State* s, int c);
  bool AnalyzeSearch(SearchParams* params);
  bool AnalyzeSearchHelper(SearchParams* params, StartInfo* info, uint32_t flags);
  bool SearchLoop(SearchParams* params);
  void ResetCache();
  void ClearCache();
  int ByteClass(int c) const { return c == 256 ? prog_->bytemap_range() : prog_->bytemap()[c]; }

  Program* prog_;
  MatchMode mode_;
  bool setup_failed_ = false;
  base::Mutex state_mu_;
  WorkQueue* q0_ = nullptr;
  WorkQueue* q1_ = nullptr;
  std::vector<int> stack_;
  base::Mutex cache_mu_;
  int64_t mem_budget_;
  int64_t state_budget_ = 0;
  std::unordered_set<State*, StateHash, StateEqual> cache_;
  StartInfo start_[8];
};

}  // namespace pattr

#endif  // PATTR_DFA_H_
