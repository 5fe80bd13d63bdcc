/*
 * Decides whether a debugger traces this process and acts on the answer. IsDebuggerAttached() goes
 * from the status file through IsTracedPerStatusFile() to the text test, and DefaultBreakHandler()
 * uses it to choose between SIGINT and abort. The replaceable handler lives in one shared
 * std::function made on first use.
 */
#include "geo/render/kavri/base/breakhandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "geo/render/kavri/base/staticdeleter.h"

namespace kavri {
namespace port {
namespace {

constexpr size_t kStatusBytesRead = 100;
constexpr char kTracerKey[] = "TracerPid:\t";

std::atomic<std::function<void()>*> g_break_handler{nullptr};

}  // namespace

std::function<void()>* GetBreakHandler() {
  return base::GetProcessLifetimeObject(&g_break_handler, "std::function<void()>*", [] {
    return new std::function<void()>(DefaultBreakHandler);
  });
}

void RestoreDefaultBreakHandler() {
  std::function<void()>* handler = GetBreakHandler();
  // Assigns into the existing object, so pointers already taken from GetBreakHandler() stay valid.
  if (handler != nullptr) *handler = DefaultBreakHandler;
}

void DefaultBreakHandler() {
  if (IsDebuggerAttached()) {
    BreakIfDebuggerAttached();
  } else {
    std::abort();
  }
}

void BreakIfDebuggerAttached() {
  if (IsDebuggerAttached()) std::raise(SIGINT);
}

bool IsDebuggerAttached() { return IsTracedPerStatusFile("/proc/self/status"); }

bool IsTracedPerStatusText(const char* data, size_t size) {
  // With size 0 the index n - 1 below would wrap around.
  if (size == 0) return false;
  char buffer[kStatusBytesRead];
  const size_t n = size < kStatusBytesRead ? size : kStatusBytesRead;
  std::memcpy(buffer, data, n);
  buffer[n - 1] = '\0';  // the last byte read is not searched
  const char* found = std::strstr(buffer, kTracerKey);
  if (found == nullptr) return false;
  // sizeof counts the key's terminator, so 12 - 1 moves past the 11 key characters to the value.
  const char* value = found + sizeof(kTracerKey) - 1;
  // The terminator stops the comparison inside the buffer.
  return !(value[0] == '0' && value[1] == '\n');
}

bool IsTracedPerStatusFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[kStatusBytesRead];
  ssize_t n;
  // A signal can interrupt read() before any byte arrives; only that failure is retried.
  do {
    n = read(fd, buffer, sizeof(buffer));
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return false;
  return IsTracedPerStatusText(buffer, static_cast<size_t>(n));
}

}  // namespace port
}  // namespace kavri
