/*
 * Turns a text into words by asking one of two sources for (gap, length) pairs and converting
 * these to pointers into the caller's text, which must therefore outlive the words. The source is
 * chosen anew on each call, and an empty result from the attached segmenter stands, without a
 * second try through the word breaker. Either source hands over an array that is released with
 * free() once the words are built.
 */
#include "flisk/jni/core/lang-util/language_segmenter.h"

#include <cstdint>
#include <cstdlib>

#include "flisk/jni/core/lang-util/lang_util.h"
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"

namespace flisk {

namespace {

// Frees a bounds array on every way out.
class OwnedBounds {
 public:
  OwnedBounds() = default;
  // A copy would free the same array twice.
  OwnedBounds(const OwnedBounds&) = delete;
  OwnedBounds& operator=(const OwnedBounds&) = delete;
  ~OwnedBounds() { free(bounds_); }
  uint32_t** out() { return &bounds_; }
  const uint32_t* get() const { return bounds_; }

 private:
  uint32_t* bounds_ = nullptr;
};

// Turns `count` (gap, length) pairs into words of text[0, length). The
// offsets are kept in 64 bits, and bounds that reach past the text (which an
// extension could hand back) give no words at all rather than words that
// point outside the caller's buffer.
void AppendWords(const char* text, size_t length, const uint32_t* bounds, int64_t count,
                 SegmentedWords* words) {
  if (bounds == nullptr || count <= 0) return;
  words->reserve(static_cast<size_t>(count));
  uint64_t offset = 0;
  for (int64_t k = 0; k < count; ++k) {
    // A gap counts from the previous word's end. For "hello world" the pairs (0,5) and (1,5) give
    // offset 0 with length 5, then 5 + 1 = 6 with length 5, ending at 11.
    offset += bounds[2 * k];
    const uint64_t word_length = bounds[2 * k + 1];
    // The offset is tested first so that length - offset cannot wrap below zero.
    if (offset > length || word_length > length - offset) {
      Log(kLogWarning, nullptr, "Word bounds reach past the text of %zu bytes", length);
      words->clear();
      return;
    }
    words->push_back(SegmentedWord{text + offset, static_cast<size_t>(word_length)});
    offset += word_length;
  }
}

double ElapsedMilliseconds(double start_seconds) { return (NowSeconds() - start_seconds) * 1e3; }

}  // namespace

LanguageSegmenter::LanguageSegmenter() = default;

LanguageSegmenter::~LanguageSegmenter() = default;

void LanguageSegmenter::AttachTextSegmenter(
    std::unique_ptr<nlp_tuxo::mobile::TextSegmenter> segmenter) {
  if (segmenter == nullptr) {
    text_segmenter_.reset();
    return;
  }
  auto holder = std::make_unique<nlp_tuxo::mobile::TextSegmenterHolder>();
  holder->segmenter = std::move(segmenter);
  text_segmenter_ = std::move(holder);
}

bool LanguageSegmenter::Segment(const char* text, size_t length, SegmentedWords* words) {
  words->clear();
  if (length == 0 || text == nullptr) return true;

  // Readiness is asked every time, so a segmenter attached early takes over from the word breaker
  // as soon as it is ready.
  if (settings::use_text_segmenter && text_segmenter_ != nullptr &&
      text_segmenter_->segmenter != nullptr && text_segmenter_->segmenter->IsReady()) {
    const double start = NowSeconds();
    OwnedBounds bounds;
    const int64_t count =
        nlp_tuxo::mobile::SegmentToWordBounds(text_segmenter_.get(), text, length, bounds.out());
    AppendWords(text, length, bounds.get(), count, words);
    Log(kLogDebug, nullptr, "SegmentText by tuxo time: %.3fms", ElapsedMilliseconds(start));
    return true;
  }

  const double start = NowSeconds();
  OwnedBounds bounds;
  const int64_t count = LangUtil::Get()->BreakIntoWords(text, length, bounds.out());
  // Without an array there is nothing to convert, and words is already empty from the clear above.
  if (bounds.get() == nullptr) return true;
  AppendWords(text, length, bounds.get(), count, words);
  Log(kLogDebug, nullptr, "SegmentText by ICU time: %.3fms", ElapsedMilliseconds(start));
  return true;
}

}  // namespace flisk
