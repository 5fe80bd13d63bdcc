// Keeps engine failures from leaving a host exception pending while a native
// goes on. Every native opens a NativeErrorScope for its whole body: inside it
// ThrowRuntimeException and the engine's exit hook only record the first
// message, so host callbacks made later in the same native still run with no
// exception pending. When the outermost scope of the thread closes, the
// recorded message is raised once through throwRuntimeException. An exception
// that the host throws from a callback meant to reach its caller is held the
// same way (see DeferPendingException) and thrown first.
#ifndef JNI_ERROR_SCOPE_H_
#define JNI_ERROR_SCOPE_H_

#include <jni.h>

#include <string>

namespace quillora {
namespace jni {

class NativeErrorScope {
 public:
  explicit NativeErrorScope(JNIEnv* env);
  ~NativeErrorScope();
  NativeErrorScope(const NativeErrorScope&) = delete;
  NativeErrorScope& operator=(const NativeErrorScope&) = delete;

  // True when a scope is open on the calling thread.
  static bool IsOpen();

  // In an open scope keeps `text` when it is the first message and logs it
  // as dropped otherwise, and returns true; without a scope returns false.
  static bool Record(const std::string& text);

  // After a host callback whose exception belongs to the native's caller: in
  // an open scope a pending exception is taken and cleared, so the callbacks
  // after it run with none pending, and thrown again when the scope closes
  // (a second one is described and dropped). Without a scope it stays
  // pending.
  static void DeferPendingException(JNIEnv* env);

 private:
  JNIEnv* env_;
  // Nested scopes of one thread leave the raising to the outermost.
  NativeErrorScope* outer_;
  bool has_message_ = false;
  std::string message_;
  jthrowable host_exception_ = nullptr;  // a global reference
};

}  // namespace jni

namespace orvane {

// The engine's exit hook. Inside a native's scope it records "exit" for the
// host; on a thread with no open scope (the task runner's worker) it only logs.
void ThrowExitException();

}  // namespace orvane
}  // namespace quillora

#endif  // JNI_ERROR_SCOPE_H_
