// Arithmetic on '/'-separated path names, and ASCII case changes.
#ifndef VZD_OVRA_STRINGS_PATH_H_
#define VZD_OVRA_STRINGS_PATH_H_

#include <stddef.h>

#include <string>
#include <utility>

#include "ovra/strings/stringpiece.h"

bool IsAbsolutePath(StringPiece path);

// Joins with exactly one '/' at each seam, skipping empty pieces. A piece that
// begins with '/' does not restart the path.
std::string JoinPath(const StringPiece* pieces, size_t count);
inline std::string JoinPath(StringPiece a, StringPiece b) {
  const StringPiece pieces[] = {a, b};
  return JoinPath(pieces, 2);
}
// As JoinPath, except that an absolute piece replaces everything before it.
std::string JoinPathAllowAbsolute(const StringPiece* pieces, size_t count);
inline std::string JoinPathAllowAbsolute(StringPiece a, StringPiece b) {
  const StringPiece pieces[] = {a, b};
  return JoinPathAllowAbsolute(pieces, 2);
}

// (directory, base name), split at the last '/'; "/file" gives ("/", "file").
std::pair<StringPiece, StringPiece> SplitPath(StringPiece path);
StringPiece PathDirname(StringPiece path);

// Removes ".", resolves ".." lexically (never above an absolute root; kept at
// the front of a relative path), collapses repeated slashes and drops a
// trailing one. The empty path becomes ".".
std::string CleanPath(StringPiece path);

void AsciiToLowerInPlace(std::string* s);
void AsciiToUpperInPlace(std::string* s);

// Compares without regard to ASCII case; on a common prefix the shorter one
// orders first. Returns -1, 0 or 1.
int CaseInsensitivePieceCompare(StringPiece a, StringPiece b);

#endif  // VZD_OVRA_STRINGS_PATH_H_
