// The factory of the tokenizer kinds.
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"

namespace flisk {

std::unique_ptr<TokenizerImpl> CreateTokenizer(int kind, const char* text, size_t length,
                                               LanguageSegmenter* segmenter) {
  switch (kind) {
    case kTokenizerPlain:
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWordMode);
    case kTokenizerWhitespace:
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWhitespaceMode);
    default:
      Log(kLogError, nullptr, "Unknown tokenizer type, assuming plain");
      return std::make_unique<TokenizerImplPlain>(text, length, segmenter,
                                                  TokenizerImplPlain::kWordMode);
  }
}

}  // namespace flisk
