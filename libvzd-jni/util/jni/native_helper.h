// The registration protocol of the library's JNI classes and the up-calls to
// the Java class NativeHelper.
//
// The library has no JNI_OnLoad: every Java class with natives calls its own
// exported static nativeInitClass once, which keeps a weak reference to the
// class and registers the natives of a static table (RegisterClassNatives).
// NativeHelper is initialised first; the Java side then registers the class
// that native errors are thrown as.
#ifndef VZD_UTIL_JNI_NATIVE_HELPER_H_
#define VZD_UTIL_JNI_NATIVE_HELPER_H_

#include <jni.h>

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {

// Steps 1-3 of the protocol: keeps a weak global reference to `clazz` in
// `*class_ref` and registers `count` natives on it. A failed registration is
// reported through ReportRegistrationError and gives false; the exception of
// the failed RegisterNatives is pending again afterwards unless the Java
// callback threw one of its own.
bool RegisterClassNatives(JNIEnv* env, jclass clazz, jweak* class_ref,
                          const JNINativeMethod* methods, int count);

template <int N>
bool RegisterClassNatives(JNIEnv* env, jclass clazz, jweak* class_ref,
                          const JNINativeMethod (&methods)[N]) {
  return RegisterClassNatives(env, clazz, class_ref, methods, N);
}

// One entry of a natives table: `function` under `name` and `signature`.
template <typename F>
JNINativeMethod Native(const char* name, const char* signature, F* function) {
  return {const_cast<char*>(name), const_cast<char*>(signature),
          reinterpret_cast<void*>(function)};
}

// Calls the static NativeHelper.onNotInitialized(Object) with `object`: the
// natives of the offline controllers do so when their handle is zero, then
// return a neutral value.
void ReportNotInitialized(JNIEnv* env, jobject object);

// The object behind a controller's long handle (its address); null, after
// ReportNotInitialized(env, self), for a zero handle.
template <typename T>
T* HandleOrReport(JNIEnv* env, jobject self, jlong handle) {
  if (handle == 0) {
    ReportNotInitialized(env, self);
    return nullptr;
  }
  return reinterpret_cast<T*>(handle);
}

// Calls the static NativeHelper.onRegistrationError(Class) with `clazz`.
void ReportRegistrationError(JNIEnv* env, jclass clazz);

// The exception class that the Java side registered for native errors and
// its constructor (String message, int code, int logged code); both null
// until registered (the constructor also when the class lacks it).
jclass RegisteredExceptionClass();
jmethodID RegisteredExceptionConstructor();

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

#endif  // VZD_UTIL_JNI_NATIVE_HELPER_H_
