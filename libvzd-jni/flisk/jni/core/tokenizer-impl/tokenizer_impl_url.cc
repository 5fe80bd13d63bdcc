/*
 * Parses the URL once in the constructor and then serves tokens from the stored ranges. Next first
 * walks components_ in SPLIT_TOKENS, splitting host and path at their separators, and when these
 * run out it switches to SUFFIX and hands out tails of the URL. current_component_idx_ and cursor_
 * together hold the position; an index of -1 means no component has been entered. A text that
 * fails the constructor's tests leaves valid_ false, and then Next, Rewind and both Advance
 * methods do nothing.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_url.h"

#include <limits>
#include <string>
#include <string_view>

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/url_component_parser.h"
#include "flisk/jni/core/string-util/utf8_lowercase.h"

namespace flisk {
namespace {

constexpr std::string_view kSupportedSchemes[] = {"http", "https", "ftp"};
// Labels that start a host without naming it ("www.example.com").
constexpr std::string_view kHostPrefixes[] = {"m", "www", "www1", "ww2", "www2"};

template <size_t N>
bool Contains(const std::string_view (&set)[N], const std::string& value) {
  for (const std::string_view& entry : set) {
    if (entry == value) return true;
  }
  return false;
}

std::string Lowercased(const char* begin, const char* end) {
  std::string lowered;
  AppendLowercasedUtf8(begin, static_cast<size_t>(end - begin), &lowered);
  return lowered;
}

// HOST has no case because host labels get their type from HostLabelType; passing it here fails
// the check.
uint32_t ComponentTokenType(int component_type) {
  switch (component_type) {
    case url::Parsed::SCHEME:
      return Token::URL_SCHEME;
    case url::Parsed::USERNAME:
      return Token::URL_USERNAME;
    case url::Parsed::PASSWORD:
      return Token::URL_PASSWORD;
    case url::Parsed::PORT:
      return Token::URL_PORT;
    case url::Parsed::PATH:
      return Token::URL_PATH;
    case url::Parsed::QUERY:
      return Token::URL_QUERY;
    case url::Parsed::REF:
      return Token::URL_REF;
    default:
      FLISK_CHECK_MSG(false, "unrecognized component type");
  }
}

}  // namespace

TokenizerImplUrl::TokenizerImplUrl(const char* text, size_t length) : TokenizerImpl(text, length) {
  // Component offsets are 32-bit; no URL comes near that size.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;
  const int32_t length32 = static_cast<int32_t>(length);

  url::Component scheme;
  if (!url::ExtractScheme(text, length32, &scheme)) {
    Log(kLogError, nullptr, "Failed to parse scheme");
    return;
  }
  // The scheme is whatever precedes the first colon, so "localhost:80" yields "localhost" and is
  // turned down here.
  if (scheme.len <= 0 ||
      !Contains(kSupportedSchemes, Lowercased(text + scheme.begin, text + scheme.end()))) {
    Log(kLogWarning, nullptr, "Unsupported scheme");
    return;
  }

  url::Parsed parsed;
  url::ParseStandardUrl(text, length32, &parsed);
  valid_ = parsed.component(url::Parsed::SCHEME).is_valid() &&
           parsed.component(url::Parsed::HOST).is_nonempty();

  // Types run in URL order, so components_ ends up sorted by position, which NextTokenStart and
  // Rewind rely on.
  for (int type = 0; type < url::Parsed::kComponentCount; ++type) {
    const url::Component& component = parsed.component(type);
    if (!component.is_nonempty()) continue;
    if (type == url::Parsed::PATH && component.len == 1) continue;  // a lone "/"
    if (type == url::Parsed::HOST) host_idx_ = static_cast<int>(components_.size());
    components_.push_back({text + component.begin, text + component.end(), type});
  }
  // A valid URL has both a scheme and a host, so two entries leave room for nothing else. A host
  // followed by just "/" counts too, as the lone slash was dropped above.
  bare_host_ = components_.size() == 2;

  int32_t begin = 0;
  int32_t end = length32;
  url::TrimUrl(text, &begin, &end);
  scheme_start_ = text + parsed.component(url::Parsed::SCHEME).begin;
  host_start_ = text + parsed.component(url::Parsed::HOST).begin;
  url_end_ = text + end;
  // Has to follow the loop, as it reads components_[host_idx_].
  if (valid_) significant_host_label_ = FindSignificantHostLabel();
}

void TokenizerImplUrl::ResetState() {
  state_ = SPLIT_TOKENS;
  current_component_idx_ = -1;
}

bool TokenizerImplUrl::HasProperty(int property) const {
  return property == kBareHost && bare_host_;
}

bool TokenizerImplUrl::in_host() const {
  FLISK_CHECK_NE(current_component_idx_, -1);
  return components_[current_component_idx_].type == url::Parsed::HOST;
}

bool TokenizerImplUrl::in_path() const {
  FLISK_CHECK_NE(current_component_idx_, -1);
  return components_[current_component_idx_].type == url::Parsed::PATH;
}

char TokenizerImplUrl::Separator() const {
  FLISK_CHECK(in_host() || in_path());
  return in_host() ? '.' : '/';
}

const char* TokenizerImplUrl::SkipSeparators(const char* p) const {
  const char separator = Separator();
  const char* end = components_[current_component_idx_].end;
  while (p < end && *p == separator) ++p;
  return p;
}

// Moves the cursor to a token start, entering following components as needed. With first true the
// cursor's own place may be that start, as in Next and at the beginning of Rewind; with false one
// character of a host or path is passed first, which steps over the separator where
// AdvanceToTokenEnd stopped.
bool TokenizerImplUrl::NextTokenStart(bool first) {
  if (cursor_ >= text_end_) return false;
  if (current_component_idx_ != -1) {
    const Component& component = components_[current_component_idx_];
    if (!in_host() && !in_path()) {
      if (first && cursor_ == component.begin) return true;
    } else {
      const char* p = cursor_;
      if (!first && p < component.end) {
        Rune c;
        p += ReadChar(p, &c);
      }
      p = SkipSeparators(p);
      if (p < component.end) {
        cursor_ = p;
        return true;
      }
    }
  }
  for (int next = current_component_idx_ + 1; next < static_cast<int>(components_.size()); ++next) {
    current_component_idx_ = next;
    const Component& component = components_[next];
    cursor_ = component.begin;
    if (!in_host() && !in_path()) return true;
    const char* p = SkipSeparators(component.begin);
    if (p < component.end) {
      cursor_ = p;
      return true;
    }
    cursor_ = component.end;  // only separators: try the following component
  }
  return false;
}

bool TokenizerImplUrl::AdvanceToTokenStart() { return valid_ && NextTokenStart(false); }

bool TokenizerImplUrl::AdvanceToTokenEnd() {
  // in_host() checks that a component has been entered, so a token start must have been found
  // before this call.
  if (!valid_ || cursor_ >= text_end_) return false;
  if (in_host() || in_path()) {
    const Component& component = components_[current_component_idx_];
    const char separator = Separator();
    const char* p = cursor_;
    while (p < component.end && *p != separator) ++p;
    cursor_ = p;
  } else {
    cursor_ = components_[current_component_idx_].end;
  }
  return true;
}

uint32_t TokenizerImplUrl::HostLabelType(const char* begin, const char* end) const {
  const Component& host = components_[host_idx_];
  const bool whole_host = begin == host.begin && end == host.end;
  if (!whole_host) {
    if (begin == host.begin && Contains(kHostPrefixes, Lowercased(begin, end))) {
      return Token::URL_HOST_MINOR;
    }
    if (end == host.end) return Token::URL_HOST_MINOR;
  }
  return Token::URL_HOST;
}

// Null when each label is minor, as in "m.example". Dots are skipped so that no empty label is
// typed.
const char* TokenizerImplUrl::FindSignificantHostLabel() const {
  const Component& host = components_[host_idx_];
  const char* p = host.begin;
  while (p < host.end) {
    while (p < host.end && *p == '.') ++p;
    if (p == host.end) break;
    const char* label_end = p;
    while (label_end < host.end && *label_end != '.') ++label_end;
    if (HostLabelType(p, label_end) == Token::URL_HOST) return p;
    p = label_end;
  }
  return nullptr;
}

bool TokenizerImplUrl::NextComponentToken(Token* token) {
  FLISK_CHECK_EQ(SPLIT_TOKENS, state_);
  if (!NextTokenStart(true)) return false;
  const char* start = cursor_;
  AdvanceToTokenEnd();
  token->text = start;
  token->length = static_cast<uint64_t>(cursor_ - start);
  const int component_type = components_[current_component_idx_].type;
  token->type = component_type == url::Parsed::HOST ? HostLabelType(start, cursor_)
                                                    : ComponentTokenType(component_type);
  return true;
}

bool TokenizerImplUrl::NextSuffixToken(Token* token) {
  FLISK_CHECK_EQ(SUFFIX, state_);
  const char* start = cursor_;
  const char* next;
  uint32_t type;
  if (start == scheme_start_) {
    type = Token::URL_SUFFIX;
    next = host_start_;
  } else if (significant_host_label_ != nullptr && start == significant_host_label_) {
    // Tested before host_start_ because both pointers are equal for "example.com"; the branch
    // below would then leave the cursor where it is and repeat the same suffix forever.
    type = Token::URL_HOST_SUFFIX;
    next = text_end_;
  } else if (start == host_start_) {
    type = Token::URL_SUFFIX;
    next = significant_host_label_ != nullptr ? significant_host_label_ : text_end_;
  } else {
    return false;
  }
  token->text = start;
  token->length = static_cast<uint64_t>(url_end_ - start);
  token->type = type;
  cursor_ = next;
  return true;
}

bool TokenizerImplUrl::Next(Token* token) {
  if (!valid_) return false;
  switch (state_) {
    case SPLIT_TOKENS:
      if (NextComponentToken(token)) return true;
      // The call that finds no more components hands out the first suffix itself, so no false
      // comes between the two series.
      state_ = SUFFIX;
      cursor_ = scheme_start_;
      current_component_idx_ = -1;
      return NextSuffixToken(token);
    case SUFFIX:
      return NextSuffixToken(token);
  }
  Log(kLogError, nullptr, "Unexpected state in TokenizerImplUrl");
  return false;
}

void TokenizerImplUrl::Rewind(const Token& token, size_t n) {
  if (!valid_) return;
  const char* target = token.text;
  if (target < text_ || target > text_end_) return;  // not a token of this text
  target = static_cast<size_t>(target - text_) <= n ? text_ : target - n;
  // Picks the first component that ends after the target, so a target in a gap such as "://" moves
  // on to the component behind it. A target past them all leaves the position as it was.
  int idx = 0;
  const int count = static_cast<int>(components_.size());
  while (idx < count && components_[idx].end <= target) ++idx;
  if (idx == count) return;
  // The components are handed out again from here, then the suffixes.
  state_ = SPLIT_TOKENS;
  current_component_idx_ = idx;
  cursor_ = components_[idx].begin;
  bool first = true;
  // Token starts are found by walking from the component's beginning, and the walk stops at the
  // first start at or after the target: in the path "/a/bc/de", a target at "c" lands on "de".
  while (NextTokenStart(first) && cursor_ < target) {
    first = false;
    AdvanceToTokenEnd();
  }
}

}  // namespace flisk
