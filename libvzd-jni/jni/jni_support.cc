/*
 * Wraps class registration, exception raising and refusal logging for the natives, so that a
 * failure is reported to Java or to the platform log.
 */
#include "jni/jni_support.h"

#include <orvane/log.h>

#include "base/logging.h"
#include "util/jni/native_helper.h"

namespace vzd_map {

bool RegisterClass(JNIEnv* env, jclass clazz, jweak* class_ref, const JNINativeMethod* methods,
                   int count, const char* path) {
  if (carmo::vzd::orvane::jni::RegisterClassNatives(env, clazz, class_ref, methods, count)) {
    return true;
  }
  __orvane_log_print(ORVANE_LOG_ERROR, kLogTag, "RegisterNatives failed for %s", path);
  return false;
}

void ThrowOutOfRange(JNIEnv* env, const char* what) {
  // FindClass and ThrowNew must not be called with an exception pending, and the earlier exception
  // stays the one Java sees.
  if (env->ExceptionCheck()) return;
  jclass cls = env->FindClass("java/lang/ArrayIndexOutOfBoundsException");
  // The failed FindClass has left its own exception pending.
  if (cls == nullptr) return;
  env->ThrowNew(cls, what);
  env->DeleteLocalRef(cls);
}

void LogRefusal(const char* entry, const char* reason) {
  __orvane_log_print(ORVANE_LOG_WARN, kLogTag, "%s: refused, %s", entry, reason);
}

}  // namespace vzd_map
