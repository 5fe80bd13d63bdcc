// Concatenation of byte pieces into new or existing strings, reserving the
// final length once.
#ifndef VZD_OVRA_STRINGS_STRCAT_H_
#define VZD_OVRA_STRINGS_STRCAT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ovra/strings/stringpiece.h"

std::string StrConcat(StringPiece a, StringPiece b);
std::string StrConcat(StringPiece a, StringPiece b, StringPiece c);
std::string StrConcat(StringPiece a, StringPiece b, StringPiece c, StringPiece d);
std::string StrConcatPieces(const StringPiece* pieces, size_t count);

void StrAppendPieces(std::string* out, StringPiece a);
void StrAppendPieces(std::string* out, StringPiece a, StringPiece b);
void StrAppendPieces(std::string* out, StringPiece a, StringPiece b, StringPiece c);

// The bytes at pointer, or the empty string for a null pointer.
std::string StringFromPointerAndLength(const char* data, size_t length);
// Replaces the contents of *out with the piece.
void CopyPieceToString(StringPiece piece, std::string* out);
// Four bytes: the value in big-endian order.
std::string BigEndian32String(int32_t value);

#endif  // VZD_OVRA_STRINGS_STRCAT_H_
