#include "ovra/strings/strcat.h"

namespace {

inline void AppendPiece(std::string* out, StringPiece p) {
  if (!p.empty()) out->append(p.data(), p.size());
}

}  // namespace

std::string StrConcatPieces(const StringPiece* pieces, size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += pieces[i].size();
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < count; ++i) AppendPiece(&out, pieces[i]);
  return out;
}

std::string StrConcat(StringPiece a, StringPiece b) {
  const StringPiece pieces[] = {a, b};
  return StrConcatPieces(pieces, 2);
}

std::string StrConcat(StringPiece a, StringPiece b, StringPiece c) {
  const StringPiece pieces[] = {a, b, c};
  return StrConcatPieces(pieces, 3);
}

std::string StrConcat(StringPiece a, StringPiece b, StringPiece c, StringPiece d) {
  const StringPiece pieces[] = {a, b, c, d};
  return StrConcatPieces(pieces, 4);
}

void StrAppendPieces(std::string* out, StringPiece a) { AppendPiece(out, a); }

void StrAppendPieces(std::string* out, StringPiece a, StringPiece b) {
  out->reserve(out->size() + a.size() + b.size());
  AppendPiece(out, a);
  AppendPiece(out, b);
}

void StrAppendPieces(std::string* out, StringPiece a, StringPiece b, StringPiece c) {
  out->reserve(out->size() + a.size() + b.size() + c.size());
  AppendPiece(out, a);
  AppendPiece(out, b);
  AppendPiece(out, c);
}

std::string StringFromPointerAndLength(const char* data, size_t length) {
  return data == nullptr ? std::string() : std::string(data, length);
}

void CopyPieceToString(StringPiece piece, std::string* out) {
  out->clear();
  AppendPiece(out, piece);
}

std::string BigEndian32String(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  return std::string(bytes, 4);
}
