// The lines that engine log sites produce, on the platform log and on
// standard error, for every form of message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/dbg/log.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "geo/render/kavri/base/logging.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

using kavri::base::LogMessage;
namespace port = kavri::port;

// One expected platform record. In the table, priority 4 goes with INFO and unknown severities, 5
// with WARNING, 6 with ERROR and 7 with DFATAL.
struct Line {
  int priority;
  std::string text;
};

// One logging action and its full output on both channels. The platform log is compared record by
// record, standard error as one string, and a silent site has no records and an empty string.
struct LogCase {
  std::string name;
  std::function<void()> log;
  std::vector<Line> platform_lines;  // all with the tag "Kavri"
  std::string standard_error;
};

// The pointer is new on each call, so the memory that this site has already logged lies outside
// this function. The table calls it twice: the first call must log and the second must not, so no
// other test may call it earlier in the same process.
void LogOnceSite() {
  std::unique_ptr<LogMessage> once;
  kavri::base::NewLogOnceMessage(&once, "geo/render/kavri/portgfx/glcontext", 88, port::kWarning);
  kavri::base::LogOnceStream(once) << "no visual";
  kavri::base::EndLogOnceMessage(&once);
}

class LogLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_platform::SetLogEcho(false);  // standard error then holds only our own copies
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override { orvane_platform::SetLogEcho(true); }
};

