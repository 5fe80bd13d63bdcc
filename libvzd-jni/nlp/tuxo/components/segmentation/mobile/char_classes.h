// Character classes that force segmentation decisions: whitespace characters
// with the break kind they stand for, and the Thai dependent marks that never
// start a word. The tables are built while the library loads.
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHAR_CLASSES_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHAR_CLASSES_H_

#include <string>
#include <unordered_map>

#include "ovra/strings/stringpiece.h"

namespace nlp_tuxo {
namespace mobile {

// Character classes of BinarySegmentState.
constexpr int kDependentMarkClass = 1;
constexpr int kOrdinaryCharClass = 2;

// True when the first byte is a tab or a line feed, or when the whole word is
// one of the 21 whitespace characters (U+0020, U+00A0, U+1680, U+180E,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+E5E5).
bool IsWhitespaceToken(StringPiece word);

// The break a whitespace word stands for, as the values of BreakKind:
// 2 for a line feed or U+2028, 3 for U+2029, 1 for a tab or another
// whitespace character, 0 for anything else.
int BreakKindOf(StringPiece word);

// kDependentMarkClass for a dependent mark, kOrdinaryCharClass otherwise.
int CharClassOf(StringPiece word);

namespace char_classes_internal {
// Cuts `text` into UTF-8 characters by their lead bytes, skips whitespace
// pieces and inserts the others with `char_class`; a character inserted twice
// is fatal.
void InsertCharClasses(StringPiece text, int char_class,
                       std::unordered_map<std::string, int>* classes);
}  // namespace char_classes_internal

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHAR_CLASSES_H_
