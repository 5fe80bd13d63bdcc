// Natives of the Java test classes of the JNI glue (package
// com.zentrik.orvane.apps.vzd.map.util.jni): a controller-like class that
// registers through the shared protocol and reports a zero handle, a class
// whose natives cannot be registered, and the shared conversions.
#include <jni.h>

#include <string>
#include <vector>

#include "util/jni/jni_conversions.h"
#include "util/jni/native_helper.h"

namespace jni = carmo::vzd::orvane::jni;

namespace {

jweak g_controller_class = nullptr;
jweak g_unregistrable_class = nullptr;

// The shape of an offline controller's native: a zero handle is reported to
// Java and answered with a neutral value.
jint ControllerQuery(JNIEnv* env, jobject self, jlong handle) {
  if (handle == 0) {
    jni::ReportNotInitialized(env, self);
    return -1;
  }
  return static_cast<jint>(handle * 2);
}

const JNINativeMethod kControllerMethods[] = {
    jni::Native("nativeQuery", "(J)I", &ControllerQuery),
};

// Names a native that the Java class does not declare.
const JNINativeMethod kUnregistrableMethods[] = {
    jni::Native("nativeMissing", "()V", &ControllerQuery),
};

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_GluedController_nativeInitClass(JNIEnv* env,
                                                                              jclass clazz) {
  return jni::RegisterClassNatives(env, clazz, &g_controller_class, kControllerMethods);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_UnregistrableClass_nativeInitClass(JNIEnv* env,
                                                                                 jclass clazz) {
  return jni::RegisterClassNatives(env, clazz, &g_unregistrable_class, kUnregistrableMethods);
}

extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniGlueTest_bytesToJavaString(JNIEnv* env, jclass,
                                                                            jbyteArray bytes) {
  return jni::StringToJavaString(env, jni::JavaByteArrayToString(env, bytes));
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniGlueTest_javaStringToBytes(JNIEnv* env, jclass,
                                                                            jstring string) {
  return jni::StringToJavaBytes(env, jni::JavaStringToString(env, string));
}

// Copies the byte arrays through a vector of strings; complete[0] receives
// the conversion's result.
extern "C" JNIEXPORT jobjectArray JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniGlueTest_copyByteArrays(JNIEnv* env, jclass,
                                                                         jobjectArray arrays,
                                                                         jbooleanArray complete) {
  std::vector<std::string> strings;
  jboolean result = jni::JavaByteArraysToVector(env, arrays, &strings) ? JNI_TRUE : JNI_FALSE;
  env->SetBooleanArrayRegion(complete, 0, 1, &result);
  jclass byte_array_class = env->FindClass("[B");
  jobjectArray out =
      env->NewObjectArray(static_cast<jsize>(strings.size()), byte_array_class, nullptr);
  for (size_t i = 0; i < strings.size(); ++i) {
    jbyteArray element = jni::StringToJavaBytes(env, strings[i]);
    env->SetObjectArrayElement(out, static_cast<jsize>(i), element);
    env->DeleteLocalRef(element);
  }
  return out;
}

extern "C" JNIEXPORT jintArray JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniGlueTest_copyInts(JNIEnv* env, jclass,
                                                                   jintArray values) {
  std::vector<int32_t> vector(static_cast<size_t>(env->GetArrayLength(values)));
  env->GetIntArrayRegion(values, 0, static_cast<jsize>(vector.size()),
                         reinterpret_cast<jint*>(vector.data()));
  return jni::IntVectorToJavaIntArray(env, vector);
}
