// The engine's log gate. Every engine log site carries one category bit: 1
// marks an error site, 2 a warning site, any other bit an informational site.
// Only error and warning sites write; the others cost a bit test.
//
//   QN_LOG(kLogCategoryRendering, "texture %d missing", id);
#ifndef ENGINE_UTIL_DBG_LOG_H_
#define ENGINE_UTIL_DBG_LOG_H_

#include <cstdint>

#include "geo/render/kavri/base/logging.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {

enum LogCategory : uint32_t {
  kLogCategoryError = 0x1,
  kLogCategoryWarning = 0x2,
  // Informational areas.
  kLogCategoryEngine = 0x4,  // entry points, scene graph, converters, line tool, root controller
  kLogCategoryRendering = 0x8,
  kLogCategoryShaders = 0x20,
  kLogCategoryGlResources = 0x40,
  kLogCategoryFrameState = 0x80,
  kLogCategoryTasksAndTools = 0x200,
  kLogCategoryExport = 0x800,  // image export, MSAA set-up, client bitmaps, documents, mutations
  kLogCategoryInput = 0x1000,
  kLogCategoryAnimation = 0x4000,
  kLogCategoryCamera = 0x8000,
  kLogCategoryHostBridge = 0x10000,
  kLogCategoryManipulation = 0x20000,
  kLogCategoryStorage = 0x40000,
  kLogCategoryPageBounds = 0x80000,
};

// True exactly when category AND 3 is non-zero. Inline, so that a disabled
// site costs a test and no call.
constexpr bool LogEnabled(uint32_t category) {
  return (category & (kLogCategoryError | kLogCategoryWarning)) != 0;
}

// ERROR when the category holds bit 1, else WARNING when it holds bit 2,
// else INFO.
kavri::port::LogSeverity LogSeverityForCategory(uint32_t category);

// A site whose category is chosen at run time: logs under the path of this
// header, "engine/util/dbg/log", line 62. Formats only when the gate passes.
void LogForCategory(uint32_t category, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace dbg_internal {

// The part of a source path after the deliverable's root directory, so that
// sites print paths relative to the tree as the engine spells them.
constexpr const char* SitePath(const char* path) {
  constexpr char kRoot[] = "libquillora_native/";
  const char* result = path;
  for (const char* p = path; *p != '\0'; ++p) {
    size_t i = 0;
    while (kRoot[i] != '\0' && p[i] == kRoot[i]) ++i;
    if (kRoot[i] == '\0') result = p + i;
  }
  return result;
}

}  // namespace dbg_internal
}  // namespace quillora

// Logs at the site's own file and line when the category's gate passes; the
// text is formatted only then.
#define QN_LOG(category, ...)                                                        \
  do {                                                                               \
    if (::quillora::LogEnabled(category)) {                                          \
      ::kavri::base::LogMessage(::quillora::dbg_internal::SitePath(__FILE__), __LINE__, \
                                ::quillora::LogSeverityForCategory(category))        \
              .stream()                                                              \
          << ::StringPrintf(__VA_ARGS__);                                            \
    }                                                                                \
  } while (0)

#endif  // ENGINE_UTIL_DBG_LOG_H_
