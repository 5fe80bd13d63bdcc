// NativeVertexDataBuilder: Java's handle on a VertexDataBuilder.
#include <jni.h>

#include "base/logging.h"
#include "jni/jni_support.h"
#include "jni/vertex_data_builder.h"

namespace vzd_map {
namespace {

jweak g_class = nullptr;

VertexDataBuilder* FromHandle(jlong handle) {
  return reinterpret_cast<VertexDataBuilder*>(static_cast<intptr_t>(handle));
}

jlong NativeInit(JNIEnv*, jclass) {
  return static_cast<jlong>(reinterpret_cast<intptr_t>(new VertexDataBuilder()));
}

void NativeFinalize(JNIEnv*, jclass, jlong handle) { delete FromHandle(handle); }

void NativeSetup(JNIEnv*, jclass, jlong handle, jint format, jint shift) {
  FromHandle(handle)->Setup(format, shift);
}

void NativeClear(JNIEnv*, jclass, jlong handle) { FromHandle(handle)->Clear(); }

void NativeBuild(JNIEnv* env, jclass, jlong handle, jobject vertex_buffer, jobject index_buffer) {
  VertexDataBuilder* builder = FromHandle(handle);
  void* vertex_buffer_ptr = env->GetDirectBufferAddress(vertex_buffer);
  CHECK(vertex_buffer_ptr);
  builder->CopyVertices(static_cast<uint8_t*>(vertex_buffer_ptr),
                        static_cast<size_t>(env->GetDirectBufferCapacity(vertex_buffer)));
  if (index_buffer == nullptr) return;
  void* index_buffer_ptr = env->GetDirectBufferAddress(index_buffer);
  CHECK(index_buffer_ptr);
  builder->CopyIndices(static_cast<uint8_t*>(index_buffer_ptr),
                       static_cast<size_t>(env->GetDirectBufferCapacity(index_buffer)));
}

void NativeSetCoordScale(JNIEnv*, jclass, jlong handle, jfloat scale) {
  FromHandle(handle)->set_coord_scale(scale);
}

void NativeSetTextureCoordScale(JNIEnv*, jclass, jlong handle, jfloat scale) {
  FromHandle(handle)->set_texture_coord_scale(scale);
}

jint NativeGetVertexSize(JNIEnv*, jclass, jlong handle) { return FromHandle(handle)->stride(); }

jint NativeGetVertexCount(JNIEnv*, jclass, jlong handle) {
  return FromHandle(handle)->vertex_count();
}

jint NativeGetIndexCount(JNIEnv*, jclass, jlong handle) {
  return FromHandle(handle)->index_count();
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

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_NativeVertexDataBuilder_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  return vzd_map::RegisterClass(env, clazz, &vzd_map::g_class, vzd_map::kMethods,
                                "map/internal/vector/gl/NativeVertexDataBuilder_jni");
}
