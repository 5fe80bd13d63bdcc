// The engine's view of a host bitmap: described by the platform and locked for
// the wrapper's whole life. Only tightly packed RGBA 8888 bitmaps of at least
// one pixel are used; any other is reported through the engine's error path
// and refused: it stays unlocked, reads as 0 x 0 and has no pixels.
#ifndef JNI_ORVANE_CLIENT_BITMAP_H_
#define JNI_ORVANE_CLIENT_BITMAP_H_

#include <jni.h>

#include <cstdint>

#include "engine/public/types/client_bitmap.h"
#include "orvane/bitmap.h"

namespace quillora {
namespace orvane {

class OrvaneClientBitmap : public ClientBitmap {
 public:
  // A platform call that fails (describe, lock) is reported and ends the
  // process with status 1.
  OrvaneClientBitmap(JNIEnv* env, jobject bitmap);
  // Unlocks (a failure is reported and ends the process with status 1).
  ~OrvaneClientBitmap() override;

  // Reports each broken expectation of the engine; true when there is none.
  static bool validateImage(const OrvaneBitmapInfo& bitmapInfo);

  // True when the bitmap passed validation and its pixels are locked.
  bool usable() const { return pixels_ != nullptr; }

  const uint8_t* ImageByteData() const override { return pixels_; }
  uint8_t* MutableImageByteData() override { return pixels_; }

 private:
  uint8_t* pixels_ = nullptr;
  jobject bitmap_ = nullptr;  // global reference
};

}  // namespace orvane
}  // namespace quillora

#endif  // JNI_ORVANE_CLIENT_BITMAP_H_
