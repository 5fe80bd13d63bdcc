// Whole-file reads and writes over a Syscalls. A failed write leaves nothing
// half-written behind: the in-place write removes its partial target, the
// atomic one its temporary file (and never touches the target before the
// rename).
#ifndef VZD_OFFLINE_COMMON_IO_FILE_UTIL_H_
#define VZD_OFFLINE_COMMON_IO_FILE_UTIL_H_

#include <stddef.h>

#include <string>

#include "offline/common/io/syscalls.h"
#include "offline/common/status.h"

namespace carmo_vzd_offline {
namespace common {

Status ReadFileToString(Syscalls& sys, const std::string& path, std::string* out);
Status WriteFile(Syscalls& sys, const std::string& path, const void* data, size_t size);
// Writes `path` + ".XXXXXX", flushes it, renames it over `path` and syncs the
// directory.
Status WriteFileAtomically(Syscalls& sys, const std::string& path, const void* data, size_t size);
// WriteFileAtomically, once more when it fails; the second attempt decides.
Status WriteFileAtomicallyWithRetry(Syscalls& sys, const std::string& path, const void* data,
                                    size_t size);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_FILE_UTIL_H_
