#include <string>

#include "gtest/gtest.h"
#include "orvane/log.h"
#include "orvane/log_capture.h"

namespace {

using orvane_platform::TakeLogRecords;

TEST(LogStandinTest, CapturesEachCallInOrder) {
  TakeLogRecords();
  EXPECT_GT(__orvane_log_write(ORVANE_LOG_ERROR, "tag1", "plain text"), 0);
  EXPECT_GT(__orvane_log_print(ORVANE_LOG_WARN, "tag2", "%s=%d", "n", 42), 0);
  auto records = TakeLogRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].priority, 6);
  EXPECT_EQ(records[0].tag, "tag1");
  EXPECT_EQ(records[0].text, "plain text");
  EXPECT_EQ(records[1].priority, 5);
  EXPECT_EQ(records[1].tag, "tag2");
  EXPECT_EQ(records[1].text, "n=42");
  EXPECT_TRUE(TakeLogRecords().empty());
}

TEST(LogStandinTest, LongFormattedTextIsKeptWhole) {
  TakeLogRecords();
  std::string big(5000, 'x');
  __orvane_log_print(ORVANE_LOG_INFO, "t", "<%s>", big.c_str());
  auto records = TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "<" + big + ">");
}

TEST(LogStandinTest, MissingTagOrTextIsRefused) {
  TakeLogRecords();
  EXPECT_LT(__orvane_log_write(ORVANE_LOG_INFO, nullptr, "x"), 0);
  EXPECT_LT(__orvane_log_write(ORVANE_LOG_INFO, "t", nullptr), 0);
  EXPECT_TRUE(TakeLogRecords().empty());
}

TEST(LogStandinTest, CaptureIsBounded) {
  TakeLogRecords();
  // Keeps 65539 lines off standard error. Echo is restored before the assertions because a failing
  // ASSERT_EQ returns from the test at once.
  orvane_platform::SetLogEcho(false);
  for (size_t i = 0; i < orvane_platform::kMaxCapturedLogRecords + 3; ++i) {
    __orvane_log_print(ORVANE_LOG_INFO, "t", "%zu", i);
  }
  orvane_platform::SetLogEcho(true);
  auto records = TakeLogRecords();
  ASSERT_EQ(records.size(), orvane_platform::kMaxCapturedLogRecords);
  // Writing 65536 + 3 messages pushes out "0", "1" and "2".
  EXPECT_EQ(records.front().text, "3");
}

}  // namespace
