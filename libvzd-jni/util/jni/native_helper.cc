#include "util/jni/native_helper.h"

#include <atomic>

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {
namespace {

// Written by the init calls, which the Java side makes once before any other
// native; never released.
std::atomic<jweak> g_helper_class{nullptr};
std::atomic<jmethodID> g_on_not_initialized{nullptr};
std::atomic<jmethodID> g_on_registration_error{nullptr};
std::atomic<jclass> g_exception_class{nullptr};
std::atomic<jmethodID> g_exception_constructor{nullptr};

constexpr char kOnNotInitializedSignature[] = "(Ljava/lang/Object;)V";
constexpr char kOnRegistrationErrorSignature[] = "(Ljava/lang/Class;)V";
constexpr char kExceptionConstructorSignature[] = "(Ljava/lang/String;II)V";

// Calls a static void method of NativeHelper with one reference argument.
// Skipped while an exception is pending (JNI allows no call then) and before
// NativeHelper is initialised.
void CallHelper(JNIEnv* env, jmethodID method, jobject argument) {
  jweak weak = g_helper_class.load(std::memory_order_acquire);
  if (weak == nullptr || method == nullptr || env->ExceptionCheck()) return;
  jclass helper = static_cast<jclass>(env->NewLocalRef(weak));
  if (helper == nullptr) return;
  env->CallStaticVoidMethod(helper, method, argument);
  env->DeleteLocalRef(helper);
}

// Reports a failed RegisterNatives on `clazz`. The pending exception of the
// failure is set aside for the up-call and pending again afterwards, unless
// the callback threw its own.
void ReportFailedRegistration(JNIEnv* env, jclass clazz, bool look_up_callback) {
  jthrowable failure = env->ExceptionOccurred();
  env->ExceptionClear();
  if (look_up_callback) {
    // NativeHelper's own registration failed before its ids were known.
    jmethodID id = env->GetStaticMethodID(clazz, "onRegistrationError",
                                          kOnRegistrationErrorSignature);
    if (id == nullptr) env->ExceptionClear();
    g_on_registration_error.store(id, std::memory_order_release);
  }
  ReportRegistrationError(env, clazz);
  if (failure != nullptr) {
    if (!env->ExceptionCheck()) env->Throw(failure);
    env->DeleteLocalRef(failure);
  }
}

void NativeRegisterExceptionClass(JNIEnv* env, jclass, jclass exception_class) {
  if (exception_class == nullptr) {
    jclass npe = env->FindClass("java/lang/NullPointerException");
    if (npe != nullptr) env->ThrowNew(npe, "exception class is null");
    return;
  }
  // A later registration replaces the earlier one, whose reference stays:
  // natives on other threads may still hold it.
  g_exception_class.store(static_cast<jclass>(env->NewGlobalRef(exception_class)),
                          std::memory_order_release);
  // A class without the constructor stays registered with a null id; the
  // NoSuchMethodError tells the Java caller.
  g_exception_constructor.store(
      env->GetMethodID(exception_class, "<init>", kExceptionConstructorSignature),
      std::memory_order_release);
}

const JNINativeMethod kHelperMethods[] = {
    Native("nativeRegisterExceptionClass", "(Ljava/lang/Class;)V", &NativeRegisterExceptionClass),
};

}  // namespace

bool RegisterClassNatives(JNIEnv* env, jclass clazz, jweak* class_ref,
                          const JNINativeMethod* methods, int count) {
  *class_ref = env->NewWeakGlobalRef(clazz);
  if (env->RegisterNatives(clazz, methods, count) < 0) {
    ReportFailedRegistration(env, clazz, false);
    return false;
  }
  return true;
}

void ReportNotInitialized(JNIEnv* env, jobject object) {
  CallHelper(env, g_on_not_initialized.load(std::memory_order_acquire), object);
}

void ReportRegistrationError(JNIEnv* env, jclass clazz) {
  CallHelper(env, g_on_registration_error.load(std::memory_order_acquire), clazz);
}

jclass RegisteredExceptionClass() { return g_exception_class.load(std::memory_order_acquire); }

jmethodID RegisteredExceptionConstructor() {
  return g_exception_constructor.load(std::memory_order_acquire);
}

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

namespace jni = carmo::vzd::orvane::jni;

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv* env,
                                                                           jclass clazz) {
  jni::g_helper_class.store(env->NewWeakGlobalRef(clazz), std::memory_order_release);
  if (env->RegisterNatives(clazz, jni::kHelperMethods, 1) < 0) {
    jni::ReportFailedRegistration(env, clazz, true);
    return JNI_FALSE;
  }
  jmethodID not_initialized =
      env->GetStaticMethodID(clazz, "onNotInitialized", jni::kOnNotInitializedSignature);
  if (not_initialized == nullptr) return JNI_FALSE;
  jni::g_on_not_initialized.store(not_initialized, std::memory_order_release);
  jmethodID registration_error =
      env->GetStaticMethodID(clazz, "onRegistrationError", jni::kOnRegistrationErrorSignature);
  if (registration_error == nullptr) return JNI_FALSE;
  jni::g_on_registration_error.store(registration_error, std::memory_order_release);
  return JNI_TRUE;
}
