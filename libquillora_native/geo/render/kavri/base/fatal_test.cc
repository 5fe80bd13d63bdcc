// The fatal path: the message, then the stack dump through the default
// writer, then the break handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "geo/render/kavri/base/breakhandler.h"
#include "geo/render/kavri/base/logging.h"
#include "geo/render/kavri/base/stacktrace.h"
#include "orvane/log_capture.h"

namespace kavri {
namespace base {

// Exported so that the stack dump can name it.
__attribute__((noinline, visibility("default"))) void KavriFatalTestSite(const char* text) {
  LogMessage("engine/test/fatal_site", 17, port::kFatal).stream() << text;
  asm volatile("");  // keeps the call from becoming a tail call
}

__attribute__((noinline, visibility("default"))) std::string KavriTraceAtDepth(int depth) {
  if (depth > 0) {
    std::string text = KavriTraceAtDepth(depth - 1);
    asm volatile("");
    return text;
  }
  StackTrace trace;
  return std::to_string(trace.addresses().size());
}

namespace {

TEST(FatalDeathTest, MessageThenStackDumpThenAbort) {
  // Standard error holds the platform stand-in's echo lines and our own
  // copies; the copy of the dump follows the copy of the message.
  const std::string expected =
      "FATAL \\[engine/test/fatal_site:17\\] it broke\n"
      "(.|\n)*FATAL Dumping stack:\n"
      "#00 pc [0-9a-f]{16} [^\n]*\n"
      "#01 pc [0-9a-f]{16} [^\n]* \\(kavri::base::KavriFatalTestSite\\(char const\\*\\)\\+[0-9]+\\)\n";
  EXPECT_EXIT(KavriFatalTestSite("it broke"), ::testing::KilledBySignal(SIGABRT), expected);
}

TEST(FatalDeathTest, DefaultBreakHandlerAbortsWithoutDebugger) {
  EXPECT_EXIT(port::DefaultBreakHandler(), ::testing::KilledBySignal(SIGABRT), "");
}

TEST(FatalTest, DumpGoesToDefaultWriterAndHandlerRunsOnceAfterIt) {
  struct Writer : port::LogEntryWriter {
    void Write(port::LogSeverity severity, const std::string& text) override {
      texts.push_back(std::to_string(severity) + ":" + text);
    }
    std::vector<std::string> texts;
  } installed;
  int handler_calls = 0;
  size_t records_seen_by_handler = 0;
  std::vector<orvane_platform::LogRecord> records;
  *port::GetBreakHandler() = [&] {
    ++handler_calls;
    records = orvane_platform::TakeLogRecords();
    records_seen_by_handler = records.size();
  };
  orvane_platform::SetLogEcho(false);
  orvane_platform::TakeLogRecords();
  port::SetLogEntryWriter(&installed);
  ::testing::internal::CaptureStderr();
  KavriFatalTestSite("went on");
  const std::string standard_error = ::testing::internal::GetCapturedStderr();
  port::SetLogEntryWriter(nullptr);
  orvane_platform::SetLogEcho(true);
  port::RestoreDefaultBreakHandler();

  // The message itself went to the installed writer, the dump to the default.
  ASSERT_EQ(installed.texts.size(), 1u);
  EXPECT_EQ(installed.texts[0], "3:[engine/test/fatal_site:17] went on");
  EXPECT_EQ(handler_calls, 1);
  ASSERT_GE(records_seen_by_handler, 4u);
  EXPECT_EQ(records[0].text, "Dumping stack:");
  for (size_t i = 1; i + 1 < records.size(); ++i) {
    EXPECT_EQ(records[i].priority, 7);
    EXPECT_EQ(records[i].tag, "Kavri");
    char expected_start[32];
    std::snprintf(expected_start, sizeof(expected_start), "#%02zu pc ", i - 1);
    const std::string& text = records[i].text;
    ASSERT_EQ(text.rfind(expected_start, 0), 0u) << text;
    ASSERT_GT(text.size(), 23u) << text;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 7), 23u) << text;
    EXPECT_EQ(text[23], ' ') << text;
  }
  // Frames 0 and 1 of the capture (the capture and the fatal handler) are left
  // out; #00 is the message's destructor, #01 the site that logged.
  EXPECT_NE(records[2].text.find("(kavri::base::KavriFatalTestSite(char const*)+"),
            std::string::npos)
      << records[2].text;
  EXPECT_EQ(records.back().text, "");  // the dump text ends in two newlines
  EXPECT_EQ(standard_error.rfind("FATAL Dumping stack:\n#00 pc ", 0), 0u) << standard_error;
}

TEST(StackTraceTest, CapturesAtMost128Frames) {
  EXPECT_EQ(KavriTraceAtDepth(300), "128");
  EXPECT_LT(std::stoi(KavriTraceAtDepth(0)), 128);
}

TEST(StackTraceTest, ResolvesSymbolsOnce) {
  StackTrace trace;
  ASSERT_GE(trace.addresses().size(), 3u);
  const std::vector<std::string>& symbols = trace.GetSymbols();
  EXPECT_EQ(symbols.size(), trace.addresses().size());
  EXPECT_EQ(&trace.GetSymbols(), &symbols);
  EXPECT_EQ(trace.offsets().size(), trace.addresses().size());
  EXPECT_EQ(trace.object_paths().size(), trace.addresses().size());
  // The first captured frame is the capture itself, inside this library.
  const std::string text = trace.ToString();
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, trace.addresses().size() - 2);
}

TEST(StackTraceTest, TextFormOfGivenFrames) {
  // The first two frames are never printed.
  EXPECT_EQ(StackTrace(std::vector<uintptr_t>{}).ToString(), "");
  EXPECT_EQ(StackTrace({0x10, 0x20}).ToString(), "");
  // Addresses that no object holds print without path and symbol.
  EXPECT_EQ(StackTrace({0x10, 0x20, 0x30}).ToString(), "#00 pc 0000000000000030  \n");
  const uintptr_t site = reinterpret_cast<uintptr_t>(&KavriFatalTestSite);
  StackTrace trace({0x10, 0x20, 0x1234abcd, site + 4});
  const std::string text = trace.ToString();
  const std::string second = text.substr(text.find('\n') + 1);
  EXPECT_EQ(text.rfind("#00 pc 000000001234abcd  \n", 0), 0u) << text;
  EXPECT_EQ(second.rfind("#01 pc ", 0), 0u) << second;
  EXPECT_NE(second.find(" (kavri::base::KavriFatalTestSite(char const*)+4)\n"), std::string::npos)
      << second;
  EXPECT_EQ(trace.offsets()[3], 4u);
  EXPECT_FALSE(trace.object_paths()[3].empty());
  std::vector<uintptr_t> many(200, 0x10);
  EXPECT_EQ(StackTrace(many).addresses().size(), StackTrace::kMaxFrames);
}

}  // namespace
}  // namespace base
}  // namespace kavri
