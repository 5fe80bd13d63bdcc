// The tokenizer framework of the indexing library: the token record every
// tokenizer fills, the abstract tokenizer and the factory that builds a
// tokenizer by kind.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "util/utf8/rune.h"

namespace flisk {

class LanguageSegmenter;

struct Token {
  enum Type : uint32_t {
    REGULAR = 0,
    SEGMENTED = 1,
    HTML_TAG_TEXT = 2,
    HTML_ENTITY = 3,
    HTML_NUMERIC_ENTITY = 4,
    RFC822_NAME = 5,
    RFC822_COMMENT = 6,
    RFC822_LOCAL_PART = 7,
    RFC822_ADDRESS = 8,
    RFC822_LOCAL_WORD = 9,
    RFC822_DOMAIN_WORD = 10,
    RFC822_ENTRY = 11,
    QUERY_EXCLUDE = 12,
    QUERY_TAG = 13,
    QUERY_FIELD = 14,
    QUERY_OR = 15,
    QUERY_OPEN_PAREN = 16,
    QUERY_CLOSE_PAREN = 17,
    ST_TERM = 18,
    ST_OPEN_PAREN = 19,
    ST_CLOSE_PAREN = 20,
    ST_NUMBER = 21,
    ST_QUOTED = 22,
    // 23 is not produced.
    ST_UNTERMINATED_QUOTE = 24,
    URL_SCHEME = 25,
    URL_USERNAME = 26,
    URL_PASSWORD = 27,
    URL_HOST_MINOR = 28,
    URL_HOST = 29,
    URL_PORT = 30,
    URL_PATH = 31,
    URL_QUERY = 32,
    URL_REF = 33,
    URL_SUFFIX = 34,
    URL_HOST_SUFFIX = 35,
  };

  // Back to the defaults callers set before each Next.
  void Reset() { *this = Token(); }

  const char* text = nullptr;  // inside the tokenized text, not owned
  uint64_t length = 0;         // in bytes
  uint32_t type = REGULAR;
  int32_t group = -1;          // word index (query) or entry index (address list)
  bool stop_word = false;      // filled by callers, never by a tokenizer
  bool abbreviation = false;
};

// The abstract tokenizer. It reads text[0, length), which must outlive it.
class TokenizerImpl {
 public:
  TokenizerImpl(const char* text, size_t length);
  virtual ~TokenizerImpl();

  TokenizerImpl(const TokenizerImpl&) = delete;
  TokenizerImpl& operator=(const TokenizerImpl&) = delete;

  // Fills `token` with the next token; false when there is none.
  virtual bool Next(Token* token) = 0;
  // Positions the tokenizer about n bytes before `token`, on a token start.
  // This is the common form; kinds with their own rules override it.
  virtual void Rewind(const Token& token, size_t n);
  // Moves the cursor to the start of the next token.
  virtual bool AdvanceToTokenStart() = 0;
  // Moves the cursor to the end of the token that starts at the cursor.
  virtual bool AdvanceToTokenEnd() = 0;
  virtual bool HasProperty(int property) const;
  // Resets kind-specific state; called by Reset.
  virtual void ResetState();
  // Recomputes the segmented-run state after the cursor moved.
  virtual void SyncRegionState();

  // Back to the text start with the per-token flags cleared.
  void Reset();

  const char* text() const { return text_; }
  const char* text_end() const { return text_end_; }
  const char* cursor() const { return cursor_; }

 protected:
  // Decodes the character at p: 0 and length 0 at or past the end; a
  // malformed or cut-off sequence reads as U+FFFD of at least one byte.
  int ReadChar(const char* p, Rune* c) const;
  // ReadChar at the cursor.
  int ReadCharAtCursor(Rune* c) const { return ReadChar(cursor_, c); }

  // The common rewind (also the unsegmented rewind of the plain kind).
  void CommonRewind(const Token& token, size_t n);

  const char* text_;
  const char* text_end_;
  const char* cursor_;
  // Per-token flags, cleared when a token is handed out.
  bool single_cjk_char_ = false;  // the token becomes SEGMENTED
  bool abbreviation_ = false;     // the token's abbreviation flag
};

// Tokenizer kinds of the factory.
enum TokenizerKind {
  kTokenizerPlain = 0,
  kTokenizerHtml = 1,
  kTokenizerHtmlSkipTags = 2,
  kTokenizerRfc822 = 3,
  kTokenizerQuery = 4,
  kTokenizerWhitespace = 5,
  kTokenizerStructuredText = 6,
  kTokenizerUrl = 7,
};

// Builds the tokenizer of `kind` over text[0, length); neither the text nor
// the segmenter is copied and both must outlive the tokenizer. An unknown kind
// is logged and built as the plain kind.
std::unique_ptr<TokenizerImpl> CreateTokenizer(int kind, const char* text,
                                               size_t length,
                                               LanguageSegmenter* segmenter);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_H_
