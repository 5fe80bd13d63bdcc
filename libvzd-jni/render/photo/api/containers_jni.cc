// Java entry points of the request and task containers, images delivered by
// Java, and photo and icon handles.
#include <jni.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include "render/photo/api/address.h"
#include "render/photo/api/argument_checks.h"
#include "render/photo/api/image.h"
#include "render/photo/api/jni_errors.h"
#include "render/photo/api/request.h"

namespace api = vzd_photo::api;
using vzd_photo::api::FromAddress;
using vzd_photo::api::ToAddress;

// The container entry points common to one service; `Container` is the Java
// class of its container.
#define VZD_PHOTO_CONTAINER_ENTRY_POINTS(Module, Container, Req, Resp)                         \
  extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Module, new_1RequestContainer)(             \
      JNIEnv*, jclass, jlong request, jobject) {                                               \
    return ToAddress(new api::RequestContainer<api::Req, api::Resp>(                           \
        FromAddress<api::Request<api::Req, api::Resp>>(request)));                             \
  }                                                                                            \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Module, delete_1##Container)(JNIEnv*, jclass, \
                                                                               jlong address) { \
    delete FromAddress<api::RequestContainer<api::Req, api::Resp>>(address);                   \
  }                                                                                            \
  extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Module, Container##_1rawRequest)(      \
      JNIEnv * env, jclass, jlong address, jobject) {                                          \
    const api::Req message =                                                                   \
        FromAddress<api::RequestContainer<api::Req, api::Resp>>(address)->RawRequest();        \
    return api::MessageToJavaBytes(env, message);                                              \
  }

// Completing takes ownership of the image, so Java must not use or complete with that address
// again. Address 0 becomes a null pointer, which completes the request without an image.
// Connectivity has its own entry point because its answer arrives as bytes.
#define VZD_PHOTO_IMAGE_COMPLETION(Module, Container, Req)                                      \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Module, Container##_1onCompleteImage)(        \
      JNIEnv*, jclass, jlong address, jobject, jlong image, jobject) {                          \
    FromAddress<api::RequestContainer<api::Req, api::Image>>(address)->Complete(                \
        std::unique_ptr<api::Image>(FromAddress<api::Image>(image)));                           \
  }

// The module goes into the class part of the name, which keeps the four new_1RequestContainer
// functions apart: this one ends in IconServiceSwigJNI_new_1RequestContainer. In JNI names _1
// stands for an underscore, so Java declares new_RequestContainer.
VZD_PHOTO_CONTAINER_ENTRY_POINTS(IconService, IconRequestContainer, IconSource, Image)
VZD_PHOTO_CONTAINER_ENTRY_POINTS(TextService, TextRequestContainer, Text, Image)
VZD_PHOTO_CONTAINER_ENTRY_POINTS(TileService, TileRequestContainer, Tile, Image)
VZD_PHOTO_CONTAINER_ENTRY_POINTS(ConnectivityService, ConnectivityRequestContainer,
                                 AreaConnectivityRequest, AreaConnectivityResponse)
VZD_PHOTO_IMAGE_COMPLETION(IconService, IconRequestContainer, IconSource)
VZD_PHOTO_IMAGE_COMPLETION(TextService, TextRequestContainer, Text)
VZD_PHOTO_IMAGE_COMPLETION(TileService, TileRequestContainer, Tile)

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(ConnectivityService,
                                               ConnectivityRequestContainer_1onCompleteOriginal)(
    JNIEnv* env, jclass, jlong address, jobject, jbyteArray bytes) {
  // Stays null when Java passes null bytes, and the request is then completed with no answer. An
  // empty array is different: it goes through the parser.
  std::unique_ptr<api::AreaConnectivityResponse> response;
  if (bytes != nullptr) {
    response = std::make_unique<api::AreaConnectivityResponse>();
    constexpr char kResponse[] = "vzd_photo::api::AreaConnectivityResponse";
    // Parsing comes before the range check, which needs a filled message, and both come before
    // Complete, so a refused answer never reaches the request.
    if (!api::ParseJavaBytes(env, bytes, kResponse, response.get())) {
      return;  // the request stays in flight
    }
    // Photos off the earth would become swipe targets at NaN positions.
    if (!api::ConnectivityInRange(*response)) {
      // The result is ignored because this function returns nothing; the exception stays pending
      // until control is back in Java, and the request is not completed.
      api::RefuseArgument(env, "ConnectivityRequestContainer_onCompleteOriginal", kResponse);
      return;
    }
  }
  FromAddress<api::RequestContainer<api::AreaConnectivityRequest, api::AreaConnectivityResponse>>(
      address)
      ->Complete(std::move(response));
}

