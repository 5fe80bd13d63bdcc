// Conversions between Java values and native strings shared by every JNI
// layer of the library.
//
// A null array or string is unparsable input: it converts like one whose
// contents cannot be obtained (an empty string) and is never dereferenced.
#ifndef VZD_UTIL_JNI_JNI_CONVERSIONS_H_
#define VZD_UTIL_JNI_JNI_CONVERSIONS_H_

#include <jni.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {

// The bytes of `array`; empty when the array is null or cannot be pinned.
std::string JavaByteArrayToString(JNIEnv* env, jbyteArray array);

// A new byte array with the bytes of `bytes`; null (with an exception
// pending) when it cannot be made.
jbyteArray StringToJavaBytes(JNIEnv* env, const std::string& bytes);

// Appends JavaByteArrayToString of every element of `arrays` in index order.
// Returns false when `arrays` is null (nothing appended) or an element is
// null (appended as an empty string, so indexes still match).
bool JavaByteArraysToVector(JNIEnv* env, jobjectArray arrays, std::vector<std::string>* out);

// What one byte[][] from Java may hold to be read: its elements may all be one
// array, so its copies could outgrow the Java heap many times over.
constexpr jsize kMaxByteStrings = 1 << 20;
constexpr size_t kMaxByteStringBytes = size_t{1} << 27;

// JavaByteArraysToVector for natives with an error path, a null array read as
// empty and a null element as an empty string: false, with `out` empty and one
// log line, when `arrays` holds more than kMaxByteStrings elements (none is
// read) or more than kMaxByteStringBytes bytes in all.
bool ByteStringsWithinBudget(JNIEnv* env, jobjectArray arrays, std::vector<std::string>* out);

// A new int array holding `values`; null (with an exception pending) when it
// cannot be made.
jintArray IntVectorToJavaIntArray(JNIEnv* env, const std::vector<int32_t>& values);

// A Java string of `text` without UTF-8 decoding: plain 7-bit text (bytes
// 1..127) goes through NewStringUTF; otherwise every byte becomes one UTF-16
// unit of its unsigned value (0..255).
jstring StringToJavaString(JNIEnv* env, const std::string& text);

// The modified UTF-8 bytes of `string`; empty when it is null or its bytes
// cannot be obtained.
std::string JavaStringToString(JNIEnv* env, jstring string);

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

#endif  // VZD_UTIL_JNI_JNI_CONVERSIONS_H_
