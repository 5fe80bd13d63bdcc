// The input form of the word segmenter: a sentence whose tokens are the
// characters of its text.
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHARACTER_TOKENS_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHARACTER_TOKENS_H_

#include <string>

#include "nlp/tuxo/components/common/mobile/sentence.sx.h"

namespace nlp_tuxo {
namespace mobile {

// Sets the sentence's text to `text` and its tokens to one token per UTF-8
// character (cut by the length its lead byte announces, clipped at the end of
// the text), with the character's bytes and inclusive byte offsets.
void SetCharacterTokens(const std::string& text, Sentence* sentence);

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_CHARACTER_TOKENS_H_
