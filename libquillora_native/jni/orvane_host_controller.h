// The engine's host on the Orvane platform: forwards every engine event and
// platform request to a Java com.zentrik.research.vesk.core.jni.HostControllerImpl,
// serialising messages into byte arrays. Page-property events, BindScreen and
// Reserved7 keep the GLHost defaults.
#ifndef JNI_ORVANE_HOST_CONTROLLER_H_
#define JNI_ORVANE_HOST_CONTROLLER_H_

#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "serix/message_lite.h"

namespace quillora {
namespace orvane {

// The host methods, in the order HostControllerImpl.nativeInitClass looks
// them up.
enum HostMethod : int {
  kSetTargetFps,
  kGetTargetFps,
  kHandleElementCreated,
  kHandleElementsMutated,
  kHandleElementsRemoved,
  kRequestImage,
  kOnImageExportComplete,
  kOnSequencePointReached,
  kHandleUndoRedoStateChanged,
  kOnToolEvent,
  kOnFlagChanged,
  kHostMethodCount,
};

struct HostMethodSignature {
  const char* name;
  const char* signature;
};
extern const HostMethodSignature kHostMethods[kHostMethodCount];

// The cached id (null until nativeInitClass found it).
jmethodID GetHostMethodId(HostMethod method);

// Keeps a weak reference to the class and looks its methods up in order; the
// first one missing ends the lookup with false and the host's error pending.
bool InitHostControllerClass(JNIEnv* env, jclass clazz);

class OrvaneHostController : public GLHost {
 public:
  // A null host object is reported; the controller is built and its
  // callbacks then reach nobody (GetTargetFPS answers the GLHost default).
  OrvaneHostController(JNIEnv* env, jobject j_host_controller, std::string platform_id);
  ~OrvaneHostController() override;

  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                    const proto::SourceDetails& source) override;
  void ElementsMutated(const proto::ElementMutation& mutation,
                       const proto::SourceDetails& source) override;
  void ElementsRemoved(const proto::ElementIdList& ids,
                       const proto::SourceDetails& source) override;

  // An image without pixels (a refused export) reaches the host as a null
  // bitmap with the fingerprint.
  void ImageExportComplete(uint32_t width_px, uint32_t height_px, const std::vector<uint8_t>& rgba,
                           uint64_t fingerprint) override;
  void ToolEvent(const proto::ToolEvent& tool_event) override;
  void SequencePointReached(int32_t sequence_point_id) override;
  // No log line and no exception check: a host exception stays pending for
  // the caller of the current native.
  void UndoRedoStateChanged(bool can_undo, bool can_redo) override;
  void FlagChanged(const proto::EngineFlag& flag, bool value) override;

  void SetTargetFPS(uint32_t fps) override;
  uint32_t GetTargetFPS() override;
  void RequestImage(const std::string& uri) override;
  std::string GetPlatformId() override { return platform_id_; }

 private:
  // False (logged) when there is no host object to call.
  bool HasHost(HostMethod method) const;
  // Logs the call and makes it; then any host exception ends the process.
  void CallVoid(JNIEnv* env, HostMethod method, std::initializer_list<jvalue> args);
  // The same with one new byte array per message, serialized in order.
  void CallWithMessages(JNIEnv* env, HostMethod method,
                        std::initializer_list<const zentrik::serix::MessageLite*> messages);

  std::string platform_id_;
  jobject host_ = nullptr;  // global reference
};

}  // namespace orvane
}  // namespace quillora

#endif  // JNI_ORVANE_HOST_CONTROLLER_H_
