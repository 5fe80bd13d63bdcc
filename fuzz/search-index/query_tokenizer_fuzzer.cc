// The query tokenizer over arbitrary bytes: the first byte picks the prefix
// mode, the next two a cursor (beyond the text too, or negative). Checks that
// every token lies within the text in order and that range texts stay in it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "offline/search/query/query_tokenizer.h"

using carmo_vzd_offline::search::MakeFliskTokenizer;
using carmo_vzd_offline::search::TokenizedQuery;
using carmo_vzd_offline::search::TokenRangeText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool prefix_mode = (data[0] & 1) != 0;
  const int32_t cursor = static_cast<int16_t>(data[1] | (data[2] << 8));
  const std::string query(reinterpret_cast<const char*>(data + 3), size - 3);
  static const auto* tokenizer = MakeFliskTokenizer().release();
  const TokenizedQuery tokens = tokenizer->Tokenize(query, prefix_mode, cursor);
  uint32_t last_end = 0;
  for (const auto& token : tokens.tokens) {
    if (token.begin < last_end || token.end <= token.begin || token.end > query.size()) abort();
    if (!prefix_mode && !token.prefix.empty()) abort();
    last_end = token.end;
  }
  const int32_t n = static_cast<int32_t>(tokens.tokens.size());
  for (int32_t first = 0; first < n && first < 4; ++first) {
    const auto text = TokenRangeText(tokens, first, n);
    if (text.data() < tokens.query.data() ||
        text.data() + text.size() > tokens.query.data() + tokens.query.size()) {
      abort();
    }
  }
  tokenizer->Normalize(query);
  return 0;
}
