// Test access to what engine code logs and reports: while a ReportCapture
// lives, log lines are kept instead of echoed and the exit hook only counts.
#ifndef ENGINE_UTIL_DBG_TESTING_REPORT_CAPTURE_H_
#define ENGINE_UTIL_DBG_TESTING_REPORT_CAPTURE_H_

#include <string>
#include <vector>

#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace testing {

class ReportCapture {
 public:
  // Log priorities of the platform log.
  static constexpr int kWarning = 5;
  static constexpr int kError = 6;

  struct Line {
    int priority;
    std::string text;  // without the "[file:line] " prefix
  };

  ReportCapture() : previous_hook_(SetExitHook(&CountReport)) {
    Reports() = 0;
    orvane_platform::SetLogEcho(false);
    orvane_platform::TakeLogRecords();
  }
  ~ReportCapture() {
    orvane_platform::SetLogEcho(true);
    SetExitHook(previous_hook_);
  }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  // The lines logged since the last call, oldest first.
  std::vector<Line> TakeLines() {
    std::vector<Line> lines;
    for (const auto& record : orvane_platform::TakeLogRecords()) {
      const size_t end = record.text.find("] ");
      lines.push_back({record.priority, record.text[0] == '[' && end != std::string::npos
                                            ? record.text.substr(end + 2)
                                            : record.text});
    }
    return lines;
  }

  // Just the texts of TakeLines.
  std::vector<std::string> TakeTexts() {
    std::vector<std::string> texts;
    for (const Line& line : TakeLines()) texts.push_back(line.text);
    return texts;
  }

  // Exit-hook calls (failed engine checks and error reports) since the last
  // call.
  int TakeReports() {
    const int count = Reports();
    Reports() = 0;
    return count;
  }

 private:
  static int& Reports() {
    static int count = 0;
    return count;
  }
  static void CountReport() { ++Reports(); }

  ExitHook previous_hook_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_UTIL_DBG_TESTING_REPORT_CAPTURE_H_
