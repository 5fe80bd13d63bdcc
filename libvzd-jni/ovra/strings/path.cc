#include "ovra/strings/path.h"

#include <algorithm>

#include "ovra/strings/ascii_ctype.h"

bool IsAbsolutePath(StringPiece path) { return !path.empty() && path[0] == '/'; }

std::string JoinPath(const StringPiece* pieces, size_t count) {
  std::string out;
  bool started = false;
  for (size_t i = 0; i < count; ++i) {
    StringPiece piece = pieces[i];
    if (piece.empty()) continue;
    if (!started) {
      out.assign(piece.data(), piece.size());
      started = true;
      continue;
    }
    const bool out_slash = !out.empty() && out.back() == '/';
    const bool piece_slash = piece[0] == '/';
    if (out_slash && piece_slash) {
      piece.remove_prefix(1);
    } else if (!out_slash && !piece_slash) {
      out.push_back('/');
    }
    out.append(piece.data(), piece.size());
  }
  return out;
}

std::string JoinPathAllowAbsolute(const StringPiece* pieces, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const StringPiece piece = pieces[i];
    if (piece.empty()) continue;
    if (piece[0] == '/') {
      out.assign(piece.data(), piece.size());
      continue;
    }
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(piece.data(), piece.size());
  }
  return out;
}

std::pair<StringPiece, StringPiece> SplitPath(StringPiece path) {
  const size_t slash = path.rfind('/');
  if (slash == StringPiece::npos) return {StringPiece(), path};
  if (slash == 0) return {path.substr(0, 1), path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

StringPiece PathDirname(StringPiece path) { return SplitPath(path).first; }

std::string CleanPath(StringPiece path) {
  std::string out;
  size_t i = 0;
  const size_t n = path.size();
  if (n > 0 && path[0] == '/') {
    out.push_back('/');
    while (i < n && path[i] == '/') ++i;
  }
  const bool absolute = !out.empty();
  size_t floor = out.size();  // ".." never removes text below this
  while (i < n) {
    size_t end = i;
    while (end < n && path[end] != '/') ++end;
    const StringPiece component = path.substr(i, end - i);
    const bool slash_follows = end < n;
    if (component == ".") {
      // dropped
    } else if (component == "..") {
      if (out.size() == floor) {
        if (!absolute) {
          out.append("..");
          if (slash_follows) out.push_back('/');
          floor = out.size();
        }
      } else {
        // Remove the last component: back to just behind the previous '/'.
        size_t cut = out.size();
        if (cut > floor && out[cut - 1] == '/') --cut;
        while (cut > floor && out[cut - 1] != '/') --cut;
        out.resize(cut);
      }
    } else {
      out.append(component.data(), component.size());
      if (slash_follows) out.push_back('/');
    }
    i = end;
    while (i < n && path[i] == '/') ++i;
  }
  if (out.empty()) return ".";
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

void AsciiToLowerInPlace(std::string* s) {
  for (char& c : *s) c = ascii_tolower(c);
}

void AsciiToUpperInPlace(std::string* s) {
  for (char& c : *s) c = ascii_toupper(c);
}

int CaseInsensitivePieceCompare(StringPiece a, StringPiece b) {
  const size_t common = std::min(a.size(), b.size());
  const int r = CaseInsensitiveCompare(a.data(), b.data(), common);
  if (r != 0) return r < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