TEST_F(LogLinesTest, LineFormsTable) {
  // Lengths on both sides of the step to the long formatting path, and one far beyond it. Each has
  // its own letter, and the longest is logged with a closing "!" so that a lost tail would show.
  const std::string k1023(1023, 'x');
  const std::string k1024(1024, 'y');
  const std::string k5000(5000, 'z');
  // Set by the QN_LOG rows when they run and read by with_line afterwards. Each of those rows
  // assigns it on the same source line as its macro, so both see the same __LINE__; splitting such
  // a line breaks the row.
  int line = 0;
  // The path as SitePath leaves it, without the root directory.
  const std::string here = "engine/util/dbg/log_lines_test.cc:";

  // Rows run from top to bottom, which the two log-once rows depend on. The platform log gets one
  // record per line of text, with the prefix on the first only. Standard error gets the severity
  // name, the prefix and the text unsplit, plus one newline; that is why "done\n" ends with two
  // newlines there but gives a single platform record.
  const std::vector<LogCase> cases = {
      {"file and line prefix",
       [] { LogMessage("engine/scene/scene_graph", 42, port::kInfo).stream() << "added " << 3; },
       {{4, "[engine/scene/scene_graph:42] added 3"}},
       "INFO [engine/scene/scene_graph:42] added 3\n"},
      {"header site path",
       [] { LogMessage("./geo/render/kavri/base/weakreferent", 272, port::kError).stream() << "x"; },
       {{6, "[./geo/render/kavri/base/weakreferent:272] x"}},
       "ERROR [./geo/render/kavri/base/weakreferent:272] x\n"},
      {"two newlines give an empty line",
       [] { LogMessage("f", 1, port::kWarning).stream() << "one\n\ntwo"; },
       {{5, "[f:1] one"}, {5, ""}, {5, "two"}},
       "WARNING [f:1] one\n\ntwo\n"},
      {"a final newline gives no empty line",
       [] { LogMessage("f", 2, port::kError).stream() << "done\n"; },
       {{6, "[f:2] done"}},
       "ERROR [f:2] done\n\n"},
      {"several lines",
       [] { LogMessage("f", 3, port::kInfo).stream() << "a\nb\nc"; },
       {{4, "[f:3] a"}, {4, "b"}, {4, "c"}},
       "INFO [f:3] a\nb\nc\n"},
      {"DFATAL is logged as fatal and goes on",
       [] { LogMessage("f", 4, port::kDFatal).stream() << "odd"; },
       {{7, "[f:4] odd"}},
       "DFATAL [f:4] odd\n"},
      {"unknown severity 7",
       [] { LogMessage("f", 5, static_cast<port::LogSeverity>(7)).stream() << "u"; },
       {{4, "[f:5] u"}},
       "<Unknown severity> [f:5] u\n"},
      {"unknown severity -1",
       [] { LogMessage("f", 6, static_cast<port::LogSeverity>(-1)).stream() << "v"; },
       {{4, "[f:6] v"}},
       "<Unknown severity> [f:6] v\n"},
      {"engine error site",
       [&] { line = __LINE__; QN_LOG(kLogCategoryError, "bad %d", 5); },
       {{6, "@[" + here + "@] bad 5"}},
       "@ERROR [" + here + "@] bad 5\n"},
      {"engine warning site",
       [&] { line = __LINE__; QN_LOG(kLogCategoryWarning, "odd %s", "size"); },
       {{5, "@[" + here + "@] odd size"}},
       "@WARNING [" + here + "@] odd size\n"},
      {"error and informational bits log at ERROR",
       [&] { line = __LINE__; QN_LOG(kLogCategoryError | kLogCategoryRendering, "both"); },
       {{6, "@[" + here + "@] both"}},
       "@ERROR [" + here + "@] both\n"},
      {"informational site is silent",
       [] { QN_LOG(kLogCategoryCamera, "camera %d", 1); },
       {},
       ""},
      {"informational site of another area is silent",
       [] { QN_LOG(kLogCategoryEngine, "engine"); },
       {},
       ""},
      {"run-time category warning",
       [] { LogForCategory(kLogCategoryWarning | kLogCategoryCamera, "w %s", "x"); },
       {{5, "[engine/util/dbg/log:62] w x"}},
       "WARNING [engine/util/dbg/log:62] w x\n"},
      {"run-time category error",
       [] { LogForCategory(kLogCategoryError | kLogCategoryWarning, "e"); },
       {{6, "[engine/util/dbg/log:62] e"}},
       "ERROR [engine/util/dbg/log:62] e\n"},
      {"run-time informational category is silent",
       [] { LogForCategory(kLogCategoryInput, "i"); },
       {},
       ""},
      {"log once, first time",
       [] { LogOnceSite(); },
       {{5, "[geo/render/kavri/portgfx/glcontext:88] no visual"}},
       "WARNING [geo/render/kavri/portgfx/glcontext:88] no visual\n"},
      {"log once, second time", [] { LogOnceSite(); }, {}, ""},
      {"1023 formatted bytes",
       [&] { LogForCategory(kLogCategoryError, "%s", k1023.c_str()); },
       {{6, "[engine/util/dbg/log:62] " + k1023}},
       "ERROR [engine/util/dbg/log:62] " + k1023 + "\n"},
      {"1024 formatted bytes take the long path",
       [&] { LogForCategory(kLogCategoryError, "%s", k1024.c_str()); },
       {{6, "[engine/util/dbg/log:62] " + k1024}},
       "ERROR [engine/util/dbg/log:62] " + k1024 + "\n"},
      {"5000 formatted bytes",
       [&] { LogForCategory(kLogCategoryWarning, "%s!", k5000.c_str()); },
       {{5, "[engine/util/dbg/log:62] " + k5000 + "!"}},
       "WARNING [engine/util/dbg/log:62] " + k5000 + "!\n"},
  };

  // "@" marks where the site's line number goes (known only once it ran),
  // and a leading "@" just flags the text for that substitution.
  auto with_line = [&line](std::string text) {
    if (text.empty() || text[0] != '@') return text;
    text.erase(0, 1);
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(line));
    return text;
  };

  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the capture so that the records read below come from this row alone.
    orvane_platform::TakeLogRecords();
    ::testing::internal::CaptureStderr();
    // Must run before with_line is used, since the call is what stores the row's line number.
    c.log();
    const std::string standard_error = ::testing::internal::GetCapturedStderr();
    const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
    // An assertion rather than an expectation, because the loop below uses one index for both
    // vectors.
    ASSERT_EQ(records.size(), c.platform_lines.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].priority, c.platform_lines[i].priority) << "line " << i;
      EXPECT_EQ(records[i].tag, "Kavri") << "line " << i;
      EXPECT_EQ(records[i].text, with_line(c.platform_lines[i].text)) << "line " << i;
    }
    EXPECT_EQ(standard_error, with_line(c.standard_error));
  }
}

