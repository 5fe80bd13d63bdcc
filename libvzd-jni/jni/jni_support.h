// JNI helpers shared by the map geometry, nine-patch and timeline natives:
// registration that names the failing class's source path in the log, the
// out-of-range report for indices from Java, the log line of a refused call,
// and pinned array elements that are released without copy-back.
#ifndef VZD_JNI_JNI_SUPPORT_H_
#define VZD_JNI_JNI_SUPPORT_H_

#include <jni.h>
#include <stdint.h>

namespace vzd_map {

// Registers `count` natives on `clazz` through the NativeHelper protocol. On
// failure writes `path` (the class's native source path) to the platform log
// at error priority; NativeHelper.onRegistrationError has then been called.
bool RegisterClass(JNIEnv* env, jclass clazz, jweak* class_ref, const JNINativeMethod* methods,
                   int count, const char* path);

template <int N>
jboolean RegisterClass(JNIEnv* env, jclass clazz, jweak* class_ref,
                       const JNINativeMethod (&methods)[N], const char* path) {
  return RegisterClass(env, clazz, class_ref, methods, N, path) ? JNI_TRUE : JNI_FALSE;
}

// Raises java.lang.ArrayIndexOutOfBoundsException with `what`, unless an
// exception is already pending.
void ThrowOutOfRange(JNIEnv* env, const char* what);

// Writes one warning line to the platform log: `entry` refused a call for
// `reason` and wrote nothing. Each refused call writes exactly one.
void LogRefusal(const char* entry, const char* reason);

// The elements of a Java primitive array for the scope of a native call,
// released with JNI_ABORT. A null array (or one that cannot be pinned) reads
// as absent: data() null and size() 0.
template <typename Array, typename T>
class ArrayElements {
 public:
  ArrayElements(JNIEnv* env, Array array) : env_(env), array_(array) {
    if (array_ == nullptr) return;
    data_ = Get(env_, array_);
    if (data_ == nullptr) {
      env_->ExceptionClear();
      return;
    }
    size_ = env_->GetArrayLength(array_);
  }
  ~ArrayElements() {
    if (data_ != nullptr) Release(env_, array_, data_);
  }
  ArrayElements(const ArrayElements&) = delete;
  ArrayElements& operator=(const ArrayElements&) = delete;

  const T* data() const { return data_; }
  int32_t size() const { return size_; }
  bool present() const { return data_ != nullptr; }
  T operator[](int32_t i) const { return data_[i]; }

 private:
  static T* Get(JNIEnv* env, jintArray a) { return env->GetIntArrayElements(a, nullptr); }
  static T* Get(JNIEnv* env, jfloatArray a) { return env->GetFloatArrayElements(a, nullptr); }
  static T* Get(JNIEnv* env, jbyteArray a) { return env->GetByteArrayElements(a, nullptr); }
  static void Release(JNIEnv* env, jintArray a, jint* d) {
    env->ReleaseIntArrayElements(a, d, JNI_ABORT);
  }
  static void Release(JNIEnv* env, jfloatArray a, jfloat* d) {
    env->ReleaseFloatArrayElements(a, d, JNI_ABORT);
  }
  static void Release(JNIEnv* env, jbyteArray a, jbyte* d) {
    env->ReleaseByteArrayElements(a, d, JNI_ABORT);
  }

  JNIEnv* env_;
  Array array_;
  T* data_ = nullptr;
  int32_t size_ = 0;
};

using IntElements = ArrayElements<jintArray, jint>;
using FloatElements = ArrayElements<jfloatArray, jfloat>;
using ByteElements = ArrayElements<jbyteArray, jbyte>;

// One entry of a static native table.
#define VZD_MAP_NATIVE(name, signature, fn) \
  { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(&fn) }

// A Java boolean counts as set only when it is exactly 1.
inline bool IsSet(jboolean value) { return value == 1; }

}  // namespace vzd_map

#endif  // VZD_JNI_JNI_SUPPORT_H_
