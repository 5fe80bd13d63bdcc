// Java exceptions of the renderer's boundary, chosen by a small code table, and
// serialized messages in new Java byte arrays.
#ifndef VZD_RENDER_PHOTO_API_JNI_ERRORS_H_
#define VZD_RENDER_PHOTO_API_JNI_ERRORS_H_

#include <jni.h>

#include "serix/message_lite.h"

namespace vzd_photo {
namespace api {

enum JavaExceptionCode {
  kJavaOutOfMemoryError = 1,
  kJavaIOException = 2,
  kJavaRuntimeException = 3,  // a message that does not parse
  kJavaIndexOutOfBoundsException = 4,
  kJavaArithmeticException = 5,
  kJavaIllegalArgumentException = 6,
  kJavaNullPointerException = 7,
  kJavaDirectorPureVirtual = 8,
  kJavaUnknownError = 9,
};

// The class name of a code; "java/lang/UnknownError" for codes off the table.
const char* JavaExceptionClass(int code);

// Clears any pending exception and throws a new one of the code's class with
// `message` (nothing when the class cannot be found).
void ThrowJavaException(JNIEnv* env, int code, const char* message);

// The message in a new array of its exact size; null with Java's exception
// pending when the array cannot be made.
jbyteArray MessageToJavaBytes(JNIEnv* env, const zentrik::serix::MessageLite& message);

// Parses the whole array; on failure raises code 3 "Unable to parse <type>
// protocol message." and returns false. A null array is an empty message.
bool ParseJavaBytes(JNIEnv* env, jbyteArray bytes, const char* type_name,
                    zentrik::serix::MessageLite* message);

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_JNI_ERRORS_H_
