// How the tile store names its files after their keys, replaces files,
// copies a stream into a file and inflates what it stored.
#ifndef VZD_OFFLINE_PAINT_FILE_NAMING_H_
#define VZD_OFFLINE_PAINT_FILE_NAMING_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "offline/common/io/file_manager.h"
#include "offline/common/statusor.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace paint {

// The Base32 text of the key bytes, '=' padded. An empty key is 2/1010.
common::StatusOr<std::string> FileNameForKey(const std::string& key);
// The same text, for diagnostics only.
std::string KeyText(const std::string& key);
// Whether `name` is a text FileNameForKey can make, with or without the
// temporary suffix.
bool IsKeyFileName(const std::string& name);
std::string TemporaryName(const std::string& name);
// The file manager's rename, once more when the first attempt fails.
bool RenameWithRetry(common::FileManager& files, const std::string& from, const std::string& to);
// Ends the write of `temporary`, which holds the copy of a download: when
// `written` is false it is deleted and the input's error returned, else
// `copy_failed_code`; otherwise it is renamed over `name` (2/`rename_failed_code`
// when that fails twice, the temporary deleted) and the directory synced.
common::Status CommitTemporaryFile(common::FileManager& files, const std::string& temporary,
                                   const std::string& name, bool written,
                                   common::Status input_status, int copy_failed_code,
                                   int rename_failed_code);
// Writes every buffer of `input` raw to `output`: true when the input ended,
// false as soon as the output fails.
bool CopyStream(zentrik::serix::io::ZeroCopyInputStream* input,
                zentrik::serix::io::ZeroCopyOutputStream* output);

// Inflates `stream` into exactly `size` bytes; false when it does not,
// and before anything is allocated when no stream of its length could.
bool InflateExactly(const char* stream, size_t length, uint32_t size, std::string* out);

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_FILE_NAMING_H_
