// The compiler: walks a simplified tree bottom-up and builds program
// fragments whose unconnected exits are threaded through the instructions.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "pattr/program.h"
#include "pattr/regexp.h"
#include "pattr/walker.h"

namespace pattr {

namespace {

// Used when the budget is zero or negative, since no count can then be derived from it.
constexpr int kDefaultInstructionLimit = 100000;
// This is 2 to the 24th. Exit entries are twice an instruction index and the walk's visit budget
// is twice the limit, so the cap keeps both well inside 32 bits.
constexpr int64_t kMaxInstructionLimit = 16777216;
constexpr int64_t kDefaultDfaBudget = 1 << 20;

}  // namespace

// A chain of unconnected targets: entry 2i is instruction i's next field,
// 2i+1 its second target; each unconnected field holds the next entry.
struct ExitList {
  // Entry 0 can mean an empty list because it would name a field of instruction 0, the reject
  // instruction, which no fragment leaves open. The tail is kept so that two lists join without a
  // walk.
  uint32_t head = 0;
  uint32_t tail = 0;

  static ExitList Of(uint32_t entry) { return ExitList{entry, entry}; }
};

// A partly built piece of program: where to enter it and which exits still need a target. It holds
// indexes, not pointers, so it stays valid when the instruction array grows.
struct Frag {
  uint32_t begin = 0;  // 0: matches nothing
  ExitList end;

  Frag() = default;
  Frag(uint32_t b, ExitList e) : begin(b), end(e) {}
};

// Turns one simplified tree into one Program. PostVisit combines the children's fragments through
// Cat, Alt, Star and the like; Compile then adds the accept and the search loop, and Finish hands
// the program over. An object serves a single compilation, because failed_ is not cleared once it
// is set.
class Compiler : public Regexp::Walker<Frag> {
 public:
  Compiler(bool reversed, int64_t budget, ParseFlagSet flags);
  // Frees a half-built program when Compile returns early; after Finish the pointer is null and
  // this does nothing.
  ~Compiler() override { delete prog_; }

  static Program* Compile(Regexp* re, bool reversed, int64_t budget);

  Frag PreVisit(Regexp* re, Frag parent_arg, bool* stop) override;
  Frag PostVisit(Regexp* re, Frag parent_arg, Frag pre_arg, Frag* child_args,
                 int nchild_args) override;
  Frag Copy(Frag arg) override;
  Frag ShortVisit(Regexp* re, Frag parent_arg) override;

 private:
  int AllocInst(int n);
  void Patch(ExitList l, uint32_t target);
  ExitList Append(ExitList a, ExitList b);

  Frag NoMatch() { return Frag(); }
  static bool IsNoMatch(const Frag& f) { return f.begin == 0; }
  Frag Cat(Frag a, Frag b);
  Frag Alt(Frag a, Frag b);
  Frag Star(Frag a, bool nongreedy);
  Frag Plus(Frag a, bool nongreedy);
  Frag Quest(Frag a, bool nongreedy);
  Frag Nop();
  Frag Accept(int id);
  Frag EmptyWidth(uint32_t flags);
  Frag Capture(Frag a, int n);
  Frag ByteRange(int lo, int hi, bool fold);
  Frag Literal(Rune r, bool fold);

  // Character ranges.
  void BeginRange();
  Frag EndRange();
  void AddRuneRange(Rune lo, Rune hi, bool fold);
  void AddRuneRangeLatin1(Rune lo, Rune hi, bool fold);
  void AddRuneRangeUtf8(Rune lo, Rune hi, bool fold);
  void AddMultiByteRange();
  int UncachedSuffix(int lo, int hi, bool fold, int next);
  int CachedSuffix(int lo, int hi, bool fold, int next);
  bool IsCachedSuffix(int id);
  void AddSuffix(int id);
  int AddSuffixRecursive(int root, int id);
  Frag FindByteRange(int root, int id);
  bool ByteRangeEqual(int a, int b) const;
  // Packs fold into bit 0, hi into bits 1 to 8, lo into bits 9 to 16 and next above them. For 0x80
  // to 0xBF, no folding and next 0, the key is 0x10000 + 0x17E = 0x1017E. lo and hi must fit in 8
  // bits or the fields would overlap.
  static uint64_t SuffixKey(int lo, int hi, bool fold, int next) {
    return (static_cast<uint64_t>(next) << 17) | (static_cast<uint64_t>(lo) << 9) |
           (static_cast<uint64_t>(hi) << 1) | (fold ? 1 : 0);
  }

