// Bounded backtracking: a depth-first search over (instruction, position)
// pairs that visits each pair at most once, so its work is bounded by
// program size x text length. Used for small programs on short texts.
#include <cstring>
#include <vector>

#include "pattr/program.h"
#include "pattr/search_request.h"

namespace pattr {

namespace {

// Search picks the starting positions and TrySearch explores from each one, using jobs_ as an
// explicit stack instead of recursion. cap_ holds the captures of the path being walked and best_
// a copy taken at the accepted match, from which the groups are filled at the end.
class BacktrackMatcher {
 public:
  BacktrackMatcher(Program* prog, const SearchRequest& r, StringPiece* groups, int ngroups)
      : prog_(prog), r_(r), groups_(groups), ngroups_(ngroups), cap_(r.nslots, -1) {
    // The position after the last byte counts too, so a 5-byte text has 6 positions.
    len_ = r.text.size() + 1;
    visited_.assign((static_cast<size_t>(prog->size()) * len_ + 31) / 32, 0);
    jobs_.reserve(256);
  }

  bool Search();

 private:
  // With arg 0 a job runs instruction id at position p. With arg 1 it is bookkeeping: for a save,
  // p is the old slot value to put back and may be -1.
  struct Job {
    int id;
    int arg;
    int64_t p;
  };

  bool ShouldVisit(int id, int64_t p) {
    // One bit per pair: with len_ 6, instruction 2 at offset 3 is bit 2 * 6 + 3 = 15. Testing also
    // marks the pair, so a second call for it returns false.
    size_t n = static_cast<size_t>(id) * len_ + static_cast<size_t>(p - r_.begin());
    uint32_t bit = 1u << (n & 31);
    if (visited_[n / 32] & bit) return false;
    visited_[n / 32] |= bit;
    return true;
  }
  void Push(int id, int64_t p, int arg = 0) {
    if (id != 0 && (arg != 0 || prog_->inst(id)->kind() != kReject)) jobs_.push_back({id, arg, p});
  }
  bool TrySearch(int id0, int64_t p0);

  Program* prog_;
  SearchRequest r_;
  StringPiece* groups_;
  int ngroups_;
  size_t len_;
  std::vector<uint32_t> visited_;
  std::vector<Job> jobs_;
  std::vector<int64_t> cap_;
  bool matched_ = false;
  std::vector<int64_t> best_;
};

bool BacktrackMatcher::TrySearch(int id0, int64_t p0) {
  jobs_.clear();
  Push(id0, p0);
  const int64_t etext = r_.end();
  while (!jobs_.empty()) {
    Job job = jobs_.back();
    jobs_.pop_back();
    int id = job.id;
    int64_t p = job.p;
    // Bookkeeping jobs skip the visited test, as their pair was already marked when the
    // instruction first ran.
    if (job.arg == 0) {
      if (!ShouldVisit(id, p)) continue;
    }
    for (;;) {
      const Instruction* ip = prog_->inst(id);
      bool next_in_list = false;
      switch (ip->kind()) {
        case kSplit:
        case kReject:
          next_in_list = true;
          break;
        case kSplitMatch:
          if (job.arg == 0) {
            // The loop side is not walked byte by byte: the matching side is
            // tried at the end of the text and here, in preference order.
            job.arg = 1;
            int match_side = SplitMatchGreedy(*prog_, id) ? id + 2 : id + 1;
            Push(id, p, 1);  // marker: ends the shortcut once both are done
            if (SplitMatchGreedy(*prog_, id)) {
              // The stack pops the latest push first, so the greedy form tries the end of the text
              // before p, and the other form the reverse.
              Push(match_side, p);
              Push(match_side, etext);
            } else {
              Push(match_side, etext);
              Push(match_side, p);
            }
            goto next_job;
          }
          goto next_job;
        case kBytes: {
          int c = r_.byte_at(p);
          if (c >= 0 && ip->Matches(c)) {
            // The alternative waits on the stack while the loop follows this branch, so it is
            // tried only after this branch fails.
            if (!ip->last()) Push(id + 1, p);
            id = ip->next();
            p++;
            if (id == 0) goto next_job;
            if (!ShouldVisit(id, p)) goto next_job;
            continue;
          }
          next_in_list = true;
          break;
        }
        case kSave:
          if (job.arg != 0) {
            cap_[ip->slot()] = p;
            goto next_job;
          }
          if (!ip->last()) Push(id + 1, p);
          if (ip->slot() < r_.nslots) {
            // Pushed after the alternative at id + 1 and so popped before it: once the paths
            // through this save are exhausted, the old value is back before the alternative runs.
            Push(id, cap_[ip->slot()], 1);
            cap_[ip->slot()] = p;
          }
          id = ip->next();
          if (!ShouldVisit(id, p)) goto next_job;
          continue;
        case kAssert:
          // Passes only if no required flag is absent at p.
          if ((ip->empty_flags() & ~r_.flags_at(p)) == 0) {
            if (!ip->last()) Push(id + 1, p);
            id = ip->next();
            if (!ShouldVisit(id, p)) goto next_job;
            continue;
          }
          next_in_list = true;
          break;
        case kSkip:
          if (!ip->last()) Push(id + 1, p);
          id = ip->next();
          if (!ShouldVisit(id, p)) goto next_job;
          continue;
        case kAccept: {
          if (r_.endmatch && p != etext) {
            next_in_list = true;
            break;
          }
          cap_[1] = p;
          // In longest mode only a strictly later end replaces the match, so among equal ends the
          // first found stays.
          if (!matched_ || (r_.longest && p > best_[1])) {
            best_ = cap_;
            matched_ = true;
          }
          if (!r_.longest) return true;
          // No match can end beyond the text, so the remaining jobs cannot improve on this one.
          if (p == etext) return true;
          next_in_list = true;
          break;
        }
      }
      if (!next_in_list || ip->last()) break;
      id++;
      if (!ShouldVisit(id, p)) break;
    }
  next_job:;
  }
  return r_.longest && matched_;
}

bool BacktrackMatcher::Search() {
  const int64_t btext = r_.begin();
  const int64_t etext = r_.end();
  if (r_.anchored) {
    cap_[0] = btext;
    if (!TrySearch(prog_->start(), btext)) return false;
  } else {
    int first_byte = prog_->FirstByte();
    bool found = false;
    // The end position is included so that an empty match there is still tried.
    for (int64_t p = btext; p <= etext; p++) {
      if (first_byte >= 0 && p < etext && r_.byte_at(p) != first_byte) {
        const void* hit = std::memchr(r_.context.data() + p, first_byte,
                                      static_cast<size_t>(etext - p));
        // Positions are offsets into context, hence the subtraction. Without a hit, the end of the
        // text is still tried.
        p = hit == nullptr ? etext : static_cast<const char*>(hit) - r_.context.data();
      }
      // Captures are reset for each start but visited_ is not: a pair that failed from an earlier
      // start would fail again, so the whole scan shares one work bound.
      cap_.assign(r_.nslots, -1);
      cap_[0] = p;
      if (TrySearch(prog_->start(), p)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  SlotsToGroups(r_, best_.data(), groups_, ngroups_);
  return true;
}

}  // namespace

bool Program::SearchWithBacktrack(StringPiece text, StringPiece context, SearchAnchor anchor,
                                  MatchMode mode, StringPiece* groups, int n) {
  SearchRequest r;
  if (!PrepareRequest(*this, text, context, anchor, mode, n, &r)) return false;
  BacktrackMatcher m(this, r, groups, n);
  return m.Search();
}

}  // namespace pattr
