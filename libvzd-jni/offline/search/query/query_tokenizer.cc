/*
 * Turns a query string into normalised tokens with byte offsets, and a viewport into tokens for
 * the cells that cover it. Query text is split into words, signs that introduce a unit are
 * inserted as tokens of their own, and each piece is then folded, lowercased and reduced to one
 * variant. In prefix mode the token at the cursor also receives the part typed so far. The folding
 * map and the sign pattern are shared by all calls and are built once, before first use. Cell
 * tokens are computed from the cell ids alone and need neither.
 */
#include "offline/search/query/query_tokenizer.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/run_once.h"
#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/string-util/normalization_variants.h"
#include "flisk/jni/core/string-util/utf8_lowercase.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"
#include "pattr/pattr.h"
#include "util/geometry/spherix_coverer.h"
#include "util/utf8/rune.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

base::OnceWord tables_once;
const std::unordered_map<Rune, Rune>* folding = nullptr;
const pattr::PATTR* unit_sign = nullptr;

// Runs through RunOnce only. Both objects are never deleted, so the pointers stay valid for the
// rest of the process; until this has run they are null.
void BuildTables() {
  static const Rune kPairs[][2] = {
#include "offline/search/query/folding_table.inc"
  };
  auto* map = new std::unordered_map<Rune, Rune>();
  // emplace keeps an existing entry, so if a rune is listed twice its first image wins.
  for (const auto& pair : kPairs) map->emplace(pair[0], pair[1]);
  folding = map;
  // Accepts a sign followed by a letter with optional digits, or digits with an optional letter,
  // and then a non-word character or the end. "#4b", "# 12" and "#a7" match; "#ab" and "#12ab" do
  // not.
  unit_sign = new pattr::PATTR("^#\\s*([A-Za-z]\\d*|\\d+[A-Za-z]?)(\\W|$)");
}

struct RawToken {
  uint32_t begin;
  uint32_t end;
  bool abbreviation;
};

std::vector<RawToken> WordTokens(const std::string& query) {
  flisk::LanguageSegmenter segmenter;
  flisk::TokenizerImplPlain tokenizer(query.data(), query.size(), &segmenter);
  std::vector<RawToken> tokens;
  flisk::Token token;
  for (token.Reset(); tokenizer.Next(&token); token.Reset()) {
    // The token's text points into the query's own buffer, so the difference of the pointers is
    // the byte offset.
    const uint32_t begin = static_cast<uint32_t>(token.text - query.data());
    tokens.push_back({begin, static_cast<uint32_t>(begin + token.length), token.abbreviation});
  }
  return tokens;
}

std::vector<uint32_t> UnitSignPositions(const std::string& query) {
  std::vector<uint32_t> positions;
  for (size_t p = query.find('#'); p != std::string::npos; p = query.find('#', p + 1)) {
    // The text is cut to start at the sign, so the pattern's ^ anchors to this very '#' and not to
    // the start of the query.
    if (pattr::PATTR::MatchAnywhere(StringPiece(query.data() + p, query.size() - p), *unit_sign)) {
      positions.push_back(static_cast<uint32_t>(p));
    }
  }
  return positions;
}

// Each sign between the previous token's end and a token's start becomes a
// token of its own just before it (at most one per token).
std::vector<RawToken> WithUnitSigns(const std::vector<RawToken>& words,
                                    const std::vector<uint32_t>& signs) {
  if (signs.empty()) return words;
  std::vector<RawToken> tokens;
  size_t next = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t previous_end = i == 0 ? 0 : words[i - 1].end;
    while (next < signs.size() && signs[next] < previous_end) ++next;
    // In "5 main #4" with the words 5, main and 4, the sign at 7 lies between main's end at 6 and
    // the start of 4 at 8, so [7, 8) is inserted before 4. A sign after the last word finds no
    // later token and is left out.
    if (next < signs.size() && signs[next] < words[i].begin) {
      tokens.push_back({signs[next], signs[next] + 1, false});
      ++next;
    }
    tokens.push_back(words[i]);
  }
  return tokens;
}

bool SpaceBetween(const std::string& query, uint32_t from, int32_t to) {
  // The cursor may lie beyond the query, so the end is clamped before bytes are read.
  const size_t end = std::min(query.size(), static_cast<size_t>(to));
  for (size_t i = from; i < end; ++i) {
    if (query[i] == ' ') return true;
  }
  return false;
}

