// The Orvane bitmap interface: describes and locks the pixels of a Java bitmap.
#ifndef ORVANE_BITMAP_H_
#define ORVANE_BITMAP_H_

#include <jni.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ORVANE_BITMAP_RESULT_SUCCESS = 0,
  ORVANE_BITMAP_RESULT_BAD_PARAMETER = -1,
  ORVANE_BITMAP_RESULT_JNI_EXCEPTION = -2,
  ORVANE_BITMAP_RESULT_ALLOCATION_FAILED = -3,
};

enum OrvaneBitmapFormat {
  ORVANE_BITMAP_FORMAT_NONE = 0,
  ORVANE_BITMAP_FORMAT_RGBA_8888 = 1,
  ORVANE_BITMAP_FORMAT_RGB_565 = 4,
  ORVANE_BITMAP_FORMAT_RGBA_4444 = 7,
  ORVANE_BITMAP_FORMAT_A_8 = 8,
};

typedef struct {
  uint32_t width;
  uint32_t height;
  uint32_t stride;  // bytes per row
  int32_t format;   // an OrvaneBitmapFormat
  uint32_t flags;
} OrvaneBitmapInfo;

// All three return ORVANE_BITMAP_RESULT_SUCCESS (0) or a negative result.
int OrvaneBitmap_getInfo(JNIEnv* env, jobject bitmap, OrvaneBitmapInfo* info);
int OrvaneBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addr);
int OrvaneBitmap_unlockPixels(JNIEnv* env, jobject bitmap);

#ifdef __cplusplus
}
#endif

#endif  // ORVANE_BITMAP_H_
