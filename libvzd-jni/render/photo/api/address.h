// Native objects cross the Java boundary as 64-bit addresses in Java longs,
// through entry points named by VZD_PHOTO_JNI.
#ifndef VZD_RENDER_PHOTO_API_ADDRESS_H_
#define VZD_RENDER_PHOTO_API_ADDRESS_H_

#include <jni.h>
#include <stdint.h>

namespace vzd_photo {
namespace api {

template <typename T>
T* FromAddress(jlong address) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(address));
}

template <typename T>
jlong ToAddress(T* object) {
  return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}

}  // namespace api
}  // namespace vzd_photo

// The JNI name of entry point `name` of the module class `cls`SwigJNI.
#define VZD_PHOTO_JNI(cls, name) Java_com_zentrik_carmo_vzd_render_photo_api_##cls##SwigJNI_##name

#endif  // VZD_RENDER_PHOTO_API_ADDRESS_H_
