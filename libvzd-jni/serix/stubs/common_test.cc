/*
 * Tests the runtime's base layer: run-once, logging, the version check and the mutex. Log tests
 * look at both outputs, the captured platform records and standard error, and swap handlers to see
 * who receives a message. Since the installed handler is process-wide, a test that replaces it
 * either puts the default back or does so inside a death test's child process. Paths that abort
 * are run as death tests for the same reason.
 */
#include "serix/stubs/common.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "orvane/log_capture.h"
#include "serix/stubs/logging.h"
#include "serix/testing/quiet_runtime.h"

namespace zentrik {
namespace serix {
namespace internal {
namespace {

std::atomic<int> runs{0};
void SlowInit() {
  // Gives the other threads a chance to arrive while the word is still 1, the state in which they
  // have to wait.
  std::this_thread::yield();
  runs.fetch_add(1);
}

TEST(RunOnceTest, RunsOnceAcrossThreadsAndEveryoneWaits) {
  static RunOnceWord word{0};
  std::vector<std::thread> threads;
  std::atomic<int> saw_done{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      RuntimeRunOnce(&word, &SlowInit);
      // Checked right after the call returns: a thread let through before the function finished
      // would read 0 and not be counted.
      if (runs.load() == 1) saw_done.fetch_add(1);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(saw_done.load(), 8);
  EXPECT_EQ(word.load(), 2u);
}

TEST(RuntimeLogTest, ErrorGoesToThePlatformLogAndStderrAndContinues) {
  // Drops records left by earlier tests, so that the count below covers this message alone.
  orvane_platform::TakeLogRecords();
  ::testing::internal::CaptureStderr();
  // Goes through four overloads of the stream operator: C string, int, char and unsigned long.
  SERIX_LOG(ERROR, "serix/message_lite", 121) << "value " << 42 << ' ' << 7ul;
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string line = "[libserix ERROR serix/message_lite:121] value 42 7";
  EXPECT_NE(err.find(line), std::string::npos);
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  // The handler adds the level to the platform's info priority, so ERROR, level 2, arrives as 6.
  EXPECT_EQ(records[0].priority, 6);
  EXPECT_EQ(records[0].tag, "libserix-native");
  EXPECT_EQ(records[0].text, line);
}

// Owns copies of the file name and text, because the message that supplies them is gone once the
// log statement ends.
struct HandledMessage {
  LogLevel level;
  std::string file;
  int line;
  std::string text;
};
std::vector<HandledMessage>& Handled() {
  static std::vector<HandledMessage> handled;
  return handled;
}
void RecordingHandler(LogLevel level, const char* file, int line, const std::string& message) {
  Handled().push_back({level, file, line, message});
}

TEST(RuntimeLogTest, AnInstalledHandlerTakesEveryMessageUntilTheDefaultIsBack) {
  orvane_platform::TakeLogRecords();
  Handled().clear();
  EXPECT_EQ(SetRuntimeLogHandler(&RecordingHandler), &DefaultRuntimeLogHandler);
  ::testing::internal::CaptureStderr();
  SERIX_LOG(WARNING, "serix/io/coded_stream", 9) << "first";
  SERIX_LOG(ERROR, "serix/message_lite", 121) << "second " << 2;
  // An installed handler replaces the default entirely: neither standard error nor the platform
  // log gets a line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  ASSERT_EQ(Handled().size(), 2u);
  EXPECT_EQ(Handled()[0].level, LOGLEVEL_WARNING);
  EXPECT_EQ(Handled()[0].file, "serix/io/coded_stream");
  EXPECT_EQ(Handled()[0].line, 9);
  EXPECT_EQ(Handled()[0].text, "first");
  EXPECT_EQ(Handled()[1].level, LOGLEVEL_ERROR);
  EXPECT_EQ(Handled()[1].text, "second 2");

  // Null puts the default back.
  EXPECT_EQ(SetRuntimeLogHandler(nullptr), &RecordingHandler);
  SERIX_LOG(ERROR, "serix/message_lite", 5) << "third";
  EXPECT_EQ(Handled().size(), 2u);
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "[libserix ERROR serix/message_lite:5] third");
}

void SilentHandler(LogLevel, const char*, int, const std::string&) {}

TEST(RuntimeLogDeathTest, FatalAbortsUnderAnInstalledHandler) {
  // The handler is installed in the child process, so the parent keeps its own. The pattern is
  // empty because SilentHandler prints nothing; what counts is that the process still dies.
  EXPECT_DEATH(
      {
        SetRuntimeLogHandler(&SilentHandler);
        SERIX_LOG(FATAL, "serix/arena", 1) << "stop";
      },
      "");
}

TEST(RuntimeLogTest, TheFuzzersHandlerLetsOnlyFatalLinesThrough) {
  struct Case {
    LogLevel level;
    size_t platform_lines;  // FATAL adds "terminating."
    std::string standard_error;
  } cases[] = {
      {LOGLEVEL_INFO, 0, ""},
      {LOGLEVEL_WARNING, 0, ""},
      {LOGLEVEL_ERROR, 0, ""},
      {LOGLEVEL_FATAL, 2, "[libserix FATAL serix/arena:1] stop"},
  };
  orvane_platform::SetLogEcho(false);  // standard error then holds the handler's own copy
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    orvane_platform::TakeLogRecords();
    ::testing::internal::CaptureStderr();
    // Calls the handler directly instead of logging. The abort belongs to the message's final
    // step, not to the handler, so even the FATAL case returns and can be checked.
    testing_support::DropRuntimeLogLine(c.level, "serix/arena", 1, "stop");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.standard_error);
    EXPECT_EQ(orvane_platform::TakeLogRecords().size(), c.platform_lines);
  }
  // The echo setting is shared by the process, so it is restored for the tests that follow.
  orvane_platform::SetLogEcho(true);
}

TEST(RuntimeLogDeathTest, FatalAborts) {
  EXPECT_DEATH(SERIX_LOG(FATAL, "serix/arena", 1) << "stop", "\\[libserix FATAL serix/arena:1\\] stop");
}

TEST(VersionTest, FormatsAndAcceptsItsOwnVersion) {
  EXPECT_EQ(VersionString(3002000), "3.2.0");
  EXPECT_EQ(VersionString(3003001), "3.3.1");
  // This binary runs with the weak default version; the expectations here and in the death test
  // below are built around 3002000.
  EXPECT_EQ(InstalledRuntimeVersion(), 3002000);
  CheckRuntimeVersion(3002000, 3002000, "ok.proto");
  CheckRuntimeVersion(3005000, 3001000, "newer_headers.proto");
}

TEST(VersionDeathTest, MismatchesAreFatal) {
  EXPECT_DEATH(CheckRuntimeVersion(3003000, 3003000, "a.proto"),
               "requires version 3\\.3\\.0 of the Merrowin runtime library, but the installed "
               "version is 3\\.2\\.0");
  // The minimum of 3001000 is met, so the first check passes; the second fails because headers
  // 3001000 are older than the installed 3002000.
  EXPECT_DEATH(CheckRuntimeVersion(3001000, 3001000, "b.proto"),
               "compiled against version 3\\.1\\.0 .*\\(Version verification failed in "
               "\"b\\.proto\"\\.\\)");
}

TEST(MutexTest, LockAndUnlock) {
  RuntimeMutex mutex;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 1000; ++j) {
        // Held for one increment at a time. Without it the four threads would race on a plain int
        // and could lose updates, ending below 4 * 1000.
        RuntimeMutexLock lock(&mutex);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4000);
  // Nothing is asserted: this just drives the list's creation and one append.
  RegisterShutdownFunction([] {});
}

}  // namespace
}  // namespace internal
}  // namespace serix
}  // namespace zentrik
