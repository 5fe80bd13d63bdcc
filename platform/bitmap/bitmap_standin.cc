// Stand-in for the platform bitmap interface on machines without it. A bitmap
// is a com.zentrik.orvane.testing.StandinBitmap: its public fields give the
// description and a direct buffer holds the pixels. The object also counts
// its locks and can be told to fail each call with a given result.
#include "orvane/bitmap.h"

namespace {

struct Fields {
  jfieldID width, height, stride, format, pixels, lock_count;
  jfieldID fail_get_info, fail_lock, fail_unlock;
};

// Looks the fields up on the object's own class; false (with any pending
// exception cleared) when the object is not a stand-in bitmap.
bool LookUpFields(JNIEnv* env, jobject bitmap, Fields* f) {
  jclass cls = env->GetObjectClass(bitmap);
  if (cls == nullptr) {
    env->ExceptionClear();
    return false;
  }
  f->width = env->GetFieldID(cls, "width", "I");
  f->height = f->width ? env->GetFieldID(cls, "height", "I") : nullptr;
  f->stride = f->height ? env->GetFieldID(cls, "stride", "I") : nullptr;
  f->format = f->stride ? env->GetFieldID(cls, "format", "I") : nullptr;
  f->pixels = f->format ? env->GetFieldID(cls, "pixels", "Ljava/nio/ByteBuffer;") : nullptr;
  f->lock_count = f->pixels ? env->GetFieldID(cls, "lockCount", "I") : nullptr;
  f->fail_get_info = f->lock_count ? env->GetFieldID(cls, "failGetInfo", "I") : nullptr;
  f->fail_lock = f->fail_get_info ? env->GetFieldID(cls, "failLock", "I") : nullptr;
  f->fail_unlock = f->fail_lock ? env->GetFieldID(cls, "failUnlock", "I") : nullptr;
  env->DeleteLocalRef(cls);
  if (f->fail_unlock == nullptr) {
    env->ExceptionClear();
    return false;
  }
  return true;
}

}  // namespace

extern "C" int OrvaneBitmap_getInfo(JNIEnv* env, jobject bitmap, OrvaneBitmapInfo* info) {
  Fields f;
  if (env == nullptr || bitmap == nullptr || info == nullptr || !LookUpFields(env, bitmap, &f)) {
    return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  }
  if (jint forced = env->GetIntField(bitmap, f.fail_get_info)) return forced;
  jint w = env->GetIntField(bitmap, f.width);
  jint h = env->GetIntField(bitmap, f.height);
  jint s = env->GetIntField(bitmap, f.stride);
  if (w < 0 || h < 0 || s < 0) return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  info->width = static_cast<uint32_t>(w);
  info->height = static_cast<uint32_t>(h);
  info->stride = static_cast<uint32_t>(s);
  info->format = env->GetIntField(bitmap, f.format);
  info->flags = 0;
  return ORVANE_BITMAP_RESULT_SUCCESS;
}

extern "C" int OrvaneBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addr) {
  Fields f;
  if (env == nullptr || bitmap == nullptr || !LookUpFields(env, bitmap, &f)) {
    return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  }
  if (jint forced = env->GetIntField(bitmap, f.fail_lock)) return forced;
  jobject buffer = env->GetObjectField(bitmap, f.pixels);
  if (buffer == nullptr) return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  void* pixels = env->GetDirectBufferAddress(buffer);
  jlong capacity = env->GetDirectBufferCapacity(buffer);
  env->DeleteLocalRef(buffer);
  jlong needed = static_cast<jlong>(env->GetIntField(bitmap, f.stride)) *
                 env->GetIntField(bitmap, f.height);
  if (pixels == nullptr || capacity < needed) return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  env->SetIntField(bitmap, f.lock_count, env->GetIntField(bitmap, f.lock_count) + 1);
  if (addr != nullptr) *addr = pixels;
  return ORVANE_BITMAP_RESULT_SUCCESS;
}

extern "C" int OrvaneBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
  Fields f;
  if (env == nullptr || bitmap == nullptr || !LookUpFields(env, bitmap, &f)) {
    return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  }
  if (jint forced = env->GetIntField(bitmap, f.fail_unlock)) return forced;
  jint locks = env->GetIntField(bitmap, f.lock_count);
  if (locks <= 0) return ORVANE_BITMAP_RESULT_BAD_PARAMETER;
  env->SetIntField(bitmap, f.lock_count, locks - 1);
  return ORVANE_BITMAP_RESULT_SUCCESS;
}
