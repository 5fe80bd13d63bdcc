/*
 * Maps category bits to a severity and writes the messages whose category is known only at run
 * time, all under one fixed site.
 */
#include "engine/util/dbg/log.h"

#include <cstdarg>

namespace quillora {
namespace {

// Sites with a run-time category log under the engine's log header.
constexpr char kDynamicSiteFile[] = "engine/util/dbg/log";
constexpr int kDynamicSiteLine = 62;

}  // namespace

kavri::port::LogSeverity LogSeverityForCategory(uint32_t category) {
  // The error bit is tested first, so category 3, which has both bits, logs at ERROR.
  if (category & kLogCategoryError) return kavri::port::kError;
  if (category & kLogCategoryWarning) return kavri::port::kWarning;
  return kavri::port::kInfo;
}

void LogForCategory(uint32_t category, const char* format, ...) {
  // Returns before the arguments are formatted, so a closed gate costs no string work.
  if (!LogEnabled(category)) return;
  std::string text;
  va_list args;
  va_start(args, format);
  StringAppendV(&text, format, args);
  va_end(args);
  kavri::base::LogMessage(kDynamicSiteFile, kDynamicSiteLine, LogSeverityForCategory(category))
          .stream()
      << text;
}

}  // namespace quillora
