// Arbitrary bytes through the word breaker and the word segmenter, with and
// without a natural-language segmenter whose word spans also come from the
// input. Every word must lie inside the text, in order and without overlap.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/lang_util.h"
#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/lang-util/word_breaker.h"
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"
#include "orvane/log_capture.h"

namespace {

// Hands out (start, end inclusive) spans taken from the input's bytes.
class SpanSegmenter : public nlp_tuxo::mobile::TextSegmenter {
 public:
  explicit SpanSegmenter(std::vector<std::pair<int, int>> spans) : spans_(std::move(spans)) {}
  bool IsReady() const override { return true; }
  bool Segment(const std::string&, std::vector<nlp_tuxo::mobile::Token*>* tokens) override {
    for (const auto& span : spans_) {
      auto* token = new nlp_tuxo::mobile::Token();
      token->set_start(span.first);
      token->set_end(span.second);
      tokens->push_back(token);
    }
    return true;
  }

 private:
  std::vector<std::pair<int, int>> spans_;
};

void CheckWords(const char* text, size_t length, const flisk::SegmentedWords& words) {
  const char* previous_end = text;
  for (const flisk::SegmentedWord& word : words) {
    if (word.start < previous_end || word.length > length ||
        word.start > text + length - word.length) {
      abort();
    }
    previous_end = word.start + word.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orvane_platform::SetLogEcho(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  // A heap copy of exactly the text, so that reading past it is caught.
  const size_t length = size - 1;
  std::unique_ptr<char[]> text(new char[length > 0 ? length : 1]);
  if (length > 0) memcpy(text.get(), data + 1, length);

  // The breaker: bounds describe words inside the text, and the count does
  // not depend on whether bounds were asked for.
  uint32_t* bounds = nullptr;
  const int64_t count = flisk::BuiltinBreakIntoWords(text.get(), length, &bounds);
  if (count < 0) abort();
  if (count != flisk::BuiltinBreakIntoWords(text.get(), length, nullptr)) abort();
  if ((count > 0) != (bounds != nullptr)) abort();
  uint64_t offset = 0;
  for (int64_t k = 0; k < count; ++k) {
    offset += bounds[2 * k];
    if (bounds[2 * k + 1] == 0) abort();               // no empty words
    if (k > 0 && bounds[2 * k] == 0 && (static_cast<uint8_t>(text[offset]) & 0x80) == 0) {
      abort();  // only a CJK character may start a word right after another
    }
    offset += bounds[2 * k + 1];
    if (offset > length) abort();
  }
  free(bounds);
  orvane_platform::TakeLogRecords();

  flisk::LanguageSegmenter segmenter;
  if (mode & 1) {
    // Spans from the bytes after the mode, two per word; any values go.
    std::vector<std::pair<int, int>> spans;
    for (size_t i = 1; i + 1 < size && spans.size() < 64; i += 2) {
      spans.emplace_back(static_cast<int8_t>(data[i]), static_cast<int8_t>(data[i + 1]));
    }
    segmenter.AttachTextSegmenter(std::make_unique<SpanSegmenter>(std::move(spans)));
  }
  flisk::SegmentedWords words;
  if (!segmenter.Segment(text.get(), length, &words)) abort();
  CheckWords(text.get(), length, words);
  if (!(mode & 1) && static_cast<int64_t>(words.size()) != count) abort();
  orvane_platform::TakeLogRecords();
  return 0;
}
