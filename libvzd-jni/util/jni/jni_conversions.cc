/*
 * Copies strings, byte arrays and int vectors between Java and native memory. Results own their
 * data: elements pinned for reading are released before the function returns, so no pointer into
 * the Java heap escapes. Conversions towards Java check the size before narrowing it to jsize and
 * leave an exception pending with a null result. Conversions from Java give an empty string for
 * null input, and the byte[][] readers build on the single-array one.
 */
#include "util/jni/jni_conversions.h"

#include <limits>

#include "base/logging.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace jni {
namespace {

// Java array lengths are signed 32-bit, so 2147483647 is the largest size that fits; one more
// would turn negative in the cast to jsize.
bool FitsJavaArray(size_t size) {
  return size <= static_cast<size_t>(std::numeric_limits<jsize>::max());
}

void ThrowOutOfMemory(JNIEnv* env, const char* what) {
  jclass oom = env->FindClass("java/lang/OutOfMemoryError");
  // When the class lookup fails, its own exception is already pending, so the caller's null result
  // still comes with one.
  if (oom != nullptr) env->ThrowNew(oom, what);
}

}  // namespace

std::string JavaByteArrayToString(JNIEnv* env, jbyteArray array) {
  if (array == nullptr) return std::string();
  jsize length = env->GetArrayLength(array);
  jbyte* bytes = env->GetByteArrayElements(array, nullptr);
  if (bytes == nullptr) return std::string();
  std::string result(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  // JNI_ABORT frees the elements without copying them back, which is enough because they were only
  // read.
  env->ReleaseByteArrayElements(array, bytes, JNI_ABORT);
  return result;
}

jbyteArray StringToJavaBytes(JNIEnv* env, const std::string& bytes) {
  if (!FitsJavaArray(bytes.size())) {
    ThrowOutOfMemory(env, "byte string too large for a Java array");
    return nullptr;
  }
  jsize length = static_cast<jsize>(bytes.size());
  jbyteArray array = env->NewByteArray(length);
  if (array == nullptr) return nullptr;
  env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

bool JavaByteArraysToVector(JNIEnv* env, jobjectArray arrays, std::vector<std::string>* out) {
  if (arrays == nullptr) return false;
  bool complete = true;
  jsize count = env->GetArrayLength(arrays);
  for (jsize i = 0; i < count; ++i) {
    jbyteArray element = static_cast<jbyteArray>(env->GetObjectArrayElement(arrays, i));
    if (element == nullptr) complete = false;
    out->push_back(JavaByteArrayToString(env, element));
    // Dropping each reference inside the loop keeps the local reference table from growing with
    // the array's length.
    env->DeleteLocalRef(element);
  }
  return complete;
}

bool ByteStringsWithinBudget(JNIEnv* env, jobjectArray arrays, std::vector<std::string>* out) {
  out->clear();
  if (arrays == nullptr) return true;
  const jsize count = env->GetArrayLength(arrays);
  // The count is checked before any element is fetched, because even empty or null elements each
  // cost a string in the vector.
  if (count > kMaxByteStrings) {
    LOG(WARNING) << "byte[][] of " << count << " elements refused";
    return false;
  }
  size_t bytes = 0;
  for (jsize i = 0; i < count; ++i) {
    jbyteArray element = static_cast<jbyteArray>(env->GetObjectArrayElement(arrays, i));
    const size_t length =
        element == nullptr ? 0 : static_cast<size_t>(env->GetArrayLength(element));
    // `bytes` never exceeds the budget, so the subtraction can't wrap. With 134217720 bytes taken,
    // an element of 8 still fits and one of 9 is refused. The test precedes the copy, so an
    // oversized element is never duplicated.
    if (length > kMaxByteStringBytes - bytes) {
      env->DeleteLocalRef(element);
      out->clear();
      LOG(WARNING) << "byte[][] of more than " << kMaxByteStringBytes << " bytes refused";
      return false;
    }
    bytes += length;
    out->push_back(JavaByteArrayToString(env, element));
    env->DeleteLocalRef(element);
  }
  return true;
}

jintArray IntVectorToJavaIntArray(JNIEnv* env, const std::vector<int32_t>& values) {
  if (!FitsJavaArray(values.size())) {
    ThrowOutOfMemory(env, "int vector too large for a Java array");
    return nullptr;
  }
  jsize length = static_cast<jsize>(values.size());
  jintArray array = env->NewIntArray(length);
  if (array == nullptr) return nullptr;
  env->SetIntArrayRegion(array, 0, length, reinterpret_cast<const jint*>(values.data()));
  return array;
}

jstring StringToJavaString(JNIEnv* env, const std::string& text) {
  bool plain = true;
  for (unsigned char c : text) {
    // NewStringUTF would stop at a zero byte and read bytes from 128 up as parts of multi-byte
    // sequences, so one such byte sends the whole text down the other path.
    if (c == 0 || c >= 128) {
      plain = false;
      break;
    }
  }
  // Plain 7-bit text is the same in modified UTF-8.
  if (plain) return env->NewStringUTF(text.c_str());
  if (!FitsJavaArray(text.size())) {
    ThrowOutOfMemory(env, "text too large for a Java string");
    return nullptr;
  }
  std::u16string units(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // The unsigned cast prevents sign extension: byte 0xE9 becomes unit 0x00E9, where a signed
    // char would give 0xFFE9.
    units[i] = static_cast<unsigned char>(text[i]);
  }
  return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                        static_cast<jsize>(units.size()));
}

std::string JavaStringToString(JNIEnv* env, jstring string) {
  if (string == nullptr) return std::string();
  const char* chars = env->GetStringUTFChars(string, nullptr);
  if (chars == nullptr) return std::string();
  // The length counts modified UTF-8 bytes, not UTF-16 units: a lone U+00E9 has length 2 here.
  // U+0000 arrives as the two bytes C0 80.
  std::string result(chars, static_cast<size_t>(env->GetStringUTFLength(string)));
  env->ReleaseStringUTFChars(string, chars);
  return result;
}

}  // namespace jni
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo
