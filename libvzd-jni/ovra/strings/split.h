// Splitting text at delimiters, also into key and value pairs.
//
//   for (SplitIterator<CharDelimiter, SkipEmpty> it(text, CharDelimiter(',')); !it.done(); it.Next())
//     Use(it.piece());
#ifndef VZD_OVRA_STRINGS_SPLIT_H_
#define VZD_OVRA_STRINGS_SPLIT_H_

#include <string>
#include <utility>
#include <vector>

#include "ovra/strings/stringpiece.h"

// A delimiter's find gives the next delimiter at or after `pos` as a piece of
// the text; not found is the empty piece at the end of the text.
class CharDelimiter {
 public:
  explicit CharDelimiter(char c) : c_(c) {}
  StringPiece Find(StringPiece text, size_t pos) const;

 private:
  char c_;
};

// A whole string. An empty delimiter splits after every character.
class StringDelimiter {
 public:
  explicit StringDelimiter(StringPiece delimiter) : delimiter_(delimiter.ToString()) {}
  StringPiece Find(StringPiece text, size_t pos) const;

 private:
  std::string delimiter_;
};

// Any one character of a set. An empty set splits after every character.
class AnyCharDelimiter {
 public:
  explicit AnyCharDelimiter(StringPiece chars) : chars_(chars.ToString()) {}
  StringPiece Find(StringPiece text, size_t pos) const;

 private:
  std::string chars_;
};

struct AllowEmpty {
  static constexpr bool kSkipEmpty = false;
};
struct SkipEmpty {
  static constexpr bool kSkipEmpty = true;
};

template <typename Delimiter, typename Rule>
class SplitIterator {
 public:
  // Views the caller's text, which must outlive the iterator.
  SplitIterator(StringPiece text, Delimiter delimiter)
      : text_(text), delimiter_(std::move(delimiter)) {
    Next();
  }
  // Keeps its own copy of a temporary text.
  SplitIterator(std::string&& text, Delimiter delimiter)
      : owned_(std::move(text)), text_(owned_), delimiter_(std::move(delimiter)) {
    Next();
  }
  SplitIterator(const SplitIterator&) = delete;
  SplitIterator& operator=(const SplitIterator&) = delete;

  bool done() const { return done_; }
  StringPiece piece() const { return piece_; }

  void Advance() { Next(); }
  void Next() {
    do {
      // A new iterator has no current piece, so it always searches once.
      if (started_ && piece_.data() + piece_.size() == text_.data() + text_.size()) {
        done_ = true;
        return;
      }
      started_ = true;
      const StringPiece d = delimiter_.Find(text_, pos_);
      const size_t start = pos_;
      const size_t d_start = static_cast<size_t>(d.data() - text_.data());
      piece_ = StringPiece(text_.data() + start, d_start - start);
      pos_ = d_start + d.size();
    } while (Rule::kSkipEmpty && piece_.empty());
  }

 private:
  std::string owned_;
  StringPiece text_;
  Delimiter delimiter_;
  size_t pos_ = 0;
  bool started_ = false;
  bool done_ = false;
  StringPiece piece_;
};

namespace strings {
template <typename Delimiter, typename Rule = SkipEmpty>
using SplitIterator = ::SplitIterator<Delimiter, Rule>;
}  // namespace strings

// Split at any of `chars` (zero-terminated; null is the empty set) and append
// the pieces to *out.
void SplitToVectorAllowEmpty(StringPiece text, const char* chars, std::vector<std::string>* out);
void SplitToVectorSkipEmpty(StringPiece text, const char* chars, std::vector<std::string>* out);

// Splits "key<kv chars>value" into the key and (split at `value_chars` when
// that is not empty) the values.
bool SplitKeyValue(StringPiece text, StringPiece key_value_chars, StringPiece value_chars,
                   std::string* key, std::vector<std::string>* values);

// Splits pairs at `pair_chars`, then each into key and value; true only when
// every pair had both.
bool SplitKeyValuePairs(StringPiece text, StringPiece key_value_chars, StringPiece pair_chars,
                        std::vector<std::pair<std::string, std::string>>* pairs);

#endif  // VZD_OVRA_STRINGS_SPLIT_H_
