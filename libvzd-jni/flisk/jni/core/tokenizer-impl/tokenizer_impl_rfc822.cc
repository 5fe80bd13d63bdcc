/*
 * Reads an address list with a stack of parse states, handing out overlapping tokens: words,
 * address parts, whole addresses and whole entries. Next runs the handler of the topmost state; a
 * handler that returns false has only changed state or moved the cursor, and reading is over when
 * the stack is empty. The bottom state is the current entry and remembers its start, so the entry
 * token follows the tokens found inside it. Quotes, comments and angle addresses are pushed above
 * it and popped when done. entry_index_ becomes the group of each token.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_rfc822.h"

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"

namespace flisk {

TokenizerImplRfc822::TokenizerImplRfc822(const char* text, size_t length)
    : TokenizerImpl(text, length) {
  // Next returns false on an empty stack, so the top-level state must be in place before the first
  // call.
  ResetState();
}

void TokenizerImplRfc822::ResetState() {
  stack_.clear();
  stack_.push_back({kTopLevel, text_, nullptr});
  entry_index_ = 0;
}

void TokenizerImplRfc822::Fill(Token* token, const char* begin, const char* end, uint32_t type,
                               uint32_t group) const {
  token->text = begin;
  token->length = static_cast<uint64_t>(end - begin);
  token->type = type;
  token->group = static_cast<int32_t>(group);
}

// Returns the start of a word at p, or null with *skip set to the bytes to pass over; *skip is
// left alone when a word is found. An escaped word start is returned without its backslash. Any
// other escaped character is skipped together with its backslash, so \" gives a skip of 2 and
// cannot close a quote. The skip is cut at limit.
const char* TokenizerImplRfc822::WordAt(const char* p, const char* limit, bool escapes,
                                        int* skip) const {
  Rune c;
  int length = ReadChar(p, &c);
  if (IsWordStart(c)) return p;
  *skip = length;
  if (escapes && c == '\\' && p + 1 < limit) {
    Rune escaped;
    int escaped_length = ReadChar(p + 1, &escaped);
    if (IsWordStart(escaped)) return p + 1;
    *skip = 1 + escaped_length;  // an escaped character is an ordinary one
  }
  if (*skip > limit - p) *skip = static_cast<int>(limit - p);
  return nullptr;
}

// Backslashes inside the word stay in the token's bytes, since a token is a plain range of the
// text. A character that would reach beyond limit is left out.
const char* TokenizerImplRfc822::WordEnd(const char* p, const char* limit, bool escapes) const {
  while (p < limit) {
    Rune c;
    int length = ReadChar(p, &c);
    if (escapes && c == '\\' && p + 1 < limit) {
      // A backslash continues the word only with the word start it escapes;
      // otherwise the word ends before the backslash.
      Rune escaped;
      int escaped_length = ReadChar(p + 1, &escaped);
      if (!IsWordStart(escaped) || p + 1 + escaped_length > limit) break;
      p += 1 + escaped_length;
      continue;
    }
    if (!IsWordStart(c) || p + length > limit) break;
    p += length;
  }
  return p;
}

bool TokenizerImplRfc822::HandleTopLevel(Token* token) {
  while (cursor_ < text_end_) {
    Rune c;
    int length = ReadCharAtCursor(&c);
    switch (c) {
      case '(':
        // The new state starts just past the bracket, and returning false lets Next go on with the
        // handler for it.
        stack_.push_back({kComment, cursor_ + 1, nullptr});
        ++cursor_;
        return false;
      case '<':
        stack_.push_back({kAngleAddress, cursor_ + 1, nullptr});
        ++cursor_;
        return false;
      case '"':
        stack_.push_back({kQuoted, cursor_ + 1, nullptr});
        ++cursor_;
        return false;
      case ',': {
        // The entry's start and index are saved before the pop and the increment, because its
        // token is filled only after the state for the next entry is in place.
        const char* entry_start = stack_.back().start;
        const char* comma = cursor_;
        uint32_t entry = entry_index_;
        stack_.pop_back();
        ++entry_index_;
        cursor_ = comma + 1;
        Rune next;
        int next_length;
        // Spaces after the comma belong to no entry: in "a, b" the second entry starts at the "b".
        while ((next_length = ReadCharAtCursor(&next)) > 0 && IsAsciiSpace(next)) {
          cursor_ += next_length;
        }
        stack_.push_back({kTopLevel, cursor_, nullptr});
        // The index has risen all the same, so in "a,,b" the tokens of "b" carry group 2.
        if (comma == entry_start) return false;  // an empty entry has no token
        Fill(token, entry_start, comma, Token::RFC822_ENTRY, entry);
        return true;
      }
      default:
        break;
    }
    if (IsWordStart(c)) {
      // A word that ends the text is handed out too; the entry follows it.
      const char* end = WordEnd(cursor_, text_end_, false);
      Fill(token, cursor_, end, Token::RFC822_NAME, entry_index_);
      cursor_ = end;
      return true;
    }
    cursor_ += length;
  }
  // The text end closes the last entry. Popping its state empties the stack, which makes the
  // following call of Next return false.
  const char* entry_start = stack_.back().start;
  stack_.pop_back();
  if (entry_start >= text_end_) return false;  // nothing after the last comma
  Fill(token, entry_start, text_end_, Token::RFC822_ENTRY, entry_index_);
  return true;
}

// The state stays on the stack while words are handed out, so the next call goes on behind the
// last word. Only the closing character pops it. Openers have no effect in here, so a comment ends
// at its first unescaped ")".
bool TokenizerImplRfc822::HandleEnclosed(Token* token, char close, uint32_t type) {
  while (cursor_ < text_end_) {
    int skip = 0;
    const char* word = WordAt(cursor_, text_end_, true, &skip);
    if (word != nullptr) {
      const char* end = WordEnd(word, text_end_, true);
      Fill(token, word, end, type, entry_index_);
      cursor_ = end;
      return true;
    }
    if (*cursor_ == close) {
      stack_.pop_back();
      ++cursor_;
      return false;
    }
    cursor_ += skip;
  }
  return false;  // not closed before the end of the text
}

// Works over several calls. For "<a@b>" the first stops at the at sign with the local part "a",
// and the second reaches the ">" with the address "a@b". Then the state turns into kAddressWords
// and the cursor goes back to read "a" and "b" as single words.
bool TokenizerImplRfc822::HandleAngleAddress(Token* token) {
  ParseState& state = stack_.back();
  const char* p = cursor_;
  bool first = true;
  while (p < text_end_) {
    const char b = *p;
    if (b == '"') {  // a quoted part may hold "@" and ">"
      ++p;
      while (p < text_end_ && *p != '"') p += (*p == '\\' && text_end_ - p >= 2) ? 2 : 1;
      // `first` keeps a resumed call from stopping again on the at sign it starts on. It also
      // means that an at sign right behind the "<" gives no local part.
      if (p < text_end_) ++p;
    } else if (b == '@' && !first) {
      state.at_sign = p;
      cursor_ = p;  // the next call starts on the at sign and passes over it
      Fill(token, state.start, p, Token::RFC822_LOCAL_PART, entry_index_);
      return true;
    } else if (b == '>') {
      const char* address = state.start;
      // From here on `start` holds the place of the ">", the limit for HandleAddressWords, so the
      // address start has to be copied first.
      state = {kAddressWords, p, state.at_sign};
      cursor_ = address;
      if (p == address) return false;  // "<>" has no address token
      Fill(token, address, p, Token::RFC822_ADDRESS, entry_index_);
      return true;
    } else {
      ++p;
    }
    first = false;
  }
  cursor_ = text_end_;
  return false;
}

bool TokenizerImplRfc822::HandleAddressWords(Token* token) {
  const ParseState& state = stack_.back();
  const char* limit = state.start;  // the ">"
  while (cursor_ < limit) {
    int skip = 0;
    const char* word = WordAt(cursor_, limit, true, &skip);
    if (word != nullptr) {
      const char* end = WordEnd(word, limit, true);
      // Without a recorded at sign, every word of the address counts as a domain word.
      uint32_t type = state.at_sign != nullptr && word <= state.at_sign
                          ? Token::RFC822_LOCAL_WORD
                          : Token::RFC822_DOMAIN_WORD;
      Fill(token, word, end, type, entry_index_);
      cursor_ = end;
      return true;
    }
    // Moves by at least one byte so that the loop cannot stall.
    cursor_ += skip > 0 ? skip : 1;
  }
  // Done with the address, whether or not its last word reached the ">".
  cursor_ = limit;
  stack_.pop_back();
  return false;
}

bool TokenizerImplRfc822::Next(Token* token) {
  while (!stack_.empty()) {
    bool produced = false;
    switch (stack_.back().code) {
      case kTopLevel:
        produced = HandleTopLevel(token);
        break;
      case kQuoted:
        produced = HandleEnclosed(token, '"', Token::RFC822_NAME);
        break;
      case kComment:
        produced = HandleEnclosed(token, ')', Token::RFC822_COMMENT);
        break;
      case kAngleAddress:
        produced = HandleAngleAddress(token);
        break;
      case kAddressWords:
        produced = HandleAddressWords(token);
        break;
    }
    if (produced) return true;
    // Such a handler would return false forever at the text end. Popping down to the top level
    // lets HandleTopLevel finish the entry and empty the stack.
    if (cursor_ >= text_end_ && !stack_.empty() && stack_.back().code != kTopLevel) {
      // A quote, comment or address left open by the end of the text: close
      // it so that its entry is still handed out.
      Log(kLogError, nullptr, "Unexpected state encountered in RFC822");
      while (!stack_.empty() && stack_.back().code != kTopLevel) stack_.pop_back();
    }
  }
  return false;
}

// This and AdvanceToTokenEnd move by bare words: they neither consult nor change the state stack
// and do not treat backslashes as escapes.
bool TokenizerImplRfc822::AdvanceToTokenStart() {
  Rune c;
  int length;
  while ((length = ReadCharAtCursor(&c)) > 0) {
    if (IsWordStart(c)) return true;
    cursor_ += length;
  }
  return false;
}

bool TokenizerImplRfc822::AdvanceToTokenEnd() {
  if (cursor_ >= text_end_) return false;
  cursor_ = WordEnd(cursor_, text_end_, false);
  return true;
}

// What a position means depends on everything before it, so the text is read again from its start.
// Only the token's place counts, but its type must be REGULAR and it must lie inside the text.
void TokenizerImplRfc822::Rewind(const Token& token, size_t n) {
  FLISK_CHECK_EQ(token.type, Token::REGULAR);
  cursor_ = token.text;
  FLISK_CHECK_MSG(cursor_ >= text_ && cursor_ < text_end_, "cursor %p s %p e %p",
                  static_cast<const void*>(cursor_), static_cast<const void*>(text_),
                  static_cast<const void*>(text_end_));
  // Clamped to the text start: at offset 5, n = 8 gives text_.
  const char* target = static_cast<size_t>(cursor_ - text_) <= n ? text_ : cursor_ - n;
  Reset();
  // Stop before the first token that starts at or after the target.
  Snapshot before{stack_, cursor_, entry_index_};
  Token scratch;
  while (Next(&scratch)) {
    if (scratch.text >= target) {
      // The token just read must come out again on the next call, so all three parts go back to
      // their values before it. In "a, b" with target 3, the name and entry of "a" are passed and
      // the state from before "b" returns.
      stack_ = before.stack;
      cursor_ = before.cursor;
      entry_index_ = before.entry_index;
      return;
    }
    before = {stack_, cursor_, entry_index_};
    scratch.Reset();
  }
}

}  // namespace flisk
