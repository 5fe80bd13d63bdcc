// Java entry points of the renderer, the icon renderer and swipe navigation.
// Each converts its arguments in Java order, stopping at the first bad one
// with a Java exception, makes the call and converts the result. A number
// out of range is a bad argument too (argument_checks.h).
#include <jni.h>

#include <memory>
#include <string>

#include "render/photo/api/address.h"
#include "render/photo/api/argument_checks.h"
#include "render/photo/api/image.h"
#include "render/photo/api/jni_errors.h"
#include "render/photo/api/renderer.h"

namespace api = vzd_photo::api;
using carmo_shared::geom::Camera;
using carmo_shared::geom::Location;
using vzd_photo::api::FromAddress;
using vzd_photo::api::ToAddress;

namespace {

// These names go with the message bytes into ParseJavaBytes; kIconOptions is also what updateIcon
// names when it refuses options that are out of range.
constexpr char kCamera[] = "carmo_shared::geom::Camera";
constexpr char kLocation[] = "carmo_shared::geom::Location";
constexpr char kRenderOptions[] = "vzd_photo::api::RenderOptions";
constexpr char kPhoto[] = "vzd_photo::api::Photo";
constexpr char kIconOptions[] = "vzd_photo::api::IconOptions";

// A message argument; a null array is refused like the other null arguments.
// The camera and render options of every entry point are also checked for
// their range (a screen point is read through an on-screen camera).
bool Message(JNIEnv* env, jbyteArray bytes, const char* type, zentrik::serix::MessageLite* out) {
  // ThrowJavaException only leaves a Java exception pending and C++ carries on, so the false
  // result is what makes the callers stop. The same false comes back when the parse fails.
  if (bytes == nullptr) {
    api::ThrowJavaException(env, api::kJavaNullPointerException, "null array");
    return false;
  }
  return api::ParseJavaBytes(env, bytes, type, out);
}

// The && keeps the range check away from a message that did not parse, so one bad argument raises
// one exception. Entry points that take a screen point with the camera pass true for `on_screen`;
// the others pass false.
bool CameraArg(JNIEnv* env, const char* entry, jbyteArray bytes, bool on_screen, Camera* out) {
  return Message(env, bytes, kCamera, out) && api::CheckCamera(env, entry, *out, on_screen);
}

// Parses first and checks the range second, like CameraArg, so `out` may be used only after a true
// result.
bool OptionsArg(JNIEnv* env, const char* entry, jbyteArray bytes, api::RenderOptions* out) {
  return Message(env, bytes, kRenderOptions, out) && api::CheckRenderOptions(env, entry, *out);
}

// Packs the three numbers into a Location so that icons pass the same CheckLocation as the
// location message of computeRelativeOrientation. The message is dropped afterwards; addIcon
// receives the plain numbers.
bool IconPositionArg(JNIEnv* env, const char* entry, double latitude, double longitude, double altitude) {
  Location position;
  position.set_lat_degrees(latitude);
  position.set_lng_degrees(longitude);
  position.set_altitude_meters(altitude);
  return api::CheckLocation(env, entry, position);
}

// Reads a handle that Java holds as an address. The handle is passed on by reference, so callers
// must compare the result with nullptr and return before they dereference it; for address 0 the
// exception is already pending by then.
const api::PhotoHandle* PhotoHandleArg(JNIEnv* env, jlong address) {
  if (address == 0) {
    api::ThrowJavaException(env, api::kJavaNullPointerException,
                            "vzd_photo::api::PhotoHandle const & reference is null");
  }
  return FromAddress<api::PhotoHandle>(address);
}

// The icon counterpart of PhotoHandleArg, with the same duty for the caller: test for nullptr,
// then return without calling the renderer.
const api::IconHandle* IconHandleArg(JNIEnv* env, jlong address) {
  if (address == 0) {
    api::ThrowJavaException(env, api::kJavaNullPointerException,
                            "vzd_photo::api::IconHandle const & reference is null");
  }
  return FromAddress<api::IconHandle>(address);
}

// Copies the handle to the heap, because the one returned by addIcon or pick is a temporary that
// ends with the call, while Java keeps the address. Each call allocates a new object, even for an
// equal handle.
jlong NewIconHandle(const api::IconHandle& handle) { return ToAddress(new api::IconHandle(handle)); }

}  // namespace

