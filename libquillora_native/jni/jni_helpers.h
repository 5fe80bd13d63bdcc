// JNI utilities shared by the library's natives and host callbacks.
#ifndef JNI_JNI_HELPERS_H_
#define JNI_JNI_HELPERS_H_

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "serix/message_lite.h"

namespace quillora {
namespace jni {

// A JNIEnv for the calling thread. A thread the VM does not know is attached
// for the scope's life and detached at its end; a thread that was attached
// already stays attached. A VM that cannot attach the thread, refuses the JNI
// version or is missing ends the process with status -1.
class ScopedEnv {
 public:
  explicit ScopedEnv(JavaVM* vm);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  JNIEnv* env() const { return env_; }
  bool attached() const { return attached_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

// When an exception is pending: logs, describes and clears it and returns
// true. Otherwise returns false and logs nothing.
bool CheckJNIException(JNIEnv* env);

// A pending exception ends the process with status -1 after it is reported.
void CheckJNIExceptionOrDie(JNIEnv* env);

// The elements of a Java byte array, read in place; released without copying
// back. A null array reads as empty.
class ScopedByteArray {
 public:
  ScopedByteArray(JNIEnv* env, jbyteArray array);
  ~ScopedByteArray();
  ScopedByteArray(const ScopedByteArray&) = delete;
  ScopedByteArray& operator=(const ScopedByteArray&) = delete;

  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes_); }
  int64_t size() const { return size_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* bytes_ = nullptr;
  int64_t size_ = 0;
};

// Parses the whole array into `message`; false when the bytes are not one
// valid message. A null array reads as empty.
bool ParseFromJavaByteArray(JNIEnv* env, jbyteArray bytes, zentrik::serix::MessageLite* message);

// The string's modified UTF-8 bytes; a null string gives "".
std::string JStringToStdString(JNIEnv* env, jstring string);

// A new byte array holding exactly the serialized message, or null (nothing
// raised, no array left behind) when the message does not fit an array or
// does not serialize.
jbyteArray SerializeToNewByteArray(JNIEnv* env, const zentrik::serix::MessageLite& message);

// A new byte array holding exactly the serialized message. Anything that
// keeps the message from the host ends the process with status -1 after
// "Failed to serialize proto".
jbyteArray SerializeToJavaByteArray(JNIEnv* env, const zentrik::serix::MessageLite& message);

// Raises a Java RuntimeException with `text` for the caller of the current
// native. Inside a NativeErrorScope the first text is kept and raised when the
// scope closes (later ones are logged only); outside one it is raised at once.
void ThrowRuntimeException(JNIEnv* env, const std::string& text);

// Raises the exception now through NativeStaticHelpers.throwRuntimeException,
// unless an exception is pending already (that one reaches the host; `text`
// is logged).
void RaiseRuntimeException(JNIEnv* env, const std::string& text);

// A failed registration of a class's natives: logs at FATAL, which stops the
// process.
void HandleRegistrationError(JNIEnv* env, jclass clazz, const char* registration_header);

// One entry of a class's native method table.
template <typename Function>
JNINativeMethod NativeMethod(const char* name, const char* signature, Function* function) {
  return {const_cast<char*>(name), const_cast<char*>(signature),
          reinterpret_cast<void*>(function)};
}

// Registers `count` natives of `methods` on `clazz`; a failure goes to
// HandleRegistrationError with `registration_header` and gives false.
bool RegisterClassNatives(JNIEnv* env, jclass clazz, const JNINativeMethod* methods, size_t count,
                          const char* registration_header);

// Ends the process with `status` (the JNI failures use -1).
[[noreturn]] void ExitProcess(int status);

}  // namespace jni
}  // namespace quillora

#endif  // JNI_JNI_HELPERS_H_
