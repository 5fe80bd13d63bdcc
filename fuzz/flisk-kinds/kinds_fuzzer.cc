// Input: one byte choosing the tokenizer kind, one byte choosing where to
// rewind, one byte of rewind distance, then the text. The kind reads the whole
// text, is rewound once to a position inside it, reads the rest again (which,
// where the kind promises it, are the tokens of the first reading from the
// target on), and after a reset reads the same tokens as the first time.
//
// One kind per input rather than all of them: the coverage of eight kinds in
// one run made nearly every input look new to the fuzzer, whose bookkeeping
// of that coverage then took most of the time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/url_component_parser.h"
#include "orvane/log_capture.h"

namespace {

constexpr size_t kMaxText = 4096;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// (text, length, type, group, abbreviation) of a token.
using Read = std::tuple<const char*, uint64_t, uint32_t, int32_t, bool>;

// Reads tokens until none is left; each lies inside the text. No kind hands
// out more than a few tokens per byte, so a longer walk never ends.
void Drain(flisk::TokenizerImpl* tokenizer, const char* text, size_t size,
           std::vector<Read>* reads) {
  const size_t limit = 8 * size + 16;
  flisk::Token token;
  for (size_t count = 0;; ++count) {
    Check(count <= limit);
    token.Reset();
    if (!tokenizer->Next(&token)) break;
    Check(token.text >= text && token.text <= text + size);
    Check(token.length <= static_cast<uint64_t>(text + size - token.text));
    Check(tokenizer->cursor() >= text && tokenizer->cursor() <= text + size);
    if (reads != nullptr) {
      reads->emplace_back(token.text, token.length, token.type, token.group, token.abbreviation);
    }
  }
}

// Whether a rewind by n hands out exactly the tokens of the first reading
// from the first one that starts at or after the target. The query and
// address kinds replay the text, so this holds for any n; the structured-text
// kind holds it when the target is a token start (the URL kind has its own
// rule, below). The word-based kinds may stand a token later when two tokens
// touch.
bool RewindReplaysFrom(int kind, size_t n) {
  switch (kind) {
    case flisk::kTokenizerQuery:
    case flisk::kTokenizerRfc822:
      return true;
    case flisk::kTokenizerStructuredText:
      return n == 0;
    default:
      return false;
  }
}

bool IsUrlSuffix(const Read& read) {
  const uint32_t type = std::get<2>(read);
  return type == flisk::Token::URL_SUFFIX || type == flisk::Token::URL_HOST_SUFFIX;
}

// A URL rewound to a token start returns to the component tokens from the
// target on; the suffixes, which all run to the URL's end, follow again in
// full. When no component reaches past the target the rewind does nothing.
void CheckUrlRewind(const std::vector<Read>& first_reading, const char* target,
                    const std::vector<Read>& rest) {
  std::vector<Read> components, suffixes;
  for (const Read& read : first_reading) {
    if (IsUrlSuffix(read)) {
      suffixes.push_back(read);
    } else if (std::get<0>(read) >= target) {
      components.push_back(read);
    }
  }
  if (rest.empty()) return;
  components.insert(components.end(), suffixes.begin(), suffixes.end());
  Check(rest == components);
}

void CheckComponents(const char* text, int32_t size) {
  flisk::url::Parsed parsed;
  flisk::url::ParseStandardUrl(text, size, &parsed);
  for (int type = 0; type < flisk::url::Parsed::kComponentCount; ++type) {
    const flisk::url::Component& component = parsed.component(type);
    if (!component.is_valid()) {
      Check(component.begin == 0);
      continue;
    }
    Check(component.len >= 0 && component.begin >= 0 && component.end() <= size);
  }
  flisk::url::Component scheme;
  if (flisk::url::ExtractScheme(text, size, &scheme)) {
    Check(scheme.begin >= 0 && scheme.len >= 0 && scheme.end() < size);
    Check(text[scheme.end()] == ':');
  }
}

}  // namespace

// The tokenizers log malformed input; keep those lines off standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvane_platform::SetLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 3;
  if (size < kHeader || size > kMaxText + kHeader) return 0;
  const int kind = flisk::kTokenizerPlain + (data[0] & 7);
  const uint8_t where = data[1];
  const size_t n = data[2];
  // An exact copy, so that any read past the text is caught.
  const size_t text_size = size - kHeader;
  std::unique_ptr<char[]> copy(new char[text_size == 0 ? 1 : text_size]);
  for (size_t i = 0; i < text_size; ++i) copy[i] = static_cast<char>(data[i + kHeader]);
  const char* text = copy.get();

  if (kind == flisk::kTokenizerUrl) CheckComponents(text, static_cast<int32_t>(text_size));

  flisk::LanguageSegmenter segmenter;
  auto tokenizer = flisk::CreateTokenizer(kind, text, text_size, &segmenter);
  std::vector<Read> first_reading;
  Drain(tokenizer.get(), text, text_size, &first_reading);
  if (kind == flisk::kTokenizerQuery || kind == flisk::kTokenizerRfc822) {
    // Word and entry indexes only grow along the text.
    for (size_t i = 1; i < first_reading.size(); ++i) {
      Check(std::get<3>(first_reading[i - 1]) <= std::get<3>(first_reading[i]));
    }
  }
  std::vector<const char*> starts;
  for (const Read& read : first_reading) {
    if (std::get<0>(read) < text + text_size) starts.push_back(std::get<0>(read));
  }
  if (!starts.empty()) {
    // Rewinding takes a REGULAR token (the kinds' own check); any start of a
    // token of this text will do.
    flisk::Token at;
    at.text = starts[where % starts.size()];
    tokenizer->Rewind(at, n);
    std::vector<Read> rest;
    Drain(tokenizer.get(), text, text_size, &rest);
    const char* target = static_cast<size_t>(at.text - text) <= n ? text : at.text - n;
    if (kind == flisk::kTokenizerUrl && n == 0) CheckUrlRewind(first_reading, target, rest);
    if (RewindReplaysFrom(kind, n)) {
      size_t first = 0;
      while (std::get<0>(first_reading[first]) < target) ++first;
      Check(rest == std::vector<Read>(first_reading.begin() + first, first_reading.end()));
    }
    tokenizer->Reset();
    std::vector<Read> second_reading;
    Drain(tokenizer.get(), text, text_size, &second_reading);
    Check(second_reading == first_reading);
  }
  orvane_platform::TakeLogRecords();  // the captured log lines of this input
  return 0;
}
