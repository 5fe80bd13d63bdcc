#include "offline/paint/stored_list.h"

#include "offline/common/io/file_util.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;

Status ReadStoredList(common::FileManager& files, common::Syscalls& sys, const std::string& name,
                      zentrik::serix::MessageLite* message, bool* parsed) {
  message->Clear();
  *parsed = true;
  if (!files.Exists(name)) return Status();
  std::string bytes;
  VZD_RETURN_IF_ERROR(common::ReadFileToString(sys, files.Resolve(name), &bytes));
  if (!message->ParseFromString(bytes)) {
    message->Clear();
    *parsed = false;
  }
  return Status();
}

Status WriteStoredList(common::FileManager& files, common::Syscalls& sys, const std::string& name,
                       const zentrik::serix::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  return common::WriteFileAtomicallyWithRetry(sys, files.Resolve(name), bytes.data(),
                                              bytes.size());
}

}  // namespace paint
}  // namespace carmo_vzd_offline
