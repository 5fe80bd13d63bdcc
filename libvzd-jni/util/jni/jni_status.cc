#include "util/jni/jni_status.h"

#include <stdio.h>

#include "util/jni/jni_conversions.h"
#include "util/jni/native_helper.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {
namespace {

// The Java side registers its class before any native that can fail; a
// native that fails earlier still raises a clear error.
jint ThrowUnregistered(JNIEnv* env, int code, int logged_code) {
  char text[128];
  snprintf(text, sizeof(text),
           "native error (code %d, logged code %d) before an exception class was registered",
           code, logged_code);
  jclass fallback = env->FindClass("java/lang/IllegalStateException");
  if (fallback == nullptr) return -1;
  jint result = env->ThrowNew(fallback, text);
  env->DeleteLocalRef(fallback);
  return result;
}

}  // namespace

jint ThrowStatusException(JNIEnv* env, const std::string& message, int code, int logged_code) {
  // A pending exception stands; no JNI call may be made under it anyway.
  if (env->ExceptionCheck()) return -1;
  jstring text = StringToJavaString(env, message);
  if (text == nullptr) return -1;
  jclass clazz = RegisteredExceptionClass();
  jmethodID constructor = RegisteredExceptionConstructor();
  if (clazz == nullptr || constructor == nullptr) {
    env->DeleteLocalRef(text);
    return ThrowUnregistered(env, code, logged_code);
  }
  jobject exception = env->NewObject(clazz, constructor, text, static_cast<jint>(code),
                                     static_cast<jint>(logged_code));
  env->DeleteLocalRef(text);
  if (env->ExceptionCheck()) return -1;
  jint result = env->Throw(static_cast<jthrowable>(exception));
  env->DeleteLocalRef(exception);
  return result;
}

std::string FormatStatusMessage(const carmo_vzd_offline::common::Status& status) {
  return status.error() + " {" + std::to_string(status.logged_code()) + "}";
}

jstring StatusMessageToJavaString(JNIEnv* env, const carmo_vzd_offline::common::Status& status) {
  if (status.ok()) return nullptr;
  return StringToJavaString(env, FormatStatusMessage(status));
}

}  // namespace jni

namespace offline {

bool ThrowIfError(JNIEnv* env, const carmo_vzd_offline::common::Status& status) {
  if (status.ok()) return false;
  jni::ThrowStatusException(env, status.error(), status.code(), status.logged_code());
  return true;
}

}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo
