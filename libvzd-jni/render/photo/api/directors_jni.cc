// Java entry points of the directors: creation, connection, ownership,
// module initialisation, deletion and the calls Java makes on the native
// interfaces (the plain ones virtual, the SwigExplicit ones the base
// behaviour).
#include <jni.h>
#include <stdint.h>

#include "render/photo/api/address.h"
#include "render/photo/api/directors.h"
#include "render/photo/api/jni_errors.h"

namespace api = vzd_photo::api;
using vzd_photo::api::FromAddress;
using vzd_photo::api::ToAddress;

namespace {

// Connects the director behind `address`, when it is one.
template <typename Interface, typename DirectorType>
void ConnectAt(JNIEnv* env, jobject self, jlong address, jboolean java_owns, jboolean weak) {
  // The cast names the concrete type because Connect is not virtual: Swig::Director's version
  // would keep the reference but leave the override_ flags false. Any other implementation of
  // Interface gives null and is left alone.
  auto* director = dynamic_cast<DirectorType*>(FromAddress<Interface>(address));
  if (director != nullptr) director->Connect(env, self, java_owns == JNI_TRUE, weak == JNI_TRUE);
}

// Ownership is handled in Swig::Director itself, so one cast serves all the director types. It
// goes sideways from Interface to its sibling base, which dynamic_cast can do at run time and
// static_cast cannot.
template <typename Interface>
void ChangeOwnershipAt(JNIEnv* env, jlong address, jboolean java_takes) {
  auto* director = dynamic_cast<Swig::Director*>(FromAddress<Interface>(address));
  if (director != nullptr) director->ChangeOwnership(env, java_takes == JNI_TRUE);
}

// Message of the NullPointerException that both onComplete entry points raise for a handle of 0.
constexpr char kNullHandle[] = "Attempt to dereference null vzd_photo::api::PhotoHandle";

}  // namespace

// The entry points of one service director; `Name` is its Java class.
#define VZD_PHOTO_SERVICE_ENTRY_POINTS(Name, Req, Resp, TypeText)                                   \
  extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Name, new_1Service)(JNIEnv * env, jclass) {      \
    return ToAddress<api::Service<api::Req, api::Resp>>(                                            \
        new api::SwigDirector_Service<api::Req, api::Resp>(env));                                   \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, Name##_1director_1connect)(                 \
      JNIEnv * env, jclass, jobject self, jlong address, jboolean java_owns, jboolean weak) {       \
    ConnectAt<api::Service<api::Req, api::Resp>, api::SwigDirector_Service<api::Req, api::Resp>>(   \
        env, self, address, java_owns, weak);                                                       \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, Name##_1change_1ownership)(                 \
      JNIEnv * env, jclass, jobject, jlong address, jboolean java_takes) {                          \
    ChangeOwnershipAt<api::Service<api::Req, api::Resp>>(env, address, java_takes);                 \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, swig_1module_1init)(JNIEnv * env,           \
                                                                            jclass module) {        \
    api::Init##Name##Module(env, module);                                                           \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, delete_1##Name)(JNIEnv*, jclass,            \
                                                                        jlong address) {            \
    delete FromAddress<api::Service<api::Req, api::Resp>>(address);                                 \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, Name##_1request)(                           \
      JNIEnv*, jclass, jlong address, jobject, jlong request, jobject) {                            \
    FromAddress<api::Service<api::Req, api::Resp>>(address)->Request(                               \
        FromAddress<api::Request<api::Req, api::Resp>>(request));                                   \
  }                                                                                                 \
  extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Name, Name##_1cancel)(                            \
      JNIEnv * env, jclass, jlong address, jobject, jbyteArray bytes) {                             \
    api::Req message;                                                                               \
    if (!api::ParseJavaBytes(env, bytes, TypeText, &message)) return;                               \
    FromAddress<api::Service<api::Req, api::Resp>>(address)->Cancel(message);                       \
  }

// Each expansion defines seven functions for one module class. In exported names "_1" is the JNI
// spelling of an underscore, so Name##_1director_1connect is the Java native method
// ConnectivityService_director_connect. Name is also pasted into InitConnectivityServiceModule, so
// a new service needs such a function. The request entry passes the native address on; the cancel
// entry parses the bytes into a message of its own and makes no call if parsing fails.
VZD_PHOTO_SERVICE_ENTRY_POINTS(ConnectivityService, AreaConnectivityRequest, AreaConnectivityResponse,
                               "vzd_photo::api::AreaConnectivityRequest")
