/*
 * Checks the log facility from severity names to the once-per-site bookkeeping. A recording writer
 * takes the place of the default one so that finished messages can be compared as text, while the
 * captured platform records show whether anything went past it. The installed writer and the set
 * of logged sites belong to the whole process, so what a test leaves in them is seen by later
 * ones.
 */
#include "geo/render/kavri/base/logging.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "orvane/log_capture.h"

namespace kavri {
namespace base {
namespace {

class RecordingWriter : public port::LogEntryWriter {
 public:
  void Write(port::LogSeverity severity, const std::string& text) override {
    entries.emplace_back(severity, text);
  }
  std::vector<std::pair<port::LogSeverity, std::string>> entries;
};

TEST(SeverityTest, NamesAndPriorities) {
  struct Row {
    int severity;
    const char* name;
    int priority;
  };
  // 5, 7 and -1 have no name of their own and fall back to priority 4, the same as INFO; DFATAL
  // shares 7 with FATAL.
  const Row rows[] = {{0, "INFO", 4},  {1, "WARNING", 5},           {2, "ERROR", 6},
                      {3, "FATAL", 7}, {4, "DFATAL", 7},            {5, "<Unknown severity>", 4},
                      {7, "<Unknown severity>", 4}, {-1, "<Unknown severity>", 4}};
  for (const Row& r : rows) {
    const auto severity = static_cast<port::LogSeverity>(r.severity);
    EXPECT_STREQ(port::GetSeverityName(severity), r.name) << r.severity;
    EXPECT_EQ(port::GetPlatformLogPriority(severity), r.priority) << r.severity;
  }
}

TEST(LogEntryWriterTest, InstalledWriterTakesEveryMessageUntilRemoved) {
  ASSERT_NE(port::GetDefaultLogEntryWriter(), nullptr);
  EXPECT_EQ(port::GetLogEntryWriter(), port::GetDefaultLogEntryWriter());
  RecordingWriter writer;
  port::SetLogEntryWriter(&writer);
  orvane_platform::TakeLogRecords();
  // The temporary message dies at the end of this statement and its destructor does the write, so
  // the entry exists before the writer is removed.
  LogMessage("a/b", 3, port::kWarning).stream() << "one\ntwo";
  // Comes before the ASSERT, which can leave the test early: the writer lives on this stack frame
  // and must not stay installed after it.
  port::SetLogEntryWriter(nullptr);
  ASSERT_EQ(writer.entries.size(), 1u);
  EXPECT_EQ(writer.entries[0].first, port::kWarning);
  EXPECT_EQ(writer.entries[0].second, "[a/b:3] one\ntwo");
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  EXPECT_EQ(port::GetLogEntryWriter(), port::GetDefaultLogEntryWriter());
}

TEST(LogOnceTest, SitesAreRecordedByFileAndLine) {
  EXPECT_FALSE(MarkLogSite("once/a", 1));
  EXPECT_TRUE(MarkLogSite("once/a", 1));
  EXPECT_FALSE(MarkLogSite("once/a", 2));
  EXPECT_FALSE(MarkLogSite("once/b", 1));
  EXPECT_EQ(GetLoggedSites()->count("once/a:1"), 1u);

  std::unique_ptr<LogMessage> owner;
  // "once/a:1" was recorded above, so no message is made, the owner stays null and its stream is
  // the null stream.
  NewLogOnceMessage(&owner, "once/a", 1, port::kWarning);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(&LogOnceStream(owner), &GetNullLogStream());
  NewLogOnceMessage(&owner, "once/c", 1, port::kWarning);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(&LogOnceStream(owner), &owner->stream());
  orvane_platform::SetLogEcho(false);
  EndLogOnceMessage(&owner);
  orvane_platform::SetLogEcho(true);
  EXPECT_EQ(owner, nullptr);
}

TEST(LogOnceTest, NullStreamDropsEverything) {
  std::ostream& null_stream = GetNullLogStream();
  // A stream without a buffer has its bad bit set, so insertions fail whatever their length.
  EXPECT_EQ(null_stream.rdbuf(), nullptr);
  EXPECT_TRUE(null_stream.fail());
  null_stream << "dropped " << 42 << std::string(5000, 'x');
  EXPECT_TRUE(null_stream.fail());
}

}  // namespace
}  // namespace base
}  // namespace kavri
