/*
 * Drives the logger and the check macros, then reads what they wrote from the captured platform
 * log and from stderr. Each test starts with the records discarded and the platform log's echo
 * off, so that stderr shows the logger's own echo. A failed check ends the process, so those cases
 * are death tests, and their failing calls sit in small functions whose operand names reappear in
 * the expected messages.
 */
#include "flisk/jni/core/log-util/logger.h"

#include <string>

#include "flisk/jni/core/log-util/check.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::AllOf;

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_platform::SetLogEcho(false);  // only our own echo reaches stderr
    // Taking the records discards them, so lines logged earlier do not count in this test.
    orvane_platform::TakeLogRecords();
  }
};

// Matches a record when priority, tag and text all agree.
auto Record(int priority, const std::string& tag, const std::string& text) {
  return AllOf(Field(&orvane_platform::LogRecord::priority, priority),
               Field(&orvane_platform::LogRecord::tag, tag),
               Field(&orvane_platform::LogRecord::text, text));
}

TEST_F(LoggerTest, DefaultTagGoesToPlatformLogOnly) {
  ASSERT_TRUE(LogEnabled(kLogDebug));
  ASSERT_TRUE(LogEnabled(kLogVerbose));
  EXPECT_FALSE(LogEnabled(1));  // below the minimum priority, verbose
  ::testing::internal::CaptureStderr();
  // A null tag is logged as "Flisk" and keeps the line off stderr.
  Log(kLogDebug, nullptr, "took %.3fms", 1.5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(orvane_platform::TakeLogRecords(), ElementsAre(Record(3, "Flisk", "took 1.500ms")));
}

TEST_F(LoggerTest, ExplicitTagEchoesWithPriorityLetterTagAndTime) {
  // Priorities 2, 3, 5 and 6 have their own letters; the others tried here, 1, 4 and 7, share U.
  struct Case {
    int priority;
    char letter;
  } cases[] = {{2, 'V'}, {3, 'D'}, {4, 'U'}, {5, 'W'}, {6, 'E'}, {7, 'U'}, {1, 'U'}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    Log(c.priority, "tagx", "value %d", 7);
    std::string echoed = ::testing::internal::GetCapturedStderr();
    // The whole echo has to match, for example "D(tagx) 12.345: value 7" and a newline.
    std::string pattern = std::string("^") + c.letter + "\\(tagx\\) [0-9]+\\.[0-9]{3}: value 7\n$";
    EXPECT_THAT(echoed, ::testing::MatchesRegex(pattern)) << c.priority;
  }
  // Log does not filter by itself: the line of priority 1 is recorded too, although LogEnabled(1)
  // is false.
  EXPECT_EQ(orvane_platform::TakeLogRecords().size(), 7u);
}

// The result depends on the path taken. Without a tag it is the platform log's answer, 6 for
// "abcdef"; with a tag it comes from the last write of the echo and says nothing about the length
// of the text.
TEST_F(LoggerTest, ResultIsThePlatformLogsOrTheEchoedNewlines) {
  // The platform stand-in answers with the length of the text it wrote.
  EXPECT_EQ(Log(kLogDebug, nullptr, "%s", "abcdef"), 6);
  ::testing::internal::CaptureStderr();
  int echoed = Log(kLogDebug, "tagx", "%s", "abcdef");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed, 1);  // fprintf of the final "\n"
}

TEST_F(LoggerTest, StringPrintfAppends) {
  std::string s = "x=";
  StringPrintf(&s, "%d", 42);
  EXPECT_EQ(s, "x=42");
  StringPrintf(&s, "%s", "");
  EXPECT_EQ(s, "x=42");
  // Long enough to show that the output is not cut to a small fixed buffer.
  std::string long_text(1000, 'a');
  StringPrintf(&s, "[%s]", long_text.c_str());
  EXPECT_EQ(s, "x=42[" + long_text + "]");
}

TEST_F(LoggerTest, NowSecondsIsMonotonic) {
  double a = NowSeconds();
  double b = NowSeconds();
  EXPECT_GT(a, 0.0);
  // Two readings in quick succession may be equal.
  EXPECT_GE(b, a);
}

using LoggerDeathTest = LoggerTest;

// The check prints its condition as source text, so renaming the parameter changes the message
// that the death test expects.
void FailPlainCheck(bool in_segmented_region_) { FLISK_CHECK(!in_segmented_region_); }

void FailCheckWithMessage(const char* cursor_) {
  FLISK_CHECK_MSG(cursor_ == nullptr, "cursor %s", "here");
}

// The operands' spelling is printed as well as their values. Called with 3, it also shows that the
// comparison is strict: 3 < 3 fails.
void FailCheckOp(int idx) {
  const int kMaxNumRulesPerRune = 3;
  FLISK_CHECK_LT(idx, kMaxNumRulesPerRune);
}

void FailCheckOpUnsigned(uint64_t a) { FLISK_CHECK_EQ(a, uint64_t{0}); }

TEST_F(LoggerDeathTest, CheckFailureLogsConditionAndEnds) {
  EXPECT_DEATH(FailPlainCheck(true),
               "E\\(check-fail\\) [0-9]+\\.[0-9]{3}: File .*logger_test\\.cc line [0-9]+: "
               "!in_segmented_region_\n");
}

TEST_F(LoggerDeathTest, CheckMessageIsASecondLine) {
  EXPECT_DEATH(FailCheckWithMessage("x"),
               "E\\(check-fail\\) [0-9.]+: File .* line [0-9]+: cursor_ == nullptr\n"
               "E\\(check-fail\\) [0-9]+\\.[0-9]{3}: cursor here\n");
}

TEST_F(LoggerDeathTest, CheckOpShowsBothValues) {
  EXPECT_DEATH(FailCheckOp(3), ": \\(idx\\) < \\(kMaxNumRulesPerRune\\) failed: 3 vs 3\n");
  // The largest uint64_t would print as -1 if the macro passed its operands through a signed type.
  EXPECT_DEATH(FailCheckOpUnsigned(18446744073709551615ull),
               ": \\(a\\) == \\(uint64_t\\{0\\}\\) failed: 18446744073709551615 vs 0\n");
}

// Each message appears twice, first in the platform log and then in the logger's echo. The
// platform echo is switched on inside the statement, which runs in the child process, so later
// tests do not see the change.
TEST_F(LoggerDeathTest, CheckFailureWritesToThePlatformLog) {
  // The platform stand-in echoes its records as "E/tag: text".
  EXPECT_DEATH(
      {
        orvane_platform::SetLogEcho(true);
        FailCheckWithMessage("x");
      },
      "E/check-fail: File .*logger_test\\.cc line [0-9]+: cursor_ == nullptr\n"
      "E\\(check-fail\\) [0-9.]+: File .* line [0-9]+: cursor_ == nullptr\n"
      "E/check-fail: cursor here\n"
      "E\\(check-fail\\) [0-9.]+: cursor here\n");
}

}  // namespace
}  // namespace flisk