// Renderer.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1createRenderer)(
    JNIEnv*, jclass, jlong platform_context, jobject, jboolean with_swipe, jint cache_size) {
  // In these exported names JNI writes an underscore as _1, so Renderer_1createRenderer is the
  // Java method Renderer_createRenderer. The unnamed jobject beside an address is the Java proxy
  // that SWIG passes along to keep it from being collected during the call. The returned address
  // is the `self` of the other Renderer functions.
  return ToAddress(api::Renderer::createRenderer(FromAddress<api::PlatformContext>(platform_context),
                                                 with_swipe == JNI_TRUE, cache_size));
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1onSurfaceCreated)(
    JNIEnv*, jclass, jlong self, jobject) {
  // `self` is used without a check here and in the functions below, so it must come from
  // createRenderer and must not have gone through delete_Renderer yet.
  FromAddress<api::Renderer>(self)->onSurfaceCreated();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1render)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jbyteArray options_bytes) {
  Camera camera;
  api::RenderOptions options;
  // The camera is converted before the options, so if both are bad Java sees the exception about
  // the camera. Returning at once matters: most JNI calls are not allowed while an exception is
  // pending, and the next conversion would make some.
  if (!CameraArg(env, "Renderer_render", camera_bytes, false, &camera)) return;
  if (!OptionsArg(env, "Renderer_render", options_bytes, &options)) return;
  FromAddress<api::Renderer>(self)->render(camera, options);
}

// The suffix _1_1SWIG_10 reads __SWIG_0 in Java: SWIG numbers overloads, since native names cannot
// differ by parameter types alone. This one sets a single photo, __SWIG_1 below sets two.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1setPhotos_1_1SWIG_10)(
    JNIEnv* env, jclass, jlong self, jobject, jlong first, jobject) {
  const api::PhotoHandle* a = PhotoHandleArg(env, first);
  if (a == nullptr) return;
  FromAddress<api::Renderer>(self)->setPhotos(*a);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1setPhotos_1_1SWIG_11)(
    JNIEnv* env, jclass, jlong self, jobject, jlong first, jobject, jlong second, jobject) {
  const api::PhotoHandle* a = PhotoHandleArg(env, first);
  if (a == nullptr) return;
  // Converted only after the first handle passed. With both addresses 0, the first raises the
  // exception and the second is not looked at, and the renderer keeps its photos because setPhotos
  // is not reached.
  const api::PhotoHandle* b = PhotoHandleArg(env, second);
  if (b == nullptr) return;
  FromAddress<api::Renderer>(self)->setPhotos(*a, *b);
}

extern "C" JNIEXPORT jboolean JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1setRouteArrow)(
    JNIEnv* env, jclass, jlong self, jobject, jdouble a, jdouble b) {
  // Both numbers are checked before the renderer sees either, so NaN or infinity cannot change the
  // arrow halfway. The JNI_FALSE returned here is only a filler: Java gets the exception, not the
  // value.
  if (!api::CheckFinite(env, "Renderer_setRouteArrow", a)) return JNI_FALSE;
  if (!api::CheckFinite(env, "Renderer_setRouteArrow", b)) return JNI_FALSE;
  // A false without an exception is the renderer's own answer.
  return FromAddress<api::Renderer>(self)->setRouteArrow(a, b) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1clearRouteArrow)(
    JNIEnv*, jclass, jlong self, jobject) {
  FromAddress<api::Renderer>(self)->clearRouteArrow();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1clearCache)(JNIEnv*, jclass,
                                                                               jlong self, jobject) {
  FromAddress<api::Renderer>(self)->clearCache();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1abandonPendingCallbacks)(
    JNIEnv*, jclass, jlong self, jobject) {
  FromAddress<api::Renderer>(self)->abandonPendingCallbacks();
}

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1getSwipe)(JNIEnv*, jclass,
                                                                              jlong self, jobject) {
  // Hands out the pointer itself, with no heap copy as in NewIconHandle. This address is what the
  // Swipe functions below take as `self`.
  return ToAddress(FromAddress<api::Renderer>(self)->getSwipe());
}

