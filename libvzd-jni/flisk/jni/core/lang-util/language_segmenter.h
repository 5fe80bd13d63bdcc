// The word segmenter of the tokenizers' segmented runs: splits a run of text
// into words, through an attached natural-language segmenter when one is
// attached and ready, otherwise through LangUtil's word breaker.
#ifndef FLISK_JNI_CORE_LANG_UTIL_LANGUAGE_SEGMENTER_H_
#define FLISK_JNI_CORE_LANG_UTIL_LANGUAGE_SEGMENTER_H_

#include <cstddef>
#include <memory>
#include <vector>

namespace nlp_tuxo {
namespace mobile {
class TextSegmenter;
struct TextSegmenterHolder;
}  // namespace mobile
}  // namespace nlp_tuxo

namespace flisk {

// One word of a segmented text: where it starts inside that text (not owned)
// and its length in bytes.
struct SegmentedWord {
  const char* start;
  size_t length;
};

// Words in text order, owned by the caller of Segment.
using SegmentedWords = std::vector<SegmentedWord>;

class LanguageSegmenter {
 public:
  // Starts without a natural-language segmenter: every text goes to the word
  // breaker.
  LanguageSegmenter();
  virtual ~LanguageSegmenter();

  LanguageSegmenter(const LanguageSegmenter&) = delete;
  LanguageSegmenter& operator=(const LanguageSegmenter&) = delete;

  // Replaces `words` with the words of text[0, length). A failure inside the
  // segmenter or breaker leaves `words` empty; the result is always true.
  virtual bool Segment(const char* text, size_t length, SegmentedWords* words);

  // Takes ownership of a natural-language segmenter; Segment uses it whenever
  // it reports itself ready. Null detaches (and destroys) the current one.
  void AttachTextSegmenter(std::unique_ptr<nlp_tuxo::mobile::TextSegmenter> segmenter);

 private:
  std::unique_ptr<nlp_tuxo::mobile::TextSegmenterHolder> text_segmenter_;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_LANG_UTIL_LANGUAGE_SEGMENTER_H_
