/*
 * Moves messages between native objects and Java byte arrays by working directly on the pinned
 * array, without an intermediate buffer. Both public serializers run through one helper that
 * differs only in the prefix size, and the response builder uses the prefixed form for its first
 * element. No JNI call is made while an array is pinned, so errors are raised only after its
 * release.
 */
#include "util/jni/jni_proto.h"

#include <stdint.h>

#include <limits>
#include <string>

#include "util/jni/jni_conversions.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {
namespace {

constexpr int kLengthPrefixSize = 4;

void ThrowNew(JNIEnv* env, const char* class_name, const std::string& text) {
  jclass clazz = env->FindClass(class_name);
  // A failed lookup has already left its own exception pending, which then stands in for the
  // requested one.
  if (clazz == nullptr) return;
  env->ThrowNew(clazz, text.c_str());
  env->DeleteLocalRef(clazz);
}

// A new byte array of `prefix` + encoded size bytes: the big-endian size when
// `prefix` is 4, then the encoded message.
jbyteArray Serialize(JNIEnv* env, const zentrik::serix::MessageLite& message, int prefix) {
  const size_t size = message.ComputeByteSize();
  // Subtracting the prefix from the limit keeps `encoded + prefix` below from overflowing: with a
  // prefix of 4 the largest accepted message is 2147483643 bytes.
  if (size > static_cast<size_t>(std::numeric_limits<jsize>::max() - prefix)) {
    ThrowNew(env, "java/lang/OutOfMemoryError",
             "message " + message.GetTypeName() + " too large for a Java array");
    return nullptr;
  }
  const int encoded = static_cast<int>(size);
  jbyteArray array = env->NewByteArray(encoded + prefix);
  if (array == nullptr) return nullptr;
  auto* data = static_cast<uint8_t*>(env->GetPrimitiveArrayCritical(array, nullptr));
  if (data == nullptr) {
    env->DeleteLocalRef(array);
    return nullptr;
  }
  if (prefix == kLengthPrefixSize) {
    const uint32_t length = static_cast<uint32_t>(encoded);
    // The shifts fix the byte order whatever the CPU's: a size of 300 is written as 00 00 01 2C.
    // The prefix counts the message alone, not its own 4 bytes.
    data[0] = static_cast<uint8_t>(length >> 24);
    data[1] = static_cast<uint8_t>(length >> 16);
    data[2] = static_cast<uint8_t>(length >> 8);
    data[3] = static_cast<uint8_t>(length);
  }
  const bool written = message.SerializeToArray(data + prefix, encoded);
  // Mode 0 commits the bytes if the VM handed out a copy; JNI_ABORT drops them, since the array is
  // discarded anyway.
  env->ReleasePrimitiveArrayCritical(array, data, written ? 0 : JNI_ABORT);
  if (!written) {
    env->DeleteLocalRef(array);
    ThrowNew(env, "java/lang/IllegalStateException",
             "cannot serialize message " + message.GetTypeName());
    return nullptr;
  }
  return array;
}

}  // namespace

bool ParseProtoFromJavaBytes(JNIEnv* env, jbyteArray bytes, zentrik::serix::MessageLite* message) {
  if (bytes == nullptr) return false;
  const jsize length = env->GetArrayLength(bytes);
  void* data = env->GetPrimitiveArrayCritical(bytes, nullptr);
  if (data == nullptr) return false;
  // An empty array still reaches the parser with length 0, so the message type decides whether
  // that is valid.
  const bool parsed = message->ParseFromArray(data, length);
  env->ReleasePrimitiveArrayCritical(bytes, data, JNI_ABORT);
  return parsed;
}

jbyteArray SerializeProtoToJavaBytes(JNIEnv* env, const zentrik::serix::MessageLite& message) {
  return Serialize(env, message, 0);
}

jbyteArray SerializeProtoToJavaBytesWithLength(JNIEnv* env,
                                               const zentrik::serix::MessageLite& message) {
  return Serialize(env, message, kLengthPrefixSize);
}

jobjectArray MakeResponseArray(JNIEnv* env, const zentrik::serix::MessageLite& message,
                               const carmo_vzd_offline::common::Status& status) {
  jclass byte_array_class = env->FindClass("[B");
  if (byte_array_class == nullptr) return nullptr;
  // Both slots start as null, and slot 1 stays so unless the status is an error.
  jobjectArray response = env->NewObjectArray(2, byte_array_class, nullptr);
  env->DeleteLocalRef(byte_array_class);
  if (response == nullptr) return nullptr;
  // The message is encoded before the status is looked at, so a failed status still comes with a
  // message; a failed encoding gives up the whole response.
  jbyteArray encoded = SerializeProtoToJavaBytesWithLength(env, message);
  if (encoded == nullptr) return nullptr;
  env->SetObjectArrayElement(response, 0, encoded);
  env->DeleteLocalRef(encoded);
  // Severity 2 only tests the status; nothing is logged.
  if (status.LogIfError(2)) {
    jbyteArray error = StringToJavaBytes(env, status.error());
    if (error == nullptr) return nullptr;
    env->SetObjectArrayElement(response, 1, error);
    env->DeleteLocalRef(error);
  }
  return response;
}

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo
