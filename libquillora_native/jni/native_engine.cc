// The library's load hook and the natives of NativeEngine and EngineState:
// each converts its JNI arguments, calls one engine or document operation and
// turns failures into host exceptions. Every native opens the error scope.
#include "jni/native_engine.h"

#include <jni.h>

#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "engine/public/qengine.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"
#include "jni/error_scope.h"
#include "jni/jni_helpers.h"
#include "jni/jni_slots.h"
#include "jni/live_handles.h"
#include "jni/native_document.h"
#include "jni/orvane_client_bitmap.h"
#include "jni/orvane_host_controller.h"
#include "proto/plenk_conversion.h"

namespace quillora {
namespace orvane {
namespace {

constexpr char kEngineRegistrationHeader[] =
    "com/zentrik/research/vesk/core/jni/NativeEngine_registration.h";

jni::LiveHandles& EngineHandles() {
  static jni::LiveHandles* handles = new jni::LiveHandles();
  return *handles;
}

jclass g_engine_class = nullptr;
jclass g_engine_state_class = nullptr;
jmethodID g_set_camera_position = nullptr;
jmethodID g_set_page_bounds = nullptr;
jmethodID g_set_selection_is_live = nullptr;

QEngine* EngineFrom(JNIEnv* env, jlong handle) {
  if (!EngineHandles().Contains(handle)) {
    jni::ThrowRuntimeException(env, "Unknown engine handle " + std::to_string(handle));
    return nullptr;
  }
  return reinterpret_cast<QEngine*>(handle);
}

jlong JNICALL InitEngine(JNIEnv* env, jclass, jobject host_controller, jbyteArray viewport_bytes,
                         jstring platform_id, jlong seed, jint rendering_strategy) {
  jni::NativeErrorScope scope(env);
  QN_LOG(kLogCategoryHostBridge, "Initing QEngine");
  proto::Viewport viewport;
  if (!jni::ParseFromJavaByteArray(env, viewport_bytes, &viewport)) {
    // No engine for a caller that sees only the exception.
    jni::ThrowRuntimeException(env, "Failed to parse Viewport proto");
    return 0;
  }
  std::shared_ptr<IHost> host = std::make_shared<OrvaneHostController>(
      env, host_controller, jni::JStringToStdString(env, platform_id));
  auto* engine =
      new QEngine(std::move(host), viewport, static_cast<uint64_t>(seed), rendering_strategy);
  const jlong handle = reinterpret_cast<jlong>(engine);
  EngineHandles().Add(handle);
  return handle;
}

void JNICALL FreeEngine(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  if (handle == 0) return;
  if (!EngineHandles().Remove(handle)) {
    jni::ThrowRuntimeException(env, "Unknown engine handle " + std::to_string(handle));
    return;
  }
  delete reinterpret_cast<QEngine*>(handle);
}

void JNICALL Draw(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  if (QEngine* engine = EngineFrom(env, handle)) engine->drawAtCurrentTime();
}

// Each setter is checked at once, so that none runs with an exception of the
// one before it pending.
void CallRect(JNIEnv* env, jobject state, jmethodID method, const proto::Rect& r) {
  env->CallVoidMethod(state, method, static_cast<jfloat>(r.xlow()), static_cast<jfloat>(r.xhigh()),
                      static_cast<jfloat>(r.ylow()), static_cast<jfloat>(r.yhigh()));
  jni::CheckJNIExceptionOrDie(env);
}

void JNICALL GetEngineState(JNIEnv* env, jclass, jlong handle, jobject j_state) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  const proto::EngineState state = engine->getEngineState();
  CallRect(env, j_state, g_set_camera_position, state.camera_position());
  CallRect(env, j_state, g_set_page_bounds, state.page_bounds());
  env->CallVoidMethod(j_state, g_set_selection_is_live,
                      state.selection_is_live() ? JNI_TRUE : JNI_FALSE);
  jni::CheckJNIExceptionOrDie(env);
}

void JNICALL AddImageData(JNIEnv* env, jclass, jlong handle, jbyteArray info_bytes,
                          jobject bitmap) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  proto::ImageInfo info;
  if (!jni::ParseFromJavaByteArray(env, info_bytes, &info)) {
    jni::ThrowRuntimeException(env, "Failed to parse ImageInfo proto");
    return;
  }
  OrvaneClientBitmap client_bitmap(env, bitmap);
  engine->addImageData(info, client_bitmap);
}

void JNICALL DispatchInput(JNIEnv* env, jclass, jlong handle, jint type, jint id, jint flags,
                           jdouble time, jfloat x, jfloat y, jfloat pressure, jfloat tilt,
                           jfloat orientation) {
  jni::NativeErrorScope scope(env);
  if (QEngine* engine = EngineFrom(env, handle)) {
    engine->dispatchInput(type, id, static_cast<uint32_t>(flags), time, x, y, 0.0f, pressure, tilt,
                          orientation);
  }
}

void JNICALL HandleCommand(JNIEnv* env, jclass, jlong handle, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  proto::Command command;
  if (!jni::ParseFromJavaByteArray(env, bytes, &command)) {
    jni::ThrowRuntimeException(env, "Failed to parse Command proto");
    return;
  }
  engine->handleCommand(command);
}

void JNICALL RemoveElement(JNIEnv* env, jclass, jlong handle, jstring uuid) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  engine->document()->Remove({jni::JStringToStdString(env, uuid)});
}

void JNICALL Clear(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  if (QEngine* engine = EngineFrom(env, handle)) engine->clear();
}

