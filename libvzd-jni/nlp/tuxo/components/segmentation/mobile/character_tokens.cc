/*
 * Cuts a text in one pass into character tokens that carry their own bytes and their position in
 * the text.
 */
#include "nlp/tuxo/components/segmentation/mobile/character_tokens.h"

namespace nlp_tuxo {
namespace mobile {

void SetCharacterTokens(const std::string& text, Sentence* sentence) {
  sentence->set_text(text);
  sentence->clear_token();
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size() - i) length = text.size() - i;
    Token* token = sentence->add_token();
    token->set_word(text.substr(i, length));
    token->set_start(static_cast<int32_t>(i));
    // The end is inclusive: a three-byte character at offset 2 gets start 2 and end 4.
    token->set_end(static_cast<int32_t>(i + length - 1));
    i += length;
  }
}

}  // namespace mobile
}  // namespace nlp_tuxo
