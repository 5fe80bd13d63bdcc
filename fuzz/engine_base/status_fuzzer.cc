// The status-file test of the debugger check on arbitrary file contents, read
// through a real file as the check reads it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_root.h"
#include "geo/render/kavri/base/breakhandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const bool from_text = kavri::port::IsTracedPerStatusText(text, size);

  // Only the first 100 bytes may matter.
  if (size > 100) {
    if (kavri::port::IsTracedPerStatusText(text, 100) != from_text) std::abort();
  }

  // The file round trip is slow; every eighth input takes it.
  if (size == 0 || (data[size - 1] & 7) != 0) return 0;
  static const std::string path = FuzzRoot("engine_base_status_fuzz") + "/status";
  static const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  if (kavri::port::IsTracedPerStatusFile(path.c_str()) != from_text) std::abort();
  return 0;
}
