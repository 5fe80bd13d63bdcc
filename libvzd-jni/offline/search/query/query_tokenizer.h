// Query tokenizers: the text the user typed becomes normalised tokens with
// their byte spans (and, at the cursor, what was typed so far); a map region
// becomes the index tokens of the cells that cover it.
#ifndef VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKENIZER_H_
#define VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKENIZER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/query_token.h"
#include "ovra/strings/stringpiece.h"

class SpherixRegion;

namespace carmo_vzd_offline {
namespace search {

class Tokenizer {
 public:
  virtual ~Tokenizer() = default;
  // Word tokens plus unit-number signs "#"; with prefix_mode the token at
  // the byte offset `cursor` gets the normalised text typed so far.
  virtual TokenizedQuery Tokenize(const std::string& query, bool prefix_mode,
                                  int32_t cursor) const = 0;
  // The text lower-cased, nothing else.
  virtual std::string Normalize(StringPiece text) const = 0;
};

std::unique_ptr<Tokenizer> MakeFliskTokenizer();

// The typed bytes from token first up to token last - 1 (separators
// included); empty when first == last or the range is not within the tokens.
StringPiece TokenRangeText(const TokenizedQuery& query, int32_t first, int32_t last);

// The normalisation of a token's bytes: UTF-8 up to a NUL or malformed
// character, without spaces and full stops for an abbreviation, kana and
// full-width forms folded, lower-cased, then the first rune-rule variant.
std::string NormalizeQueryToken(StringPiece bytes, bool abbreviation);

// The cells covering a region (at most 8, levels up to 14) as index tokens:
// the face digit, then one digit 0-3 per level.
class ViewportTokenizer {
 public:
  static constexpr int kMaxLevel = 14;

  explicit ViewportTokenizer(const SpherixRegion& region);
  virtual ~ViewportTokenizer() = default;

  virtual std::vector<std::string> CellTokens() const;
  // The ancestors of the cells, each once, climbing from each cell's parent
  // until an ancestor already emitted.
  virtual std::vector<std::string> CellAndAncestorTokens() const;

  const std::vector<uint64_t>& cells() const { return cells_; }

 private:
  std::vector<uint64_t> cells_;
};

// The token of one cell id.
std::string CellToken(uint64_t cell_id);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKENIZER_H_
