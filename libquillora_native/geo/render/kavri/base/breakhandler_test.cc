#include "geo/render/kavri/base/breakhandler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace kavri {
namespace port {
namespace {

struct StatusCase {
  const char* name;
  std::string text;
  bool traced;
};

TEST(DebuggerCheckTest, StatusTexts) {
  const std::string head = "Name:\ttest\nUmask:\t0022\nState:\tR (running)\n";
  const std::vector<StatusCase> cases = {
      {"no tracer", head + "TracerPid:\t0\nUid:\t0\n", false},
      {"tracer", head + "TracerPid:\t4242\nUid:\t0\n", true},
      {"tracer pid starting with 0 digit run", head + "TracerPid:\t05\n", true},
      {"no key", head + "Uid:\t0\n", false},
      {"empty", "", false},
      // The last byte read is not searched: "0\n" needs its newline.
      {"value cut at the last byte", head + "TracerPid:\t0", true},
      {"key cut at the last byte", head + "TracerPid:\t", false},
      {"key beyond the first 99 bytes", std::string(99, 'n') + "TracerPid:\t7\n", false},
      {"key ends at byte 99", std::string(99 - 11, 'n') + "TracerPid:\t7\n", true},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(IsTracedPerStatusText(c.text.data(), c.text.size()), c.traced) << c.name;
  }
}

TEST(DebuggerCheckTest, StatusFiles) {
  char path[] = "/tmp/kavri_status_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string traced = "Name:\tx\nTracerPid:\t99\n";
  ASSERT_EQ(write(fd, traced.data(), traced.size()), static_cast<ssize_t>(traced.size()));
  close(fd);
  EXPECT_TRUE(IsTracedPerStatusFile(path));
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);  // now empty
  EXPECT_FALSE(IsTracedPerStatusFile(path));
  unlink(path);
  EXPECT_FALSE(IsTracedPerStatusFile(path));  // cannot be opened
}

TEST(DebuggerCheckTest, AgreesWithThisProcessStatus) {
  // Read the whole status file independently: the check answers from the
  // tracer field when that lies within the first 99 bytes, else says no.
  std::ifstream in("/proc/self/status");
  ASSERT_TRUE(in.good());
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t key = status.find("TracerPid:\t");
  ASSERT_NE(key, std::string::npos);
  const bool traced = status.compare(key + 11, 2, "0\n") != 0;
  const bool visible = key + 11 <= 99;
  EXPECT_EQ(IsDebuggerAttached(), visible && traced);
  if (!IsDebuggerAttached()) BreakIfDebuggerAttached();  // must not raise
}

}  // namespace
}  // namespace port
}  // namespace kavri
