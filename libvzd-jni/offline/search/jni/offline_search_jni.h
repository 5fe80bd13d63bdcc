// The natives of the Java class OfflineSearchNativeImpl, in the order in
// which they are registered.
#ifndef VZD_OFFLINE_SEARCH_JNI_OFFLINE_SEARCH_JNI_H_
#define VZD_OFFLINE_SEARCH_JNI_OFFLINE_SEARCH_JNI_H_

#include <jni.h>

namespace carmo {
namespace vzd {
namespace orvane {
namespace offline {

constexpr int kOfflineSearchNativeCount = 16;
extern const JNINativeMethod kOfflineSearchNatives[kOfflineSearchNativeCount];

}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineSearchNativeImpl_nativeInitClass(
    JNIEnv* env, jclass clazz);

#endif  // VZD_OFFLINE_SEARCH_JNI_OFFLINE_SEARCH_JNI_H_
