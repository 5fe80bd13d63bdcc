// Failed statuses at the JNI edge: thrown as the exception class that the
// Java side registered through NativeHelper, or returned as a message text.
#ifndef VZD_UTIL_JNI_JNI_STATUS_H_
#define VZD_UTIL_JNI_JNI_STATUS_H_

#include <jni.h>

#include <string>

#include "offline/common/status.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {

// Throws a new instance of the registered exception class built from
// (message, code, logged_code). Does nothing while an exception is pending,
// which then stands; returns the result of Throw, or -1 when nothing was
// thrown by this call. Without a registered class or constructor the error
// is thrown as an IllegalStateException naming both codes.
jint ThrowStatusException(JNIEnv* env, const std::string& message, int code, int logged_code);

// The error text, " {", the logged code in decimal and "}".
std::string FormatStatusMessage(const carmo_vzd_offline::common::Status& status);

// Null for an OK status, else FormatStatusMessage as a Java string: the
// result of the routing controller's data-processing natives.
jstring StatusMessageToJavaString(JNIEnv* env, const carmo_vzd_offline::common::Status& status);

}  // namespace jni

namespace offline {

// False for an OK status; otherwise throws it (ThrowStatusException with
// its error text, canonical code and logged code) and returns true, so that
// the native returns a neutral value.
bool ThrowIfError(JNIEnv* env, const carmo_vzd_offline::common::Status& status);

}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

#endif  // VZD_UTIL_JNI_JNI_STATUS_H_
