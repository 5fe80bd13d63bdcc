// What a fatal log message does once the stack is dumped: break into an
// attached debugger, else abort.
#ifndef GEO_RENDER_KAVRI_BASE_BREAKHANDLER_H_
#define GEO_RENDER_KAVRI_BASE_BREAKHANDLER_H_

#include <cstddef>
#include <functional>

namespace kavri {
namespace port {

// The process-lifetime break handler, made on first use holding
// DefaultBreakHandler. Callers may assign another callable to it; an empty
// one lets fatal messages return. Null only after exit teardown.
std::function<void()>* GetBreakHandler();

void RestoreDefaultBreakHandler();

// Raises SIGINT when a debugger is attached, else calls abort().
void DefaultBreakHandler();

// Raises SIGINT when a debugger is attached (tested afresh).
void BreakIfDebuggerAttached();

// Whether "/proc/self/status" names a tracer.
bool IsDebuggerAttached();

// The test behind IsDebuggerAttached(): reads at most the first 100 bytes of
// the status file at `path`, makes the last byte read a terminator and looks
// for "TracerPid:\t" not followed by "0\n". A file that cannot be read counts
// as not traced.
bool IsTracedPerStatusFile(const char* path);

// The same test on `size` bytes already read (only the first 100 count).
bool IsTracedPerStatusText(const char* data, size_t size);

}  // namespace port
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_BREAKHANDLER_H_
