// The refusal lines the map writers logged since the last call, in tests.
#ifndef VZD_JNI_REFUSAL_LOG_FOR_TEST_H_
#define VZD_JNI_REFUSAL_LOG_FOR_TEST_H_

#include <string>
#include <vector>

#include "orvane/log.h"
#include "orvane/log_capture.h"

namespace vzd_map {

// Takes every record logged so far and returns the texts of the refusals.
inline std::vector<std::string> TakeRefusals() {
  std::vector<std::string> texts;
  for (const orvane_platform::LogRecord& r : orvane_platform::TakeLogRecords()) {
    if (r.priority == ORVANE_LOG_WARN && r.tag == "native" &&
        r.text.find(": refused, ") != std::string::npos) {
      texts.push_back(r.text);
    }
  }
  return texts;
}

}  // namespace vzd_map

#endif  // VZD_JNI_REFUSAL_LOG_FOR_TEST_H_
