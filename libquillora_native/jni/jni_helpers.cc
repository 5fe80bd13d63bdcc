/*
 * Wraps the JNI steps that natives and host callbacks share: getting an env for a thread, moving
 * byte arrays and strings across, reporting exceptions and registering natives. Text meant for the
 * host enters at ThrowRuntimeException, which leaves it with an open NativeErrorScope or else
 * raises it at once. RaiseRuntimeException goes through the class and method kept in the JNI slots
 * and falls back to a direct throw while those are empty. Failures such as an unusable VM end in
 * ExitProcess instead.
 */
#include "jni/jni_helpers.h"

#include <climits>
#include <cstdlib>

#include "engine/util/dbg/log.h"
#include "geo/render/kavri/base/logging.h"
#include "jni/error_scope.h"
#include "jni/jni_slots.h"

namespace quillora {
namespace jni {

// std::exit runs atexit handlers and static destructors first. On POSIX systems a status of -1
// reaches the parent process as 255.
void ExitProcess(int status) { std::exit(status); }

ScopedEnv::ScopedEnv(JavaVM* vm) : vm_(vm) {
  QN_LOG(kLogCategoryHostBridge, "Entering ScopedEnv with vm %p.", static_cast<void*>(vm));
  if (vm == nullptr) {
    QN_LOG(kLogCategoryError, "No Java VM to attach to.");
    ExitProcess(-1);
  }
  const jint result = vm->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
  // ExitProcess does not return, so the JNI_EVERSION case does not run on into default.
  switch (result) {
    case JNI_EDETACHED:
      QN_LOG(kLogCategoryHostBridge, "VM detached; attempting to attach current thread.");
      if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) != JNI_OK) {
        QN_LOG(kLogCategoryError, "Could not attach to JVM thread.");
        ExitProcess(-1);
      }
      QN_LOG(kLogCategoryHostBridge, "Successfully attached current thread.");
      // Only a thread attached here is detached by the destructor. Detaching one that was attached
      // before would take the env away from code further up its stack.
      attached_ = true;
      break;
    case JNI_OK:
      QN_LOG(kLogCategoryHostBridge, "Fetched env.");
      break;
    case JNI_EVERSION:
      QN_LOG(kLogCategoryError, "JNI version not supported.");
      ExitProcess(-1);
    default:
      // No usable environment: every caller would go on with a null one.
      QN_LOG(kLogCategoryError, "GetEnv failed with %d.", static_cast<int>(result));
      ExitProcess(-1);
  }
}

ScopedEnv::~ScopedEnv() {
  if (attached_) {
    QN_LOG(kLogCategoryHostBridge, "ScopedEnv detaching.");
    vm_->DetachCurrentThread();
  }
  QN_LOG(kLogCategoryHostBridge, "ScopedEnv leaving scope.");
}

bool CheckJNIException(JNIEnv* env) {
  jthrowable pending = env->ExceptionOccurred();
  if (pending == nullptr) return false;
  QN_LOG(kLogCategoryError, "CheckJNIException reporting:");
  env->ExceptionDescribe();
  env->ExceptionClear();
  env->DeleteLocalRef(pending);
  return true;
}

void CheckJNIExceptionOrDie(JNIEnv* env) {
  if (!CheckJNIException(env)) return;
  QN_LOG(kLogCategoryError, "Unrecoverable error. Exiting.");
  ExitProcess(-1);
}

ScopedByteArray::ScopedByteArray(JNIEnv* env, jbyteArray array) : env_(env), array_(array) {
  if (array == nullptr) return;
  bytes_ = env->GetByteArrayElements(array, nullptr);
  // The size is set only once the elements are there, so a null data() goes with a size() of 0.
  if (bytes_ != nullptr) size_ = env->GetArrayLength(array);
}

ScopedByteArray::~ScopedByteArray() {
  if (bytes_ != nullptr) env_->ReleaseByteArrayElements(array_, bytes_, JNI_ABORT);
}

