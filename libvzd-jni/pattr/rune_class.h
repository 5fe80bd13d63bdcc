// Character classes: the mutable ClassBuilder the parser fills, and the
// finished, immutable RuneClass the simplifier and compiler read.
#ifndef PATTR_RUNE_CLASS_H_
#define PATTR_RUNE_CLASS_H_

#include <cstdint>
#include <set>

#include "pattr/parse_flags.h"
#include "pattr/unicode_tables.h"

namespace pattr {

struct RuneSpan {
  Rune lo;
  Rune hi;
};

// Orders spans so that a lookup of [x, y] finds a stored span overlapping it.
struct RuneSpanLess {
  bool operator()(const RuneSpan& a, const RuneSpan& b) const { return a.hi < b.lo; }
};

class RuneClass;

// A set of disjoint rune ranges, kept merged: stored ranges never overlap and
// never touch. Letter masks track 'A'..'Z' and 'a'..'z' so that the compiler
// can ask whether the class treats both cases alike without a walk.
class ClassBuilder {
 public:
  typedef std::set<RuneSpan, RuneSpanLess>::const_iterator iterator;

  ClassBuilder() = default;

  // False when hi < lo or [lo, hi] is already wholly present.
  bool AddRange(Rune lo, Rune hi);
  // The parser's form: cuts the newline when the flags say so, and adds the
  // case variants under kIgnoreCase.
  void AddRangeWithFlags(Rune lo, Rune hi, ParseFlagSet flags);
  // Adds [lo, hi] and all its case variants.
  void AddFoldedRange(Rune lo, Rune hi, int depth);
  void AddClass(const ClassBuilder& other);
  bool Contains(Rune r) const;
  void RemoveAbove(Rune r);
  void Negate();
  bool FoldsAscii() const { return upper_ == lower_; }

  int rune_count() const { return rune_count_; }
  int range_count() const { return static_cast<int>(ranges_.size()); }
  bool empty() const { return rune_count_ == 0; }
  bool full() const { return rune_count_ == kRuneMax + 1; }
  iterator begin() const { return ranges_.begin(); }
  iterator end() const { return ranges_.end(); }

  RuneClass* BuildRuneClass() const;

 private:
  void UpdateMasks(Rune lo, Rune hi);

  uint32_t upper_ = 0;
  uint32_t lower_ = 0;
  int rune_count_ = 0;
  std::set<RuneSpan, RuneSpanLess> ranges_;
};

// A finished class: ranges in ascending order, stored inline behind the
// record. Made by ClassBuilder::BuildRuneClass, freed with Delete.
class RuneClass {
 public:
  typedef const RuneSpan* iterator;

  static RuneClass* New(int nranges);
  void Delete();

  bool folds_ascii() const { return folds_ascii_; }
  int rune_count() const { return rune_count_; }
  int range_count() const { return nranges_; }
  bool empty() const { return rune_count_ == 0; }
  bool full() const { return rune_count_ == kRuneMax + 1; }
  bool Contains(Rune r) const;
  iterator begin() const { return spans(); }
  iterator end() const { return spans() + nranges_; }
  const RuneSpan& range(int i) const { return spans()[i]; }

  // A new class holding every rune not in this one.
  RuneClass* Negated() const;

 private:
  friend class ClassBuilder;
  RuneClass() = default;
  RuneSpan* spans() const {
    return reinterpret_cast<RuneSpan*>(const_cast<RuneClass*>(this) + 1);
  }

  bool folds_ascii_ = false;
  int rune_count_ = 0;
  int nranges_ = 0;
};

// Adds a named group to a builder with the given sign (+1 or -1).
void AddGroup(ClassBuilder* cb, const RuneGroup* group, int sign, ParseFlagSet flags);

}  // namespace pattr

#endif  // PATTR_RUNE_CLASS_H_
