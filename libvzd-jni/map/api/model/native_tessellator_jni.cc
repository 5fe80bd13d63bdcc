// NativeTessellator: Java pins its coordinates for a batch of loops, adds the
// loops and reads back triangle indices and synthetic vertices. A zero handle
// is refused with one log line and changes nothing.
#include <jni.h>

#include <memory>
#include <vector>

#include "jni/jni_support.h"
#include "map/api/model/tessellator.h"

namespace vzd_map {
namespace {

// Its address goes to RegisterClass in nativeInitClass and nothing else here reads it. A weak
// global reference does not keep the Java class from being unloaded.
jweak g_class = nullptr;

// The tessellator with the Java array whose elements it reads. The array is
// held by a global reference so that it is released even when Java clears or
// destroys the handle before finishing the loops.
struct PinnedTessellator {
  // Never null in a handle that Java holds: NativeInit makes the struct only after Create
  // succeeded, so the functions below use it unchecked.
  std::unique_ptr<Tessellator> tess;
  // Non-null exactly while a pin is held; elements and is_float have a meaning only then.
  jarray pinned = nullptr;
  void* elements = nullptr;
  bool is_float = false;

  // May be called any number of times: without a pin it returns at once. Prepare, both finish
  // calls, clear and destroy all go through it, so a pin is given back once, whichever comes
  // first.
  void Release(JNIEnv* env) {
    if (pinned == nullptr) return;
    if (is_float) {
      // JNI_ABORT frees a copied buffer without writing it back, which suffices because the
      // elements are only read.
      env->ReleaseFloatArrayElements(static_cast<jfloatArray>(pinned),
                                     static_cast<jfloat*>(elements), JNI_ABORT);
    } else {
      env->ReleaseIntArrayElements(static_cast<jintArray>(pinned), static_cast<jint*>(elements),
                                   JNI_ABORT);
    }
    // The reference goes last, since the release call above still needs the array.
    env->DeleteGlobalRef(pinned);
    pinned = nullptr;
    elements = nullptr;
    // The tessellator was given the raw element pointer, which is invalid from here on.
    tess->ClearPoints();
  }
};

PinnedTessellator* FromHandle(jlong handle) {
  PinnedTessellator* p = reinterpret_cast<PinnedTessellator*>(static_cast<intptr_t>(handle));
  if (p == nullptr) LogRefusal("NativeTessellator", "zero handle");
  return p;
}

jlong NativeInit(JNIEnv*, jclass) {
  std::unique_ptr<Tessellator> tess = Tessellator::Create();
  if (tess == nullptr) return 0;
  PinnedTessellator* p = new PinnedTessellator;
  p->tess = std::move(tess);
  // Java owns the struct through this number until nativeDestroyTessellator deletes it.
  return static_cast<jlong>(reinterpret_cast<intptr_t>(p));
}

// The array argument is ignored: Release uses the reference and the element type stored by
// Prepare, so both finish functions do the same.
void NativeFinishLoops(JNIEnv* env, jclass, jintArray, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p != nullptr) p->Release(env);
}

void NativeFinishLoopsFloat(JNIEnv* env, jclass, jfloatArray, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p != nullptr) p->Release(env);
}

// Pins `coords` for the loops of the next batch, releasing an earlier pin.
template <typename Array, typename T>
void Prepare(JNIEnv* env, Array coords, jint base, jlong handle, T* (JNIEnv::*get)(Array, jboolean*),
             void (Tessellator::*set)(const T*, int32_t), bool is_float) {
  PinnedTessellator* p = FromHandle(handle);
  if (p == nullptr) return;
  // Must come before the fields are overwritten, or the earlier array could no longer be released.
  p->Release(env);
  p->tess->set_synthetic_base(base);
  // Null coordinates still drop the earlier pin and set the new base, but leave nothing pinned.
  if (coords == nullptr) return;
  T* elements = (env->*get)(coords, nullptr);
  if (elements == nullptr) return;
  // The local reference ends when this native call returns, while the pin lasts over the later
  // nativeAddLoop calls.
  p->pinned = static_cast<jarray>(env->NewGlobalRef(coords));
  p->elements = elements;
  // The length passed next is in points, two values each: an array of 7 values gives 3 points and
  // its last value is left out.
  p->is_float = is_float;
  (p->tess.get()->*set)(elements, env->GetArrayLength(coords) / 2);
}

void NativePrepareForLoops(JNIEnv* env, jclass, jintArray coords, jint base, jlong handle) {
  // The getter and the flag must agree, because Release picks the matching JNI release function by
  // the flag alone.
  Prepare<jintArray, jint>(env, coords, base, handle, &JNIEnv::GetIntArrayElements,
                           &Tessellator::SetIntPoints, false);
}

void NativePrepareForLoopsFloat(JNIEnv* env, jclass, jfloatArray coords, jint base,
                                jlong handle) {
  Prepare<jfloatArray, jfloat>(env, coords, base, handle, &JNIEnv::GetFloatArrayElements,
                               &Tessellator::SetFloatPoints, true);
}

jint NativeNumSyntheticVertices(JNIEnv*, jclass, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  // Counts x, y pairs: 10 stored values are 5 vertices, so the destination array needs twice this
  // number of elements.
  return p == nullptr ? 0 : static_cast<jint>(p->tess->int_synthetic().size() / 2);
}

