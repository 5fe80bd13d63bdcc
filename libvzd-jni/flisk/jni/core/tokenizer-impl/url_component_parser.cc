/*
 * Splits a URL by plain scans for its delimiters, with no check of what the parts contain.
 * ParseStandardUrl trims the text, takes the scheme, passes the slashes and hands the authority to
 * ParseAuthority, which leaves host and port to ParseServerInfo; ParsePath gets the rest. These
 * three helpers reset their outputs, so a part that is not found reads as absent.
 */
#include "flisk/jni/core/tokenizer-impl/url_component_parser.h"

namespace flisk {
namespace url {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and pass for control
// bytes.
bool IsControlOrSpace(char b) { return static_cast<unsigned char>(b) <= 0x20; }

bool IsSlash(char b) { return b == '/' || b == '\\'; }

bool EndsAuthority(char b) { return IsSlash(b) || b == ';' || b == '?' || b == '#'; }

bool ExtractSchemeInRange(const char* text, int32_t begin, int32_t end, Component* scheme) {
  while (begin < end && IsControlOrSpace(text[begin])) ++begin;
  if (begin == end) return false;
  for (int32_t i = begin; i < end; ++i) {
    if (text[i] == ':') {
      *scheme = MakeRange(begin, i);
      return true;
    }
  }
  return false;
}

// Host and port of the text after the user information.
void ParseServerInfo(const char* text, const Component& server, Component* host, Component* port) {
  host->reset();
  port->reset();
  if (server.len == 0) return;
  const int32_t end = server.end();
  // Colons inside a bracketed IPv6 address are not the port colon.
  int32_t ipv6_terminator = text[server.begin] == '[' ? end : -1;
  int32_t colon = -1;
  // The last colon counts. In "[a:b]:80" it comes after the bracket and starts the port; in
  // "[a:b]" it comes before, so the whole range is the host, as it is when the bracket never
  // closes.
  for (int32_t i = server.begin; i < end; ++i) {
    if (text[i] == ']') {
      ipv6_terminator = i;
    } else if (text[i] == ':') {
      colon = i;
    }
  }
  if (colon == -1 || colon < ipv6_terminator) {
    *host = server;
    return;
  }
  // With ":80" the host stays absent while the port is set.
  if (colon > server.begin) *host = MakeRange(server.begin, colon);
  *port = MakeRange(colon + 1, end);
}

void ParseAuthority(const char* text, const Component& authority, Parsed* parsed) {
  Component* username = &parsed->component(Parsed::USERNAME);
  Component* password = &parsed->component(Parsed::PASSWORD);
  username->reset();
  password->reset();
  if (authority.len == 0) {
    parsed->component(Parsed::HOST).reset();
    parsed->component(Parsed::PORT).reset();
    return;
  }
  const int32_t end = authority.end();
  int32_t at = -1;
  // Searching backwards finds the last "@", while the user name stops at the first colon:
  // "u:p@q@h" gives "u", "p@q" and the server "h".
  for (int32_t i = end - 1; i >= authority.begin; --i) {
    if (text[i] == '@') {
      at = i;
      break;
    }
  }
  Component server = authority;
  if (at != -1) {
    int32_t colon = authority.begin;
    while (colon < at && text[colon] != ':') ++colon;
    *username = MakeRange(authority.begin, colon);
    if (colon < at) *password = MakeRange(colon + 1, at);
    server = MakeRange(at + 1, end);
  }
  ParseServerInfo(text, server, &parsed->component(Parsed::HOST), &parsed->component(Parsed::PORT));
}

void ParsePath(const char* text, const Component& full_path, Parsed* parsed) {
  Component* path = &parsed->component(Parsed::PATH);
  Component* query = &parsed->component(Parsed::QUERY);
  Component* ref = &parsed->component(Parsed::REF);
  path->reset();
  query->reset();
  ref->reset();
  if (!full_path.is_valid()) return;
  const int32_t end = full_path.end();
  int32_t query_separator = -1;
  int32_t ref_separator = -1;
  // Ends at the first "#", so a "?" after it belongs to the fragment: "/p?a?b#c?d" gives "/p",
  // "a?b" and "c?d".
  for (int32_t i = full_path.begin; i < end && ref_separator == -1; ++i) {
    if (text[i] == '#') {
      ref_separator = i;
    } else if (text[i] == '?' && query_separator == -1) {
      query_separator = i;
    }
  }
  int32_t path_end = end;
  if (ref_separator != -1) {
    *ref = MakeRange(ref_separator + 1, end);
    path_end = ref_separator;
  }
  if (query_separator != -1) {
    *query = MakeRange(query_separator + 1, path_end);
    path_end = query_separator;
  }
  if (path_end > full_path.begin) *path = MakeRange(full_path.begin, path_end);
}

}  // namespace

void TrimUrl(const char* text, int32_t* begin, int32_t* end) {
  while (*begin < *end && IsControlOrSpace(text[*begin])) ++*begin;
  while (*end > *begin && IsControlOrSpace(text[*end - 1])) --*end;
}

bool ExtractScheme(const char* text, int32_t length, Component* scheme) {
  return ExtractSchemeInRange(text, 0, length, scheme);
}

void ParseStandardUrl(const char* text, int32_t length, Parsed* parsed) {
  int32_t begin = 0;
  int32_t end = length;
  TrimUrl(text, &begin, &end);

  Component* scheme = &parsed->component(Parsed::SCHEME);
  int32_t after_scheme = begin;
  if (ExtractSchemeInRange(text, begin, end, scheme)) {
    after_scheme = scheme->end() + 1;  // past the colon
  } else {
    scheme->reset();
  }

  // The number of slashes does not matter: none, two or three after the colon lead to the same
  // host.
  int32_t authority_begin = after_scheme;
  while (authority_begin < end && IsSlash(text[authority_begin])) ++authority_begin;
  int32_t authority_end = authority_begin;
  while (authority_end < end && !EndsAuthority(text[authority_end])) ++authority_end;

  ParseAuthority(text, MakeRange(authority_begin, authority_end), parsed);
  Component full_path;
  // Starts at the delimiter itself, so that ParsePath sees a leading "?" or "#" and the path keeps
  // its "/". With nothing left, the default range makes path, query and fragment absent.
  if (authority_end < end) full_path = MakeRange(authority_end, end);
  ParsePath(text, full_path, parsed);
}

}  // namespace url
}  // namespace flisk