class FliskTokenizer : public Tokenizer {
 public:
  TokenizedQuery Tokenize(const std::string& query, bool prefix_mode,
                          int32_t cursor) const override {
    base::RunOnce(&tables_once, &BuildTables);
    // Finding the signs dereferences unit_sign, so the tables must have been built by the line
    // above.
    const std::vector<RawToken> raw = WithUnitSigns(WordTokens(query), UnitSignPositions(query));
    TokenizedQuery result;
    result.tokens.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      const RawToken& t = raw[i];
      QueryToken token;
      token.begin = t.begin;
      token.end = t.end;
      token.text = NormalizeQueryToken(StringPiece(query.data() + t.begin, t.end - t.begin),
                                       t.abbreviation);
      // A cursor exactly at the token's start has nothing typed before it, and the prefix stays
      // empty.
      if (prefix_mode && cursor >= 0 && static_cast<uint32_t>(cursor) > t.begin) {
        const uint32_t at = static_cast<uint32_t>(cursor);
        // With "main st" and cursor 6, the token [5, 7) gets the prefix "s". With cursor 5, main
        // ends at 4 and the next token begins at 5, so the branch below gives main the prefix
        // "main ".
        if (at <= t.end) {
          token.prefix = NormalizeQueryToken(StringPiece(query.data() + t.begin, at - t.begin),
                                             t.abbreviation);
        } else if (i + 1 == raw.size() || raw[i + 1].begin >= at) {
          token.prefix = token.text;
          // The trailing space distinguishes a word that was finished from one that may still be
          // continued.
          if (SpaceBetween(query, t.end, cursor)) token.prefix += ' ';
        }
      }
      result.tokens.push_back(std::move(token));
    }
    result.query = query;
    return result;
  }

  // Only lowercases. Folding and the choice of a variant are left to NormalizeQueryToken, so the
  // two can differ for the same text.
  std::string Normalize(StringPiece text) const override {
    std::string out;
    flisk::AppendLowercasedUtf8(text.data(), text.size(), &out);
    return out;
  }
};

}  // namespace

std::string NormalizeQueryToken(StringPiece bytes, bool abbreviation) {
  // This function can also be called without a tokenizer, so it makes sure of the tables itself.
  base::RunOnce(&tables_once, &BuildTables);
  std::string folded;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end && *p != '\0') {
    Rune rune;
    int length;
    // Bytes that do not decode end the loop, as a zero byte does; what was folded before them is
    // kept and still normalised.
    if (!DecodeRuneChecked(p, static_cast<int>(end - p), &rune, &length) || length <= 0) break;
    const char* at = p;
    p += length;
    // Marked abbreviations lose their dots and spaces, so "U.S." and "U S" both become "us" before
    // variants are considered.
    if (abbreviation && (rune == ' ' || rune == '.')) continue;
    auto image = folding->find(rune);
    if (image == folding->end()) {
      folded.append(at, length);
    } else {
      char buffer[kUtfMax];
      folded.append(buffer, EncodeRune(buffer, image->second));
    }
  }
  std::string lowered;
  flisk::AppendLowercasedUtf8(folded.data(), folded.size(), &lowered);
  std::vector<std::string> variants;
  // Only the first variant is used; without any, the lowercased text is the result.
  if (flisk::NormalizationVariants(lowered, &variants) && !variants.empty()) {
    return std::move(variants[0]);
  }
  return lowered;
}

std::unique_ptr<Tokenizer> MakeFliskTokenizer() { return std::make_unique<FliskTokenizer>(); }

// The range is half open and includes the bytes between its tokens: for "5 main st", tokens 1 to 3
// give "main st". The result points into query.query and must not outlive it. An empty or invalid
// range gives an empty piece.
StringPiece TokenRangeText(const TokenizedQuery& query, int32_t first, int32_t last) {
  if (first < 0 || first >= last || static_cast<size_t>(last) > query.tokens.size()) {
    return StringPiece();
  }
  const uint32_t begin = query.tokens[first].begin;
  const uint32_t end = query.tokens[last - 1].end;
  if (end < begin || end > query.query.size()) return StringPiece();
  return StringPiece(query.query.data() + begin, end - begin);
}

// Writes the face as one digit and then one digit from 0 to 3 per level, so face 2 with children 1
// and 3 gives "213". A parent's token is thus a prefix of its children's tokens.
std::string CellToken(uint64_t cell_id) {
  const SpherixCellId cell(cell_id);
  const int level = cell.level();
  std::string token(1, static_cast<char>('0' + cell.face()));
  for (int k = 1; k <= level; ++k) {
    // The two bits of level k lie just below those of level k - 1, so the digits come out from the
    // coarsest level to the finest.
    const int shift = SpherixCellId::kPosBits - 2 * k;
    token += static_cast<char>('0' + ((cell_id >> shift) & 3));
  }
  return token;
}

ViewportTokenizer::ViewportTokenizer(const SpherixRegion& region) {
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(kMaxLevel);
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(region, &covering);
  for (const SpherixCellId& cell : covering) cells_.push_back(cell.id());
}

std::vector<std::string> ViewportTokenizer::CellTokens() const {
  std::vector<std::string> tokens;
  for (uint64_t cell : cells_) tokens.push_back(CellToken(cell));
  return tokens;
}

std::vector<std::string> ViewportTokenizer::CellAndAncestorTokens() const {
  std::set<uint64_t> emitted;
  std::vector<std::string> tokens;
  for (uint64_t id : cells_) {
    const SpherixCellId cell(id);
    for (int level = cell.level() - 1; level >= 0; --level) {
      const uint64_t ancestor = cell.parent(level).id();
      // An ancestor already seen had its own ancestors handled in that earlier climb, so going
      // further up would only repeat them.
      if (!emitted.insert(ancestor).second) break;
      tokens.push_back(CellToken(ancestor));
    }
  }
  return tokens;
}

}  // namespace search
}  // namespace carmo_vzd_offline
