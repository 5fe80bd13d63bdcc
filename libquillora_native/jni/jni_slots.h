// Process-wide JNI slots that the library's load hook and the class
// initialisers fill once, before any other native runs, and that are only read
// afterwards.
#ifndef JNI_JNI_SLOTS_H_
#define JNI_JNI_SLOTS_H_

#include <jni.h>

namespace quillora {
namespace jni {

// The VM that loaded the library.
void SetJavaVm(JavaVM* vm);
JavaVM* GetJavaVm();

// The host's NativeStaticHelpers class (a weak global reference) and the id of
// its static throwRuntimeException(String), through which every exception
// raised from native code goes.
void SetRuntimeExceptionThrower(jclass helpers_class, jmethodID throw_runtime_exception);
jclass GetRuntimeExceptionClass();
jmethodID GetRuntimeExceptionMethod();

}  // namespace jni
}  // namespace quillora

#endif  // JNI_JNI_SLOTS_H_
