/*
 * Turns a flat list of literals, separators and newlines into the list to display, working on raw
 * pointers that the caller owns. FormatTerms drives the steps in a fixed order: nulls and empty
 * literals go, neighbouring duplicates merge, each run between two literals shrinks to one term,
 * surplus newlines give way to their embedded separators, and the remaining separators get their
 * final text. The terms themselves change too, in their match flags, separator texts and
 * precedences.
 */
#include "offline/search/format/term_formatter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>

#include "i18n/identifiers/languagecodeconverter.h"

namespace termformatter {
namespace {

using i18n_identifiers::LanguageCode;
using i18n_identifiers::LanguageCodeConverter;

constexpr i18n_identifiers::ScriptCode kLatinScript = 25;
const char kZeroWidthSpace[] = "\xE2\x80\x8B";
const char kMinusSign[] = "\xE2\x88\x92";
const char kDefaultSeparator[] = ", ";

const LanguageCode& CodeOf(const std::string& language_code) {
  return LanguageCodeConverter::GetInstance().FromOtherLenient(language_code);
}

// Only a script written in the code itself can rule a language out: ja-Latn gives false, while
// zh-Hant-TW and plain ja give true.
bool FindCjkLanguage(const std::string& language_code) {
  const LanguageCode& code = CodeOf(language_code);
  const std::string& language = code.language().ToString();
  if (language != "zh" && language != "ja" && language != "ko") return false;
  return !(code.has_script() && code.script() == kLatinScript);
}

Literal* AsLiteral(Term* term) {
  return term != nullptr && term->kind() == Term::kLiteral ? static_cast<Literal*>(term) : nullptr;
}

void Compact(std::vector<Term*>* terms) {
  terms->erase(std::remove(terms->begin(), terms->end(), nullptr), terms->end());
}

void RemoveEmptyLiterals(std::vector<Term*>* terms) {
  for (Term*& term : *terms) {
    Literal* literal = AsLiteral(term);
    if (literal != nullptr && literal->text_ref().empty()) term = nullptr;
  }
  Compact(terms);
}

bool SameFeature(const Literal& survivor, const Literal& cur) {
  return !cur.feature_id.empty() && cur.feature_id == survivor.feature_id;
}

// A shared non-empty feature_id merges equal texts whatever keep_apart and matched say. Without
// one, the pair stays if either is marked keep_apart or both are matched.
bool SameText(const Literal& survivor, const Literal& cur) {
  if (survivor.text_ref() != cur.text_ref()) return false;
  if (SameFeature(survivor, cur)) return true;
  return !survivor.keep_apart && !cur.keep_apart && !(survivor.matched && cur.matched);
}

// Each literal is compared only with the last surviving literal before it, so A, B, A keeps all
// three. Separators in between are skipped and left for CollapseSeparatorRuns. A full match is not
// lost in a merge: either its own literal stays, or a matched copy takes over the flag.
void RemoveDuplicateLiterals(bool text_merge_rule, std::vector<Term*>* terms) {
  std::vector<Term*>& list = *terms;
  size_t survivor_pos = list.size();  // none yet
  for (size_t pos = 0; pos < list.size(); ++pos) {
    Literal* cur = AsLiteral(list[pos]);
    if (cur == nullptr) continue;
    if (survivor_pos == list.size()) {
      survivor_pos = pos;
      continue;
    }
    Literal* survivor = AsLiteral(list[survivor_pos]);
    bool equal = text_merge_rule ? SameText(*survivor, *cur) : SameFeature(*survivor, *cur);
    if (!equal) {
      survivor_pos = pos;
    } else if (!survivor->fully_matched && !cur->fully_matched) {
      if (survivor->matched || !cur->matched) {
        list[pos] = nullptr;
      } else {
        list[survivor_pos] = nullptr;
        survivor_pos = pos;
      }
    } else if (!survivor->fully_matched) {
      // The later literal is the full match, so its position wins. A matched survivor moves there
      // and takes the flag; an unmatched one just goes. A matched A in slot 2 and a full B in slot
      // 4 with one id leave A in slot 4, now fully matched.
      if (survivor->matched) {
        survivor->fully_matched = true;
        list[pos] = survivor;
      }
      list[survivor_pos] = nullptr;
      survivor_pos = pos;
    } else if (cur->matched) {
      // The mirrored case: the full match came first, so its slot wins and the matched later
      // literal moves into it. survivor_pos stays valid because that slot now holds cur.
      cur->fully_matched = true;
      list[survivor_pos] = cur;
      list[pos] = nullptr;
    } else {
      list[pos] = nullptr;
    }
  }
  Compact(terms);
}

// Separators and newlines of one run between two literals, reduced to one term.
Term* CollapseRun(std::vector<Term*>::const_iterator begin, std::vector<Term*>::const_iterator end) {
  // The run must be non-empty and free of literals, since whatever is not a newline is cast to
  // Separator. On equal importance or precedence the first term wins.
  Separator* candidate = nullptr;
  Newline* newline = nullptr;
  for (auto it = begin; it != end; ++it) {
    Separator* separator;
    if ((*it)->kind() == Term::kNewline) {
      Newline* line = static_cast<Newline*>(*it);
      if (newline == nullptr || line->importance > newline->importance) newline = line;
      separator = &line->separator;
    } else {
      separator = static_cast<Separator*>(*it);
    }
    if (candidate == nullptr || separator->precedence > candidate->precedence) candidate = separator;
  }
  if (newline == nullptr) return candidate;
  // With ", " at 1, a newline holding " " at 0 and "; " at 2, the newline stays and its embedded
  // separator becomes "; " at 2, ready in case ReduceNewlines drops the break.
  if (candidate->precedence > newline->separator.precedence) {
    newline->separator.set_text(candidate->text_ref());
    newline->separator.precedence = candidate->precedence;
  }
  return newline;
}

// Only runs between two literals reach `out`, so leading and trailing separators vanish and a
// non-empty result starts and ends with a literal.
void CollapseSeparatorRuns(std::vector<Term*>* terms) {
  std::vector<Term*> out;
  out.reserve(terms->size());
  auto last_literal = terms->cend();
  for (auto it = terms->cbegin(); it != terms->cend(); ++it) {
    if ((*it)->kind() != Term::kLiteral) continue;
    if (last_literal != terms->cend() && it - last_literal > 1) {
      out.push_back(CollapseRun(last_literal + 1, it));
    }
    out.push_back(*it);
    last_literal = it;
  }
  terms->swap(out);
}

// Keeps the limit - 1 most important newlines. Importances 1 and 2 with a limit of 2 leave {2} as
// kept, so the break of importance 1 becomes its separator. Among equals the direction decides:
// from the front the earlier break stays, from the end the later one.
void ReduceNewlines(int32_t limit, bool from_end, std::vector<Term*>* terms) {
  std::vector<int32_t> importances;
  for (Term* term : *terms) {
    if (term->kind() == Term::kNewline) importances.push_back(static_cast<Newline*>(term)->importance);
  }
  std::sort(importances.begin(), importances.end());
  // The subtraction is done in 64 bits so the smallest int32_t cannot overflow; a limit below 1
  // keeps no break.
  int64_t keep = std::max<int64_t>(0, static_cast<int64_t>(limit) - 1);
  size_t first_kept = keep < static_cast<int64_t>(importances.size())
                          ? importances.size() - static_cast<size_t>(keep)
                          : 0;
  // The kept importances, sorted; an address has a handful of breaks.
  importances.erase(importances.begin(), importances.begin() + static_cast<std::ptrdiff_t>(first_kept));
  std::vector<int32_t>& kept = importances;
  auto visit = [&kept](Term*& term) {
    if (term->kind() != Term::kNewline) return;
    Newline* newline = static_cast<Newline*>(term);
    auto found = std::lower_bound(kept.begin(), kept.end(), newline->importance);
    if (found == kept.end() || *found != newline->importance) {
      // The list now points inside the Newline, which must therefore outlive the list; this
      // pointer must never be deleted on its own.
      term = &newline->separator;
    } else {
      // Each kept importance is used up by one break, or all breaks of equal importance would
      // stay.
      kept.erase(found);
    }
  };
  if (from_end) {
    std::for_each(terms->rbegin(), terms->rend(), visit);
  } else {
    std::for_each(terms->begin(), terms->end(), visit);
  }
}

bool FullyMatched(Term* term) {
  Literal* literal = AsLiteral(term);
  return literal != nullptr && literal->fully_matched;
}

void MoveMatchedLineFirst(std::vector<Term*>* terms) {
  std::vector<Term*>& list = *terms;
  size_t line_start = 0;
  size_t previous_newline = list.size();  // none
  for (size_t pos = 0; pos < list.size(); ++pos) {
    if (list[pos]->kind() == Term::kNewline) {
      previous_newline = pos;
      line_start = pos + 1;
      continue;
    }
    if (!FullyMatched(list[pos])) continue;
    if (line_start == 0) return;  // the first line already holds it
    size_t line_end = pos;
    while (line_end < list.size() && list[line_end]->kind() != Term::kNewline) ++line_end;
    if (line_end < list.size()) {
      // The line moves with the newline that ends it. Writing / for a newline, A / B / C with B
      // matched rotates the first four slots by two and gives B / A / C.
      std::rotate(list.begin(), list.begin() + line_start, list.begin() + line_end + 1);
      return;
    }
    // The last line has no newline after it, so it takes the one before it: A / B / C with C
    // matched becomes C / A / B, with no break left at the end.
    std::vector<Term*> out(list.begin() + line_start, list.end());
    out.push_back(list[previous_newline]);
    out.insert(out.end(), list.begin(), list.begin() + previous_newline);
    list.swap(out);
    return;
  }
}

bool Anchored(const std::vector<Term*>& terms) {
  std::vector<Literal*> literals;
  for (Term* term : terms) {
    if (Literal* literal = AsLiteral(term)) literals.push_back(literal);
  }
  if (literals.empty()) return false;
  if (literals.front()->fully_matched) return true;
  if (!literals.back()->fully_matched) return false;
  return std::any_of(literals.begin(), literals.end() - 1,
                     [](const Literal* literal) { return !literal->fully_matched; });
}

bool EndsIdeographic(const std::string& text) {
  if (text.empty()) return false;
  int32_t offset = static_cast<int32_t>(text.size());
  UChar32 code_point;
  // Steps back over the last code point; malformed UTF-8 yields a negative value and counts as not
  // ideographic.
  U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, offset, code_point);
  return code_point >= 0 && u_hasBinaryProperty(code_point, UCHAR_IDEOGRAPHIC);
}

const std::string& NoText() {
  static const std::string* const text = new std::string();
  return *text;
}

// Views of the texts around one separator; they outlive the choice.
struct SeparatorContext {
  const std::string* previous_text = &NoText();
  const std::string* next_text = &NoText();
  const std::string* previous_language = &NoText();
  const std::string* next_language = &NoText();
  const std::string* separator_text = &NoText();
};

std::string ChooseSeparatorText(const SeparatorTable& table, const std::string& language_code,
                                const SeparatorContext& context) {
  if (*context.separator_text == kMinusSign && EndsIdeographic(*context.previous_text)) return "";
  if (!context.separator_text->empty()) return *context.separator_text;
  bool has_previous = !context.previous_language->empty();
  bool has_next = !context.next_language->empty();
  if (!has_previous && !has_next) return DefaultSeparatorForScript(table, language_code);
  if (!has_previous) return DefaultSeparatorForScript(table, *context.next_language);
  if (!has_next) return DefaultSeparatorForScript(table, *context.previous_language);
  // The earlier language's default is preferred: en then zh gives ", ". If it is empty, zh then en
  // gives a blank, while zh then zh-Hant gives nothing because neither script uses a separator.
  std::string previous_default = DefaultSeparatorForScript(table, *context.previous_language);
  if (!previous_default.empty()) return previous_default;
  if (*context.previous_language == *context.next_language) return "";
  return DefaultSeparatorForScript(table, *context.next_language).empty() ? "" : " ";
}

const Literal* PreviousLiteral(const std::vector<Term*>& terms, size_t pos) {
  while (pos-- > 0) {
    if (const Literal* literal = AsLiteral(terms[pos])) return literal;
  }
  return nullptr;
}

const Literal* NextLiteral(const std::vector<Term*>& terms, size_t pos) {
  while (++pos < terms.size()) {
    if (const Literal* literal = AsLiteral(terms[pos])) return literal;
  }
  return nullptr;
}

}  // namespace

std::string Literal::DebugString() const {
  return "<literal \"" + text_ + "\" feature_id: \"" + feature_id + "\" language: \"" + language + "\">";
}

std::string Separator::DebugString() const {
  return "<separator \"" + text_ + "\" precedence: " + std::to_string(precedence) + ">";
}

std::string Newline::DebugString() const {
  return "<newline importance: " + std::to_string(importance) + " separator: " + separator.DebugString() +
         ">";
}

SeparatorTable AddressSeparatorTable() {
  SeparatorTable table;
  // A row with an empty text differs from no row: it puts nothing between pieces, while a script
  // without a row falls back to ", ".
  table.texts = {{2, "\xD8\x8C "}, {38, " "}, {73, ""}, {74, ""}, {105, " "}, {119, " "}};
  table.language_info = &i18n_identifiers::LanguageInfo::GetInstance();
  return table;
}

std::string DefaultSeparatorForScript(const SeparatorTable& separator_table,
                                      const std::string& language_code) {
  if (separator_table.language_info == nullptr) return kDefaultSeparator;
  auto row = separator_table.texts.find(separator_table.language_info->GetScript(CodeOf(language_code)));
  return row == separator_table.texts.end() ? kDefaultSeparator : row->second;
}

bool IsCjkLanguage(const std::string& language_code) {
  // Asked for every laid-out address, nearly always with the request's
  // language: the last answer of each thread is kept.
  thread_local std::string last_code;
  thread_local bool last_answer = false;
  // last_code starts out empty, so without this flag a first call with an empty code would be
  // answered without a lookup.
  thread_local bool known = false;
  if (!known || language_code != last_code) {
    last_answer = FindCjkLanguage(language_code);
    last_code = language_code;
    known = true;
  }
  return last_answer;
}

