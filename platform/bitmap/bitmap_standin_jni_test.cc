// Natives of com.zentrik.orvane.testing.StandinBitmapTest: drive the bitmap
// stand-in from Java the way the libraries' natives do.
#include <jni.h>

#include <cstring>

#include "orvane/bitmap.h"

extern "C" JNIEXPORT jintArray JNICALL
Java_com_zentrik_orvane_testing_StandinBitmapTest_nativeGetInfo(JNIEnv* env, jclass,
                                                                jobject bitmap) {
  OrvaneBitmapInfo info{};
  jint values[5] = {OrvaneBitmap_getInfo(env, bitmap, &info), static_cast<jint>(info.width),
                    static_cast<jint>(info.height), static_cast<jint>(info.stride), info.format};
  jintArray out = env->NewIntArray(5);
  env->SetIntArrayRegion(out, 0, 5, values);
  return out;
}

// Locks, fills every byte of the pixel rows with `value` and returns the
// lock's result; leaves the pixels locked.
extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_testing_StandinBitmapTest_nativeLockAndFill(JNIEnv* env, jclass,
                                                                    jobject bitmap, jint value) {
  OrvaneBitmapInfo info{};
  int r = OrvaneBitmap_getInfo(env, bitmap, &info);
  if (r != ORVANE_BITMAP_RESULT_SUCCESS) return r;
  void* pixels = nullptr;
  r = OrvaneBitmap_lockPixels(env, bitmap, &pixels);
  if (r != ORVANE_BITMAP_RESULT_SUCCESS) return r;
  std::memset(pixels, value, static_cast<size_t>(info.stride) * info.height);
  return r;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_testing_StandinBitmapTest_nativeUnlock(JNIEnv* env, jclass,
                                                               jobject bitmap) {
  return OrvaneBitmap_unlockPixels(env, bitmap);
}
