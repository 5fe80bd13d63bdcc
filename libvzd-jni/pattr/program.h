// The instruction program the matchers run. The compiler (compile.cc) builds
// it from a simplified tree; after flattening it consists of instruction
// lists, one per state the matchers can be in between bytes, and never holds
// a plain kSplit.
#ifndef PATTR_PROGRAM_H_
#define PATTR_PROGRAM_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "base/run_once.h"
#include "ovra/strings/stringpiece.h"

namespace pattr {

class Regexp;
class LazyDfa;

// How a search picks among matches. A DFA is made for the first two only;
// whole-text runs as a leftmost-longest search that must reach the end.
enum MatchMode { kLeftmostFirst = 0, kLeftmostLongest = 1, kWholeText = 2 };
enum SearchAnchor { kUnanchoredSearch = 0, kAnchoredSearch = 1 };

enum InstructionKind {
  kSplit = 0,       // next, then (lower priority) the second target
  kSplitMatch = 1,  // a split between a loop over any byte and a path to accept
  kBytes = 2,       // one byte in [lo, hi]; with fold, 'A'..'Z' read as lower case
  kSave = 3,        // record the position in a capture slot
  kAssert = 4,      // empty-width: all condition bits must hold
  kAccept = 5,      // a match ends here
  kSkip = 6,        // continue at next
  kReject = 7,      // no match on this path
};
constexpr int kInstructionKinds = 8;

// Assertion condition bits.
enum EmptyFlags : uint32_t {
  kAtLineStart = 1,
  kAtLineEnd = 2,
  kAtTextStart = 4,
  kAtTextEnd = 8,
  kAtWordBoundary = 16,
  kNotAtWordBoundary = 32,
};

// Two 32-bit words. Word 1: kind (bits 0-2), last-in-list (bit 3), next
// (bits 4-31; 0 is none, instruction 0 being the fail instruction). Word 2
// by kind: second target, slot, condition bits, match id, or lo|hi<<8|fold<<16.
class Instruction {
 public:
  InstructionKind kind() const { return static_cast<InstructionKind>(word1_ & 7); }
  bool last() const { return (word1_ & 8) != 0; }
  int next() const { return static_cast<int>(word1_ >> 4); }
  int second() const { return static_cast<int>(word2_); }
  int slot() const { return static_cast<int>(word2_); }
  uint32_t empty_flags() const { return word2_; }
  int match_id() const { return static_cast<int>(word2_); }
  int lo() const { return word2_ & 0xFF; }
  int hi() const { return (word2_ >> 8) & 0xFF; }
  bool fold() const { return ((word2_ >> 16) & 1) != 0; }

  // Whether a kBytes instruction accepts byte c (0..255).
  bool Matches(int c) const {
    if (fold() && 'A' <= c && c <= 'Z') c += 'a' - 'A';
    return lo() <= c && c <= hi();
  }

  void InitSplit(int next, int second) { Set(kSplit, next, static_cast<uint32_t>(second)); }
  void InitBytes(int lo, int hi, bool fold, int next) {
    Set(kBytes, next, (lo & 0xFF) | ((hi & 0xFF) << 8) | (fold ? 1u << 16 : 0));
  }
  void InitSave(int slot, int next) { Set(kSave, next, static_cast<uint32_t>(slot)); }
  void InitAssert(uint32_t flags, int next) { Set(kAssert, next, flags); }
  void InitAccept(int id) { Set(kAccept, 0, static_cast<uint32_t>(id)); }
  void InitSkip(int next) { Set(kSkip, next, 0); }
  void InitReject() { Set(kReject, 0, 0); }

  void set_kind(InstructionKind k) { word1_ = (word1_ & ~7u) | k; }
  void set_next(int next) { word1_ = (word1_ & 15u) | (static_cast<uint32_t>(next) << 4); }
  void set_second(int second) { word2_ = static_cast<uint32_t>(second); }
  void set_last() { word1_ |= 8; }

  std::string Dump() const;

 private:
  void Set(InstructionKind k, int next, uint32_t word2) {
    word1_ = k | (static_cast<uint32_t>(next) << 4);
    word2_ = word2;
  }

