#include "geo/render/kavri/base/logging.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "geo/render/kavri/base/breakhandler.h"
#include "geo/render/kavri/base/stacktrace.h"
#include "geo/render/kavri/base/staticdeleter.h"

namespace kavri {
namespace base {
namespace {

// Both mutexes are initialised statically; their destruction is registered at
// load, the log mutex first, so the log-site mutex is destroyed first.
pthread_mutex_t g_log_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_log_site_mutex = PTHREAD_MUTEX_INITIALIZER;

struct StaticMutexDestroyer {
  explicit StaticMutexDestroyer(pthread_mutex_t* m) : mutex(m) {}
  ~StaticMutexDestroyer() { pthread_mutex_destroy(mutex); }
  pthread_mutex_t* mutex;
};
const StaticMutexDestroyer g_log_mutex_destroyer(&g_log_mutex);
const StaticMutexDestroyer g_log_site_mutex_destroyer(&g_log_site_mutex);

class MutexLock {
 public:
  explicit MutexLock(pthread_mutex_t* m) : mutex_(m) { pthread_mutex_lock(mutex_); }
  ~MutexLock() { pthread_mutex_unlock(mutex_); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  pthread_mutex_t* mutex_;
};

std::atomic<std::set<std::string>*> g_logged_sites{nullptr};

void WriteThrough(port::LogEntryWriter* writer, port::LogSeverity severity,
                  const std::string& text) {
  // No writer is left only after exit teardown: write as the default would.
  if (writer != nullptr) {
    writer->Write(severity, text);
  } else {
    port::WriteToPlatformLog(severity, text);
  }
}

}  // namespace

LogMessage::LogMessage(const char* file, int line, port::LogSeverity severity)
    : severity_(severity) {
  stream_ << "[" << (file != nullptr ? file : "") << ":" << line << "] ";
}

LogMessage::~LogMessage() {
  {
    MutexLock lock(&g_log_mutex);
    WriteThrough(port::GetLogEntryWriter(), severity_, stream_.str());
  }
  if (severity_ == port::kFatal) HandleFatalMessage(severity_);
}

void HandleFatalMessage(port::LogSeverity severity) {
  {
    MutexLock lock(&g_log_mutex);
    StackTrace trace;
    WriteThrough(port::GetDefaultLogEntryWriter(), severity,
                 "Dumping stack:\n" + trace.ToString() + "\n");
  }
  std::function<void()>* handler = port::GetBreakHandler();
  if (handler == nullptr) {
    port::DefaultBreakHandler();  // exit teardown destroyed the handler
  } else if (*handler) {
    (*handler)();
  }
}

std::set<std::string>* GetLoggedSites() {
  return GetProcessLifetimeObject(&g_logged_sites, "std::set<std::string>*",
                                  [] { return new std::set<std::string>; });
}

bool MarkLogSite(const char* file, int line) {
  std::string site = std::string(file != nullptr ? file : "") + ":" + std::to_string(line);
  MutexLock lock(&g_log_site_mutex);
  std::set<std::string>* sites = GetLoggedSites();
  if (sites == nullptr) return false;  // after exit teardown every site logs
  return !sites->insert(std::move(site)).second;
}

void NewLogOnceMessage(std::unique_ptr<LogMessage>* owner, const char* file, int line,
                       port::LogSeverity severity) {
  if (!MarkLogSite(file, line)) owner->reset(new LogMessage(file, line, severity));
}

std::ostream& LogOnceStream(const std::unique_ptr<LogMessage>& owner) {
  return owner ? owner->stream() : GetNullLogStream();
}

void EndLogOnceMessage(std::unique_ptr<LogMessage>* owner) { owner->reset(); }

std::ostream& GetNullLogStream() {
  // No buffer, so the stream is in the failed state and drops everything.
  // Made on first use: other units' static initialisers may log once.
  static std::ostream null_stream(nullptr);
  return null_stream;
}

void CreateLoggingSingletons() {
  GetLoggedSites();
  port::GetDefaultLogEntryWriter();
  port::RestoreDefaultBreakHandler();
}

}  // namespace base
}  // namespace kavri