// Overload without output addresses. The result message travels back as serialized bytes, and a
// null array from the early returns comes with a pending exception.
extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1findClickTarget_1_1SWIG_10)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jint target_mask,
    jbyteArray options_bytes, jfloat x, jfloat y) {
  constexpr char kEntry[] = "Renderer_findClickTarget";
  Camera camera;
  api::RenderOptions options;
  // The on-screen form of the camera check is used because x and y are a point on that camera's
  // screen.
  if (!CameraArg(env, kEntry, camera_bytes, true, &camera)) return nullptr;
  if (!OptionsArg(env, kEntry, options_bytes, &options)) return nullptr;
  // The || stops at x when x is bad, so y cannot raise a second exception on top of the first.
  if (!api::CheckFinite(env, kEntry, x) || !api::CheckFinite(env, kEntry, y)) return nullptr;
  const api::ClickResult result =
      FromAddress<api::Renderer>(self)->findClickTarget(camera, target_mask, options, x, y);
  return api::MessageToJavaBytes(env, result);
}

// Overload with two output addresses, placed between the camera and the mask in Java and in the
// C++ call alike.
extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1findClickTarget_1_1SWIG_11)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jlong out_x, jlong out_y,
    jint target_mask, jbyteArray options_bytes, jfloat x, jfloat y) {
  constexpr char kEntry[] = "Renderer_findClickTarget";
  Camera camera;
  api::RenderOptions options;
  if (!CameraArg(env, kEntry, camera_bytes, true, &camera)) return nullptr;
  if (!OptionsArg(env, kEntry, options_bytes, &options)) return nullptr;
  if (!api::CheckFinite(env, kEntry, x) || !api::CheckFinite(env, kEntry, y)) return nullptr;
  // out_x and out_y are addresses of native floats, not Java arrays. They go on as plain pointers
  // with no test for 0 here, after the other arguments have passed.
  const api::ClickResult result = FromAddress<api::Renderer>(self)->findClickTarget(
      camera, FromAddress<float>(out_x), FromAddress<float>(out_y), target_mask, options, x, y);
  return api::MessageToJavaBytes(env, result);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1createPhoto)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray photo_bytes, jlong callback, jobject) {
  api::Photo photo;
  // The photo message only has to be present and parse; unlike a camera or render options it gets
  // no range check at this level.
  if (!Message(env, photo_bytes, kPhoto, &photo)) return;
  // The callback address is turned into a pointer and passed on without a test for 0, so what a
  // null callback means is decided by createPhoto.
  FromAddress<api::Renderer>(self)->createPhoto(photo, FromAddress<api::Callback>(callback));
}

extern "C" JNIEXPORT jboolean JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1locateRail)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jbyteArray options_bytes,
    jlong out_four) {
  Camera camera;
  api::RenderOptions options;
  if (!CameraArg(env, "Renderer_locateRail", camera_bytes, false, &camera)) return JNI_FALSE;
  if (!OptionsArg(env, "Renderer_locateRail", options_bytes, &options)) return JNI_FALSE;
  // out_four is the address of native double storage that the caller provides, and the boolean is
  // the renderer's answer. After a refused camera or options the call is not made, so that storage
  // stays as it was.
  return FromAddress<api::Renderer>(self)->locateRail(camera, options, FromAddress<double>(out_four))
             ? JNI_TRUE
             : JNI_FALSE;
}

extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Renderer, Renderer_1computeRelativeOrientation)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jbyteArray location_bytes) {
  constexpr char kEntry[] = "Renderer_computeRelativeOrientation";
  Camera camera;
  Location location;
  if (!CameraArg(env, kEntry, camera_bytes, false, &camera)) return nullptr;
  // There is no combined helper for a location, so parsing and the range check are two steps here;
  // the check must come second, as it reads the parsed message.
  if (!Message(env, location_bytes, kLocation, &location)) return nullptr;
  if (!api::CheckLocation(env, kEntry, location)) return nullptr;
  // The answer is itself a Camera message, serialized like the click results.
  const Camera result = FromAddress<api::Renderer>(self)->computeRelativeOrientation(camera, location);
  return api::MessageToJavaBytes(env, result);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, delete_1Renderer)(JNIEnv*, jclass,
                                                                           jlong self) {
  // Ends the life of the object made by createRenderer; the address must not be used or deleted
  // again. Deleting a null pointer does nothing in C++.
  delete FromAddress<api::Renderer>(self);
}

