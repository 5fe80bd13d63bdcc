// Fuzz-only: ends the current input at a fatal check instead of ending the
// process. The readers under test stop at their fatal checks by design; the
// fuzzers look for what happens before one (reads outside the input, memory
// or time beyond its size, crashes).
//
// A fatal check logs its line, then calls abort(). Here SIGABRT jumps back
// to the start of the input. By then the logger has released its locks (the
// jump is never taken from inside a log sink); a jump after an abort that no
// fatal check announced is a real crash and is re-raised.
//
// What the jumped-over frames held is not freed: allocations made while the
// input runs are exempt from leak checks (normal paths are leak-checked by
// the unit tests), and the caller releases the files and mappings it knows.
#ifndef FUZZ_NELVO_FATAL_ESCAPE_H_
#define FUZZ_NELVO_FATAL_ESCAPE_H_

#include <setjmp.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "orvane/log_capture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NELVO_FUZZ_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NELVO_FUZZ_LSAN 1
#endif
#ifdef NELVO_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace nelvo_fuzz {

inline sigjmp_buf*& ActiveJump() {
  static sigjmp_buf* jump = nullptr;
  return jump;
}

inline struct sigaction& PreviousAbortAction() {
  static struct sigaction previous;
  return previous;
}

inline void OnAbort(int) {
  if (ActiveJump() != nullptr) siglongjmp(*ActiveJump(), 1);
  sigaction(SIGABRT, &PreviousAbortAction(), nullptr);
  raise(SIGABRT);
}

// Installed on the first input, after the fuzzing engine set its own
// handlers, which a real crash is handed back to.
inline void InstallAbortHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  orvane_platform::SetLogEcho(false);
  struct sigaction action = {};
  action.sa_handler = &OnAbort;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, &PreviousAbortAction());
}

inline bool LastRecordEndsAFatalCheck() {
  const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
  return !records.empty() && records.back().text == "terminating.\n";
}

// Runs `work`; true when it returned, false when a fatal check ended it.
template <class Work>
bool RunUntilFatal(Work work) {
  InstallAbortHandler();
  orvane_platform::TakeLogRecords();
  static sigjmp_buf env;
  if (sigsetjmp(env, 1) == 0) {
    ActiveJump() = &env;
#ifdef NELVO_FUZZ_LSAN
    __lsan_disable();
#endif
    work();
#ifdef NELVO_FUZZ_LSAN
    __lsan_enable();
#endif
    ActiveJump() = nullptr;
    return true;
  }
  ActiveJump() = nullptr;
#ifdef NELVO_FUZZ_LSAN
  __lsan_enable();
#endif
  if (!LastRecordEndsAFatalCheck()) {
    sigaction(SIGABRT, &PreviousAbortAction(), nullptr);
    abort();
  }
  return false;
}

}  // namespace nelvo_fuzz

#endif  // FUZZ_NELVO_FATAL_ESCAPE_H_