  Program* Finish();

  Program* prog_;
  // Sticky: later steps may carry on with empty fragments, and Compile and Finish test the flag
  // before a program is returned.
  bool failed_ = false;
  bool latin1_;
  bool reversed_;
  int max_ninst_;
  std::vector<Instruction> inst_;
  int ninst_ = 0;
  int64_t budget_;
  // Instruction index by SuffixKey, valid for the character class being built.
  std::unordered_map<uint64_t, int> suffix_cache_;
  // The class so far: begin is the root of its alternatives, end collects the exits of their final
  // bytes.
  Frag rune_range_;
};

Compiler::Compiler(bool reversed, int64_t budget, ParseFlagSet flags)
    : prog_(new Program), latin1_((flags & kLatin1) != 0), reversed_(reversed), budget_(budget) {
  prog_->parse_flags_ = flags;
  // Must be set before the first AllocInst, which compares against it.
  max_ninst_ = InstructionLimit(budget);
  // Instruction 0 is the fail instruction.
  int fail = AllocInst(1);
  // Reserving index 0 lets 0 stand for "no match" in a fragment and "unconnected" in an
  // instruction. With a limit of 0 the allocation returns -1 and the compiler starts out failed.
  if (fail == 0) inst_[0].InitReject();
}

// Reserves n consecutive instructions and returns the index of the first, or -1. The array may
// move here, so references into inst_ must not be held across a call.
int Compiler::AllocInst(int n) {
  if (failed_ || static_cast<int64_t>(ninst_) + n > max_ninst_) {
    failed_ = true;
    return -1;
  }
  if (static_cast<size_t>(ninst_ + n) > inst_.size()) {
    // Capacity starts at 8 and doubles: with 8 slots in use and n = 2 it becomes 16.
    size_t cap = inst_.empty() ? 8 : inst_.size();
    while (cap < static_cast<size_t>(ninst_ + n)) cap *= 2;
    inst_.resize(cap);
  }
  // A slot may have been given back earlier, and an open field must read 0 to end an exit list.
  for (int i = 0; i < n; i++) inst_[ninst_ + i] = Instruction();
  int id = ninst_;
  ninst_ += n;
  return id;
}

// Overwrites each entry of the list with target. The link is stored in the field itself, so it has
// to be read before the field is set, and a list can be patched just once. Entry 7, for example,
// is instruction 3's second target: 7 >> 1 = 3, low bit 1.
void Compiler::Patch(ExitList l, uint32_t target) {
  uint32_t p = l.head;
  while (p != 0) {
    Instruction* ip = &inst_[p >> 1];
    if (p & 1) {
      p = static_cast<uint32_t>(ip->second());
      ip->set_second(static_cast<int>(target));
    } else {
      p = static_cast<uint32_t>(ip->next());
      ip->set_next(static_cast<int>(target));
    }
  }
}

// Writes b's head into the field named by a's tail, which takes constant time. Both inputs are
// used up; go on with the returned list.
ExitList Compiler::Append(ExitList a, ExitList b) {
  if (a.head == 0) return b;
  if (b.head == 0) return a;
  Instruction* ip = &inst_[a.tail >> 1];
  if (a.tail & 1) {
    ip->set_second(static_cast<int>(b.head));
  } else {
    ip->set_next(static_cast<int>(b.head));
  }
  return ExitList{a.head, b.tail};
}

// If either part matches nothing, so does the sequence. When reversed, b is entered first and its
// exits lead to a, which is how the program comes to read the text from its end.
Frag Compiler::Cat(Frag a, Frag b) {
  if (IsNoMatch(a) || IsNoMatch(b)) return NoMatch();
  // A lone skip in front is dropped.
  Instruction* begin = &inst_[a.begin];
  // The skip's own next field must be its one open exit. It is still patched, so a path that
  // enters the skip goes on to b.
  if (begin->kind() == kSkip && a.end.head == (a.begin << 1) && begin->next() == 0) {
    Patch(a.end, b.begin);
    return b;
  }
  if (reversed_) {
    Patch(b.end, a.begin);
    return Frag(b.begin, a.end);
  }
  Patch(a.end, b.begin);
  return Frag(a.begin, b.end);
}

// The split's next target is the preferred one, so a ranks above b. A side that matches nothing
// costs no instruction.
Frag Compiler::Alt(Frag a, Frag b) {
  if (IsNoMatch(a)) return b;
  if (IsNoMatch(b)) return a;
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  inst_[id].InitSplit(static_cast<int>(a.begin), static_cast<int>(b.begin));
  return Frag(id, Append(a.end, b.end));
}

// One split is the loop head: the body's exits come back to it and its free target leaves the
// loop. Greedy prefers the body and exits through the second target, nongreedy the other way
// round; for id 5 the open exit is entry 11 or entry 10. A body that matches nothing leaves just
// the way out, so the empty string still matches.
Frag Compiler::Star(Frag a, bool nongreedy) {
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  ExitList out;
  if (nongreedy) {
    inst_[id].InitSplit(0, static_cast<int>(a.begin));
    out = ExitList::Of(id << 1);
  } else {
    inst_[id].InitSplit(static_cast<int>(a.begin), 0);
    out = ExitList::Of((id << 1) | 1);
  }
  Patch(a.end, id);
  return Frag(id, out);
}

// The same loop as Star, but entered at the body, so the body runs once before the split offers a
// way out. The body is tested first because Star would accept the empty string even for one that
// matches nothing.
Frag Compiler::Plus(Frag a, bool nongreedy) {
  if (IsNoMatch(a)) return NoMatch();
  Frag loop = Star(a, nongreedy);
  if (IsNoMatch(loop)) return NoMatch();
  return Frag(a.begin, loop.end);
}

// An optional nothing still matches the empty string, hence the skip. Unlike in Star, the body's
// exits join the bypass instead of returning to the split.
Frag Compiler::Quest(Frag a, bool nongreedy) {
  if (IsNoMatch(a)) return Nop();
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  ExitList pl;
  if (nongreedy) {
    inst_[id].InitSplit(0, static_cast<int>(a.begin));
    pl = ExitList::Of(id << 1);
  } else {
    inst_[id].InitSplit(static_cast<int>(a.begin), 0);
    pl = ExitList::Of((id << 1) | 1);
  }
  return Frag(id, Append(pl, a.end));
}

Frag Compiler::Nop() {
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  inst_[id].InitSkip(0);
  return Frag(id, ExitList::Of(id << 1));
}

// Ends a path, so the fragment has no exits to patch.
Frag Compiler::Accept(int match_id) {
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  inst_[id].InitAccept(match_id);
  return Frag(id, ExitList());
}

Frag Compiler::EmptyWidth(uint32_t flags) {
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  inst_[id].InitAssert(flags, 0);
  return Frag(id, ExitList::Of(id << 1));
}

// Group n saves its start in slot 2n and its end in slot 2n + 1, so group 1 uses 2 and 3. One
// allocation of two guarantees that the closing instruction is id + 1.
Frag Compiler::Capture(Frag a, int n) {
  if (IsNoMatch(a)) return NoMatch();
  int id = AllocInst(2);
  if (id < 0) return NoMatch();
  inst_[id].InitSave(2 * n, static_cast<int>(a.begin));
  inst_[id + 1].InitSave(2 * n + 1, 0);
  Patch(a.end, id + 1);
  return Frag(id, ExitList::Of((id + 1) << 1));
}

Frag Compiler::ByteRange(int lo, int hi, bool fold) {
  int id = AllocInst(1);
  if (id < 0) return NoMatch();
  inst_[id].InitBytes(lo, hi, fold, 0);
  return Frag(id, ExitList::Of(id << 1));
}

// Latin-1 and ASCII runes are one byte; others become their UTF-8 bytes chained by Cat. U+00E9
// gives 0xC3 then 0xA9, linked the other way round when reversed. Folding is passed on for the
// one-byte case only.
Frag Compiler::Literal(Rune r, bool fold) {
  if (latin1_ || r < 0x80) return ByteRange(r & 0xFF, r & 0xFF, fold);
  char buf[kUtfMax];
  int n = EncodeRune(buf, r);
  Frag f = ByteRange(static_cast<uint8_t>(buf[0]), static_cast<uint8_t>(buf[0]), false);
  for (int i = 1; i < n; i++) {
    f = Cat(f, ByteRange(static_cast<uint8_t>(buf[i]), static_cast<uint8_t>(buf[i]), false));
  }
  return f;
}

// Must come before the first AddRuneRange of a class. Final steps in the cache have exits threaded
// into the previous class's list, so reusing one would tie two classes together.
void Compiler::BeginRange() {
  suffix_cache_.clear();
  rune_range_ = Frag();
}

Frag Compiler::EndRange() { return rune_range_; }

// Builds one byte step that leads to next. With next 0 it is the last byte of a piece and its exit
// joins the class's list. Returns 0 on failure.
int Compiler::UncachedSuffix(int lo, int hi, bool fold, int next) {
  Frag f = ByteRange(lo, hi, fold);
  if (IsNoMatch(f)) return 0;
  if (next != 0) {
    Patch(f.end, next);
  } else {
    rune_range_.end = Append(rune_range_.end, f.end);
  }
  return static_cast<int>(f.begin);
}

// Lets pieces with a common tail share instructions. On a hit no exit is appended again, which
// would make the exit list circular.
int Compiler::CachedSuffix(int lo, int hi, bool fold, int next) {
  uint64_t key = SuffixKey(lo, hi, fold, next);
  auto it = suffix_cache_.find(key);
  if (it != suffix_cache_.end()) return it->second;
  int id = UncachedSuffix(lo, hi, fold, next);
  suffix_cache_[key] = id;
  return id;
}

// Compares the index as well as the key, since a clone or an uncached twin has the same key as the
// cached step.
bool Compiler::IsCachedSuffix(int id) {
  const Instruction& in = inst_[id];
  auto it = suffix_cache_.find(SuffixKey(in.lo(), in.hi(), in.fold(), in.next()));
  return it != suffix_cache_.end() && it->second == id;
}

// Compares what two steps read, not where they lead.
bool Compiler::ByteRangeEqual(int a, int b) const {
  const Instruction& x = inst_[a];
  const Instruction& y = inst_[b];
  return x.kind() == kBytes && y.kind() == kBytes && x.lo() == y.lo() && x.hi() == y.hi() &&
         x.fold() == y.fold();
}

// The first piece becomes the root itself; in Latin-1 each later one goes under a new split.
void Compiler::AddSuffix(int id) {
  if (failed_) return;
  if (rune_range_.begin == 0) {
    rune_range_.begin = id;
    return;
  }
  if (!latin1_) {
    // The pieces of a UTF-8 range form a trie, which keeps the fan-out low.
    rune_range_.begin = AddSuffixRecursive(static_cast<int>(rune_range_.begin), id);
    return;
  }
  int alt = AllocInst(1);
  if (alt < 0) {
    rune_range_.begin = 0;
    return;
  }
  inst_[alt].InitSplit(static_cast<int>(rune_range_.begin), id);
  rune_range_.begin = alt;
}

// Where id's first byte range already starts a branch below root.
Frag Compiler::FindByteRange(int root, int id) {
  if (inst_[root].kind() == kBytes) {
    // An empty exit list tells the caller that root itself is the branch; otherwise the list names
    // the split field that holds it.
    if (ByteRangeEqual(root, id)) return Frag(root, ExitList());
    return NoMatch();
  }
  // Splits chain through next, with the newer piece in second, because new ones are made as
  // InitSplit(root, id).
  while (inst_[root].kind() == kSplit) {
    int second = inst_[root].second();
    if (ByteRangeEqual(second, id)) return Frag(root, ExitList::Of((root << 1) | 1));
    // Forward pieces arrive in ascending order, so only the newest branch
    // can share a range; reversed ones may share with any branch.
    if (!reversed_) return NoMatch();
    int next = inst_[root].next();
    if (inst_[next].kind() == kSplit) {
      root = next;
    } else if (ByteRangeEqual(next, id)) {
      return Frag(root, ExitList::Of(root << 1));
    } else {
      return NoMatch();
    }
  }
  return NoMatch();
}

// Merges the chain at id into the trie at root and returns the new root, or 0 on failure. Without
// a common first step a split goes on top; otherwise the rest of the chain is merged below the
// shared step. U+4E00 to U+4E4F arrives as E4 B8 80-BF and E4 B9 80-8F: E4 is shared and the split
// between B8 and B9 sits under it.
int Compiler::AddSuffixRecursive(int root, int id) {
  Frag f = FindByteRange(root, id);
  if (IsNoMatch(f)) {
    int alt = AllocInst(1);
    if (alt < 0) return 0;
    inst_[alt].InitSplit(root, id);
    return alt;
  }
  int br;
  if (f.end.head == 0) {
    br = root;
  } else if (f.end.head & 1) {
    br = inst_[f.begin].second();
  } else {
    br = inst_[f.begin].next();
  }
  if (IsCachedSuffix(br)) {
    // Cached suffixes are shared: change a clone instead.
    int clone = AllocInst(1);
    if (clone < 0) return 0;
    // Taken after AllocInst, which may have moved the array.
    const Instruction& orig = inst_[br];
    inst_[clone].InitBytes(orig.lo(), orig.hi(), orig.fold(), orig.next());
    br = clone;
    if (f.end.head == 0) {
      root = br;
    } else if (f.end.head & 1) {
      inst_[f.begin].set_second(br);
    } else {
      inst_[f.begin].set_next(br);
    }
  }
  // Must be read before the slot is cleared below.
  int rest = inst_[id].next();
  // A cached head stays because the cache still refers to it. If a clone was allocated after the
  // head, the head is no longer last and cannot be given back.
  if (!IsCachedSuffix(id) && id == ninst_ - 1) {
    // The new piece's head was the last instruction allocated: give it back.
    inst_[id] = Instruction();
    ninst_--;
  }
  rest = AddSuffixRecursive(inst_[br].next(), rest);
  if (rest == 0) return 0;
  inst_[br].set_next(rest);
  return root;
}

void Compiler::AddRuneRange(Rune lo, Rune hi, bool fold) {
  if (latin1_) {
    AddRuneRangeLatin1(lo, hi, fold);
  } else {
    AddRuneRangeUtf8(lo, hi, fold);
  }
}

void Compiler::AddRuneRangeLatin1(Rune lo, Rune hi, bool fold) {
  // A range above 0xFF is dropped and a straddling one is cut: 0xE0 to 0x17F becomes 0xE0 to 0xFF.
  if (lo > hi || lo > 0xFF) return;
  if (hi > 0xFF) hi = 0xFF;
  AddSuffix(UncachedSuffix(lo, hi, fold, 0));
}

// Every multi-byte UTF-8 sequence, as a fixed automaton (forward only).
void Compiler::AddMultiByteRange() {
  struct Row {
    int lo, hi, then;  // then: the row that follows, or -1 for the end
  };
  static const Row kRows[] = {
      {0x80, 0xBF, -1}, {0xC2, 0xDF, 0}, {0xA0, 0xBF, 0}, {0xE0, 0xE0, 2},
      {0x80, 0xBF, 0},  {0xE1, 0xEF, 4}, {0x90, 0xBF, 4}, {0xF0, 0xF0, 6},
      {0x80, 0xBF, 4},  {0xF1, 0xF3, 8}, {0x80, 0x8F, 4}, {0xF4, 0xF4, 10},
  };
  int ids[12];
  // Rows refer to earlier rows, so the ids they need exist. E0 leads to A0-BF, which leaves out
  // overlong forms, and F4 leads to 80-8F, which stops at U+10FFFF.
  for (int i = 0; i < 12; i++) {
    int next = kRows[i].then < 0 ? 0 : ids[kRows[i].then];
    ids[i] = UncachedSuffix(kRows[i].lo, kRows[i].hi, false, next);
    bool continuation = 0x80 <= kRows[i].lo && kRows[i].hi <= 0xBF;
    // Continuation rows are reached through a lead byte, so they are not alternatives of the
    // class.
    if (!continuation) AddSuffix(ids[i]);
  }
}

// Splits lo..hi until one byte range per position describes the piece exactly, then adds it as a
// chain. The lower half goes first, which gives FindByteRange the ascending order it relies on.
void Compiler::AddRuneRangeUtf8(Rune lo, Rune hi, bool fold) {
  if (lo > hi) return;
  // A range from 0 to 0x10FFFF gets here too, after the length split below has cut off 0 to 0x7F.
  if (lo == 0x80 && hi == 0x10FFFF && !reversed_) {
    AddMultiByteRange();
    return;
  }
  // Pieces of one encoding length.
  static const Rune kMaxOfLength[] = {0x7F, 0x7FF, 0xFFFF};
  for (Rune max : kMaxOfLength) {
    if (lo <= max && max < hi) {
      AddRuneRangeUtf8(lo, max, fold);
      AddRuneRangeUtf8(max + 1, hi, fold);
      return;
    }
  }
  if (hi < 0x80) {
    AddSuffix(UncachedSuffix(lo, hi, fold, 0));
    return;
  }
  // Pieces whose encodings share their leading bytes.
  for (int k = 1; k < kUtfMax; k++) {
    // m covers the payload of the last k bytes. If the bits above it differ, the bits below must
    // run over their full span, so a ragged end is cut off. 0x90 to 0x1FF becomes 0x90 to 0xBF (C2
    // 90-BF) and 0xC0 to 0x1FF (C3-C7 80-BF).
    Rune m = (1 << (6 * k)) - 1;
    if ((lo & ~m) != (hi & ~m)) {
      if ((lo & m) != 0) {
        AddRuneRangeUtf8(lo, lo | m, fold);
        AddRuneRangeUtf8((lo | m) + 1, hi, fold);
        return;
      }
      if ((hi & m) != m) {
        AddRuneRangeUtf8(lo, (hi & ~m) - 1, fold);
        AddRuneRangeUtf8(hi & ~m, hi, fold);
        return;
      }
    }
  }
  char clo[kUtfMax];
  char chi[kUtfMax];
  int n = EncodeRune(clo, lo);
  EncodeRune(chi, hi);
  auto ulo = [&](int i) { return static_cast<uint8_t>(clo[i]); };
  auto uhi = [&](int i) { return static_cast<uint8_t>(chi[i]); };
  // 0 means no successor, so the first step built below is the last one read.
  int id = 0;
  if (reversed_) {
    // Read backwards the lead byte comes last: it is shared, the last
    // continuation byte never is.
    for (int i = 0; i < n; i++) {
      if (i == 0 || (ulo(i) == uhi(i) && i != n - 1)) {
        id = CachedSuffix(ulo(i), uhi(i), false, id);
      } else {
        id = UncachedSuffix(ulo(i), uhi(i), false, id);
      }
    }
  } else {
    // Built from the last byte to the lead byte. The lead step stays out of the cache, so the trie
    // can extend it without a clone.
    for (int i = n - 1; i >= 0; i--) {
      if (i == n - 1 || (ulo(i) < uhi(i) && i != 0)) {
        id = CachedSuffix(ulo(i), uhi(i), false, id);
      } else {
        id = UncachedSuffix(ulo(i), uhi(i), false, id);
      }
    }
  }
  AddSuffix(id);
}

Frag Compiler::PreVisit(Regexp* re, Frag parent_arg, bool* stop) {
  (void)re;
  // Cuts the walk short after a failure.
  if (failed_) *stop = true;
  return parent_arg;
}

Frag Compiler::Copy(Frag arg) {
  (void)arg;
  failed_ = true;  // the compiler never copies
  return NoMatch();
}

Frag Compiler::ShortVisit(Regexp* re, Frag parent_arg) {
  (void)re;
  (void)parent_arg;
  failed_ = true;  // the visit budget ran out
  return NoMatch();
}

// Builds a node's fragment from those of its children. NoMatch is returned both for a node that
// matches nothing and after a failure; failed_ tells the two apart.
Frag Compiler::PostVisit(Regexp* re, Frag parent_arg, Frag pre_arg, Frag* child_args,
                         int nchild_args) {
  (void)parent_arg;
  (void)pre_arg;
  if (failed_) return NoMatch();
  bool reluctant = (re->flags() & kReluctant) != 0;
  switch (re->kind()) {
    case kNothing:
      return NoMatch();
    case kEmpty:
      return Nop();
    case kChar:
      return Literal(re->rune(), (re->flags() & kIgnoreCase) != 0);
    case kString: {
      if (re->nrunes() == 0) return Nop();
      bool fold = (re->flags() & kIgnoreCase) != 0;
      Frag f = Literal(re->runes()[0], fold);
      for (int i = 1; i < re->nrunes(); i++) f = Cat(f, Literal(re->runes()[i], fold));
      return f;
    }
    case kSequence: {
      Frag f = child_args[0];
      for (int i = 1; i < nchild_args; i++) f = Cat(f, child_args[i]);
      return f;
    }
    case kChoice: {
      // Built from the last child backwards so that earlier alternatives are preferred: a|b|c
      // becomes Alt(a, Alt(b, c)).
      Frag f = child_args[nchild_args - 1];
      for (int i = nchild_args - 2; i >= 0; i--) f = Alt(child_args[i], f);
      return f;
    }
    case kZeroOrMore:
      return Star(child_args[0], reluctant);
    case kOneOrMore:
      return Plus(child_args[0], reluctant);
    case kOptional:
      return Quest(child_args[0], reluctant);
    case kCounted:
      failed_ = true;  // expanded by the simplifier
      return NoMatch();
    case kGroup:
      if (re->group_number() < 0) return child_args[0];
      return Capture(child_args[0], re->group_number());
    case kAnyCharacter:
      BeginRange();
      AddRuneRange(0, latin1_ ? 0xFF : kRuneMax, false);
      return EndRange();
    case kAnyOctet:
      return ByteRange(0x00, 0xFF, false);
    case kLineStart:
      // A reversed program meets the end of the text first, so start and end conditions trade
      // places. Word boundaries are symmetric and stay.
      return EmptyWidth(reversed_ ? kAtLineEnd : kAtLineStart);
    case kLineEnd:
      return EmptyWidth(reversed_ ? kAtLineStart : kAtLineEnd);
    case kTextStart:
      return EmptyWidth(reversed_ ? kAtTextEnd : kAtTextStart);
    case kTextEnd:
      return EmptyWidth(reversed_ ? kAtTextStart : kAtTextEnd);
    case kWordBoundary:
      return EmptyWidth(kAtWordBoundary);
    case kNotWordBoundary:
      return EmptyWidth(kNotAtWordBoundary);
    case kClass: {
      RuneClass* cc = re->rune_class();
      if (cc == nullptr || cc->empty()) {
        failed_ = true;
        return NoMatch();
      }
      BeginRange();
      bool fold_ascii = cc->folds_ascii();
      for (const RuneSpan& s : *cc) {
        // When both cases are alike, the upper-case ranges are implied by
        // folded lower-case ones.
        if (fold_ascii && 'A' <= s.lo && s.hi <= 'Z') continue;
        bool fold = fold_ascii;
        // A range that holds both alphabets entirely, or no letter at all, gains nothing from
        // folding. In a folding class 0-9 loses the flag and a-f keeps it.
        if ((s.lo <= 'A' && 'z' <= s.hi) || s.hi < 'A' || 'z' < s.lo ||
            ('Z' < s.lo && s.hi < 'a')) {
          fold = false;
        }
        AddRuneRange(s.lo, s.hi, fold);
      }
      return EndRange();
    }
    default:
      failed_ = true;
      return NoMatch();
  }
}

namespace {

// Removes a leading \A (through groups and first elements of sequences, at
// most 4 levels deep); true when one was found.
bool StripTextStart(Regexp** pre, int depth) {
  Regexp* re = *pre;
  if (re == nullptr || depth >= 4) return false;
  switch (re->kind()) {
    case kSequence:
    case kGroup: {
      if (re->nchildren() == 0) return false;
      int i = 0;
      // The extra reference is needed because a successful call releases the node it was given and
      // puts another in its place.
      Regexp* sub = re->children()[i]->AddRef();
      if (!StripTextStart(&sub, depth + 1)) {
        sub->Release();
        return false;
      }
      std::vector<Regexp*> children(re->nchildren());
      for (int k = 0; k < re->nchildren(); k++) {
        children[k] = k == i ? sub : re->children()[k]->AddRef();
      }
      *pre = re->CopyWithChildren(children.data());
      re->Release();
      return true;
    }
    case kTextStart:
      *pre = Regexp::Leaf(kEmpty, re->flags());
      re->Release();
      return true;
    default:
      return false;
  }
}

// The same for a trailing \z through last elements.
bool StripTextEnd(Regexp** pre, int depth) {
  Regexp* re = *pre;
  if (re == nullptr || depth >= 4) return false;
  switch (re->kind()) {
    case kSequence:
    case kGroup: {
      if (re->nchildren() == 0) return false;
      int i = re->nchildren() - 1;
      Regexp* sub = re->children()[i]->AddRef();
      // On failure nothing has been replaced, so giving back the reference leaves the tree as it
      // was.
      if (!StripTextEnd(&sub, depth + 1)) {
        sub->Release();
        return false;
      }
      std::vector<Regexp*> children(re->nchildren());
      for (int k = 0; k < re->nchildren(); k++) {
        children[k] = k == i ? sub : re->children()[k]->AddRef();
      }
      *pre = re->CopyWithChildren(children.data());
      re->Release();
      return true;
    }
    case kTextEnd:
      *pre = Regexp::Leaf(kEmpty, re->flags());
      re->Release();
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returns a program owned by the caller, or null if re is null, simplification fails or a limit is
// hit. Anchors must come off the tree before the walk, as they are kept as flags and not as
// instructions.
Program* Compiler::Compile(Regexp* re, bool reversed, int64_t budget) {
  if (re == nullptr) return nullptr;
  Compiler c(reversed, budget, re->flags());
  Regexp* sre = re->Simplify();
  if (sre == nullptr) return nullptr;
  bool anchor_start = StripTextStart(&sre, 0);
  bool anchor_end = StripTextEnd(&sre, 0);

  Frag all = c.Walk(sre, Frag(), 2 * c.max_ninst_, false);
  sre->Release();
  if (c.failed_) return nullptr;

  // What follows joins fragments in reading order.
  c.reversed_ = false;
  all = c.Cat(all, c.Accept(0));
  Program* prog = c.prog_;
  prog->reversed_ = reversed;
  // Reversed, the program starts at the end of the text, so a stripped \z becomes its start
  // anchor.
  prog->anchor_start_ = reversed ? anchor_end : anchor_start;
  prog->anchor_end_ = reversed ? anchor_start : anchor_end;
  prog->start_ = static_cast<int>(all.begin);
  // The unanchored entry puts a nongreedy any-byte loop in front, so matching here is preferred to
  // skipping a byte. start_ was recorded earlier and stays the anchored entry; with a start anchor
  // both are the same.
  if (!prog->anchor_start_) {
    all = c.Cat(c.Star(c.ByteRange(0x00, 0xFF, false), true), all);
  }
  prog->unanchored_start_ = static_cast<int>(all.begin);
  return c.Finish();
}

Program* Compiler::Finish() {
  if (failed_) return nullptr;
  // Taken before the trim below, so the budget is charged for what was allocated.
  int allocated = ninst_;
  if (prog_->start_ == 0 && prog_->unanchored_start_ == 0) ninst_ = 1;  // only the fail instruction

  prog_->size_ = ninst_;
  prog_->inst_ = new Instruction[ninst_];
  std::copy(inst_.begin(), inst_.begin() + ninst_, prog_->inst_);
  prog_->Optimize();
  prog_->Flatten();
  prog_->ComputeByteMap();
  if (budget_ <= 0) {
    prog_->dfa_budget_ = kDefaultDfaBudget;
  } else {
    int64_t m = budget_ - Program::kProgramCost - Program::kInstructionCost * allocated;
    prog_->dfa_budget_ = m < 0 ? 0 : m;
  }
  Program* p = prog_;
  // Ownership moves to the caller; otherwise the destructor would delete the program being
  // returned.
  prog_ = nullptr;
  return p;
}

// Turns a byte budget into an instruction count. A budget no larger than the fixed program cost
// gives 0, so the first allocation fails; large results are capped before the narrowing to int.
int InstructionLimit(int64_t budget) {
  if (budget <= 0) return kDefaultInstructionLimit;
  if (budget <= Program::kProgramCost) return 0;
  int64_t m = (budget - Program::kProgramCost) / Program::kInstructionCost;
  return static_cast<int>(std::min(m, kMaxInstructionLimit));
}

Program* CompileForward(Regexp* re, int64_t budget) {
  return Compiler::Compile(re, false, budget);
}

Program* CompileReverse(Regexp* re, int64_t budget) {
  return Compiler::Compile(re, true, budget);
}

}  // namespace pattr