VZD_PHOTO_SERVICE_ENTRY_POINTS(IconService, IconSource, Image, "vzd_photo::api::IconSource")
VZD_PHOTO_SERVICE_ENTRY_POINTS(TextService, Text, Image, "vzd_photo::api::Text")
VZD_PHOTO_SERVICE_ENTRY_POINTS(TileService, Tile, Image, "vzd_photo::api::Tile")

// Platform context.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(PlatformContext, new_1PlatformContext)(JNIEnv* env,
                                                                                       jclass) {
  // The address is that of the PlatformContext base, and the other entry points read it back as
  // the same type; the director has two bases, so a mismatch would give a wrong pointer. Until
  // director_connect runs, no override flag is set and the getters return 0.
  return ToAddress<api::PlatformContext>(new api::SwigDirector_PlatformContext(env));
}

// A second call for a connected director has no effect: Director::Connect refuses while it holds a
// reference, and the flags are not computed again.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(PlatformContext, PlatformContext_1director_1connect)(
    JNIEnv* env, jclass, jobject self, jlong address, jboolean java_owns, jboolean weak) {
  ConnectAt<api::PlatformContext, api::SwigDirector_PlatformContext>(env, self, address, java_owns,
                                                                     weak);
}

// The Java object argument is unused, because the director converts the reference it already
// holds.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(PlatformContext, PlatformContext_1change_1ownership)(
    JNIEnv* env, jclass, jobject, jlong address, jboolean java_takes) {
  ChangeOwnershipAt<api::PlatformContext>(env, address, java_takes);
}

// Has to run before the first up-call: until the class and method IDs are stored, UpcallTarget
// raises an error and an overridden getter returns 0.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(PlatformContext, swig_1module_1init)(JNIEnv* env,
                                                                                    jclass module) {
  api::InitPlatformContextModule(env, module);
}

// Deletes through the interface, whose virtual destructor leads to ~SwigDirector_PlatformContext.
// That calls the Java object's swigDirectorDisconnect, then ~Director releases the reference. The
// address is invalid afterwards.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(PlatformContext, delete_1PlatformContext)(
    JNIEnv*, jclass, jlong address) {
  delete FromAddress<api::PlatformContext>(address);
}

// For getTextService this defines PlatformContext_getTextService and
// PlatformContext_getTextServiceSwigExplicitPlatformContext. The first is a virtual call, so on a
// director it comes back into Java through Get(1). The second answers 0, the result of a getter
// without an override, and makes no virtual call, so a Java override can use it without being
// entered again.
#define VZD_PHOTO_CONTEXT_GETTER(getter)                                                     \
  extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(PlatformContext, PlatformContext_1##getter)( \
      JNIEnv*, jclass, jlong address, jobject) {                                             \
    return ToAddress(FromAddress<api::PlatformContext>(address)->getter());                  \
  }                                                                                          \
  extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(                                          \
      PlatformContext, PlatformContext_1##getter##SwigExplicitPlatformContext)(              \
      JNIEnv*, jclass, jlong, jobject) {                                                     \
    return 0;                                                                                \
  }

// The argument is pasted into the exported names and also called as a method, so it must match the
// PlatformContext member exactly.
VZD_PHOTO_CONTEXT_GETTER(getSchedulingService)
VZD_PHOTO_CONTEXT_GETTER(getTextService)
VZD_PHOTO_CONTEXT_GETTER(getTileService)
VZD_PHOTO_CONTEXT_GETTER(getIconService)
VZD_PHOTO_CONTEXT_GETTER(getConnectivityService)

// Scheduling service.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(SchedulingService, new_1SchedulingService)(
    JNIEnv* env, jclass) {
  // Unlike the context, a scheduling director that is not connected yet does not stay silent: its
  // flag is false, so ScheduleTask raises the pure-virtual exception.
  return ToAddress<api::SchedulingService>(new api::SwigDirector_SchedulingService(env));
}

