// NativeVertexDataBuilder: Java's handle on a VertexDataBuilder. A zero
// handle, an unusable format, a scale that is not finite and a vertex buffer
// that is not direct are refused with one log line and change nothing.
#include <jni.h>

#include <cmath>

#include "jni/jni_support.h"
#include "jni/vertex_data_builder.h"

namespace vzd_map {
namespace {

// A weak global reference, so holding it does not keep the Java class from being unloaded.
jweak g_class = nullptr;

constexpr char kEntry[] = "NativeVertexDataBuilder";

// The builder of `handle`; null, with the refusal logged, for a zero handle.
VertexDataBuilder* Live(jlong handle) {
  // The same casts as in NativeInit, backwards. Zero is the one bad value that can be told apart
  // here, so callers must not pass a handle on after nativeFinalize.
  VertexDataBuilder* builder = reinterpret_cast<VertexDataBuilder*>(static_cast<intptr_t>(handle));
  if (builder == nullptr) LogRefusal(kEntry, "zero handle");
  return builder;
}

// The Java caller owns the result: the builder lives until its handle is passed to NativeFinalize.
jlong NativeInit(JNIEnv*, jclass) {
  return static_cast<jlong>(reinterpret_cast<intptr_t>(new VertexDataBuilder()));
}

// This skips Live because deleting null does nothing, so a zero handle passes silently. Any other
// handle may be finalized once only.
void NativeFinalize(JNIEnv*, jclass, jlong handle) {
  delete reinterpret_cast<VertexDataBuilder*>(static_cast<intptr_t>(handle));
}

void NativeSetup(JNIEnv*, jclass, jlong handle, jint format, jint shift) {
  VertexDataBuilder* builder = Live(handle);
  if (builder == nullptr) return;
  // Setup ends the process on a format that fails its checks, so the test has to come first: 0x40
  // from Java costs a log line instead of a crash.
  if (!IsUsableVertexFormat(format)) {
    LogRefusal(kEntry, "unsupported vertex format");
    return;
  }
  builder->Setup(format, shift);
}

void NativeClear(JNIEnv*, jclass, jlong handle) {
  VertexDataBuilder* builder = Live(handle);
  if (builder != nullptr) builder->Clear();
}

// The address and capacity of a direct buffer; false for null or a buffer
// that is not direct.
bool DirectBuffer(JNIEnv* env, jobject buffer, uint8_t** address, size_t* capacity) {
  if (buffer == nullptr) return false;
  *address = static_cast<uint8_t*>(env->GetDirectBufferAddress(buffer));
  const jlong size = env->GetDirectBufferCapacity(buffer);
  // A capacity of -1 means there is no direct access. It must be caught while still signed, since
  // as a size_t it would be a huge bound.
  if (*address == nullptr || size < 0) return false;
  *capacity = static_cast<size_t>(size);
  return true;
}

void NativeBuild(JNIEnv* env, jclass, jlong handle, jobject vertex_buffer, jobject index_buffer) {
  VertexDataBuilder* builder = Live(handle);
  if (builder == nullptr) return;
  uint8_t* vertices = nullptr;
  uint8_t* indices = nullptr;
  size_t vertex_capacity = 0;
  size_t index_capacity = 0;
  // The vertex buffer is required, the index buffer optional: null leaves `indices` null and skips
  // its copy. Both are checked before anything is copied, so a bad index buffer leaves the vertex
  // buffer unwritten too.
  if (!DirectBuffer(env, vertex_buffer, &vertices, &vertex_capacity) ||
      (index_buffer != nullptr && !DirectBuffer(env, index_buffer, &indices, &index_capacity))) {
    LogRefusal(kEntry, "buffer is not a direct buffer");
    return;
  }
  // The bounds are whole capacities; a ByteBuffer's position and limit play no part. A buffer that
  // is too short gets just the bytes that fit.
  builder->CopyVertices(vertices, vertex_capacity);
  if (indices != nullptr) builder->CopyIndices(indices, index_capacity);
}

void NativeSetCoordScale(JNIEnv*, jclass, jlong handle, jfloat scale) {
  VertexDataBuilder* builder = Live(handle);
  if (builder == nullptr) return;
  // NaN and both infinities stop here and the earlier scale stays; zero and negative values pass.
  if (!std::isfinite(scale)) {
    LogRefusal(kEntry, "coordinate scale is not finite");
    return;
  }
  // Setup sets both scales from its shift, so a scale of its own must be set after nativeSetup.
  builder->set_coord_scale(scale);
}

void NativeSetTextureCoordScale(JNIEnv*, jclass, jlong handle, jfloat scale) {
  VertexDataBuilder* builder = Live(handle);
  if (builder == nullptr) return;
  if (!std::isfinite(scale)) {
    LogRefusal(kEntry, "texture coordinate scale is not finite");
    return;
  }
  builder->set_texture_coord_scale(scale);
}

// Returns 0 for a zero handle, which no usable format has as its size; for the two counts below, 0
// may also mean an empty builder.
jint NativeGetVertexSize(JNIEnv*, jclass, jlong handle) {
  VertexDataBuilder* builder = Live(handle);
  return builder == nullptr ? 0 : builder->stride();
}

jint NativeGetVertexCount(JNIEnv*, jclass, jlong handle) {
  VertexDataBuilder* builder = Live(handle);
  return builder == nullptr ? 0 : builder->vertex_count();
}

jint NativeGetIndexCount(JNIEnv*, jclass, jlong handle) {
  VertexDataBuilder* builder = Live(handle);
  return builder == nullptr ? 0 : builder->index_count();
}

const JNINativeMethod kMethods[] = {
    VZD_MAP_NATIVE("nativeInit", "()J", NativeInit),
    VZD_MAP_NATIVE("nativeFinalize", "(J)V", NativeFinalize),
    VZD_MAP_NATIVE("nativeSetup", "(JII)V", NativeSetup),
    VZD_MAP_NATIVE("nativeClear", "(J)V", NativeClear),
    VZD_MAP_NATIVE("nativeBuild", "(JLjava/nio/ByteBuffer;Ljava/nio/ByteBuffer;)V", NativeBuild),
    VZD_MAP_NATIVE("nativeSetCoordScale", "(JF)V", NativeSetCoordScale),
    VZD_MAP_NATIVE("nativeSetTextureCoordScale", "(JF)V", NativeSetTextureCoordScale),
    VZD_MAP_NATIVE("nativeGetVertexSize", "(J)I", NativeGetVertexSize),
    VZD_MAP_NATIVE("nativeGetVertexCount", "(J)I", NativeGetVertexCount),
    VZD_MAP_NATIVE("nativeGetIndexCount", "(J)I", NativeGetIndexCount),
};

}  // namespace
}  // namespace vzd_map

// The VM finds this function by its exported name, which spells out the Java package and class, so
// renaming either breaks the lookup. The other natives are bound through kMethods and must not be
// called before this has run.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_NativeVertexDataBuilder_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  return vzd_map::RegisterClass(env, clazz, &vzd_map::g_class, vzd_map::kMethods,
                                "map/internal/vector/gl/NativeVertexDataBuilder_jni");
}
