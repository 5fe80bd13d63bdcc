/*
 * Checks the failure path from report to exit hook: what is logged, in which order, and how often
 * the hook runs. Most report tests swap in a hook that counts its calls and takes the captured log
 * records, so a failure returns to the test instead of aborting it. The default hook does abort,
 * so it is tested in a death test's child process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/thread_checker.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

// Globals because ExitHook is a plain function pointer, which cannot carry a test's state.
std::vector<orvane_platform::LogRecord> g_records_at_hook;
int g_hook_calls = 0;

void RecordingHook() {
  ++g_hook_calls;
  // Taking the records here freezes what had been logged when the hook was called, and leaves the
  // capture empty so that a test can notice lines logged afterwards.
  g_records_at_hook = orvane_platform::TakeLogRecords();
}

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hook_calls = 0;
    g_records_at_hook.clear();
    previous_ = SetExitHook(&RecordingHook);
    orvane_platform::SetLogEcho(false);
    // Discards records left by earlier tests, which would otherwise be counted in this test's
    // first snapshot.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    orvane_platform::SetLogEcho(true);
    SetExitHook(previous_);
  }
  ExitHook previous_ = nullptr;
};

TEST_F(ErrorReportTest, LogsTheWholeTextThenCallsTheExitHookOnce) {
  ::testing::internal::CaptureStderr();
  // The newline splits the text into two platform records, of which only the first has the site
  // prefix. Standard error gets the same text in one piece, led by the severity name.
  RuntimeErrorImpl("texture format 9 unknown\nsecond line");
  const std::string standard_error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_hook_calls, 1);
  // Everything was written before the hook ran.
  ASSERT_EQ(g_records_at_hook.size(), 2u);
  EXPECT_EQ(g_records_at_hook[0].priority, 6);
  EXPECT_EQ(g_records_at_hook[0].tag, "Kavri");
  EXPECT_EQ(g_records_at_hook[0].text, "[engine/util/dbg/errors_internal:13] texture format 9 unknown");
  EXPECT_EQ(g_records_at_hook[1].text, "second line");
  // The hook emptied the capture, so a record found now would have been logged after it.
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  EXPECT_EQ(standard_error,
            "ERROR [engine/util/dbg/errors_internal:13] texture format 9 unknown\nsecond line\n");
}

TEST_F(ErrorReportTest, ExpectReportsOnlyFailures) {
  Expect(true, "listener != nullptr", "void f()", "engine/x/y.cc", 3);
  EXPECT_EQ(g_hook_calls, 0);
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  // The long path and the template signature show that the directory is cut off while the function
  // name is kept whole.
  Expect(false, "listener != nullptr", "void quillora::EventDispatch<T>::Add(T*)",
         "/src/engine/scene/event_dispatch.h", 41);
  EXPECT_EQ(g_hook_calls, 1);
  ASSERT_EQ(g_records_at_hook.size(), 1u);
  EXPECT_EQ(g_records_at_hook[0].text,
            "[engine/util/dbg/errors_internal:13] expected listener != nullptr in "
            "void quillora::EventDispatch<T>::Add(T*) at event_dispatch.h:41");
}

TEST_F(ErrorReportTest, ExpectMacroNamesTheCallingFunction) {
  // Keep this directly above the macro: QN_EXPECT reports the line it stands on, so anything put
  // between the two makes the expected number wrong.
  const int line = __LINE__ + 1;
  QN_EXPECT(1 + 1 == 3);
  ASSERT_EQ(g_hook_calls, 1);
  ASSERT_EQ(g_records_at_hook.size(), 1u);
  const std::string& text = g_records_at_hook[0].text;
  EXPECT_NE(text.find("expected 1 + 1 == 3 in "), std::string::npos) << text;
  EXPECT_NE(text.find("ExpectMacroNamesTheCallingFunction"), std::string::npos) << text;
  EXPECT_NE(text.find(" at errors_test.cc:" + std::to_string(line)), std::string::npos) << text;
}

TEST(FormatErrorLocationTest, KeepsOnlyTheLastPathComponent) {
  struct Row {
    const char* file;
    const char* expected;
  };
  // Both separators count, also mixed in one path, and a path that ends in one leaves an empty
  // name.
  const Row rows[] = {
      {"a/b/c.cc", "m in f() at c.cc:7"},
      {"a\\b\\c.cc", "m in f() at c.cc:7"},
      {"a/b\\c.cc", "m in f() at c.cc:7"},
      {"c.cc", "m in f() at c.cc:7"},
      {"dir/", "m in f() at :7"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatErrorLocation("m", "f()", r.file, 7), r.expected) << r.file;
  EXPECT_EQ(FormatErrorLocation("m", "f()", "x.cc", -2), "m in f() at x.cc:-2");
}

TEST(ExitHookDeathTest, DefaultHookLogsAndAborts) {
  // Null selects the default hook, and the child process of the death test below inherits that
  // setting.
  SetExitHook(nullptr);
  EXPECT_EQ(GetExitHook(), &DefaultExitHook);
  EXPECT_EXIT(RuntimeErrorImpl("broken"), ::testing::KilledBySignal(SIGABRT),
              "ERROR \\[engine/util/dbg/errors_internal:13\\] broken\n(.|\n)*"
              "ERROR \\[engine/util/dbg/errors_internal.cc:[0-9]+\\] exit called; no host exit hook "
              "installed, aborting\n");
}

TEST(ThreadCheckerTest, OtherThreadsPassTheCheckSilently) {
  orvane_platform::TakeLogRecords();
  ThreadChecker checker;
  checker.Check();
  std::thread other([&checker] { checker.Check(); });
  // Joined before the records are read, so the second thread's check has finished by then.
  other.join();
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

}  // namespace
}  // namespace quillora
