// The natural-language word segmenter as the indexing library sees it, and
// the conversion of its words into word bounds.
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_TEXT_SEGMENTER_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_TEXT_SEGMENTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/tuxo/components/common/mobile/sentence.sx.h"

namespace nlp_tuxo {
namespace mobile {

class TextSegmenter {
 public:
  virtual ~TextSegmenter();
  // True when Segment can run now.
  virtual bool IsReady() const = 0;
  // Appends one token per word of the UTF-8 `text`, in text order and not
  // overlapping, with `start` and `end` (inclusive) byte offsets. The caller
  // owns every appended token.
  virtual bool Segment(const std::string& text, std::vector<Token*>* tokens) = 0;
};

// What the indexing library's word segmenter keeps: the owned segmenter.
struct TextSegmenterHolder {
  std::unique_ptr<TextSegmenter> segmenter;
};

// Segments `length` bytes at `text` and returns the number of words, or 0 on
// failure. When `bounds` is not null it receives a zero-filled malloc'ed array
// of 2 * words uint32 values, pair i being (bytes skipped before word i,
// length of word i); the caller frees it with free() even when 0 is returned.
// Fails when a word starts before offset 0, does not start after the previous
// word's end, ends before its start or ends beyond the text.
int64_t SegmentToWordBounds(TextSegmenterHolder* holder, const char* text, size_t length,
                            uint32_t** bounds);

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_TEXT_SEGMENTER_H_
