// The engine's error report path. A failed engine check is written to the log
// at ERROR and handed to the exit hook, which tells the host; control then
// returns to the caller, which decides whether to go on.
#ifndef ENGINE_UTIL_DBG_ERRORS_H_
#define ENGINE_UTIL_DBG_ERRORS_H_

#include <string>

namespace quillora {

// Reports one engine failure: logs `text` whole at ERROR (whatever the log
// gate says), then calls the exit hook once, then returns.
void RuntimeErrorImpl(const std::string& text);

// "<message> in <function> at <file name>:<line>", the file name being the
// part of the path after its last '/' or '\'.
std::string FormatErrorLocation(const std::string& message, const char* function,
                                const char* file, int line);

// When `condition` is false, reports "expected <expression>" with the
// location form through RuntimeErrorImpl; otherwise does nothing.
void Expect(bool condition, const char* expression, const char* function, const char* file,
            int line);

// A fatal engine failure: reports "<message> in <function> at <file>:<line>"
// through RuntimeErrorImpl, then ends the process with status 1.
[[noreturn]] void FatalErrorReport(const std::string& message, const char* function,
                                   const char* file, int line);

// The exit hook: how a failure reaches the host. The engine's JNI layer
// installs one that raises the Java exception "exit" once the current native
// call returns. Until one is installed, the default hook logs and aborts.
using ExitHook = void (*)();
// Installs `hook` (null restores the default) and returns the previous one.
ExitHook SetExitHook(ExitHook hook);
ExitHook GetExitHook();
void DefaultExitHook();

}  // namespace quillora

#define QN_EXPECT(condition) \
  ::quillora::Expect(static_cast<bool>(condition), #condition, __PRETTY_FUNCTION__, __FILE__, __LINE__)

#define QN_FATAL(message) ::quillora::FatalErrorReport(message, __PRETTY_FUNCTION__, __FILE__, __LINE__)

#endif  // ENGINE_UTIL_DBG_ERRORS_H_
