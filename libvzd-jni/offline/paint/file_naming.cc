/*
 * Turns resource keys into file names and back-checks such names, and holds the steps a file write
 * ends with. A key becomes padded Base32 text; data is first written under that name plus a
 * suffix, then CommitTemporaryFile renames it into place or deletes it. CopyStream feeds such a
 * write, and InflateExactly unpacks a stored stream whose plain size is known.
 */
#include "offline/paint/file_naming.h"

#include "offline/common/compression/compression.h"
#include "ovra/strings/base32.h"
#include "ovra/strings/path.h"
#include "serix/io/coded_stream.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;
using common::StatusOr;

namespace {

constexpr char kTemporarySuffix[] = ".tmp";

bool IsBase32Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); }

}  // namespace

StatusOr<std::string> FileNameForKey(const std::string& key) {
  if (key.empty()) return Status(common::kUnknown, 1010);
  std::string name;
  // The encoder cannot fail; 2/1011 names the case all the same.
  if (!EncodeBase32(key, &name)) return Status(common::kUnknown, 1011);
  return name;
}

std::string KeyText(const std::string& key) {
  std::string text;
  EncodeBase32(key, &text);
  return text;
}

bool IsKeyFileName(const std::string& name) {
  std::string text = name;
  // sizeof counts the closing NUL as well, hence the minus one: 4 characters.
  const size_t suffix = sizeof(kTemporarySuffix) - 1;
  if (text.size() > suffix && text.compare(text.size() - suffix, suffix, kTemporarySuffix) == 0) {
    text.resize(text.size() - suffix);
  }
  if (text.empty() || text.size() % 8 != 0) return false;
  size_t letters = 0;
  while (letters < text.size() && IsBase32Letter(text[letters])) ++letters;
  for (size_t i = letters; i < text.size(); ++i) {
    if (text[i] != '=') return false;
  }
  // The padding lengths a whole number of input bytes leaves in a block.
  const size_t pad = text.size() - letters;
  // Five bytes fill a block of 8 letters. A rest of 1, 2, 3 or 4 bytes gives 2, 4, 5 or 7 letters,
  // so 6, 4, 3 or 1 signs of padding; 2, 5 and 7 cannot occur.
  return pad == 0 || pad == 1 || pad == 3 || pad == 4 || pad == 6;
}

std::string TemporaryName(const std::string& name) { return name + kTemporarySuffix; }

bool RenameWithRetry(common::FileManager& files, const std::string& from, const std::string& to) {
  return files.Rename(from, to) || files.Rename(from, to);
}

Status CommitTemporaryFile(common::FileManager& files, const std::string& temporary,
                           const std::string& name, bool written, Status input_status,
                           int copy_failed_code, int rename_failed_code) {
  if (!written) {
    files.DeleteFile(temporary);
    // The input's own error says more than the general copy code, so it wins when both apply.
    if (!input_status.ok()) return input_status;
    return Status(common::kUnknown, copy_failed_code);
  }
  if (!RenameWithRetry(files, temporary, name)) {
    files.DeleteFile(temporary);
    return Status(common::kUnknown, rename_failed_code);
  }
  // The rename is done by now, so an error from the sync is returned with the new file already
  // under its final name.
  return files.SyncDirectory(std::string(PathDirname(name)));
}

bool CopyStream(zentrik::serix::io::ZeroCopyInputStream* input,
                zentrik::serix::io::ZeroCopyOutputStream* output) {
  zentrik::serix::io::CodedOutputStream coded(output);
  const void* data;
  int size;
  // Next() also returns false when the input fails, so a caller must check the input's status
  // after a true result.
  while (input->Next(&data, &size)) {
    coded.WriteRaw(data, size);
    if (coded.HadError()) return false;
  }
  return !coded.HadError();
}

bool InflateExactly(const char* stream, size_t length, uint32_t size, std::string* out) {
  if (size > common::MaxInflatedSize(length)) return false;
  // The exact-length check of the shared inflater wants the length in front.
  std::string prefixed;
  PutVarint32(&prefixed, size);
  prefixed.append(stream, length);
  return common::InflateLengthPrefixed(prefixed.data(), prefixed.size(), out);
}

}  // namespace paint
}  // namespace carmo_vzd_offline
