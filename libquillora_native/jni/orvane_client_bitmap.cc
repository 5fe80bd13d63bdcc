#include "jni/orvane_client_bitmap.h"

#include <string>

#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "jni/jni_helpers.h"
#include "jni/jni_slots.h"

namespace quillora {
namespace orvane {
namespace {

[[noreturn]] void FailPlatformCall(const std::string& message, const char* function, int line) {
  RuntimeErrorImpl(FormatErrorLocation(message, function, __FILE__, line));
  jni::ExitProcess(1);
}

}  // namespace

OrvaneClientBitmap::OrvaneClientBitmap(JNIEnv* env, jobject bitmap)
    : bitmap_(env->NewGlobalRef(bitmap)) {
  OrvaneBitmapInfo info{};
  const int info_result = OrvaneBitmap_getInfo(env, bitmap, &info);
  if (info_result != ORVANE_BITMAP_RESULT_SUCCESS) {
    FailPlatformCall(StringPrintf("Failed to get info for image, error code %d", info_result),
                     __PRETTY_FUNCTION__, __LINE__);
  }
  // A refused bitmap is never locked, so nothing reads or writes its pixels.
  if (!validateImage(info)) return;
  SetDescription(info.width, info.height, static_cast<uint32_t>(info.format));
  void* pixels = nullptr;
  const int lock_result = OrvaneBitmap_lockPixels(env, bitmap, &pixels);
  if (lock_result != ORVANE_BITMAP_RESULT_SUCCESS) {
    FailPlatformCall(
        StringPrintf("Failed to lock pixels and get image data pointer, code %d", lock_result),
        __PRETTY_FUNCTION__, __LINE__);
  }
  pixels_ = static_cast<uint8_t*>(pixels);
}

OrvaneClientBitmap::~OrvaneClientBitmap() {
  jni::ScopedEnv scoped(jni::GetJavaVm());
  JNIEnv* env = scoped.env();
  if (pixels_ != nullptr) {
    const int result = OrvaneBitmap_unlockPixels(env, bitmap_);
    if (result != ORVANE_BITMAP_RESULT_SUCCESS) {
      FailPlatformCall(StringPrintf("Failed to release lock on pixels, code %d", result),
                       __PRETTY_FUNCTION__, __LINE__);
    }
  }
  if (bitmap_ != nullptr) env->DeleteGlobalRef(bitmap_);
}

bool OrvaneClientBitmap::validateImage(const OrvaneBitmapInfo& bitmapInfo) {
  bool valid = true;
  const char* function = __PRETTY_FUNCTION__;
  auto expect = [&valid, function](bool condition, const char* text, int line) {
    Expect(condition, text, function, __FILE__, line);
    valid = valid && condition;
  };
  expect(bitmapInfo.width >= 1, "bitmapInfo.width >= 1", __LINE__);
  expect(bitmapInfo.height >= 1, "bitmapInfo.height >= 1", __LINE__);
  expect(bitmapInfo.format == ORVANE_BITMAP_FORMAT_RGBA_8888,
         "bitmapInfo.format == ORVANE_BITMAP_FORMAT_RGBA_8888", __LINE__);
  // In 64 bits: a width of 2^30 + 1 must not pass with a stride of 4.
  expect(static_cast<uint64_t>(bitmapInfo.width) * 4 == bitmapInfo.stride,
         "bitmapInfo.width * 4 == bitmapInfo.stride", __LINE__);
  return valid;
}

}  // namespace orvane
}  // namespace quillora
