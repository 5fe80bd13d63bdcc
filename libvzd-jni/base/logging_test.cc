/*
 * Exercises the logger's severity threshold, message layout, redirection, sinks, check macros and
 * raw logger. Messages flush in their destructors, so the tests end a message's statement or block
 * before looking at standard error, the platform records or a target string. Paths that abort run
 * as death tests, where a child process dies of SIGABRT and its standard error is matched. Tests
 * in the fixture run with the platform echo off, while the death tests outside it rely on the echo
 * being on.
 */
#include "base/logging.h"

#include <errno.h>
#include <signal.h>
#include <string.h>

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::KilledBySignal;

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this, echoed platform records would mix with the logger's own line in captured
    // standard error, and the exact comparisons would fail.
    orvane_platform::SetLogEcho(false);
    // The result is discarded on purpose: records left by earlier tests must not count towards
    // this one.
    orvane_platform::TakeLogRecords();
  }
  // Echo is process-wide state, and FatalWritesRecordsThenAborts matches echoed records, so it has
  // to be turned back on.
  void TearDown() override { orvane_platform::SetLogEcho(true); }
};

// The cases amount to severity + 4 clamped to 2..7: severity 2 gives 6, -1 gives 3, while 100
// stops at 7 and -50 at 2.
TEST_F(LoggingTest, PriorityOfSeverity) {
  const struct {
    int severity;
    int priority;
  } kCases[] = {{100, 7}, {4, 7}, {3, 7}, {2, 6}, {1, 5}, {0, 4}, {-1, 3}, {-2, 2}, {-50, 2}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.priority, LogPriorityOfSeverity(c.severity)) << "severity " << c.severity;
  }
}

