// NinepatchWrapper: nine-patches for Java, made from ARGB pixels and a chunk
// or guide border, measured and rendered at requested sizes.
#include <jni.h>

#include <memory>
#include <vector>

#include "base/logging.h"
#include "jni/jni_support.h"
#include "map/internal/store/resource/api/ninepatch.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace vzd_map {
namespace {

using util_graphics_ninepatch::Ninepatch;

// Handed to RegisterClass by nativeInitClass. A weak reference does not keep the class from being
// unloaded.
jweak g_class = nullptr;

// A handle is the object's address widened to 64 bits. Handle 0 becomes null, which the natives
// below test before use.
Ninepatch* FromHandle(jlong handle) {
  return reinterpret_cast<Ninepatch*>(static_cast<intptr_t>(handle));
}

// Returns null when the array cannot be allocated, with Java's exception then pending. A count of
// 0 skips the copy, so values may be null.
jintArray NewInts(JNIEnv* env, const int32_t* values, jsize count) {
  jintArray array = env->NewIntArray(count);
  if (array != nullptr && count > 0) env->SetIntArrayRegion(array, 0, count, values);
  return array;
}

// The returned handle owns the nine-patch until nativeDestroyNinepatch is called with it. The
// answer is 0 for a null chunk, for no pixels and for input that the factory refuses.
jlong NativeCreateNinepatch(JNIEnv* env, jclass, jintArray pixels, jint width, jint height,
                            jbyteArray chunk, jint step) {
  if (chunk == nullptr) return 0;
  IntElements p(env, pixels);
  if (p.size() == 0) return 0;
  const uint32_t* argb = reinterpret_cast<const uint32_t*>(p.data());
  std::unique_ptr<Ninepatch> n;
  ByteElements c(env, chunk);
  // An empty chunk array, unlike a null one, means that the pixels carry a guide border.
  if (c.size() == 0) {
    n = Ninepatch::CreateFromGuides(argb, p.size(), width, height, step);
  } else {
    n = Ninepatch::CreateFromChunk(argb, p.size(), width, height,
                                   reinterpret_cast<const uint8_t*>(c.data()), c.size(), step);
  }
  return static_cast<jlong>(reinterpret_cast<intptr_t>(n.release()));
}

// Handle 0 gives an empty array here and in the content region, whereas rendering returns null for
// it.
jintArray NativeCalculateStretchedDimensions(JNIEnv* env, jclass, jlong handle, jint width,
                                             jint height) {
  Ninepatch* n = FromHandle(handle);
  if (n == nullptr) return NewInts(env, nullptr, 0);
  const util_graphics_ninepatch::StretchedSize size = n->StretchedDimensions(width, height);
  // Java's ints end at 2^31 - 1; larger sizes (never rendered) answer as that.
  if (size.width > INT32_MAX || size.height > INT32_MAX) {
    LOG(WARNING) << "nine-patch: stretched size beyond 2^31 - 1 clamped";
  }
  const int32_t dims[2] = {TruncToInt32(static_cast<double>(size.width)),
                           TruncToInt32(static_cast<double>(size.height))};
  return NewInts(env, dims, 2);
}

jintArray NativeCalculateContentRegion(JNIEnv* env, jclass, jlong handle, jint width,
                                       jint height) {
  Ninepatch* n = FromHandle(handle);
  if (n == nullptr) return NewInts(env, nullptr, 0);
  int32_t region[4];
  n->ContentRegionInts(width, height, region);
  return NewInts(env, region, 4);
}

jintArray NativeRenderNinepatch(JNIEnv* env, jclass, jlong handle, jint width, jint height) {
  Ninepatch* n = FromHandle(handle);
  if (n == nullptr) return nullptr;
  std::vector<uint32_t> pixels;
  int64_t w, h;
  if (!n->Render(width, height, &pixels, &w, &h)) return nullptr;
  // The bits are passed on unchanged: opaque black, 0xff000000, arrives in Java as the negative
  // int -16777216.
  return NewInts(env, reinterpret_cast<const int32_t*>(pixels.data()),
                 static_cast<jsize>(pixels.size()));
}

// Handle 0 is harmless, since deleting null does nothing. Any other handle must not be used again.
void NativeDestroyNinepatch(JNIEnv*, jclass, jlong handle) { delete FromHandle(handle); }

// Each signature has to match its function's parameters after env and class. "([III[BI)J" is
// pixels, width, height, chunk and step, returning the handle as a long.
const JNINativeMethod kMethods[] = {
    VZD_MAP_NATIVE("nativeCreateNinepatch", "([III[BI)J", NativeCreateNinepatch),
    VZD_MAP_NATIVE("nativeCalculateStretchedDimensions", "(JII)[I",
                   NativeCalculateStretchedDimensions),
    VZD_MAP_NATIVE("nativeCalculateContentRegion", "(JII)[I", NativeCalculateContentRegion),
    VZD_MAP_NATIVE("nativeRenderNinepatch", "(JII)[I", NativeRenderNinepatch),
    VZD_MAP_NATIVE("nativeDestroyNinepatch", "(J)V", NativeDestroyNinepatch),
};

}  // namespace
}  // namespace vzd_map

// The JVM finds this function by its exported name, which spells out the Java package and class.
// The other natives are bound through kMethods here, so this call has to come before them.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_internal_store_resource_api_NinepatchWrapper_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  return vzd_map::RegisterClass(env, clazz, &vzd_map::g_class, vzd_map::kMethods,
                                "map/internal/store/resource/api/NinepatchWrapper_jni");
}
