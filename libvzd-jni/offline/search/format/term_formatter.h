// Lays out a flat list of address pieces for display: drops empty and
// duplicate texts, collapses separator runs, keeps as many line breaks as the
// caller allows and picks separator texts that suit the neighbouring scripts.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_TERM_FORMATTER_H_
#define VZD_OFFLINE_SEARCH_FORMAT_TERM_FORMATTER_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "i18n/identifiers/languageinfo.h"
#include "i18n/identifiers/scriptcode.h"

namespace termformatter {

class Term {
 public:
  enum Kind { kLiteral = 0, kSeparator = 1, kNewline = 2 };

  virtual ~Term() = default;
  virtual int kind() const = 0;
  virtual std::string text() const = 0;
  virtual std::string DebugString() const = 0;
};

class Literal : public Term {
 public:
  explicit Literal(std::string text) : text_(std::move(text)) {}

  int kind() const override { return kLiteral; }
  std::string text() const override { return text_; }
  std::string DebugString() const override;
  const std::string& text_ref() const { return text_; }

  bool fully_matched = false;  // bound to a query term that matched completely
  bool matched = false;        // bound to a query term
  bool keep_apart = false;     // never merged with an equal neighbour by text
  std::string feature_id;
  uint32_t secondary_class = 0;
  uint32_t type_code = 0;
  std::string language;

 private:
  std::string text_;
};

class Separator : public Term {
 public:
  Separator(std::string text, int32_t precedence) : precedence(precedence), text_(std::move(text)) {}

  int kind() const override { return kSeparator; }
  std::string text() const override { return text_; }
  std::string DebugString() const override;
  const std::string& text_ref() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

  int32_t precedence;  // larger is stronger

 private:
  std::string text_;
};

class Newline : public Term {
 public:
  Newline(Separator separator, int32_t importance)
      : separator(std::move(separator)), importance(importance) {}

  int kind() const override { return kNewline; }
  std::string text() const override { return std::string(); }
  std::string DebugString() const override;

  Separator separator;  // stands in for the break when it is dropped
  int32_t importance;   // larger is more important
};

// Separator texts by script; scripts without a row use ", ".
struct SeparatorTable {
  std::map<i18n_identifiers::ScriptCode, std::string> texts;
  const i18n_identifiers::LanguageInfo* language_info = nullptr;
};

// The rows addresses are shown with: Arabic comma, blanks for Thai, Japanese
// and Korean, nothing between Chinese pieces.
SeparatorTable AddressSeparatorTable();

// Rewrites `terms` in place; the caller keeps owning every term. A dropped line
// break is represented by a pointer to its embedded separator.
void FormatTerms(int32_t max_lines, bool move_matched_first, const std::string& language_tag,
                 const SeparatorTable& separator_table, bool text_merge_rule,
                 std::vector<Term*>* terms);

// The table's text for the script of `language_code` (its own script subtag,
// else its likely script).
std::string DefaultSeparatorForScript(const SeparatorTable& separator_table,
                                      const std::string& language_code);

// Chinese, Japanese or Korean, unless written in Latin letters.
bool IsCjkLanguage(const std::string& language_code);

}  // namespace termformatter

#endif  // VZD_OFFLINE_SEARCH_FORMAT_TERM_FORMATTER_H_