// JNI_TRUE for java_owns with JNI_FALSE for weak holds the Java object strongly; it then stays
// alive until the director is deleted or its ownership changes.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService,
                                               SchedulingService_1director_1connect)(
    JNIEnv* env, jclass, jobject self, jlong address, jboolean java_owns, jboolean weak) {
  ConnectAt<api::SchedulingService, api::SwigDirector_SchedulingService>(env, self, address,
                                                                         java_owns, weak);
}

// JNI_TRUE makes a strong reference weak and JNI_FALSE a weak one strong; repeating the same value
// has no further effect.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService,
                                               SchedulingService_1change_1ownership)(
    JNIEnv* env, jclass, jobject, jlong address, jboolean java_takes) {
  ChangeOwnershipAt<api::SchedulingService>(env, address, java_takes);
}

// Running it again keeps the class and the IDs already stored and looks up just those still
// absent.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService, swig_1module_1init)(
    JNIEnv* env, jclass module) {
  api::InitSchedulingServiceModule(env, module);
}

// An exception thrown by the object's swigDirectorDisconnect stays pending through the deletion
// and reaches the Java caller.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService, delete_1SchedulingService)(
    JNIEnv*, jclass, jlong address) {
  delete FromAddress<api::SchedulingService>(address);
}

// The task is handed over as its native address. On a director the virtual call goes back up to
// Java with the same number.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(SchedulingService, SchedulingService_1scheduleTask)(
    JNIEnv*, jclass, jlong address, jobject, jlong task, jobject) {
  FromAddress<api::SchedulingService>(address)->ScheduleTask(FromAddress<api::Task>(task));
}

// Photo-creation callback, in the renderer's module class.

extern "C" JNIEXPORT jlong JNICALL VZD_PHOTO_JNI(Renderer, new_1Callback)(JNIEnv* env, jclass) {
  // The callback's native methods and its up-call belong to the Renderer module class, so
  // InitRendererModule has to run before a completion can reach Java.
  return ToAddress<api::Callback>(new api::SwigDirector_Callback(env));
}

// An object whose class does not override onComplete connects just the same, but the director then
// drops its completions silently.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Callback_1director_1connect)(
    JNIEnv* env, jclass, jobject self, jlong address, jboolean java_owns, jboolean weak) {
  ConnectAt<api::Callback, api::SwigDirector_Callback>(env, self, address, java_owns, weak);
}

// After JNI_FALSE the director holds the callback object strongly, so it survives even if Java
// code keeps no reference to it while a completion is awaited.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Callback_1change_1ownership)(
    JNIEnv* env, jclass, jobject, jlong address, jboolean java_takes) {
  ChangeOwnershipAt<api::Callback>(env, address, java_takes);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, swig_1module_1init)(JNIEnv* env,
                                                                             jclass module) {
  api::InitRendererModule(env, module);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, delete_1Callback)(JNIEnv*, jclass,
                                                                           jlong address) {
  delete FromAddress<api::Callback>(address);
}

extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Callback_1onComplete)(
    JNIEnv* env, jclass, jlong address, jobject, jint status, jlong handle, jobject) {
  // onComplete takes a reference, which cannot be formed from a null address, so 0 becomes an
  // exception before the handle is read.
  if (handle == 0) {
    api::ThrowJavaException(env, api::kJavaNullPointerException, kNullHandle);
    return;
  }
  // The callee gets a copy on this stack frame, so it does not depend on the Java-held handle
  // staying alive during the call. On a director a second copy follows: the handle at address A is
  // copied here to B, and onComplete allocates C, whose address Java receives and must free.
  const api::PhotoHandle copy(*FromAddress<api::PhotoHandle>(handle));
  FromAddress<api::Callback>(address)->onComplete(status, copy);
}

// Makes no virtual call, so it cannot lead back into a Java override; `address` and the status go
// unused. A handle of 0 raises the same exception as in the virtual entry point, and otherwise the
// handle is just copied and the copy dropped.
extern "C" JNIEXPORT void JNICALL VZD_PHOTO_JNI(Renderer, Callback_1onCompleteSwigExplicitCallback)(
    JNIEnv* env, jclass, jlong, jobject, jint, jlong handle, jobject) {
  if (handle == 0) {
    api::ThrowJavaException(env, api::kJavaNullPointerException, kNullHandle);
    return;
  }
  const api::PhotoHandle copy(*FromAddress<api::PhotoHandle>(handle));
  (void)copy;
}