void FormatTerms(int32_t max_lines, bool move_matched_first, const std::string& language_tag,
                 const SeparatorTable& separator_table, bool text_merge_rule,
                 std::vector<Term*>* terms) {
  // Nulls go first because later steps call kind() on the slots unchecked. Duplicates go before
  // runs collapse, since the separators around a removed literal then form one run: A, A, B ends
  // as A, B.
  Compact(terms);
  RemoveEmptyLiterals(terms);
  RemoveDuplicateLiterals(text_merge_rule, terms);
  CollapseSeparatorRuns(terms);

  bool cjk = IsCjkLanguage(language_tag);
  int32_t limit = max_lines == 0 ? std::numeric_limits<int32_t>::max() : max_lines;
  if (!move_matched_first) {
    ReduceNewlines(limit, cjk, terms);
  } else if (Anchored(*terms)) {
    // With equal breaks, two lines and an en tag, A / B / C with C matched reduces to A / B, C and
    // then becomes B, C / A. Moving first would give C / A, B.
    ReduceNewlines(limit, cjk, terms);
    MoveMatchedLineFirst(terms);
  } else {
    MoveMatchedLineFirst(terms);
    // With B matched instead, moving gives B / A / C and reducing then gives B / A, C, so B keeps
    // its own line.
    ReduceNewlines(limit, cjk, terms);
  }

  // Runs after ReduceNewlines so that a dropped break holding this text goes too. Removing the
  // term leaves nothing between the literals, whereas an empty text would be filled in by
  // ChooseSeparatorText.
  for (Term*& term : *terms) {
    if (term->kind() == Term::kSeparator && static_cast<Separator*>(term)->text_ref() == kZeroWidthSpace) {
      term = nullptr;
    }
  }
  Compact(terms);

  for (size_t pos = 0; pos < terms->size(); ++pos) {
    if ((*terms)[pos]->kind() != Term::kSeparator) continue;
    Separator* separator = static_cast<Separator*>((*terms)[pos]);
    const Literal* previous = PreviousLiteral(*terms, pos);
    const Literal* next = NextLiteral(*terms, pos);
    SeparatorContext context;
    if (previous != nullptr) {
      context.previous_text = &previous->text_ref();
      context.previous_language = &previous->language;
    }
    if (next != nullptr) {
      context.next_text = &next->text_ref();
      context.next_language = &next->language;
    }
    context.separator_text = &separator->text_ref();
    // The choice is often the separator's own text: keep it then.
    std::string chosen = ChooseSeparatorText(separator_table, language_tag, context);
    if (chosen != separator->text_ref()) separator->set_text(std::move(chosen));
  }
}

}  // namespace termformatter
