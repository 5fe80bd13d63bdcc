// Directors: native implementations of the service interfaces that call the
// Java object connected to them through static up-calls of its module class.
#ifndef VZD_RENDER_PHOTO_API_DIRECTORS_H_
#define VZD_RENDER_PHOTO_API_DIRECTORS_H_

#include <jni.h>

#include <atomic>

#include "render/photo/api/services.h"

namespace Swig {

// The Java object behind a director: a weak global or a global reference.
class Director {
 public:
  explicit Director(JNIEnv* env);
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;
  virtual ~Director();

  // Keeps a reference to `self` unless one is kept already; weak when Java
  // owns the native object or asks for it. False when already connected.
  bool Connect(JNIEnv* env, jobject self, bool java_owns, bool weak);
  // Weak when Java takes ownership, strong when it gives it up.
  void ChangeOwnership(JNIEnv* env, bool java_takes);
  // A local reference to the object; null once a weakly held one is collected.
  jobject LocalSelf(JNIEnv* env) const;
  // Calls the object's swigDirectorDisconnect() when it is still alive.
  void Disconnect(JNIEnv* env);

  JavaVM* vm() const { return vm_; }
  bool weak_global() const { return weak_global_; }

 private:
  JavaVM* vm_ = nullptr;
  jobject self_ = nullptr;
  bool weak_global_ = true;
};

// The environment of one up-call: the thread attached for its length (and
// detached after when it was not attached before) and a local frame of 16.
class JniEnvironment {
 public:
  explicit JniEnvironment(const Director* director);
  JniEnvironment(const JniEnvironment&) = delete;
  JniEnvironment& operator=(const JniEnvironment&) = delete;
  ~JniEnvironment();

  JNIEnv* env() const { return env_; }
  // False when no up-call may be made: no environment, no frame, or an
  // exception already pending from an earlier up-call.
  bool usable() const { return usable_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  jint status_ = JNI_OK;
  bool framed_ = false;
  bool usable_ = false;
};

// One module class's static up-calls, looked up by swig_module_init.
template <int N>
struct UpcallTable {
  std::atomic<jclass> module{nullptr};
  std::atomic<jmethodID> ids[N]{};
};

// The Java base class of a director type and its overridable methods.
struct OverridableMethod {
  const char* name;
  const char* descriptor;
};

template <int N>
struct BaseClassTable {
  std::atomic<jclass> base{nullptr};
  std::atomic<jmethodID> ids[N]{};
};

}  // namespace Swig

namespace vzd_photo {
namespace api {

template <typename Req, typename Resp>
class SwigDirector_Service : public Service<Req, Resp>, public Swig::Director {
 public:
  explicit SwigDirector_Service(JNIEnv* env) : Swig::Director(env) {}
  ~SwigDirector_Service() override;
  void Request(api::Request<Req, Resp>* request) override;
  void Cancel(const Req& request) override;
  void Connect(JNIEnv* env, jobject self, bool java_owns, bool weak);
  bool overrides(int i) const { return override_[i]; }

 private:
  bool override_[2] = {false, false};
};

using SwigDirector_TextService = SwigDirector_Service<Text, Image>;
using SwigDirector_TileService = SwigDirector_Service<Tile, Image>;
using SwigDirector_IconService = SwigDirector_Service<IconSource, Image>;
using SwigDirector_ConnectivityService =
    SwigDirector_Service<AreaConnectivityRequest, AreaConnectivityResponse>;

class SwigDirector_PlatformContext : public PlatformContext, public Swig::Director {
 public:
  explicit SwigDirector_PlatformContext(JNIEnv* env) : Swig::Director(env) {}
  ~SwigDirector_PlatformContext() override;
  SchedulingService* getSchedulingService() override;
  TextService* getTextService() override;
  TileService* getTileService() override;
  IconService* getIconService() override;
  ConnectivityService* getConnectivityService() override;
  void Connect(JNIEnv* env, jobject self, bool java_owns, bool weak);

 private:
  jlong Get(int i);
  bool override_[5] = {false, false, false, false, false};
};

class SwigDirector_SchedulingService : public SchedulingService, public Swig::Director {
 public:
  explicit SwigDirector_SchedulingService(JNIEnv* env) : Swig::Director(env) {}
  ~SwigDirector_SchedulingService() override;
  void ScheduleTask(Task* task) override;
  void Connect(JNIEnv* env, jobject self, bool java_owns, bool weak);

 private:
  bool override_[1] = {false};
};

class SwigDirector_Callback : public Callback, public Swig::Director {
 public:
  explicit SwigDirector_Callback(JNIEnv* env) : Swig::Director(env) {}
  ~SwigDirector_Callback() override;
  void onComplete(int status, const PhotoHandle& handle) override;
  void Connect(JNIEnv* env, jobject self, bool java_owns, bool weak);

 private:
  bool override_[1] = {false};
};

// swig_module_init of each module class: keeps the class and looks up its
// up-calls in order, stopping at the first that is missing.
void InitConnectivityServiceModule(JNIEnv* env, jclass module);
void InitIconServiceModule(JNIEnv* env, jclass module);
void InitTextServiceModule(JNIEnv* env, jclass module);
void InitTileServiceModule(JNIEnv* env, jclass module);
void InitPlatformContextModule(JNIEnv* env, jclass module);
void InitSchedulingServiceModule(JNIEnv* env, jclass module);
void InitRendererModule(JNIEnv* env, jclass module);

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_DIRECTORS_H_
