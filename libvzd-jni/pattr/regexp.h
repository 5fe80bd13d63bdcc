// The parsed form of a pattern: a tree of reference-counted Regexp nodes.
// The parser (parse.cc) builds it, the simplifier (simplify.cc) rewrites it
// and the compiler (compile.cc) turns it into a Program.
#ifndef PATTR_REGEXP_H_
#define PATTR_REGEXP_H_

#include <cstdint>
#include <string>

#include "ovra/strings/stringpiece.h"
#include "pattr/parse_flags.h"
#include "pattr/pattern_error.h"
#include "pattr/rune_class.h"

namespace pattr {

enum RegexpKind : uint8_t {
  kNothing = 1,          // matches nothing
  kEmpty = 2,            // matches the empty string
  kChar = 3,             // one rune
  kString = 4,           // a run of runes
  kSequence = 5,         // concatenation of the children
  kChoice = 6,           // alternation of the children, in priority order
  kZeroOrMore = 7,       // child*
  kOneOrMore = 8,        // child+
  kOptional = 9,         // child?
  kCounted = 10,         // child{min,max}; max -1 is unbounded
  kGroup = 11,           // capturing group
  kAnyCharacter = 12,    // any rune
  kAnyOctet = 13,        // any byte
  kLineStart = 14,       // empty-width assertions ...
  kLineEnd = 15,
  kWordBoundary = 16,
  kNotWordBoundary = 17,
  kTextStart = 18,
  kTextEnd = 19,         // ... up to here
  kClass = 20,           // a character class
  // Parser stack markers only.
  kOpenGroupMarker = 22,
  kBarMarker = 23,
};

constexpr int kMaxChildren = 65535;
// The parse tree of a pattern may take this many times the pattern's memory
// budget. A class node costs far more than the instructions it compiles to
// (a tree node per range against shared UTF-8 suffixes), so the tree of any
// pattern whose program fits the budget stays well inside this.
constexpr int64_t kParseBudgetFactor = 8;
constexpr int kMaxRepeat = 1000;

// The outcome of a parse: a code and the fragment of the pattern it blames.
class ParseStatus {
 public:
  ParseStatus() = default;
  ParseStatus(const ParseStatus&) = delete;
  ParseStatus& operator=(const ParseStatus&) = delete;
  ~ParseStatus() { delete scratch_; }

  PatternError code() const { return code_; }
  StringPiece fragment() const { return fragment_; }
  bool ok() const { return code_ == kSuccess; }
  void set_code(PatternError code) { code_ = code; }
  void set_fragment(StringPiece fragment) { fragment_ = fragment; }
  // The message, followed by ": " and the fragment when there is one.
  std::string Text() const;
  // Holds the UTF-8 copy of a Latin-1 pattern, which fragments point into.
  std::string* scratch() {
    if (scratch_ == nullptr) scratch_ = new std::string;
    return scratch_;
  }

 private:
  PatternError code_ = kSuccess;
  StringPiece fragment_;
  std::string* scratch_ = nullptr;
};

class Regexp {
 public:
  template <typename T>
  class Walker;

  // Parses a whole pattern; null on failure, with status filled in. A
  // positive `memory_budget` bounds the parser's own structures: a tree that
  // would need more than kParseBudgetFactor times the budget fails with
  // kPatternTooLarge while it is being built.
  static Regexp* Parse(StringPiece pattern, ParseFlagSet flags, ParseStatus* status,
                       int64_t memory_budget = 0);