jint NativeNumIndices(JNIEnv*, jclass, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  return p == nullptr ? 0 : static_cast<jint>(p->tess->indices().size());
}

// Whether `count` values fit into `dest` from `offset`; raises the exception
// when they do not.
bool FitsInto(JNIEnv* env, jarray dest, jint offset, size_t count) {
  // Nothing to copy is no error, so even a null destination passes without an exception.
  if (count == 0) return false;
  // The sum is taken in 64 bits so that a large offset cannot wrap round. With a length of 10, 6
  // values fit at offset 4 (10 > 10 is false) but not at offset 5 (11 > 10).
  if (dest == nullptr || offset < 0 ||
      static_cast<int64_t>(offset) + static_cast<int64_t>(count) > env->GetArrayLength(dest)) {
    ThrowOutOfRange(env, "destination too small");
    return false;
  }
  return true;
}

void AppendInts(JNIEnv* env, jintArray dest, jint offset, const std::vector<int32_t>& values) {
  // All or nothing: on a refusal the destination stays untouched and the exception is raised once
  // Java regains control.
  if (!FitsInto(env, dest, offset, values.size())) return;
  env->SetIntArrayRegion(dest, offset, static_cast<jsize>(values.size()), values.data());
}

void NativeAppendSyntheticVertices(JNIEnv* env, jclass, jintArray dest, jint offset,
                                   jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p != nullptr) AppendInts(env, dest, offset, p->tess->int_synthetic());
}

void NativeAppendSyntheticVerticesFloat(JNIEnv* env, jclass, jfloatArray dest, jint offset,
                                        jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p == nullptr) return;
  const std::vector<float>& values = p->tess->float_synthetic();
  if (!FitsInto(env, dest, offset, values.size())) return;
  env->SetFloatArrayRegion(dest, offset, static_cast<jsize>(values.size()), values.data());
}

void NativeAppendIndices(JNIEnv* env, jclass, jintArray dest, jint offset, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p != nullptr) AppendInts(env, dest, offset, p->tess->indices());
}

// A refused loop has logged its line and added nothing.
void NativeAddLoop(JNIEnv* env, jclass, jint start, jint end, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  // Only this result becomes a Java exception; any other returns normally, so Java cannot tell
  // from the call whether the loop was added.
  if (p != nullptr && p->tess->AddLoop(start, end) == LoopResult::kBeyondPoints) {
    ThrowOutOfRange(env, "loop beyond the prepared points");
  }
}

void NativeClear(JNIEnv* env, jclass, jlong handle) {
  PinnedTessellator* p = FromHandle(handle);
  if (p == nullptr) return;
  // The pin goes too, so coordinates must be prepared again before more loops are added.
  p->Release(env);
  p->tess->Clear();
}

// Zero is ignored without a word.
void NativeDestroyTessellator(JNIEnv* env, jclass, jlong handle) {
  // Converted here rather than by FromHandle, which would log the zero.
  PinnedTessellator* p = reinterpret_cast<PinnedTessellator*>(static_cast<intptr_t>(handle));
  if (p == nullptr) return;
  // The struct has no destructor that gives the pin back, so deleting it alone would leak the
  // array's elements and its global reference.
  p->Release(env);
  delete p;
}

// Each signature must follow its function's parameters after the class: "([FIJ)V" is a float
// array, an int and the long handle, returning nothing. The compiler does not check the strings
// against the functions.
const JNINativeMethod kMethods[] = {
    VZD_MAP_NATIVE("nativeInit", "()J", NativeInit),
    VZD_MAP_NATIVE("nativeFinishLoops", "([IJ)V", NativeFinishLoops),
    VZD_MAP_NATIVE("nativeFinishLoopsFloat", "([FJ)V", NativeFinishLoopsFloat),
    VZD_MAP_NATIVE("nativePrepareForLoops", "([IIJ)V", NativePrepareForLoops),
    VZD_MAP_NATIVE("nativePrepareForLoopsFloat", "([FIJ)V", NativePrepareForLoopsFloat),
    VZD_MAP_NATIVE("nativeNumSyntheticVertices", "(J)I", NativeNumSyntheticVertices),
    VZD_MAP_NATIVE("nativeAppendSyntheticVertices", "([IIJ)V", NativeAppendSyntheticVertices),
    VZD_MAP_NATIVE("nativeAppendSyntheticVerticesFloat", "([FIJ)V",
                   NativeAppendSyntheticVerticesFloat),
    VZD_MAP_NATIVE("nativeNumIndices", "(J)I", NativeNumIndices),
    VZD_MAP_NATIVE("nativeAppendIndices", "([IIJ)V", NativeAppendIndices),
    VZD_MAP_NATIVE("nativeAddLoop", "(IIJ)V", NativeAddLoop),
    VZD_MAP_NATIVE("nativeClear", "(J)V", NativeClear),
    VZD_MAP_NATIVE("nativeDestroyTessellator", "(J)V", NativeDestroyTessellator),
};

}  // namespace
}  // namespace vzd_map

// Found by the VM through its exported name, which spells out the Java package and class, so it
// must change with them. The functions in the table have internal linkage and can be reached from
// Java only after this call has registered them.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_api_model_NativeTessellator_nativeInitClass(JNIEnv* env,
                                                                                jclass clazz) {
  return vzd_map::RegisterClass(env, clazz, &vzd_map::g_class, vzd_map::kMethods,
                                "map/api/model/NativeTessellator_jni");
}