void JNICALL SetDocument(JNIEnv* env, jclass, jlong handle, jlong document_handle) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  std::shared_ptr<Document> document = NativeDocumentImpl::FromHandle(env, document_handle);
  if (document != nullptr) engine->setDocument(std::move(document));
}

void JNICALL AddPlenkElement(JNIEnv* env, jclass, jlong handle, jstring uuid,
                             jstring encoded_element, jstring encoded_transform,
                             jstring below_uuid) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  proto::ElementBundle bundle;
  if (!PlenkToBundle(jni::JStringToStdString(env, uuid),
                     jni::JStringToStdString(env, encoded_element),
                     jni::JStringToStdString(env, encoded_transform), &bundle)) {
    return;
  }
  const std::string below =
      below_uuid != nullptr ? jni::JStringToStdString(env, below_uuid) : kInvalidUuid;
  engine->document()->Add(bundle, below);
}

void JNICALL SetPlenkElementTransforms(JNIEnv* env, jclass, jlong handle, jobjectArray uuids,
                                       jobjectArray transforms) {
  jni::NativeErrorScope scope(env);
  QEngine* engine = EngineFrom(env, handle);
  if (engine == nullptr) return;
  const jsize uuid_count = uuids == nullptr ? 0 : env->GetArrayLength(uuids);
  const jsize transform_count = transforms == nullptr ? 0 : env->GetArrayLength(transforms);
  if (uuid_count != transform_count) {
    QN_LOG(kLogCategoryError, "mismatched uuid_count %d and transform-count %d",
           static_cast<int>(uuid_count), static_cast<int>(transform_count));
    return;
  }
  proto::ElementMutation mutation;
  for (jsize i = 0; i < uuid_count; ++i) {
    auto j_uuid = static_cast<jstring>(env->GetObjectArrayElement(uuids, i));
    auto j_transform = static_cast<jstring>(env->GetObjectArrayElement(transforms, i));
    const std::string uuid = jni::JStringToStdString(env, j_uuid);
    const std::string transform = jni::JStringToStdString(env, j_transform);
    env->DeleteLocalRef(j_uuid);
    env->DeleteLocalRef(j_transform);
    if (!AddPlenkTransform(uuid, transform, &mutation)) {
      QN_LOG(kLogCategoryWarning, "skipping plenk transform with index %d", static_cast<int>(i));
    }
  }
  engine->document()->ApplyMutation(mutation);
}

const JNINativeMethod kEngineMethods[] = {
    jni::NativeMethod(
        "nativeInitEngine",
        "(Lcom/zentrik/research/vesk/core/jni/HostControllerImpl;[BLjava/lang/String;JI)J",
        InitEngine),
    jni::NativeMethod("nativeFreeEngine", "(J)V", FreeEngine),
    jni::NativeMethod("nativeEngineDraw", "(J)V", Draw),
    jni::NativeMethod("nativeEngineGetEngineState",
                      "(JLcom/zentrik/research/vesk/core/jni/EngineState;)V", GetEngineState),
    jni::NativeMethod("nativeEngineAddImageData", "(J[BLorvane/graphics/Bitmap;)V", AddImageData),
    jni::NativeMethod("nativeEngineDispatchInput", "(JIIIDFFFFF)V", DispatchInput),
    jni::NativeMethod("nativeEngineHandleCommand", "(J[B)V", HandleCommand),
    jni::NativeMethod("nativeEngineRemoveElement", "(JLjava/lang/String;)V", RemoveElement),
    jni::NativeMethod("nativeEngineClear", "(J)V", Clear),
    jni::NativeMethod("nativeEngineSetDocument", "(JJ)V", SetDocument),
    jni::NativeMethod(
        "nativeEngineAddPlenkElement",
        "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        AddPlenkElement),
    jni::NativeMethod("nativeEngineSetPlenkElementTransforms",
                      "(J[Ljava/lang/String;[Ljava/lang/String;)V", SetPlenkElementTransforms),
};

}  // namespace

bool InitNativeEngineClass(JNIEnv* env, jclass clazz) {
  g_engine_class = static_cast<jclass>(env->NewWeakGlobalRef(clazz));
  return jni::RegisterClassNatives(env, clazz, kEngineMethods, std::size(kEngineMethods),
                                   kEngineRegistrationHeader);
}

bool InitEngineStateClass(JNIEnv* env, jclass clazz) {
  g_engine_state_class = static_cast<jclass>(env->NewWeakGlobalRef(clazz));
  g_set_camera_position = env->GetMethodID(clazz, "setCameraPosition", "(FFFF)V");
  if (g_set_camera_position == nullptr) return false;
  g_set_page_bounds = env->GetMethodID(clazz, "setPageBounds", "(FFFF)V");
  if (g_set_page_bounds == nullptr) return false;
  g_set_selection_is_live = env->GetMethodID(clazz, "setSelectionIsLive", "(Z)V");
  return g_set_selection_is_live != nullptr;
}

}  // namespace orvane
}  // namespace quillora

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  QN_LOG(quillora::kLogCategoryHostBridge, "Responding to JNI startup.");
  quillora::jni::SetJavaVm(vm);
  quillora::SetExitHook(&quillora::orvane::ThrowExitException);
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_research_vesk_core_jni_NativeEngine_nativeInitClass(JNIEnv* env, jclass clazz) {
  return quillora::orvane::InitNativeEngineClass(env, clazz) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_research_vesk_core_jni_EngineState_nativeInitClass(JNIEnv* env, jclass clazz) {
  return quillora::orvane::InitEngineStateClass(env, clazz) ? JNI_TRUE : JNI_FALSE;
}
