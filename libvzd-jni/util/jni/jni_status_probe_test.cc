// Natives of the Java test class JniStatusTest: failed statuses thrown and
// formatted the way the offline controllers' natives do.
#include <jni.h>

#include "offline/common/status.h"
#include "util/jni/jni_status.h"

namespace jni = carmo::vzd::orvane::jni;
using carmo_vzd_offline::common::Status;

namespace {

// Code 0 stands for an OK status.
Status MakeStatus(jint code, jint logged_code) {
  // Status() is the OK status, so with code 0 the natives below reach the paths that throw nothing
  // and give no message; logged_code is dropped then.
  return code == 0 ? Status() : Status(code, logged_code);
}

}  // namespace

// Gives false for code 0. For another code ThrowIfError leaves an exception pending, which the JVM
// raises as the native returns, so Java sees the exception and not the true.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniStatusTest_throwIfError(JNIEnv* env, jclass,
                                                                         jint code,
                                                                         jint logged_code) {
  return carmo::vzd::orvane::offline::ThrowIfError(env, MakeStatus(code, logged_code));
}

// Throws `pending` first, then the status.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniStatusTest_throwIfErrorWithPending(
    JNIEnv* env, jclass, jthrowable pending, jint code, jint logged_code) {
  // Throw only marks the exception as pending and control goes on to the next line.
  // ThrowStatusException does nothing in that state, so the Java caller receives `pending`
  // whatever the code is.
  env->Throw(pending);
  return carmo::vzd::orvane::offline::ThrowIfError(env, MakeStatus(code, logged_code));
}

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniStatusTest_throwStatusException(
    JNIEnv* env, jclass, jbyteArray message, jint code, jint logged_code) {
  // The message comes as bytes, so the Java test decides exactly what the std::string holds, bytes
  // that are not valid UTF-8 included.
  jsize length = env->GetArrayLength(message);
  std::string text(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(message, 0, length, reinterpret_cast<jbyte*>(&text[0]));
  return jni::ThrowStatusException(env, text, code, logged_code);
}

extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniStatusTest_statusMessage(JNIEnv* env, jclass,
                                                                          jint code,
                                                                          jint logged_code) {
  return jni::StatusMessageToJavaString(env, MakeStatus(code, logged_code));
}

// Needs a process in which no exception class has been registered yet, since a registration is
// kept in process-wide statics. The error then arrives as an IllegalStateException naming both
// codes.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniGlueUninitializedTest_throwIfErrorBeforeRegistration(
    JNIEnv* env, jclass, jint code, jint logged_code) {
  return carmo::vzd::orvane::offline::ThrowIfError(env, MakeStatus(code, logged_code));
}
