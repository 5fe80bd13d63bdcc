// The factory of the tokenizer kinds.
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_html.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_query.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_rfc822.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_st.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_url.h"

namespace flisk {

// The kind is a plain int, so values outside TokenizerKind can arrive here. Each path returns an
// object, which lets TextTokenizer use the result without a null test.
std::unique_ptr<TokenizerImpl> CreateTokenizer(int kind, const char* text, size_t length,
                                               LanguageSegmenter* segmenter) {
  switch (kind) {
    case kTokenizerPlain:
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWordMode);
    // Both HTML kinds share one class and differ just in the skip_tags flag.
    case kTokenizerHtml:
      return std::make_unique<TokenizerImplHtml>(text, length, segmenter, /*skip_tags=*/false);
    case kTokenizerHtmlSkipTags:
      return std::make_unique<TokenizerImplHtml>(text, length, segmenter, /*skip_tags=*/true);
    // This kind, structured text and URL take no segmenter, so one passed in for them has no
    // effect.
    case kTokenizerRfc822:
      return std::make_unique<TokenizerImplRfc822>(text, length);
    case kTokenizerQuery:
      return std::make_unique<TokenizerImplQuery>(text, length, segmenter);
    // Splitting at whitespace is a mode of the plain class, not a class of its own.
    case kTokenizerWhitespace:
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWhitespaceMode);
    case kTokenizerStructuredText:
      return std::make_unique<TokenizerImplSt>(text, length);
    case kTokenizerUrl:
      return std::make_unique<TokenizerImplUrl>(text, length);
    // Has to build the same object as the kTokenizerPlain case, since a kind such as 8 or -1 is
    // logged and then handled as plain.
    default:
      Log(kLogError, nullptr, "Unknown tokenizer type, assuming plain");
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWordMode);
  }
}

}  // namespace flisk
