// The whole-file messages of the tile store's first root: read once, written
// whole and atomically.
#ifndef VZD_OFFLINE_PAINT_STORED_LIST_H_
#define VZD_OFFLINE_PAINT_STORED_LIST_H_

#include <string>

#include "offline/common/io/file_manager.h"
#include "offline/common/status.h"
#include "serix/message_lite.h"

namespace carmo_vzd_offline {
namespace paint {

// An absent file leaves `message` clear. A read error is returned; bytes that
// do not parse clear `message` and set *parsed false.
common::Status ReadStoredList(common::FileManager& files, common::Syscalls& sys,
                              const std::string& name, zentrik::serix::MessageLite* message,
                              bool* parsed);
common::Status WriteStoredList(common::FileManager& files, common::Syscalls& sys,
                               const std::string& name, const zentrik::serix::MessageLite& message);

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_STORED_LIST_H_
