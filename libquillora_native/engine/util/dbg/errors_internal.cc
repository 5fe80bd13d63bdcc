/*
 * Turns an engine failure into one log message followed by one call of a process-wide exit hook.
 * Failed checks and fatal errors both put their location into the text and meet in
 * RuntimeErrorImpl, so the log prefix is the same for both. If the hook returns, a failed check
 * goes back to its caller, while a fatal error still ends the process.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "geo/render/kavri/base/logging.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace {

// The report site, as the engine spells it.
constexpr char kReportFile[] = "engine/util/dbg/errors_internal";
constexpr int kReportLine = 13;

// Constant-initialized, so a failure during another file's static initialization already finds a
// hook.
std::atomic<ExitHook> g_exit_hook{&DefaultExitHook};

}  // namespace

void RuntimeErrorImpl(const std::string& text) {
  // The temporary dies at the end of this statement, which completes the message before the hook
  // runs; a hook that aborts would otherwise lose it.
  kavri::base::LogMessage(kReportFile, kReportLine, kavri::port::kError).stream() << text;
  GetExitHook()();
}

std::string FormatErrorLocation(const std::string& message, const char* function,
                                const char* file, int line) {
  const char* name = file != nullptr ? file : "";
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  // The message is an argument, not the format, so a % in a checked expression such as n % 2 == 0
  // prints as it stands.
  return StringPrintf("%s in %s at %s:%i", message.c_str(), function != nullptr ? function : "",
                      name, line);
}

void FatalErrorReport(const std::string& message, const char* function, const char* file,
                      int line) {
  RuntimeErrorImpl(FormatErrorLocation(message, function, file, line));
  std::exit(1);
}

void Expect(bool condition, const char* expression, const char* function, const char* file,
            int line) {
  if (condition) return;
  RuntimeErrorImpl(FormatErrorLocation(
      StringPrintf("expected %s", expression != nullptr ? expression : ""), function, file, line));
}

ExitHook SetExitHook(ExitHook hook) {
  return g_exit_hook.exchange(hook != nullptr ? hook : &DefaultExitHook);
}

ExitHook GetExitHook() { return g_exit_hook.load(); }

void DefaultExitHook() {
  // Logs directly, because RuntimeErrorImpl would call this hook again without end.
  QN_LOG(kLogCategoryError, "exit called; no host exit hook installed, aborting");
  std::abort();
}

}  // namespace quillora