std::string JStringToStdString(JNIEnv* env, jstring string) {
  if (string == nullptr) return std::string();
  const char* chars = env->GetStringUTFChars(string, nullptr);
  if (chars == nullptr) return std::string();
  // The copy ends at the first zero byte. Modified UTF-8 writes U+0000 as the two bytes C0 80, so
  // a Java string that contains it is not cut short.
  std::string copy(chars);
  env->ReleaseStringUTFChars(string, chars);
  return copy;
}

bool ParseFromJavaByteArray(JNIEnv* env, jbyteArray bytes, zentrik::serix::MessageLite* message) {
  const ScopedByteArray array(env, bytes);
  return message->ParseFromArray(array.data(), static_cast<int>(array.size()));
}

jbyteArray SerializeToNewByteArray(JNIEnv* env, const zentrik::serix::MessageLite& message) {
  const size_t size = message.ComputeByteSize();
  // A size above INT_MAX (2147483647) would turn negative as a jsize, so it is refused before an
  // array is made.
  jbyteArray array =
      size <= static_cast<size_t>(INT_MAX) ? env->NewByteArray(static_cast<jsize>(size)) : nullptr;
  jbyte* bytes = array == nullptr ? nullptr : env->GetByteArrayElements(array, nullptr);
  bool ok = bytes != nullptr;
  if (ok) {
    ok = message.SerializeToArray(bytes, static_cast<int>(size));
    // Mode 0 copies the bytes into the array and frees the buffer. It runs after a failed
    // serialization too, because the elements have to be released either way.
    env->ReleaseByteArrayElements(array, bytes, 0);
  }
  if (ok) return array;
  if (array != nullptr) env->DeleteLocalRef(array);
  return nullptr;
}

jbyteArray SerializeToJavaByteArray(JNIEnv* env, const zentrik::serix::MessageLite& message) {
  if (env != nullptr) {
    if (jbyteArray array = SerializeToNewByteArray(env, message)) return array;
  }
  QN_LOG(kLogCategoryError, "Failed to serialize proto");
  ExitProcess(-1);
}

void ThrowRuntimeException(JNIEnv* env, const std::string& text) {
  if (NativeErrorScope::Record(text)) return;
  RaiseRuntimeException(env, text);
}

void RaiseRuntimeException(JNIEnv* env, const std::string& text) {
  // JNI does not allow the class lookup, string creation and method call below while an exception
  // is pending.
  if (env->ExceptionCheck()) {
    QN_LOG(kLogCategoryError, "Not raising \"%s\": an exception is pending already.",
           text.c_str());
    return;
  }
  jclass helpers = GetRuntimeExceptionClass();
  jmethodID method = GetRuntimeExceptionMethod();
  if (helpers == nullptr || method == nullptr) {
    // NativeStaticHelpers was not initialised: raise the same exception directly.
    QN_LOG(kLogCategoryError, "NativeStaticHelpers not initialised; raising \"%s\" directly.",
           text.c_str());
    jclass runtime_exception = env->FindClass("java/lang/RuntimeException");
    // FindClass has left its own exception pending, and that one reaches the host.
    if (runtime_exception == nullptr) return;
    env->ThrowNew(runtime_exception, text.c_str());
    env->DeleteLocalRef(runtime_exception);
    return;
  }
  jstring message = env->NewStringUTF(text.c_str());
  if (message == nullptr) return;  // the allocation failure is pending instead
  env->CallStaticVoidMethod(helpers, method, message);
  env->DeleteLocalRef(message);
}

void HandleRegistrationError(JNIEnv*, jclass, const char*) {
  kavri::base::LogMessage(dbg_internal::SitePath(__FILE__), __LINE__, kavri::port::kFatal).stream()
      << "HandleRegistrationError";
}

bool RegisterClassNatives(JNIEnv* env, jclass clazz, const JNINativeMethod* methods, size_t count,
                          const char* registration_header) {
  if (env->RegisterNatives(clazz, methods, static_cast<jint>(count)) < 0) {
    HandleRegistrationError(env, clazz, registration_header);
    return false;
  }
  return true;
}

}  // namespace jni
}  // namespace quillora
