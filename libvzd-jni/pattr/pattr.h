// The compiled regular expression of the library. A pattern is parsed,
// simplified and compiled once; every match then runs in time linear in the
// text, answered by the lazy DFA and, when groups are wanted, by the one-pass,
// backtracking or NFA matcher. A pattern that failed to compile is a valid
// object whose matches all return false; nothing is thrown or logged.
#ifndef PATTR_PATTR_H_
#define PATTR_PATTR_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/run_once.h"
#include "ovra/strings/stringpiece.h"
#include "pattr/pattern_error.h"

namespace pattr {

class Program;
class Regexp;

enum TextEncoding : int32_t { kEncodingUtf8 = 1, kEncodingLatin1 = 2 };

enum OptionPreset { kDefaultPreset = 0, kLatin1Preset = 1, kPosixPreset = 2, kQuietPreset = 3 };

struct PatternOptions {
  PatternOptions() = default;
  explicit PatternOptions(OptionPreset preset);

  TextEncoding text_encoding = kEncodingUtf8;
  bool posix_only = false;
  bool leftmost_longest = false;
  bool report_errors = true;
  int64_t memory_budget = 8 << 20;
  bool literal_pattern = false;
  bool newline_never_matches = false;
  bool dot_matches_newline = false;
  bool no_capture = false;
  bool match_case = true;
  bool perl_class_escapes = false;
  bool perl_word_boundary = false;
  bool single_line = false;

  // The parser flags these options stand for.
  uint32_t ParseFlags() const;
};

// Where a match operation stores one group: a destination (null: validate
// only) and the function that checks and converts the group's bytes. An
// absent group arrives as (null, 0).
class CaptureTarget {
 public:
  typedef bool (*ParseFunction)(const char* str, size_t n, void* dest);

  // Validates nothing: any group is accepted and dropped.
  CaptureTarget() : dest_(nullptr), parse_(&ParseString) {}
  CaptureTarget(std::string* dest) : dest_(dest), parse_(&ParseString) {}  // NOLINT
  CaptureTarget(StringPiece* dest) : dest_(dest), parse_(&ParseStringPiece) {}  // NOLINT
  CaptureTarget(int* dest) : dest_(dest), parse_(&ParseDecimalInt) {}  // NOLINT
  CaptureTarget(double* dest) : dest_(dest), parse_(&ParseDouble) {}  // NOLINT
  CaptureTarget(void* dest, ParseFunction parse) : dest_(dest), parse_(parse) {}

  // Base-16 int target ("0x" allowed).
  static CaptureTarget Hex(int* dest) { return CaptureTarget(dest, &ParseHexInt); }

  bool Parse(const char* str, size_t n) const { return parse_(str, n, dest_); }

  static bool ParseString(const char* str, size_t n, void* dest);
  static bool ParseStringPiece(const char* str, size_t n, void* dest);
  static bool ParseDecimalInt(const char* str, size_t n, void* dest);
  static bool ParseHexInt(const char* str, size_t n, void* dest);
  static bool ParseDouble(const char* str, size_t n, void* dest);

 private:
  void* dest_;
  ParseFunction parse_;
};

enum AnchorMode { kUnanchoredMatch = 0, kAnchorStartOnly = 1, kAnchorBothEnds = 2 };

class PATTR {
 public:
  PATTR(const char* pattern);  // NOLINT: null is the empty pattern
  PATTR(const std::string& pattern);  // NOLINT
  PATTR(StringPiece pattern, const PatternOptions& options);
  PATTR(const PATTR&) = delete;
  PATTR& operator=(const PATTR&) = delete;
  ~PATTR();

  // Group i+1 is stored through targets[i] for i < n.
  static bool MatchWhole(StringPiece text, const PATTR& re, const CaptureTarget* const targets[],
                         int n);
  static bool MatchAnywhere(StringPiece text, const PATTR& re,
                            const CaptureTarget* const targets[], int n);
  // On success the input is advanced past the end of the match.
  static bool MatchPrefixAndAdvance(StringPiece* input, const PATTR& re,
                                    const CaptureTarget* const targets[], int n);
  static bool FindAndAdvance(StringPiece* input, const PATTR& re,
                             const CaptureTarget* const targets[], int n);
  static bool MatchWhole(StringPiece text, const PATTR& re) {
    return MatchWhole(text, re, nullptr, 0);
  }
  static bool MatchAnywhere(StringPiece text, const PATTR& re) {
    return MatchAnywhere(text, re, nullptr, 0);
  }

  // Rewrites: \0..\9 name groups, \\ is a backslash.
  static bool ReplaceFirst(std::string* str, const PATTR& re, StringPiece rewrite);
  static int ReplaceAll(std::string* str, const PATTR& re, StringPiece rewrite);

  // Searches text[start, end) with the whole text as context; group 0 is the
  // match, group i capture group i, absent groups have a null pointer.
  bool MatchSpan(StringPiece text, size_t start, size_t end, AnchorMode anchor,
                 StringPiece* groups, int ngroups) const;
  bool MatchWithCaptures(StringPiece text, AnchorMode anchor, size_t* consumed,
                         const CaptureTarget* const targets[], int n) const;

  // The number of capturing groups; -1 when the pattern did not parse.
  int CaptureGroupCount() const;

  bool ExpandRewrite(std::string* out, StringPiece rewrite, const StringPiece* groups,
                     int ngroups) const;
  static int HighestRewriteGroup(StringPiece rewrite);

  // Built on first call; null when it did not fit its budget.
  Program* ReverseProgram() const;

  bool ok() const { return error_code() == kSuccess; }
  const std::string& pattern() const { return pattern_; }
  const std::string& error() const { return *error_.load(std::memory_order_acquire); }
  PatternError error_code() const {
    return static_cast<PatternError>(error_code_.load(std::memory_order_acquire));
  }
  const std::string& error_fragment() const { return error_fragment_; }
  const PatternOptions& options() const { return options_; }
  // Whether the reverse program failed to compile. The pattern keeps its
  // error state; searches that would need the reverse program fall back to
  // a capture engine over the whole range instead.
  bool reverse_failed() const { return reverse_failed_.load(std::memory_order_acquire); }

  // For tests and diagnostics.
  const std::string& literal_prefix() const { return prefix_; }
  bool prefix_ignores_case() const { return prefix_foldcase_; }
  Program* forward_program() const { return prog_; }
  bool is_one_pass() const { return is_one_pass_; }

 private:
  void Init(StringPiece pattern, const PatternOptions& options);
  static void InitReverse(void* self);
  static void InitGroupCount(void* self);

  std::string pattern_;
  PatternOptions options_;
  std::string prefix_;
  bool prefix_foldcase_ = false;
  Regexp* entire_regexp_ = nullptr;
  Regexp* suffix_regexp_ = nullptr;
  Program* prog_ = nullptr;
  bool is_one_pass_ = false;
  mutable Program* rprog_ = nullptr;
  mutable std::atomic<const std::string*> error_{nullptr};
  mutable std::atomic<int32_t> error_code_{kSuccess};
  std::string error_fragment_;
  mutable std::atomic<bool> reverse_failed_{false};
  mutable int num_captures_ = -1;
  mutable base::OnceWord rprog_once_{0};
  mutable base::OnceWord num_captures_once_{0};
};

}  // namespace pattr

#endif  // PATTR_PATTR_H_
