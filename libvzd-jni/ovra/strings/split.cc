#include "ovra/strings/split.h"

#include <string.h>

namespace {

StringPiece EndOf(StringPiece text) { return StringPiece(text.data() + text.size(), 0); }

// The empty delimiter just behind the character at pos.
StringPiece AfterNextChar(StringPiece text, size_t pos) {
  if (pos >= text.size()) return EndOf(text);
  return StringPiece(text.data() + pos + 1, 0);
}

template <typename Rule>
void SplitToVector(StringPiece text, const char* chars, std::vector<std::string>* out) {
  const StringPiece set = chars == nullptr ? StringPiece() : StringPiece(chars);
  for (SplitIterator<AnyCharDelimiter, Rule> it(text, AnyCharDelimiter(set)); !it.done();
       it.Next()) {
    out->push_back(it.piece().ToString());
  }
}

}  // namespace

StringPiece CharDelimiter::Find(StringPiece text, size_t pos) const {
  const size_t found = text.find(c_, pos);
  if (found == StringPiece::npos) return EndOf(text);
  return StringPiece(text.data() + found, 1);
}

StringPiece StringDelimiter::Find(StringPiece text, size_t pos) const {
  if (delimiter_.empty()) return AfterNextChar(text, pos);
  if (delimiter_.size() == 1) return CharDelimiter(delimiter_[0]).Find(text, pos);
  const size_t found = pos > text.size() ? StringPiece::npos : text.find(delimiter_, pos);
  if (found == StringPiece::npos) return EndOf(text);
  return StringPiece(text.data() + found, delimiter_.size());
}

StringPiece AnyCharDelimiter::Find(StringPiece text, size_t pos) const {
  if (chars_.empty()) return AfterNextChar(text, pos);
  const size_t found = text.find_first_of(chars_, pos);
  if (found == StringPiece::npos) return EndOf(text);
  return StringPiece(text.data() + found, 1);
}

void SplitToVectorAllowEmpty(StringPiece text, const char* chars, std::vector<std::string>* out) {
  SplitToVector<AllowEmpty>(text, chars, out);
}

void SplitToVectorSkipEmpty(StringPiece text, const char* chars, std::vector<std::string>* out) {
  SplitToVector<SkipEmpty>(text, chars, out);
}

bool SplitKeyValue(StringPiece text, StringPiece key_value_chars, StringPiece value_chars,
                   std::string* key, std::vector<std::string>* values) {
  key->clear();
  values->clear();
  const size_t sep = text.find_first_of(key_value_chars);
  if (sep == StringPiece::npos) return false;
  *key = text.substr(0, sep).ToString();
  size_t value_start = sep;
  while (value_start < text.size() &&
         memchr(key_value_chars.data(), text[value_start], key_value_chars.size()) != nullptr) {
    ++value_start;
  }
  if (value_start == text.size()) return false;
  const StringPiece value = text.substr(value_start);
  if (value_chars.empty()) {
    values->push_back(value.ToString());
    return true;
  }
  for (SplitIterator<AnyCharDelimiter, SkipEmpty> it(value, AnyCharDelimiter(value_chars));
       !it.done(); it.Next()) {
    values->push_back(it.piece().ToString());
  }
  return !values->empty();
}

bool SplitKeyValuePairs(StringPiece text, StringPiece key_value_chars, StringPiece pair_chars,
                        std::vector<std::pair<std::string, std::string>>* pairs) {
  pairs->clear();
  std::vector<StringPiece> pair_texts;
  if (pair_chars.empty()) {
    pair_texts.push_back(text);
  } else {
    for (SplitIterator<AnyCharDelimiter, SkipEmpty> it(text, AnyCharDelimiter(pair_chars));
         !it.done(); it.Next()) {
      pair_texts.push_back(it.piece());
    }
  }
  bool all_ok = true;
  std::string key;
  std::vector<std::string> values;
  for (StringPiece pair : pair_texts) {
    const bool ok = SplitKeyValue(pair, key_value_chars, StringPiece(), &key, &values);
    pairs->emplace_back(key, values.empty() ? std::string() : values[0]);
    all_ok = all_ok && ok;
  }
  return all_ok;
}