// Tasks.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(SchedulingService, new_1TaskContainer)(
    JNIEnv*, jclass, jlong task, jobject) {
  // The task address must be that of an api::Task base pointer, since the integer is cast straight
  // back to that type.
  return ToAddress(new api::TaskContainer(FromAddress<api::Task>(task)));
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService, TaskContainer_1run)(
    JNIEnv*, jclass, jlong address, jobject) {
  // Goes through the container rather than to the task itself, so the container must not have been
  // deleted yet.
  FromAddress<api::TaskContainer>(address)->Run();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService, delete_1TaskContainer)(
    JNIEnv*, jclass, jlong address) {
  delete FromAddress<api::TaskContainer>(address);
}

// Images: at most the buffer's capacity is copied.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Image, Image_1newImage)(
    JNIEnv* env, jclass, jobject buffer, jint length, jint width, jint height, jint format,
    jint extra) {
  // Owned here until the release at the end, so an early exit would free it.
  auto image = std::make_unique<api::Image>();
  // JNI returns null for a buffer that is not direct. Such a buffer, like a null one, gives an
  // image with its dimensions but no pixels.
  const void* data = buffer != nullptr ? env->GetDirectBufferAddress(buffer) : nullptr;
  if (data != nullptr && length > 0) {
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    // JNI reports a capacity of -1 when it cannot tell, which is raised to 0. With length 100, a
    // capacity of 64 copies 64 bytes and one of -1 copies none. Comparing as jlong avoids cutting
    // off a large capacity.
    const size_t size = static_cast<size_t>(std::min<jlong>(length, std::max<jlong>(capacity, 0)));
    image->pixels.resize(size);
    if (size > 0) memcpy(image->pixels.data(), data, size);
  }
  // Stored as given, whatever number of bytes was copied.
  image->width = width;
  image->height = height;
  image->format = format;
  image->extra = extra;
  // Java holds the image from here on; passing the address to an onCompleteImage entry point gives
  // ownership back to native code.
  return ToAddress(image.release());
}

// Handles.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Renderer, PhotoHandle_1getNullHandle)(JNIEnv*,
                                                                                      jclass) {
  // The null handle is a real heap object holding a default PhotoHandle, not address 0, so it can
  // be asked for its id and has to be deleted like other handles.
  return ToAddress(new api::PhotoHandle());
}

extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Renderer, PhotoHandle_1getPhotoId)(
    JNIEnv* env, jclass, jlong address, jobject) {
  // The address is dereferenced, so it must be a live handle; address 0 is not the null handle.
  const api::PhotoId id = FromAddress<api::PhotoHandle>(address)->id();
  return api::MessageToJavaBytes(env, id);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, delete_1PhotoHandle)(JNIEnv*, jclass,
                                                                              jlong address) {
  // Frees handles created by getNullHandle as well. Address 0 does nothing, but the same address
  // must not be passed twice.
  delete FromAddress<api::PhotoHandle>(address);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, delete_1IconHandle)(JNIEnv*, jclass,
                                                                                 jlong address) {
  // IconHandle is a separate type from PhotoHandle; the address must match the type, as the cast
  // cannot detect a mix-up.
  delete FromAddress<api::IconHandle>(address);
}
