#include "flisk/jni/core/lang-util/lang_util.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/port/mutex.h"
#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/log-util/logger.h"

namespace flisk {

namespace {

// Serialises BreakIntoWords, and the binding calls with it, so that an entry
// never changes while a breaker runs.
base::Mutex breaker_mutex(base::LINKER_INITIALIZED);

Extendable* LangUtilExtension() { return LangUtil::Get(); }

// Load time: create the instance and register its factory.
const bool lang_util_registered = [] {
  LangUtil::Get();
  RegisterExtensionFactory(&LangUtilExtension);
  return true;
}();

void LogBoundsAllocationFailure(size_t values) {
  Log(kLogError, nullptr, "Unable to allocate bounds array, size: %zu", values);
}

// Calls the one-byte entry and widens its bounds. 0 on any failure;
// *out_of_memory tells when widening failed, which ends the whole call.
int64_t BreakWithByteBounds(ByteBoundsBreakIntoWordsEntry entry, const char* text,
                            size_t length, uint32_t** bounds, bool* out_of_memory) {
  uint8_t* byte_bounds = nullptr;
  const int64_t count = entry(text, length, bounds != nullptr ? &byte_bounds : nullptr);
  if (count <= 0 || bounds == nullptr) {
    free(byte_bounds);
    return count > 0 ? count : 0;
  }
  if (byte_bounds == nullptr) return 0;  // a count without bounds: nothing to read
  const uint64_t values = 2 * static_cast<uint64_t>(count);
  uint32_t* wide = values <= std::numeric_limits<size_t>::max() / sizeof(uint32_t)
                       ? static_cast<uint32_t*>(malloc(values * sizeof(uint32_t)))
                       : nullptr;
  if (wide == nullptr) {
    LogBoundsAllocationFailure(static_cast<size_t>(values));
    free(byte_bounds);
    *out_of_memory = true;
    return 0;
  }
  for (uint64_t i = 0; i < values; ++i) wide[i] = byte_bounds[i];
  free(byte_bounds);
  *bounds = wide;
  return count;
}

}  // namespace

LangUtil* LangUtil::Get() {
  static LangUtil* const instance = new LangUtil();
  return instance;
}

int64_t LangUtil::BreakIntoWords(const char* text, size_t length, uint32_t** bounds) {
  (void)lang_util_registered;
  base::MutexLock lock(&breaker_mutex);
  if (bounds != nullptr) *bounds = nullptr;
  int64_t count;
  if (byte_bounds_entry_ != nullptr) {
    bool out_of_memory = false;
    count = BreakWithByteBounds(byte_bounds_entry_, text, length, bounds, &out_of_memory);
    if (out_of_memory) return 0;
  } else {
    count = entry_(text, length, bounds);
  }
  if (count <= 0 && bounds != nullptr) {
    // No words: an extension's array (if it made one) is not handed on.
    free(*bounds);
    *bounds = nullptr;
  }
  if (count < 0) count = 0;
  if (text != nullptr && length != 0 && count == 0) {
    // The built-in breaker has already had its say when nothing is bound.
    if (byte_bounds_entry_ == nullptr && entry_ == &BuiltinBreakIntoWords) return 0;
    count = BuiltinBreakIntoWords(text, length, bounds);
  }
  return count;
}

bool LangUtil::BindExtension(void* so_handle) {
  FLISK_CHECK(so_handle);
  return BindFrom(so_handle);
}

bool LangUtil::BindExtensionFromLoadedImages() { return BindFrom(RTLD_DEFAULT); }

bool LangUtil::BindFrom(void* handle) {
  base::MutexLock lock(&breaker_mutex);
  dlerror();  // forget an earlier failure
  if (void* entry = dlsym(handle, kBreakIntoWordsSymbol)) {
    entry_ = reinterpret_cast<BreakIntoWordsEntry>(entry);
    return true;
  }
  dlerror();
  void* entry = dlsym(handle, kByteBoundsBreakIntoWordsSymbol);
  if (entry == nullptr) {
    const char* error = dlerror();
    Log(kLogWarning, nullptr, "Error while loading %s; unable to load %s%s%s", "LangUtil",
        "BreakIntoWords", error != nullptr ? ": " : "", error != nullptr ? error : "");
    return true;
  }
  byte_bounds_entry_ = reinterpret_cast<ByteBoundsBreakIntoWordsEntry>(entry);
  return true;
}

void LangUtil::ResetExtension() {
  base::MutexLock lock(&breaker_mutex);
  byte_bounds_entry_ = nullptr;
  entry_ = &BuiltinBreakIntoWords;
}

const char* LangUtil::Name() const { return "Language and Locale Utilities"; }

}  // namespace flisk
