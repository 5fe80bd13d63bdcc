/*
 * Supplies the default for aliased writes, which logs at FATAL level, so a stream that reports
 * aliasing support has to override it.
 */
#include "serix/io/zero_copy_stream.h"

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {
namespace io {

bool ZeroCopyOutputStream::WriteAliased(const void*, int) {
  SERIX_LOG(FATAL, "serix/io/zero_copy_stream", 50)
      << "This ZeroCopyOutputStream doesn't support aliasing. Reaching here "
         "usually means a ZeroCopyOutputStream implementation bug.";
  return false;
}

}  // namespace io
}  // namespace serix
}  // namespace zentrik