// Icon renderer.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1createRenderer)(
    JNIEnv*, jclass, jlong platform_context, jobject) {
  // Icons have a renderer object of their own, with its own address; it must not be mixed up with
  // a Renderer address, since the jlong carries no type.
  return ToAddress(
      api::IconRenderer::createRenderer(FromAddress<api::PlatformContext>(platform_context)));
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1onSurfaceCreated)(
    JNIEnv*, jclass, jlong self, jobject) {
  FromAddress<api::IconRenderer>(self)->onSurfaceCreated();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1render)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes) {
  Camera camera;
  // No on-screen demand, as drawing takes no screen point; compare pick below.
  if (!CameraArg(env, "IconRenderer_render", camera_bytes, false, &camera)) return;
  FromAddress<api::IconRenderer>(self)->render(camera);
}

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1addIcon_1_1SWIG_10)(
    JNIEnv* env, jclass, jlong self, jobject, jstring source, jdouble latitude, jdouble longitude,
    jdouble altitude) {
  // Tested first because GetStringUTFChars must not be given a null string.
  if (source == nullptr) {
    api::ThrowJavaException(env, api::kJavaNullPointerException, "null string");
    return 0;
  }
  const char* chars = env->GetStringUTFChars(source, nullptr);
  if (chars == nullptr) return 0;  // the VM has raised its error
  // The length is counted in bytes of modified UTF-8, not in Java characters: a one-character
  // string "é" has length 1 in Java but 2 here. Copying into a std::string lets the VM's buffer go
  // before the call.
  const std::string text(chars, static_cast<size_t>(env->GetStringUTFLength(source)));
  // Released before the position check, whose early return would otherwise leave the buffer held
  // by the VM.
  env->ReleaseStringUTFChars(source, chars);
  if (!IconPositionArg(env, "IconRenderer_addIcon", latitude, longitude, altitude)) return 0;
  // The handle comes back by value and is moved to Java as the address of a heap copy. A 0 from
  // this function means that an exception is pending.
  return NewIconHandle(
      FromAddress<api::IconRenderer>(self)->addIcon(text, latitude, longitude, altitude));
}

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1addIcon_1_1SWIG_11)(
    JNIEnv* env, jclass, jlong self, jobject, jlong source_id, jdouble latitude, jdouble longitude,
    jdouble altitude) {
  if (!IconPositionArg(env, "IconRenderer_addIcon", latitude, longitude, altitude)) return 0;
  // Same as the string overload, but the icon's source is a number; the cast to int64_t selects
  // the matching addIcon.
  return NewIconHandle(FromAddress<api::IconRenderer>(self)->addIcon(
      static_cast<int64_t>(source_id), latitude, longitude, altitude));
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1updateIcon)(
    JNIEnv* env, jclass, jlong self, jobject, jlong handle, jobject, jbyteArray options_bytes) {
  // Handle before options, as in the Java argument list, so a null handle is reported even when
  // the options are bad too.
  const api::IconHandle* h = IconHandleArg(env, handle);
  if (h == nullptr) return;
  api::IconOptions options;
  if (!Message(env, options_bytes, kIconOptions, &options)) return;
  // IconOptionsInRange takes no JNIEnv and only answers yes or no, so unlike CheckCamera it needs
  // the exception raised here by RefuseArgument.
  if (!api::IconOptionsInRange(options)) {
    api::RefuseArgument(env, "IconRenderer_updateIcon", kIconOptions);
    return;
  }
  FromAddress<api::IconRenderer>(self)->updateIcon(*h, options);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1deleteIcon)(
    JNIEnv* env, jclass, jlong self, jobject, jlong handle, jobject) {
  const api::IconHandle* h = IconHandleArg(env, handle);
  if (h == nullptr) return;
  // Asks the renderer to drop the icon. This function itself does not delete the handle object
  // that NewIconHandle put on the heap.
  FromAddress<api::IconRenderer>(self)->deleteIcon(*h);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1clearIcons)(
    JNIEnv*, jclass, jlong self, jobject) {
  FromAddress<api::IconRenderer>(self)->clearIcons();
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1clearCache)(
    JNIEnv*, jclass, jlong self, jobject) {
  FromAddress<api::IconRenderer>(self)->clearCache();
}

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(IconRenderer, IconRenderer_1pick)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jfloat x, jfloat y) {
  constexpr char kEntry[] = "IconRenderer_pick";
  Camera camera;
  // Takes a screen point, so the camera must pass the on-screen check, as in findClickTarget.
  if (!CameraArg(env, kEntry, camera_bytes, true, &camera)) return 0;
  if (!api::CheckFinite(env, kEntry, x) || !api::CheckFinite(env, kEntry, y)) return 0;
  // Whatever pick returns is copied to a new heap handle, so the address differs from the one
  // addIcon gave for the same icon; compare handles by content, not by address.
  return NewIconHandle(FromAddress<api::IconRenderer>(self)->pick(camera, x, y));
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(IconRenderer, delete_1IconRenderer)(JNIEnv*, jclass,
                                                                                   jlong self) {
  // Icon handles are separate heap objects, and this call does not walk over them.
  delete FromAddress<api::IconRenderer>(self);
}

// Swipe.

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Swipe, Swipe_1dragStarted)(
    JNIEnv* env, jclass, jlong self, jobject, jboolean continuing, jbyteArray options_bytes,
    jbyteArray camera_bytes, jdouble x, jdouble y) {
  constexpr char kEntry[] = "Swipe_dragStarted";
  api::RenderOptions options;
  Camera camera;
  // Options come before the camera here and in dragEnded, the reverse of Renderer_render, because
  // the Java argument order differs; the first bad one decides the exception.
  if (!OptionsArg(env, kEntry, options_bytes, &options)) return;
  if (!CameraArg(env, kEntry, camera_bytes, true, &camera)) return;
  if (!api::CheckFinite(env, kEntry, x) || !api::CheckFinite(env, kEntry, y)) return;
  // A drag gives its position as doubles, while clicks and picks use floats.
  FromAddress<api::Swipe>(self)->dragStarted(continuing == JNI_TRUE, options, camera, x, y);
}

extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Swipe, Swipe_1dragMoved)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jdouble x, jdouble y) {
  constexpr char kEntry[] = "Swipe_dragMoved";
  Camera camera;
  if (!CameraArg(env, kEntry, camera_bytes, true, &camera)) return nullptr;
  if (!api::CheckFinite(env, kEntry, x) || !api::CheckFinite(env, kEntry, y)) return nullptr;
  // Each move returns a message to Java, whereas dragStarted returns nothing.
  return api::MessageToJavaBytes(env, FromAddress<api::Swipe>(self)->dragMoved(camera, x, y));
}

extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Swipe, Swipe_1dragEnded)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray options_bytes, jbyteArray camera_bytes) {
  api::RenderOptions options;
  Camera camera;
  if (!OptionsArg(env, "Swipe_dragEnded", options_bytes, &options)) return nullptr;
  // The end of a drag carries no screen point, so the camera needs only the general check.
  if (!CameraArg(env, "Swipe_dragEnded", camera_bytes, false, &camera)) return nullptr;
  return api::MessageToJavaBytes(env, FromAddress<api::Swipe>(self)->dragEnded(options, camera));
}

extern "C" JNIEXPORT jbyteArray JNICALL VZD_PHOTO_JNI(Swipe, Swipe_1dragThrow)(
    JNIEnv* env, jclass, jlong self, jobject, jbyteArray camera_bytes, jdouble u) {
  Camera camera;
  if (!CameraArg(env, "Swipe_dragThrow", camera_bytes, false, &camera)) return nullptr;
  // `u` only has to be finite; no lower or upper limit is applied here.
  if (!api::CheckFinite(env, "Swipe_dragThrow", u)) return nullptr;
  return api::MessageToJavaBytes(env, FromAddress<api::Swipe>(self)->dragThrow(camera, u));
}
