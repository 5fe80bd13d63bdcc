// Tokenizer throughput on 1 MiB of mixed Latin and CJK text and latency per
// search query, against a memchr-bound whitespace split and ICU's word
// BreakIterator over the same texts.
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include "benchmark/benchmark.h"
#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/string-util/normalization_variants.h"
#include "flisk/jni/core/tokenizer-impl/text_tokenizer.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/string-util/utf8_lowercase.h"
#include "orvane/log_capture.h"

namespace {

// Counts tokens with several splitters over the same inputs: one large generated text for
// throughput, and a fixed list of short queries for latency. Both inputs are built once, on first
// use, and fetched before the timed loops. The counting helpers return their totals, which the
// benchmarks pass to DoNotOptimize so the work is kept. The encoder here stops at three-byte
// sequences, enough for the generator, whose highest code point is 0x9DFF.
void AppendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// About two thirds Latin words (with abbreviations, apostrophes, numbers and
// punctuation), one third CJK runs of ideographs and kana.
const std::string& MixedText() {
  // The fixed seed gives the same text in every run, so results can be compared between runs. The
  // string is never freed, so the reference stays valid until the process ends.
  static const std::string* text = [] {
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // without the split, the "e" after \x9f would become part of the escape. Queries() does the
    // same before "ckerei".
    static const char* const kWords[] = {
        "the",      "Stra\xc3\x9f" "e", "caf\xc3\xa9", "U.S.A.", "don't", "c++",  "100%",
        "station",  "Hauptbahnhof",     "near",        "pizza",  "open",  "24/7", "M\xc3\xbcller",
        "e.g.",     "road",             "avenue",      "museum", "AT&T",  "42",   "north-west,"};
    std::mt19937 random(12345);
    auto* out = new std::string;
    // The size is tested before a piece is added, so the text can pass 1 MiB by up to 18 bytes:
    // six three-byte characters and a space added to a text one byte short.
    while (out->size() < (1u << 20)) {
      if (random() % 3 == 0) {
        int run = 2 + random() % 5;
        for (int i = 0; i < run; ++i) {
          // One character in four, on average, falls in 0x3041 to 0x3090, the others in 0x4E00 to
          // 0x9DFF. All of them take three bytes.
          uint32_t c = random() % 4 == 0 ? 0x3041 + random() % 0x50 : 0x4E00 + random() % 0x5000;
          AppendUtf8(out, c);
        }
      } else {
        out->append(kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))]);
      }
      out->push_back(' ');
    }
    return out;
  }();
  return *text;
}

const std::vector<std::string>& Queries() {
  static const std::vector<std::string> queries = {
      "pizza near me",
      "Hauptstra\xc3\x9f" "e 12 Berlin",
      "\xe6\x9d\xb1\xe4\xba\xac\xe9\xa7\x85 \xe3\x83\xa9\xe3\x83\xbc\xe3\x83\xa1\xe3\x83\xb3",
      "caf\xc3\xa9 de la Paix, Paris",
      "St. Mary's hospital",
      "U.S. post office 94043",
      "\xe5\x8c\x97\xe4\xba\xac\xe5\xb8\x82\xe6\xb5\xb7\xe6\xb7\x80\xe5\x8c\xba",
      "m\xc3\xbcller b\xc3\xa4" "ckerei",
      "Starbucks 5th Ave",
      "\xe0\xb8\x81\xe0\xb8\xa3\xe0\xb8\xb8\xe0\xb8\x87\xe0\xb9\x80\xe0\xb8\x97\xe0\xb8\x9e",
      "gas station open 24 hours",
      "\xec\x84\x9c\xec\x9a\xb8\xec\x97\xad",
  };
  return queries;
}

// Used as a function-local static, so the echo is switched off before the timed loop starts. There
// is no destructor to restore it, so it stays off for the benchmarks that follow.
struct Quiet {
  Quiet() { orvane_platform::SetLogEcho(false); }
};

// Builds a new tokenizer per call, so its creation is timed too, while the segmenter belongs to
// the caller and can serve many calls.
size_t CountFliskTokens(int kind, const std::string& text, flisk::LanguageSegmenter* segmenter) {
  auto tokenizer = flisk::CreateTokenizer(kind, text.data(), text.size(), segmenter);
  flisk::Token token;
  size_t count = 0;
  for (;;) {
    token.Reset();
    if (!tokenizer->Next(&token)) break;
    ++count;
  }
  return count;
}

size_t CountMemchrTokens(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  size_t count = 0;
  while (p < end) {
    const char* space = static_cast<const char*>(memchr(p, ' ', end - p));
    if (space == nullptr) space = end;
    // Adds nothing for an empty piece, so repeated spaces do not count. For "ab c" the first piece
    // ends at 2; the second finds no space, ends at 4, and p becomes 5, past the end, which stops
    // the loop.
    count += space > p;
    p = space + 1;
  }
  return count;
}

class IcuWords {
 public:
  IcuWords() {
    UErrorCode status = U_ZERO_ERROR;
    breaker_.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) breaker_.reset();
  }
  // Must be checked before Count, which uses the iterator without testing it.
  bool ok() const { return breaker_ != nullptr; }

  size_t Count(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    // Reads the UTF-8 bytes in place, without a conversion to UTF-16, so the text must outlive the
    // count. Passing null makes ICU allocate the UText, which utext_close releases below.
    UText* utext = utext_openUTF8(nullptr, text.data(), text.size(), &status);
    breaker_->setText(utext, status);
    size_t count = 0;
    // first() only moves to the start; its result is replaced at once by next(). The rule status
    // describes the segment just passed, and UBRK_WORD_NONE marks spaces and punctuation, so "a,
    // b" has four segments but counts as two.
    for (int32_t end = breaker_->first(); (end = breaker_->next()) != icu::BreakIterator::DONE;) {
      count += breaker_->getRuleStatus() != UBRK_WORD_NONE;
    }
    utext_close(utext);
    return count;
  }

 private:
  std::unique_ptr<icu::BreakIterator> breaker_;
};