  // Builders. Each takes over the references of the children it is given.
  static Regexp* Sequence(Regexp** children, int n, ParseFlagSet flags);
  static Regexp* Choice(Regexp** children, int n, ParseFlagSet flags);
  // A choice whose branches are first factored (what the parser builds).
  static Regexp* FactoredChoice(Regexp** children, int n, ParseFlagSet flags);
  static Regexp* ZeroOrMore(Regexp* child, ParseFlagSet flags);
  static Regexp* OneOrMore(Regexp* child, ParseFlagSet flags);
  static Regexp* Optional(Regexp* child, ParseFlagSet flags);
  static Regexp* Counted(Regexp* child, ParseFlagSet flags, int min, int max);
  static Regexp* Group(Regexp* child, ParseFlagSet flags, int number);
  static Regexp* Char(Rune r, ParseFlagSet flags);
  static Regexp* String(const Rune* runes, int n, ParseFlagSet flags);
  // Takes ownership of the class.
  static Regexp* Class(RuneClass* rc, ParseFlagSet flags);
  // A childless node of one of the leaf kinds.
  static Regexp* Leaf(RegexpKind kind, ParseFlagSet flags);

  Regexp* AddRef();
  void Release();
  // The true reference count (reads the overflow map when needed).
  int Ref();

  // A node like this one over new children (whose references it takes).
  Regexp* CopyWithChildren(Regexp** children);

  // Structural equality.
  static bool Equal(Regexp* a, Regexp* b);

  // The simplified tree (a new reference), or null when the walk failed.
  Regexp* Simplify();

  // A pattern text for the tree, in the Perl-like syntax (read as Latin-1
  // for a Latin-1 tree). Parsing it gives a tree of the same meaning, and
  // for parser-built trees normally an equal one.
  std::string ToString();

  RegexpKind kind() const { return static_cast<RegexpKind>(kind_); }
  bool simple() const { return simple_; }
  ParseFlagSet flags() const { return flags_; }
  int nchildren() const { return nchildren_; }
  Regexp** children() { return nchildren_ <= 1 ? &child_ : children_; }

  int min() const { return u_.counted.min; }
  int max() const { return u_.counted.max; }
  int group_number() const { return u_.group.number; }
  const std::string* name() const { return u_.group.name; }
  Rune rune() const { return u_.rune; }
  const Rune* rune_ptr() const { return &u_.rune; }
  int nrunes() const { return u_.str.n; }
  const Rune* runes() const { return u_.str.runes; }
  RuneClass* rune_class() const { return u_.cls.rc; }
  // While parsing, a class node holds a builder instead of a finished class.
  ClassBuilder* class_builder() const { return u_.cls.cb; }
  static Regexp* BuilderClass(ParseFlagSet flags);
  // Turns the builder of a class node into its finished class.
  void FinishClass();

  bool IsMarker() const { return kind_ >= kOpenGroupMarker; }

 private:
  friend class ParseStack;
  friend class ChoiceFactorer;
  friend class CoalesceWalker;
  friend class SimplifyWalker;
  friend bool IsSimple(Regexp* re);

  Regexp(RegexpKind kind, ParseFlagSet flags);
  ~Regexp();
  Regexp(const Regexp&) = delete;
  Regexp& operator=(const Regexp&) = delete;

  // Frees kind-specific data and the child array (not the children).
  void FreeData();
  // Destroys a tree whose root count has reached zero, without recursion.
  void Destroy();
  void AllocChildren(int n);
  void AppendRune(Rune r);
  // Builds a sequence or choice, splitting beyond kMaxChildren children.
  static Regexp* Concat(RegexpKind kind, Regexp** children, int n, ParseFlagSet flags);
  static Regexp* Repeat(RegexpKind kind, Regexp* child, ParseFlagSet flags);

  uint8_t kind_;
  bool simple_ = false;
  ParseFlagSet flags_;
  uint16_t ref_ = 1;
  uint16_t nchildren_ = 0;
  union {
    Regexp* child_;
    Regexp** children_;
  };
  Regexp* stack_link_ = nullptr;
  union Data {
    struct {
      int max;
      int min;
    } counted;
    struct {
      int number;
      std::string* name;
    } group;
    Rune rune;
    struct {
      int n;
      Rune* runes;
    } str;
    struct {
      RuneClass* rc;
      ClassBuilder* cb;
    } cls;
  } u_;
};

// Whether a node needs no further simplification.
bool IsSimple(Regexp* re);

}  // namespace pattr

#endif  // PATTR_REGEXP_H_
