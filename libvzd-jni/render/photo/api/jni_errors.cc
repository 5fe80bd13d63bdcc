/*
 * Turns error codes into pending Java exceptions and carries protocol messages to and from Java
 * byte arrays. ParseJavaBytes reports failure through ThrowJavaException, which gets its class
 * name from JavaExceptionClass. Throwing only marks the exception pending and native code runs on,
 * so a caller that gets false must return to Java.
 */
#include "render/photo/api/jni_errors.h"

#include <string>

#include "util/jni/jni_proto.h"

namespace vzd_photo {
namespace api {

const char* JavaExceptionClass(int code) {
  switch (code) {
    case kJavaOutOfMemoryError:
      return "java/lang/OutOfMemoryError";
    case kJavaIOException:
      return "java/io/IOException";
    case kJavaRuntimeException:
    case kJavaDirectorPureVirtual:
      return "java/lang/RuntimeException";
    case kJavaIndexOutOfBoundsException:
      return "java/lang/IndexOutOfBoundsException";
    case kJavaArithmeticException:
      return "java/lang/ArithmeticException";
    case kJavaIllegalArgumentException:
      return "java/lang/IllegalArgumentException";
    case kJavaNullPointerException:
      return "java/lang/NullPointerException";
    // kJavaUnknownError (9) has no case and ends here too.
    default:
      return "java/lang/UnknownError";
  }
}

void ThrowJavaException(JNIEnv* env, int code, const char* message) {
  // JNI forbids FindClass and ThrowNew while an exception is pending, so an earlier one is dropped
  // first.
  env->ExceptionClear();
  jclass clazz = env->FindClass(JavaExceptionClass(code));
  if (clazz == nullptr) return;
  env->ThrowNew(clazz, message);
  env->DeleteLocalRef(clazz);
}

jbyteArray MessageToJavaBytes(JNIEnv* env, const zentrik::serix::MessageLite& message) {
  return carmo::vzd::orvane::jni::SerializeProtoToJavaBytes(env, message);
}

bool ParseJavaBytes(JNIEnv* env, jbyteArray bytes, const char* type_name,
                    zentrik::serix::MessageLite* message) {
  // The message is not touched, so it is empty only if the caller passed a fresh one.
  if (bytes == nullptr) return true;
  if (carmo::vzd::orvane::jni::ParseProtoFromJavaBytes(env, bytes, message)) return true;
  const std::string text = std::string("Unable to parse ") + type_name + " protocol message.";
  ThrowJavaException(env, kJavaRuntimeException, text.c_str());
  return false;
}

}  // namespace api
}  // namespace vzd_photo