void ThroughputFlisk(benchmark::State& state, int kind) {
  static Quiet quiet;
  const std::string& text = MixedText();
  flisk::LanguageSegmenter segmenter;
  size_t tokens = 0;
  for (auto _ : state) {
    size_t count = CountFliskTokens(kind, text, &segmenter);
    benchmark::DoNotOptimize(count);
    tokens += count;
    // Runs inside the timed loop, so its cost is part of the result.
    orvane_platform::TakeLogRecords();
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Throughput_FliskPlainWords(benchmark::State& state) {
  ThroughputFlisk(state, flisk::kTokenizerPlain);
}
BENCHMARK(BM_Throughput_FliskPlainWords)->Unit(benchmark::kMillisecond);

void BM_Throughput_FliskPlainWhitespace(benchmark::State& state) {
  ThroughputFlisk(state, flisk::kTokenizerWhitespace);
}
BENCHMARK(BM_Throughput_FliskPlainWhitespace)->Unit(benchmark::kMillisecond);

void BM_Throughput_FliskTextTokenizer(benchmark::State& state) {
  static Quiet quiet;
  const std::string& text = MixedText();
  flisk::LanguageSegmenter segmenter;
  size_t tokens = 0;
  for (auto _ : state) {
    // Stop words come out of NextToken too, flagged, and add 0 to the count, so the item rate
    // covers the other tokens only.
    flisk::TextTokenizer tokenizer(text.data(), text.size(), flisk::kTokenizerPlain, &segmenter);
    flisk::Token token;
    size_t count = 0;
    while (tokenizer.NextToken(&token)) count += !token.stop_word;
    benchmark::DoNotOptimize(count);
    tokens += count;
    orvane_platform::TakeLogRecords();
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Throughput_FliskTextTokenizer)->Unit(benchmark::kMillisecond);

void BM_Throughput_MemchrSpaceSplit(benchmark::State& state) {
  const std::string& text = MixedText();
  size_t tokens = 0;
  for (auto _ : state) {
    size_t count = CountMemchrTokens(text);
    benchmark::DoNotOptimize(count);
    tokens += count;
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Throughput_MemchrSpaceSplit)->Unit(benchmark::kMillisecond);

void BM_Throughput_IcuWordBreakIterator(benchmark::State& state) {
  const std::string& text = MixedText();
  IcuWords icu;
  // Leaves before the timed loop, since Count would dereference a null iterator.
  if (!icu.ok()) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t tokens = 0;
  for (auto _ : state) {
    size_t count = icu.Count(text);
    benchmark::DoNotOptimize(count);
    tokens += count;
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Throughput_IcuWordBreakIterator)->Unit(benchmark::kMillisecond);

// One query per iteration, as the offline search takes it: stop-word
// tokenizer, lowercasing and the first normalisation variant of each token.
void BM_Query_Flisk(benchmark::State& state) {
  static Quiet quiet;
  const auto& queries = Queries();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& query = queries[i++ % queries.size()];
    // Created per query, so its construction is timed; BM_Query_FliskTokensOnly reuses a single
    // segmenter instead.
    flisk::LanguageSegmenter segmenter;
    flisk::TextTokenizer tokenizer(query.data(), query.size(), flisk::kTokenizerPlain, &segmenter);
    flisk::Token token;
    std::vector<std::string> keys;
    while (tokenizer.NextToken(&token)) {
      std::string lowercased;
      flisk::AppendLowercasedUtf8(token.text, token.length, &lowercased);
      std::vector<std::string> variants;
      // variants starts empty, so its first entry is read only when the call returns true;
      // otherwise the lowercased token is the key.
      keys.push_back(flisk::NormalizationVariants(lowercased, &variants) ? variants[0] : lowercased);
    }
    benchmark::DoNotOptimize(keys.data());
    orvane_platform::TakeLogRecords();
  }
}
BENCHMARK(BM_Query_Flisk)->Unit(benchmark::kMicrosecond);

void BM_Query_FliskTokensOnly(benchmark::State& state) {
  static Quiet quiet;
  const auto& queries = Queries();
  flisk::LanguageSegmenter segmenter;
  size_t i = 0;
  for (auto _ : state) {
    // The index wraps around the list, so the reported time is an average over the mixed queries,
    // not the cost of one.
    benchmark::DoNotOptimize(CountFliskTokens(flisk::kTokenizerPlain, queries[i++ % queries.size()], &segmenter));
    orvane_platform::TakeLogRecords();
  }
}
BENCHMARK(BM_Query_FliskTokensOnly)->Unit(benchmark::kMicrosecond);

void BM_Query_MemchrSpaceSplit(benchmark::State& state) {
  const auto& queries = Queries();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountMemchrTokens(queries[i++ % queries.size()]));
  }
}
BENCHMARK(BM_Query_MemchrSpaceSplit)->Unit(benchmark::kMicrosecond);

void BM_Query_IcuWordBreakIterator(benchmark::State& state) {
  const auto& queries = Queries();
  // Created once, outside the loop, so a query pays for attaching its text and walking it, not for
  // loading the break rules.
  IcuWords icu;
  if (!icu.ok()) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(icu.Count(queries[i++ % queries.size()]));
  }
}
BENCHMARK(BM_Query_IcuWordBreakIterator)->Unit(benchmark::kMicrosecond);

}  // namespace
