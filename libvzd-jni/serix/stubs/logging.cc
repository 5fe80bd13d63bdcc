/*
 * Collects a log message piece by piece and passes it to one process-wide handler. The stream
 * operators append text to the message, and Finish then calls whichever handler is installed at
 * that moment. Aborting on FATAL is left to Finish, after the handler returns, so a replacement
 * handler cannot turn a fatal message into a harmless one.
 */
#include "serix/stubs/logging.h"

#include <stdio.h>
#include <stdlib.h>

#include <atomic>

#include "orvane/log.h"

namespace zentrik {
namespace serix {
namespace internal {

namespace {

// Indexed by LogLevel, so the order must match the enum's values 0 to 3.
const char* const kLevelNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
constexpr char kLogTag[] = "libserix-native";

std::atomic<RuntimeLogHandler> installed_handler{&DefaultRuntimeLogHandler};

// The format must fit T. The longest results, 64-bit integers, take 20 characters, well within the
// buffer.
template <typename T>
void AppendFormatted(std::string* out, const char* format, T value) {
  char buffer[128];
  snprintf(buffer, sizeof(buffer), format, value);
  out->append(buffer);
}

}  // namespace

void DefaultRuntimeLogHandler(LogLevel level, const char* file, int line,
                              const std::string& message) {
  std::string text = "[libserix ";
  text += kLevelNames[level];
  text += ' ';
  text += file;
  text += ':';
  AppendFormatted(&text, "%d", line);
  text += "] ";
  text += message;
  // Relies on the platform's priorities rising by one in the order of LogLevel: WARNING is info +
  // 1, FATAL info + 3.
  const int priority = ORVANE_LOG_INFO + level;
  __orvane_log_write(priority, kLogTag, text.c_str());
  fputs(text.c_str(), stderr);
  // Flushed here because abort, which follows for FATAL, need not flush streams.
  fflush(stderr);
  if (level == LOGLEVEL_FATAL) {
    __orvane_log_write(priority, kLogTag, "terminating.\n");
  }
}

RuntimeLogHandler SetRuntimeLogHandler(RuntimeLogHandler handler) {
  // Null is turned into the default before it is stored, so the stored pointer is never null and
  // Finish calls it without a test. The exchange is atomic: two concurrent callers each get the
  // handler they actually replaced.
  return installed_handler.exchange(handler != nullptr ? handler : &DefaultRuntimeLogHandler);
}

// Keeps the file pointer without copying the name, so it must outlive the message, as a string
// literal does.
RuntimeLogMessage::RuntimeLogMessage(LogLevel level, const char* file, int line)
    : level_(level), file_(file), line_(line) {}

RuntimeLogMessage& RuntimeLogMessage::operator<<(const std::string& value) {
  message_ += value;
  return *this;
}
// The text must be a non-null, terminated string, since the append reads up to the terminator.
RuntimeLogMessage& RuntimeLogMessage::operator<<(const char* value) {
  message_ += value;
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(char value) {
  message_ += value;
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(int value) {
  AppendFormatted(&message_, "%d", value);
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(unsigned int value) {
  AppendFormatted(&message_, "%u", value);
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(long value) {
  AppendFormatted(&message_, "%ld", value);
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(unsigned long value) {
  AppendFormatted(&message_, "%lu", value);
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(long long value) {
  AppendFormatted(&message_, "%lld", value);
  return *this;
}
RuntimeLogMessage& RuntimeLogMessage::operator<<(unsigned long long value) {
  AppendFormatted(&message_, "%llu", value);
  return *this;
}

void RuntimeLogMessage::Finish() {
  installed_handler.load()(level_, file_, line_, message_);
  if (level_ == LOGLEVEL_FATAL) abort();
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