  uint32_t word1_ = 0;
  uint32_t word2_ = 0;
};
static_assert(sizeof(Instruction) == 8, "two words");

class Program {
 public:
  // Bytes charged to the budget for the program record and per instruction.
  static constexpr int64_t kProgramCost = 384;
  static constexpr int64_t kInstructionCost = 8;

  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  bool anchor_start() const { return anchor_start_; }
  bool anchor_end() const { return anchor_end_; }
  bool reversed() const { return reversed_; }
  bool flattened() const { return flattened_; }
  int start() const { return start_; }
  int unanchored_start() const { return unanchored_start_; }
  int size() const { return size_; }
  const Instruction* inst(int id) const { return &inst_[id]; }
  // Lists are runs of instructions ending in one with the last bit; next
  // fields of a flattened program always name a list head.
  bool heads_list(int id) const { return id == 0 || inst_[id - 1].last(); }
  uint32_t parse_flags() const { return parse_flags_; }
  int list_count() const { return list_count_; }
  int inst_count(InstructionKind kind) const { return inst_count_[kind]; }
  int64_t dfa_budget() const { return dfa_budget_; }
  // The byte class of each byte value, and the number of classes.
  const uint8_t* bytemap() const { return bytemap_; }
  int bytemap_range() const { return bytemap_range_; }

  // The one-pass table and its test are filled in by the one-pass matcher.
  bool onepass_tested() const { return onepass_tested_; }
  void set_onepass_tested() { onepass_tested_ = true; }
  uint8_t* onepass_table() const { return onepass_table_; }
  // Takes ownership of a table made with new[] and charges its size.
  void set_onepass_table(uint8_t* table, int64_t bytes) {
    onepass_table_ = table;
    dfa_budget_ -= bytes;
  }

  // The byte every match must begin with, or -1. Computed once.
  int FirstByte();

  // The assertion bits that hold at p within the context.
  static uint32_t EmptyFlagsAt(StringPiece context, const char* p);
  static bool IsWordByte(uint8_t c) {
    return ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z') || ('0' <= c && c <= '9') ||
           c == '_';
  }

  // The lazy DFA (dfa.cc): whether text has a match, and where it ends. A
  // given match piece receives [text start, match end) for a forward program
  // and [match start, text end) for a reverse one. *failed is set when the
  // DFA ran out of memory and nothing was decided. An empty context means
  // the text.
  bool SearchWithDfa(StringPiece text, StringPiece context, SearchAnchor anchor, MatchMode mode,
                     StringPiece* match, bool* failed);
  // The capture engines (nfa.cc, backtrack.cc, onepass.cc): fill groups[0..n)
  // with the match and its groups. One-pass takes anchored or whole-text
  // requests only, on programs whose CheckOnePass succeeded.
  bool SearchWithNfa(StringPiece text, StringPiece context, SearchAnchor anchor, MatchMode mode,
                     StringPiece* groups, int n);
  bool SearchWithBacktrack(StringPiece text, StringPiece context, SearchAnchor anchor,
                           MatchMode mode, StringPiece* groups, int n);
  bool SearchWithOnePass(StringPiece text, StringPiece context, SearchAnchor anchor,
                         MatchMode mode, StringPiece* groups, int n);
  // Builds the one-pass table on first call; later calls say whether one exists.
  bool CheckOnePass();

  // One instruction per line, for tests and diagnostics.
  std::string Dump() const;

 private:
  friend class Compiler;

  void Optimize();
  void Flatten();
  void ComputeByteMap();
  int ComputeFirstByte() const;
  static void InitFirstByte(void* self);
  static void InitFirstDfa(void* self);
  static void InitLongestDfa(void* self);
  LazyDfa* GetDfa(MatchMode mode);

  bool anchor_start_ = false;
  bool anchor_end_ = false;
  bool reversed_ = false;
  bool flattened_ = false;
  bool onepass_tested_ = false;
  int start_ = 0;
  int unanchored_start_ = 0;
  int size_ = 0;
  int bytemap_range_ = 0;
  std::atomic<int> first_byte_{-1};
  uint32_t parse_flags_ = 0;
  int list_count_ = 0;
  int inst_count_[kInstructionKinds] = {};
  Instruction* inst_ = nullptr;
  uint8_t* onepass_table_ = nullptr;
  int64_t dfa_budget_ = 0;
  LazyDfa* first_dfa_ = nullptr;
  LazyDfa* longest_dfa_ = nullptr;
  uint8_t bytemap_[256] = {};
  base::OnceWord first_byte_once_{0};
  base::OnceWord first_dfa_once_{0};
  base::OnceWord longest_dfa_once_{0};
};

// The instruction limit a compile budget gives (0 or less: the default).
int InstructionLimit(int64_t budget);

// Compiles a parsed tree into a program within a memory budget in bytes
// (0 or less: a default instruction limit). Null when the program would not
// fit or the tree cannot be compiled.
Program* CompileForward(Regexp* re, int64_t budget);
// The same for a program that reads the text backwards.
Program* CompileReverse(Regexp* re, int64_t budget);

}  // namespace pattr

#endif  // PATTR_PROGRAM_H_