// With this writer installed, a dropped message reaches neither the platform log nor standard
// error, so both outputs depend on the writer. The unknown severity 9 is dropped like the ordinary
// ones, since the writer lets through only the two fatal severities by name.
TEST_F(LogLinesTest, TheFuzzersDroppingWriterLetsOnlyFatalLinesThrough) {
  testing::DroppingLogWriter dropping;
  port::SetLogEntryWriter(&dropping);
  struct Case {
    port::LogSeverity severity;
    size_t platform_lines;
    std::string standard_error;
  } cases[] = {
      {port::kInfo, 0, ""},
      {port::kWarning, 0, ""},
      {port::kError, 0, ""},
      {static_cast<port::LogSeverity>(9), 0, ""},
      {port::kDFatal, 1, "DFATAL [engine/scene/a:3] kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.severity);
    orvane_platform::TakeLogRecords();
    ::testing::internal::CaptureStderr();
    // The text follows the expected record count, so a line that wrongly gets through reads
    // "dropped" in the failure output.
    LogMessage("engine/scene/a", 3, c.severity).stream() << (c.platform_lines ? "kept" : "dropped");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.standard_error);
    const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
    ASSERT_EQ(records.size(), c.platform_lines);
    // Runs only for the DFATAL row, the one that expects a record.
    for (const orvane_platform::LogRecord& r : records) EXPECT_EQ(r.priority, 7);
  }
  port::SetLogEntryWriter(nullptr);
}

TEST(LogGateTest, OnlyErrorAndWarningBitsPass) {
  // Other bits do not matter once one of the low two is set: 5 is 4 + 1 and passes through its
  // error bit.
  for (uint32_t category : {1u, 2u, 3u, 5u, 0x80000003u}) EXPECT_TRUE(LogEnabled(category)) << category;
  // The last value has every bit set except the low two, so no informational bit, alone or
  // combined, opens the gate.
  for (uint32_t category : {0u, 4u, 8u, 0x8000u, 0xfffffffcu}) {
    EXPECT_FALSE(LogEnabled(category)) << category;
  }
}

// QN_LOG places its arguments inside the gate's if, so a silent site never runs them. Code must
// therefore not rely on side effects in a log argument.
TEST(LogGateTest, DisabledSiteDoesNotEvaluateItsArguments) {
  int evaluations = 0;
  auto count = [&evaluations] { return ++evaluations; };
  QN_LOG(kLogCategoryFrameState, "frame %d", count());
  EXPECT_EQ(evaluations, 0);
  orvane_platform::SetLogEcho(false);
  // The same call at a warning site has to run its argument exactly once, which rules out a macro
  // that expands it twice.
  QN_LOG(kLogCategoryWarning, "frame %d", count());
  orvane_platform::SetLogEcho(true);
  EXPECT_EQ(evaluations, 1);
}

// A path without the root directory is returned whole, and when the root occurs twice the last
// occurrence counts, because each match overwrites the earlier result.
TEST(LogGateTest, SitePathIsRelativeToTheLibraryRoot) {
  EXPECT_STREQ(dbg_internal::SitePath("/src/libquillora_native/engine/scene/a.cc"), "engine/scene/a.cc");
  EXPECT_STREQ(dbg_internal::SitePath("engine/x.cc"), "engine/x.cc");
  EXPECT_STREQ(dbg_internal::SitePath("/a/libquillora_native/b/libquillora_native/c.cc"), "c.cc");
}

}  // namespace
}  // namespace quillora