TEST_F(LoggingTest, LowerSeveritiesWriteNothing) {
  for (int severity : {2, 1, 0, -1, -7}) {
    testing::internal::CaptureStderr();
    { LogMessage(__FILE__, __LINE__, severity).stream() << "dropped " << severity; }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(orvane_platform::TakeLogRecords().empty()) << severity;
  }
  LOG(ERROR) << "also dropped";
  LOG(INFO) << "also dropped";
  VLOG(2) << "also dropped";
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

// Severity 4 passes the write threshold but is not exactly FATAL, so output can be examined in
// this process without a death test. The tag is part of the standard-error line but a separate
// field of the platform record.
TEST_F(LoggingTest, SeverityAboveFatalIsWrittenWithoutTerminating) {
  testing::internal::CaptureStderr();
  { LogMessage("dir/sub/unit", 12, "native", 4).stream() << "x"; }
  EXPECT_EQ("native : unit:12 x\n", testing::internal::GetCapturedStderr());
  auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(7, records[0].priority);
  EXPECT_EQ("native", records[0].tag);
  EXPECT_EQ("unit:12 x\n", records[0].text);
}

TEST_F(LoggingTest, PathWithoutSlashIsItsOwnBaseName) {
  LogMessage a("unit.cc", 1, 2);
  EXPECT_STREQ("unit.cc", a.base_name());
  // The base name is what follows the last slash, so a trailing slash leaves it empty.
  LogMessage b("a/b/", 1, 2);
  EXPECT_STREQ("", b.base_name());
  LogMessage c("/x/y.cc", 1, 2);
  EXPECT_STREQ("y.cc", c.base_name());
}

TEST_F(LoggingTest, LinesTargetCollectsInsteadOfWriting) {
  // Both targets are declared outside the inner block because the message writes to them from its
  // destructor.
  std::vector<std::string> lines;
  std::string text;
  testing::internal::CaptureStderr();
  {
    // Severity 5 would normally be written, so the empty outputs below are due to the lines target
    // and not to the threshold.
    LogMessage m("p/q", 3, 5);
    m.set_lines_target(&lines);
    m.set_text_target(&text);
    m.stream() << "kept";
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_THAT(lines, testing::ElementsAre("q:3 kept\n"));
  EXPECT_EQ("", text);  // the lines target wins: nothing else happens
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(LoggingTest, TextTargetAndErrnoSuffix) {
  std::string text;
  testing::internal::CaptureStderr();
  {
    errno = ENOENT;
    LogMessage m("p/q", 3, 4);
    // Clearing errno after construction proves that the suffix uses the value saved by the
    // constructor, not the one current at the flush.
    errno = 0;
    m.set_append_errno(true);
    m.set_text_target(&text);
    m.stream() << "open";
  }
  std::string expected = "open: " + ErrnoDescription(ENOENT) + " [" + std::to_string(ENOENT) + "]";
  EXPECT_EQ(expected, text);
  EXPECT_EQ("native : q:3 " + expected + "\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(1u, orvane_platform::TakeLogRecords().size());
}

class RecordingSink : public LogSink {
 public:
  void Send(const LogSinkEntry& e) override {
    // Copies by explicit length into an owned string, so the entry's pointers need not outlive the
    // call.
    entries.push_back(std::string(e.message, e.message_len));
    severity = e.severity;
    line = e.line;
    base = e.base_filename;
    full = e.full_filename;
    order += "s";
  }
  void WaitUntilDelivered() override { order += "w"; }
  std::vector<std::string> entries;
  int severity = 0, line = 0;
  std::string base, full, order;
};

TEST_F(LoggingTest, SinksReceiveWrittenMessagesOnly) {
  RecordingSink sink;
  AddLogSink(&sink);
  testing::internal::CaptureStderr();
  { LogMessage("a/b.cc", 9, 2).stream() << "dropped"; }
  { LogMessage("a/b.cc", 9, 4).stream() << "sent"; }
  testing::internal::GetCapturedStderr();
  // The sink is a local, so it must be unregistered before the test returns; the message after
  // this also shows that removal takes effect.
  RemoveLogSink(&sink);
  { LogMessage("a/b.cc", 9, 4).stream() << "after removal"; }
  EXPECT_THAT(sink.entries, testing::ElementsAre("sent"));
  EXPECT_EQ(4, sink.severity);
  EXPECT_EQ(9, sink.line);
  EXPECT_EQ("b.cc", sink.base);
  EXPECT_EQ("a/b.cc", sink.full);
  // One delivered message gives one Send followed by one WaitUntilDelivered; the dropped and the
  // late message add nothing.
  EXPECT_EQ("sw", sink.order);
}

// The platform stand-in echoes each record as "<letter>/<tag>: <text>\n" on
// standard error, so the child's output shows priority, tag and text of both
// platform records and the standard-error line in between.
TEST(LoggingDeathTest, FatalWritesRecordsThenAborts) {
  // The blank line in the expected text arises because the record already ends in a newline and
  // the echo adds another. The platform record precedes the standard-error line, and a second
  // record announces the abort.
  EXPECT_EXIT({ LogMessage("dir/sub/unit", 12, "native", 3).stream() << "x"; },
              KilledBySignal(SIGABRT),
              HasSubstr("F/native: unit:12 x\n\nnative : unit:12 x\nF/native: terminating.\n"));
}

// Two separate matches avoid spelling out the line number between file name and text, which shifts
// whenever this file is edited.
TEST(LoggingDeathTest, LogFatalMacro) {
  EXPECT_EXIT(LOG(FATAL) << "boom " << 7, KilledBySignal(SIGABRT),
              HasSubstr("logging_test.cc:"));
  EXPECT_EXIT(LOG(FATAL) << "boom " << 7, KilledBySignal(SIGABRT), HasSubstr(" boom 7\n"));
}

// Any nonzero result makes the comparison with 0 fail; the pointer parameter lets the cases pass
// both NULL and nullptr.
int Fails(const void*) { return 22; }

TEST(LoggingDeathTest, CheckTexts) {
  const struct {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so each failing check can sit
    // in the table and run only inside its own child process.
    void (*fail)();
    const char* text;
  } kCases[] = {
      {"check", [] { CHECK(1 + 1 == 3) << "extra " << 5; }, "Check failed: 1 + 1 == 3 extra 5\n"},
      {"check_eq with NULL", [] { CHECK_EQ(0, Fails(NULL)); },
       "Check failed: 0 == Fails(__null) \n"},
      {"check_ne", [] { CHECK_NE(2, 2); }, "Check failed: 2 != 2 \n"},
      {"check_lt", [] { CHECK_LT(3, 2); }, "Check failed: 3 < 2 \n"},
      {"check_le", [] { CHECK_LE(3, 2); }, "Check failed: 3 <= 2 \n"},
      {"check_gt", [] { CHECK_GT(2, 3) << "x"; }, "Check failed: 2 > 3 x\n"},
      {"check_ge", [] { CHECK_GE(2, 3); }, "Check failed: 2 >= 3 \n"},
      {"check_at", [] { CHECK_AT("util/cache/simple-lru-cache", 744, false) << ": y"; },
       "native : simple-lru-cache:744 Check failed: false : y\n"},
      {"check_eq_at", [] { CHECK_EQ_AT("base/port/mutex", 109, 0, Fails(nullptr)); },
       "native : mutex:109 Check failed: 0 == Fails(nullptr) \n"},
  };
  // A check with nothing streamed still ends in a space before the newline, which is why several
  // expected texts end in " \n".
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.fail(), KilledBySignal(SIGABRT), HasSubstr(c.text));
  }
}

TEST(CheckTest, PassingChecksDoNothing) {
  int evaluated = 0;
  // The side effect counts evaluations: a macro that evaluated its operand twice on success would
  // leave more than 2 at the end.
  CHECK(++evaluated == 1) << "never";
  CHECK_EQ(2, ++evaluated);
  CHECK_LT(1, 2);
  // This depends on the check expanding to a single ?: expression; an expansion containing its own
  // if would capture the else below.
  if (evaluated == 2)
    CHECK(true) << "an unbraced if takes a check without a dangling else";
  else
    ADD_FAILURE() << "the else belongs to the if";
  EXPECT_EQ(2, evaluated);
}

TEST(ErrnoDescriptionTest, Texts) {
  // EINTR differs from the number being described, so an overwritten errno would show.
  errno = EINTR;
  EXPECT_EQ(strerror(ENOENT), ErrnoDescription(ENOENT));
  EXPECT_EQ(EINTR, errno);
  // A number without a name: the platform's own text for it.
  std::string unknown = ErrnoDescription(123456);
  EXPECT_THAT(unknown, HasSubstr("123456"));
  EXPECT_LE(unknown.size(), 99u);
}

TEST(LogRawTest, LowSeverityWritesNothing) {
  testing::internal::CaptureStderr();
  LogRaw(2, "a/b/c.cc", 7, "hello %d", 5);
  LogRaw(-1, "a/b/c.cc", 7, "hello %d", 5);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// Severity 4 is high enough to write but does not abort. The two outputs join directly because the
// raw logger adds no newline, and a path without a slash is shown whole.
TEST(LogRawTest, PrefixAndTextWithoutNewline) {
  testing::internal::CaptureStderr();
  LogRaw(4, "a/b/c.cc", 7, "hello %d", 5);
  LogRaw(4, "plain", 8, "%s", "!");
  EXPECT_EQ("[c.cc : 7] RAW: hello 5[plain : 8] RAW: !", testing::internal::GetCapturedStderr());
}

// The rfind with position 0 is a prefix test. Size is compared too, since the terminating zero
// byte is written along with the text and must be the last of the 1024.
MATCHER(IsExactly1024BytesEndingInZero, "") {
  return arg.size() == 1024 && arg.back() == '\0' && arg.rfind("[c.cc : 7] RAW: ", 0) == 0;
}

TEST(LogRawDeathTest, OverflowingFatalWritesExactly1024BytesAndAborts) {
  // Far more than fits: the 16-character prefix and the final zero leave room for 1007 of the 3000
  // characters.
  std::string long_text(3000, 'z');
  EXPECT_EXIT(LogRaw(3, "a/b/c.cc", 7, "%s", long_text.c_str()), KilledBySignal(SIGABRT),
              IsExactly1024BytesEndingInZero());
}

TEST(LogRawDeathTest, RawCheckText) {
  EXPECT_EXIT(RAW_CHECK_AT("base/port/get_current_time_posix", 15, 1 == 2, "Failed to read."),
              KilledBySignal(SIGABRT),
              HasSubstr("[get_current_time_posix : 15] RAW: Check 1 == 2 failed: Failed to read."));
}

}  // namespace

namespace {

// Failed checks and LOG(FATAL) do not return, so no value is needed after them.
int NoReturnAfterFatal(int x) {
  if (x > 0) return x;
  // Control must not run off the end of a function returning int. The [[noreturn]] destructor of
  // the fatal temporary ends this path, so no return statement follows.
  LOG(FATAL) << "negative";
}

int NoReturnAfterCheck(int x) {
  if (x > 0) return x;
  // Here the fatal temporary sits in one arm of a ?: expression, so the path ends only because the
  // condition is constantly false.
  CHECK(false) << "negative";
}

TEST(LoggingDeathTest, FatalPathsDoNotReturn) {
  // Positive arguments return before reaching the fatal statement, so these calls can run in the
  // test process itself.
  EXPECT_EQ(3, NoReturnAfterFatal(3));
  EXPECT_EQ(4, NoReturnAfterCheck(4));
  EXPECT_EXIT(NoReturnAfterFatal(-1), KilledBySignal(SIGABRT), HasSubstr(" negative\n"));
  EXPECT_EXIT(NoReturnAfterCheck(-1), KilledBySignal(SIGABRT),
              HasSubstr("Check failed: false negative\n"));
}

}  // namespace
