// The small Java-facing classes of the base layer: NativeVersion, Jiffies and
// the tracing class KalethJni.
#include <jni.h>
#include <unistd.h>

#include "util/jni/jni_conversions.h"
#include "util/jni/native_helper.h"

namespace jni = carmo::vzd::orvane::jni;

namespace {

constexpr char kLibraryVersion[] = "9.47.3";

// Weak global references don't keep their classes from being unloaded. Each class has its own
// slot, whose address its nativeInitClass hands to RegisterClassNatives.
jweak g_native_version_class = nullptr;
jweak g_jiffies_class = nullptr;

jstring NativeGetVersion(JNIEnv* env, jclass) {
  return jni::StringToJavaString(env, kLibraryVersion);
}

jlong NativeJiffiesPerSecond(JNIEnv*, jclass) { return sysconf(_SC_CLK_TCK); }

// Java binds by the name and signature strings, so both must match the Java declaration exactly;
// the C++ function's own name plays no part.
const JNINativeMethod kNativeVersionMethods[] = {
    jni::Native("nativeGetVersion", "()Ljava/lang/String;", &NativeGetVersion),
};

const JNINativeMethod kJiffiesMethods[] = {
    jni::Native("nativeJiffiesPerSecond", "()J", &NativeJiffiesPerSecond),
};

}  // namespace

// The VM finds this function by its symbol, which spells out package, class and method, so it must
// change together with the Java class. nativeGetVersion has no exported symbol and is bound
// through the table, so this has to run first.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeVersion_nativeInitClass(JNIEnv* env,
                                                                            jclass clazz) {
  return jni::RegisterClassNatives(env, clazz, &g_native_version_class, kNativeVersionMethods)
             ? JNI_TRUE
             : JNI_FALSE;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_shared_tracing_Jiffies_nativeInitClass(JNIEnv* env,
                                                                        jclass clazz) {
  return jni::RegisterClassNatives(env, clazz, &g_jiffies_class, kJiffiesMethods) ? JNI_TRUE
                                                                                  : JNI_FALSE;
}

// Tracing is compiled out of this library: every entry point returns at once
// without touching its arguments, so any Java signature binds to them.
#define VZD_KALETH_VOID(name) \
  extern "C" JNIEXPORT void JNICALL Java_com_zentrik_quorvix_kaleth_KalethJni_##name(JNIEnv*, jclass) {}
// Each begin answers id 0, and the end functions never read their arguments, so it makes no
// difference which id Java passes back.
#define VZD_KALETH_ID(name)                                                            \
  extern "C" JNIEXPORT jlong JNICALL Java_com_zentrik_quorvix_kaleth_KalethJni_##name( \
      JNIEnv*, jclass) {                                                               \
    return 0;                                                                          \
  }

// The choice of macro follows the Java return type: a void body behind a method declared long
// would leave its result undefined.
VZD_KALETH_VOID(start)
VZD_KALETH_VOID(stop)
VZD_KALETH_VOID(scopeEnd)
VZD_KALETH_VOID(taskEnd)
VZD_KALETH_VOID(jobEnd)
VZD_KALETH_VOID(event)
VZD_KALETH_VOID(error)
VZD_KALETH_ID(scopeBegin)
VZD_KALETH_ID(taskBegin)
VZD_KALETH_ID(jobBegin)
VZD_KALETH_ID(newMarker)
