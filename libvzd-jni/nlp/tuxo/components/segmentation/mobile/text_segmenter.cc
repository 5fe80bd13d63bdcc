/*
 * Turns a segmenter's words into pairs of byte counts that the caller can step through without
 * seeing a token. SegmentToWordBounds runs the segmenter on its own copy of the text, allocates
 * the array from the number of tokens and has FillWordBounds check and convert them in one pass.
 */
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"

#include <cstdlib>

namespace nlp_tuxo {
namespace mobile {

namespace {

// Deletes the tokens on every way out.
class OwnedTokens {
 public:
  OwnedTokens() = default;
  OwnedTokens(const OwnedTokens&) = delete;
  OwnedTokens& operator=(const OwnedTokens&) = delete;
  ~OwnedTokens() {
    for (Token* token : tokens_) delete token;
  }
  std::vector<Token*>* get() { return &tokens_; }

 private:
  std::vector<Token*> tokens_;
};

// Writes the (gap, length) pairs; false at the first inconsistent word.
bool FillWordBounds(const std::vector<Token*>& tokens, size_t text_length, uint32_t* bounds) {
  int64_t previous_end = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const int64_t start = tokens[i]->start();
    const int64_t end = tokens[i]->end();
    if (start < 0) return false;
    // The first word is exempt because previous_end is still 0 then and a word may start at offset
    // 0.
    if (i > 0 && start <= previous_end) return false;
    if (end < start) return false;
    // A word beyond the text would make the caller read past its buffer.
    if (static_cast<uint64_t>(end) >= text_length) return false;
    // Ends are inclusive, hence the 1s: words 0-1 and 3-4 give (0, 2) and (3 - 1 - 1 = 1, 2).
    const int64_t gap = i == 0 ? start : start - previous_end - 1;
    bounds[2 * i] = static_cast<uint32_t>(gap);
    bounds[2 * i + 1] = static_cast<uint32_t>(end - start + 1);
    previous_end = end;
  }
  return true;
}

}  // namespace

TextSegmenter::~TextSegmenter() = default;

int64_t SegmentToWordBounds(TextSegmenterHolder* holder, const char* text, size_t length,
                            uint32_t** bounds) {
  if (bounds != nullptr) *bounds = nullptr;
  if (holder == nullptr || holder->segmenter == nullptr) return 0;
  OwnedTokens tokens;
  {
    const std::string copy = length > 0 ? std::string(text, length) : std::string();
    holder->segmenter->Segment(copy, tokens.get());
  }
  const size_t n = tokens.get()->size();
  if (bounds == nullptr) return static_cast<int64_t>(n);
  *bounds = static_cast<uint32_t*>(calloc(2 * n, sizeof(uint32_t)));
  // calloc may return null for zero bytes, so null means failure only when there are words.
  if (*bounds == nullptr && n > 0) return 0;
  if (!FillWordBounds(*tokens.get(), length, *bounds)) return 0;
  return static_cast<int64_t>(n);
}

}  // namespace mobile
}  // namespace nlp_tuxo
