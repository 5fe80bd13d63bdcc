// LangUtil, the "Language and Locale Utilities" extension of the indexing
// library: the word breaker behind LanguageSegmenter, built in and
// replaceable by an extension library's entry points.
#ifndef FLISK_JNI_CORE_LANG_UTIL_LANG_UTIL_H_
#define FLISK_JNI_CORE_LANG_UTIL_LANG_UTIL_H_

#include <cstddef>
#include <cstdint>

#include "flisk/jni/core/lang-util/extendable.h"
#include "flisk/jni/core/lang-util/word_breaker.h"

namespace flisk {

// The entry points an extension library exports (extern "C"), looked up in
// this order: the first with 32-bit bounds, the second with one-byte bounds.
constexpr char kBreakIntoWordsSymbol[] = "FliskExtBreakIntoWordsV2";
constexpr char kByteBoundsBreakIntoWordsSymbol[] = "FliskExtBreakIntoWords";

class LangUtil : public Extendable {
 public:
  // The process-wide instance; it is created while the library loads (and
  // registered as an extension) and lives until the process ends.
  static LangUtil* Get();

  // Splits text[0, length) into words with the bound extension, or with the
  // built-in breaker when none is bound or the extension finds no word in a
  // non-empty text. Results as for BreakIntoWordsEntry, always with 32-bit
  // bounds. Calls are serialised by one process-wide mutex.
  int64_t BreakIntoWords(const char* text, size_t length, uint32_t** bounds);

  // Looks the entry points up with dlsym in `so_handle`, which must not
  // be null (a fatal check). Nothing is loaded here: the caller hands in a
  // library it already opened. Binding must happen before breaking starts.
  // Returns true even when no entry point is found (logged).
  bool BindExtension(void* so_handle) override;
  // As BindExtension, searching the images already loaded into the process
  // (RTLD_DEFAULT).
  bool BindExtensionFromLoadedImages();
  void ResetExtension() override;
  const char* Name() const override;

 private:
  LangUtil() = default;
  bool BindFrom(void* handle);

  BreakIntoWordsEntry entry_ = &BuiltinBreakIntoWords;
  ByteBoundsBreakIntoWordsEntry byte_bounds_entry_ = nullptr;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_LANG_UTIL_LANG_UTIL_H_
