#include "jni/orvane_host_controller.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "jni/error_scope.h"
#include "jni/jni_helpers.h"
#include "jni/jni_slots.h"
#include "jni/orvane_client_bitmap.h"
#include "proto/plenk_conversion.h"

namespace quillora {
namespace orvane {

const HostMethodSignature kHostMethods[kHostMethodCount] = {
    {"setTargetFPS", "(I)V"},
    {"getTargetFPS", "()I"},
    {"handleElementCreated", "([B[B[B)V"},
    {"handleElementsMutated", "([B[B[B)V"},
    {"handleElementsRemoved", "([B[B)V"},
    {"requestImage", "(Ljava/lang/String;)V"},
    {"onImageExportComplete", "(Lorvane/graphics/Bitmap;J)V"},
    {"onSequencePointReached", "(I)V"},
    {"handleUndoRedoStateChanged", "(ZZ)V"},
    {"onToolEvent", "([B)V"},
    {"onFlagChanged", "(IZ)V"},
};

namespace {

std::atomic<jclass> g_host_class{nullptr};
std::atomic<jmethodID> g_host_methods[kHostMethodCount];

jvalue Object(jobject o) {
  jvalue v;
  v.l = o;
  return v;
}
jvalue Int(jint i) {
  jvalue v;
  v.i = i;
  return v;
}
jvalue Bool(bool b) {
  jvalue v;
  v.z = b ? JNI_TRUE : JNI_FALSE;
  return v;
}
jvalue Long(jlong j) {
  jvalue v;
  v.j = j;
  return v;
}

// Copies the export into the bitmap made for it only when both are exactly
// width x height RGBA 8888 with rows of width x 4 bytes.
void CopyExport(JNIEnv* env, jobject bitmap, uint32_t width_px, uint32_t height_px,
                const std::vector<uint8_t>& rgba) {
  OrvaneClientBitmap target(env, bitmap);
  const uint64_t expected = static_cast<uint64_t>(width_px) * height_px * 4;
  if (!target.usable() || target.width() != width_px || target.height() != height_px ||
      rgba.size() != expected) {
    QN_LOG(kLogCategoryError,
           "Exported image of %ux%u (%zu bytes) does not fit the bitmap of %ux%u; not copied.",
           width_px, height_px, rgba.size(), target.width(), target.height());
    return;
  }
  std::memcpy(target.MutableImageByteData(), rgba.data(), rgba.size());
}

// The host's bitmap for an export of that size, or null when it makes none.
jobject NewExportBitmap(JNIEnv* env, uint32_t width_px, uint32_t height_px) {
  jclass helpers = env->FindClass("com/zentrik/research/vesk/core/jni/NativeStaticHelpers");
  jmethodID create_bitmap =
      helpers != nullptr
          ? env->GetStaticMethodID(helpers, "createBitmap", "(II)Lorvane/graphics/Bitmap;")
          : nullptr;
  // A failed lookup or a throwing createBitmap is treated like a host
  // exception after a callback.
  jni::CheckJNIExceptionOrDie(env);
  jobject bitmap = env->CallStaticObjectMethod(helpers, create_bitmap, static_cast<jint>(width_px),
                                               static_cast<jint>(height_px));
  jni::CheckJNIExceptionOrDie(env);
  env->DeleteLocalRef(helpers);
  return bitmap;
}

}  // namespace

jmethodID GetHostMethodId(HostMethod method) { return g_host_methods[method].load(); }

bool InitHostControllerClass(JNIEnv* env, jclass clazz) {
  g_host_class.store(static_cast<jclass>(env->NewWeakGlobalRef(clazz)));
  for (int i = 0; i < kHostMethodCount; ++i) {
    jmethodID id = env->GetMethodID(clazz, kHostMethods[i].name, kHostMethods[i].signature);
    if (id == nullptr) return false;
    g_host_methods[i].store(id);
  }
  return true;
}

OrvaneHostController::OrvaneHostController(JNIEnv* env, jobject j_host_controller,
                                           std::string platform_id)
    : platform_id_(std::move(platform_id)) {
  QN_EXPECT(j_host_controller != nullptr);
  QN_LOG(kLogCategoryHostBridge, "Creating global ref to Java-side Orvane host controller");
  host_ = env->NewGlobalRef(j_host_controller);
  jni::CheckJNIExceptionOrDie(env);
}

OrvaneHostController::~OrvaneHostController() {
  jni::ScopedEnv scoped(jni::GetJavaVm());
  if (host_ != nullptr) scoped.env()->DeleteGlobalRef(host_);
}

bool OrvaneHostController::HasHost(HostMethod method) const {
  if (host_ != nullptr) return true;
  QN_LOG(kLogCategoryError, "No Java-side host controller; %s not called.",
         kHostMethods[method].name);
  return false;
}

void OrvaneHostController::CallVoid(JNIEnv* env, HostMethod method,
                                    std::initializer_list<jvalue> args) {
  QN_LOG(kLogCategoryHostBridge, "calling HostControllerImpl::%s", kHostMethods[method].name);
  env->CallVoidMethodA(host_, GetHostMethodId(method), args.begin());
  jni::CheckJNIExceptionOrDie(env);
}

void OrvaneHostController::CallWithMessages(
    JNIEnv* env, HostMethod method,
    std::initializer_list<const zentrik::serix::MessageLite*> messages) {
  std::vector<jvalue> args;
  for (const zentrik::serix::MessageLite* message : messages) {
    args.push_back(Object(jni::SerializeToJavaByteArray(env, *message)));
  }
  QN_LOG(kLogCategoryHostBridge, "calling HostControllerImpl::%s", kHostMethods[method].name);
  env->CallVoidMethodA(host_, GetHostMethodId(method), args.data());
  for (const jvalue& array : args) env->DeleteLocalRef(array.l);
  jni::CheckJNIExceptionOrDie(env);
}

void OrvaneHostController::ElementAdded(const proto::ElementBundle& bundle, const std::string&,
                                        const proto::SourceDetails& source) {
  if (!HasHost(kHandleElementCreated)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  proto::PlenkElementBundle plenk;
  if (!BundleToPlenk(bundle, &plenk)) return;  // the conversion logged why
  CallWithMessages(scoped.env(), kHandleElementCreated, {&bundle, &plenk, &source});
}

void OrvaneHostController::ElementsMutated(const proto::ElementMutation& mutation,
                                           const proto::SourceDetails& source) {
  if (!HasHost(kHandleElementsMutated)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  proto::PlenkElementMutation plenk;
  if (!MutationToPlenk(mutation, &plenk)) return;
  CallWithMessages(scoped.env(), kHandleElementsMutated, {&mutation, &plenk, &source});
}

void OrvaneHostController::ElementsRemoved(const proto::ElementIdList& ids,
                                           const proto::SourceDetails& source) {
  if (!HasHost(kHandleElementsRemoved)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  CallWithMessages(scoped.env(), kHandleElementsRemoved, {&ids, &source});
}

void OrvaneHostController::ImageExportComplete(uint32_t width_px, uint32_t height_px,
                                               const std::vector<uint8_t>& rgba,
                                               uint64_t fingerprint) {
  if (!HasHost(kOnImageExportComplete)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  JNIEnv* env = scoped.env();
  // An image without pixels is a refused export, which the exporter has
  // logged: no bitmap could hold it, so the host gets none, as when
  // createBitmap makes none, and the fingerprint.
  jobject bitmap = width_px > 0 && height_px > 0 ? NewExportBitmap(env, width_px, height_px)
                                                 : nullptr;
  if (bitmap != nullptr) CopyExport(env, bitmap, width_px, height_px, rgba);
  CallVoid(env, kOnImageExportComplete, {Object(bitmap), Long(static_cast<jlong>(fingerprint))});
  if (bitmap != nullptr) env->DeleteLocalRef(bitmap);
}

void OrvaneHostController::ToolEvent(const proto::ToolEvent& tool_event) {
  if (!HasHost(kOnToolEvent)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  CallWithMessages(scoped.env(), kOnToolEvent, {&tool_event});
}

void OrvaneHostController::SequencePointReached(int32_t sequence_point_id) {
  if (!HasHost(kOnSequencePointReached)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  CallVoid(scoped.env(), kOnSequencePointReached, {Int(sequence_point_id)});
}

void OrvaneHostController::UndoRedoStateChanged(bool can_undo, bool can_redo) {
  if (!HasHost(kHandleUndoRedoStateChanged)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  const jvalue args[] = {Bool(can_undo), Bool(can_redo)};
  scoped.env()->CallVoidMethodA(host_, GetHostMethodId(kHandleUndoRedoStateChanged), args);
  // The host's exception is its caller's, not a reason to end the process;
  // later callbacks of the same native must not run with it pending.
  jni::NativeErrorScope::DeferPendingException(scoped.env());
}

void OrvaneHostController::FlagChanged(const proto::EngineFlag& flag, bool value) {
  if (!HasHost(kOnFlagChanged)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  CallVoid(scoped.env(), kOnFlagChanged, {Int(static_cast<jint>(flag)), Bool(value)});
}

void OrvaneHostController::SetTargetFPS(uint32_t fps) {
  if (!HasHost(kSetTargetFps)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  CallVoid(scoped.env(), kSetTargetFps, {Int(static_cast<jint>(fps))});
}

uint32_t OrvaneHostController::GetTargetFPS() {
  if (!HasHost(kGetTargetFps)) return GLHost::GetTargetFPS();
  jni::ScopedEnv scoped(jni::GetJavaVm());
  JNIEnv* env = scoped.env();
  QN_LOG(kLogCategoryHostBridge, "calling HostControllerImpl::%s", kHostMethods[kGetTargetFps].name);
  const jint fps = env->CallIntMethod(host_, GetHostMethodId(kGetTargetFps));
  jni::CheckJNIExceptionOrDie(env);
  return static_cast<uint32_t>(fps);
}

void OrvaneHostController::RequestImage(const std::string& uri) {
  if (!HasHost(kRequestImage)) return;
  jni::ScopedEnv scoped(jni::GetJavaVm());
  JNIEnv* env = scoped.env();
  jstring j_uri = env->NewStringUTF(uri.c_str());
  QN_LOG(kLogCategoryHostBridge, "calling HostControllerImpl::%s", kHostMethods[kRequestImage].name);
  const jvalue args[] = {Object(j_uri)};
  env->CallVoidMethodA(host_, GetHostMethodId(kRequestImage), args);
  env->DeleteLocalRef(j_uri);
  jni::CheckJNIExceptionOrDie(env);
}

}  // namespace orvane
}  // namespace quillora

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_research_vesk_core_jni_HostControllerImpl_nativeInitClass(JNIEnv* env,
                                                                           jclass clazz) {
  return quillora::orvane::InitHostControllerClass(env, clazz) ? JNI_TRUE : JNI_FALSE;
}
