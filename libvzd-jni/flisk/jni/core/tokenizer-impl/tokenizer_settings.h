// Process-wide settings of the tokenizers. All are on; nothing in the library
// changes them (tests may, to show what each one does).
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_SETTINGS_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_SETTINGS_H_

namespace flisk {
namespace settings {

// Thai characters are segmentable: runs of them go to the word segmenter.
extern bool thai_segmentation;
// The query kind treats "(" and ")" as operator tokens and word separators.
extern bool query_parentheses;
// The word segmenter may use an attached natural-language segmenter.
extern bool use_text_segmenter;

}  // namespace settings
}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_SETTINGS_H_
