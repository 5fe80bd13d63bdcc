// The natives of NativeEngine and EngineState; the library's load hook,
// JNI_OnLoad, is declared by jni.h.
#ifndef JNI_NATIVE_ENGINE_H_
#define JNI_NATIVE_ENGINE_H_

#include <jni.h>

namespace quillora {
namespace orvane {

bool InitNativeEngineClass(JNIEnv* env, jclass clazz);
bool InitEngineStateClass(JNIEnv* env, jclass clazz);

}  // namespace orvane
}  // namespace quillora

#endif  // JNI_NATIVE_ENGINE_H_
