// Messages across JNI: requests parsed from Java byte arrays, responses
// serialized into new ones (plain or behind a 4-byte big-endian length), and
// the two-element response array of the offline search natives.
#ifndef VZD_UTIL_JNI_JNI_PROTO_H_
#define VZD_UTIL_JNI_JNI_PROTO_H_

#include <jni.h>

#include "offline/common/status.h"
#include "serix/message_lite.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {

// Parses `message` from the bytes of `bytes` (pinned, never copied back).
// False when the bytes do not parse, when they cannot be pinned and when
// `bytes` is null; the native then treats the request as unparsable. In the
// last two cases `message` is untouched.
bool ParseProtoFromJavaBytes(JNIEnv* env, jbyteArray bytes, zentrik::serix::MessageLite* message);

// A new byte array of exactly the encoded message; null with an exception
// pending when it cannot be made.
jbyteArray SerializeProtoToJavaBytes(JNIEnv* env, const zentrik::serix::MessageLite& message);

// The same behind the encoded size as an unsigned 32-bit big-endian number.
jbyteArray SerializeProtoToJavaBytesWithLength(JNIEnv* env,
                                               const zentrik::serix::MessageLite& message);

// A Java byte[][] of two: the length-prefixed message, always, and the bytes
// of the status's error text when it failed, else null.
jobjectArray MakeResponseArray(JNIEnv* env, const zentrik::serix::MessageLite& message,
                               const carmo_vzd_offline::common::Status& status);

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

#endif  // VZD_UTIL_JNI_JNI_PROTO_H_
