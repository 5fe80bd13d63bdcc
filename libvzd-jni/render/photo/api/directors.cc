/*
 * Carries native calls on the service, context, scheduling and callback interfaces up to the Java
 * objects that implement them. A director must first be connected, which stores a reference to its
 * Java object and records the methods its class overrides. A call then opens a JniEnvironment,
 * gets a local reference through UpcallTarget and invokes a static method of the module class with
 * that object as first argument. Directors of one type share two tables: up-call IDs, filled at
 * module initialisation, and base-class IDs, filled on connection. Array positions tie tables,
 * method lists and override flags together, so their order must agree.
 */
#include "render/photo/api/directors.h"

#include <stdint.h>

#include "base/port/mutex.h"
#include "render/photo/api/jni_errors.h"

namespace Swig {

// A JNIEnv belongs to one thread, so the JavaVM is kept instead; JniEnvironment gets the right
// JNIEnv from it on whatever thread a later call arrives.
Director::Director(JNIEnv* env) { env->GetJavaVM(&vm_); }

// Runs after the derived destructor, which has already notified the Java object through
// DestroyDirector. The test is on env() and not usable(), so the reference is released even if
// that notice left an exception pending. weak_global_ picks the delete function, as JNI requires
// the one that matches the kind of reference.
Director::~Director() {
  if (self_ == nullptr) return;
  JniEnvironment jenv(this);
  if (jenv.env() != nullptr) {
    // Both deletions are allowed with an exception pending.
    if (weak_global_) {
      jenv.env()->DeleteWeakGlobalRef(static_cast<jweak>(self_));
    } else {
      jenv.env()->DeleteGlobalRef(self_);
    }
  }
  self_ = nullptr;
  weak_global_ = true;
}

// The reference is strong just for java_owns true with weak false; the other three combinations
// give a weak one, which lets the Java object be collected. False also covers a failed reference
// creation: self_ is then still null, so a later Connect can try again.
bool Director::Connect(JNIEnv* env, jobject self, bool java_owns, bool weak) {
  if (self_ != nullptr) return false;
  weak_global_ = !java_owns || weak;
  self_ = weak_global_ ? env->NewWeakGlobalRef(self) : env->NewGlobalRef(self);
  return self_ != nullptr;
}

// The new reference is made before the old one is deleted, since the old one may be all that keeps
// the object reachable. Asking for the kind already held changes nothing. If a weakly held object
// has been collected, NewGlobalRef gives null and the director ends up with no object, which
// LocalSelf reports as null.
void Director::ChangeOwnership(JNIEnv* env, bool java_takes) {
  if (self_ == nullptr) return;
  if (java_takes && !weak_global_) {
    jobject weak = env->NewWeakGlobalRef(self_);
    env->DeleteGlobalRef(self_);
    self_ = weak;
    weak_global_ = true;
  } else if (!java_takes && weak_global_) {
    jobject strong = env->NewGlobalRef(self_);
    env->DeleteWeakGlobalRef(static_cast<jweak>(self_));
    self_ = strong;
    weak_global_ = false;
  }
}

// NewLocalRef turns a weak reference into a strong one or gives null in a single step, so an
// object that passes the caller's null test cannot be collected while the local reference lasts.
jobject Director::LocalSelf(JNIEnv* env) const {
  return self_ == nullptr ? nullptr : env->NewLocalRef(self_);
}

void Director::Disconnect(JNIEnv* env) {
  jobject self = LocalSelf(env);
  if (self == nullptr) return;
  jclass clazz = env->GetObjectClass(self);
  jmethodID disconnect = env->GetMethodID(clazz, "swigDirectorDisconnect", "()V");
  if (disconnect != nullptr) {
    env->CallVoidMethod(self, disconnect);
  } else {
    // A failed GetMethodID leaves NoSuchMethodError pending; clearing it makes the method optional
    // for the Java class. An exception thrown by the method itself is not cleared, and
    // DeleteLocalRef is permitted while it is pending.
    env->ExceptionClear();
  }
  env->DeleteLocalRef(clazz);
  env->DeleteLocalRef(self);
}

JniEnvironment::JniEnvironment(const Director* director) : vm_(director->vm()) {
  // GetEnv must come before the attach: afterwards the thread would report as attached and the
  // destructor could not tell whether to detach it. On an attached thread AttachCurrentThread just
  // returns the existing env.
  status_ = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_2);
  if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) != JNI_OK) {
    env_ = nullptr;
    return;
  }
  // PushLocalFrame returns 0 on success and a negative value with OutOfMemoryError pending on
  // failure. usable_ is also false when the thread arrives with an exception, because ordinary JNI
  // calls are forbidden then; env() still serves for the few that are allowed, such as deleting
  // references.
  framed_ = env_->PushLocalFrame(16) == 0;
  usable_ = framed_ && !env_->ExceptionCheck();
}

JniEnvironment::~JniEnvironment() {
  // Popping comes before detaching, as it needs a valid env. It frees whatever local references an
  // early return left behind.
  if (framed_) env_->PopLocalFrame(nullptr);
  // A thread that was attached beforehand stays so. In a nested up-call the inner object gets
  // JNI_OK from GetEnv, so it leaves the attachment to the outer one.
  if (status_ == JNI_EDETACHED && env_ != nullptr) vm_->DetachCurrentThread();
}

}  // namespace Swig

namespace vzd_photo {
namespace api {
namespace {

constexpr char kNullUpcallObject[] = "null upcall object";
constexpr char kModuleNotInitialized[] = "director up-call before swig_module_init";
constexpr char kPackage[] = "com/zentrik/carmo/vzd/render/photo/api/";

// Guards the first fill of the base-class tables; readers use the atomics.
base::Mutex g_table_mutex(base::LINKER_INITIALIZED);

// Takes no lock, so two threads may run it at once: compare_exchange_strong lets one global class
// reference win and the loser deletes its own, while a method ID looked up twice has the same
// value. The global reference also keeps the class loaded, on which the validity of the method IDs
// depends.
template <int N>
void InitModule(JNIEnv* env, jclass module, Swig::UpcallTable<N>* table,
                const Swig::OverridableMethod (&upcalls)[N]) {
  if (table->module.load() == nullptr) {
    jclass global = static_cast<jclass>(env->NewGlobalRef(module));
    jclass expected = nullptr;
    if (!table->module.compare_exchange_strong(expected, global)) env->DeleteGlobalRef(global);
  }
  for (int i = 0; i < N; ++i) {
    // IDs found by an earlier run are kept. If entry 2 of 5 is missing, 0 and 1 are stored and 2
    // to 4 stay null, so UpcallTarget refuses those three.
    if (table->ids[i].load() != nullptr) continue;
    jmethodID id = env->GetStaticMethodID(module, upcalls[i].name, upcalls[i].descriptor);
    if (id == nullptr) return;  // NoSuchMethodError stays pending
    table->ids[i].store(id);
  }
}

// Connects `director` and sets one flag per method that the object's class
// overrides.
template <int N>
void ConnectDirector(Swig::Director* director, JNIEnv* env, jobject self, bool java_owns, bool weak,
                     const char* base_name, const Swig::OverridableMethod (&methods)[N],
                     Swig::BaseClassTable<N>* table, bool (&flags)[N]) {
  // This is Swig::Director::Connect, since Connect is not virtual and the pointer has the base
  // type; the derived Connect that led here is not entered again. On false the flags keep their
  // earlier values.
  if (!director->Connect(env, self, java_owns, weak)) return;
  jclass base = table->base.load();
  if (base == nullptr) {
    base::MutexLock lock(&g_table_mutex);
    // Another thread may have filled the table while this one waited for the lock; without the
    // second look a second global reference would replace the first and leak it.
    base = table->base.load();
    if (base == nullptr) {
      jclass local = env->FindClass(base_name);
      // The lookup's exception stays pending and the flags stay as they were, although the
      // director already holds its reference.
      if (local == nullptr) return;
      base = static_cast<jclass>(env->NewGlobalRef(local));
      env->DeleteLocalRef(local);
      table->base.store(base);
    }
  }
  jclass clazz = env->GetObjectClass(self);
  // An instance of the base class itself overrides nothing, so its flags become false without a
  // lookup per method.
  const bool derived = !env->IsSameObject(clazz, base);
  for (int i = 0; i < N; ++i) {
    jmethodID base_id = table->ids[i].load();
    if (base_id == nullptr) {
      base_id = env->GetMethodID(base, methods[i].name, methods[i].descriptor);
      if (base_id == nullptr) break;
      table->ids[i].store(base_id);
    }
    flags[i] = false;
    if (derived) {
      // On a subclass GetMethodID returns the inherited method's ID unless the subclass has its
      // own. A Java class that extends a service and defines just request therefore gets the flags
      // {true, false}.
      jmethodID own = env->GetMethodID(clazz, methods[i].name, methods[i].descriptor);
      flags[i] = own != nullptr && own != base_id;
      // A failed lookup leaves an exception pending, which would forbid the GetMethodID of the
      // next round.
      env->ExceptionClear();
    }
  }
  env->DeleteLocalRef(clazz);
}

// The Java object for an up-call, or null with the exception raised.
template <int N>
jobject UpcallTarget(JNIEnv* env, const Swig::Director* director,
                     const Swig::UpcallTable<N>& table, int i) {
  // InitModule publishes the class before the IDs and may stop part way, so both are tested; the
  // CallStatic functions accept null for neither.
  if (table.module.load() == nullptr || table.ids[i].load() == nullptr) {
    ThrowJavaException(env, kJavaUnknownError, kModuleNotInitialized);
    return nullptr;
  }
  jobject self = director->LocalSelf(env);
  if (self == nullptr) ThrowJavaException(env, kJavaNullPointerException, kNullUpcallObject);
  return self;
}

// Called in the derived destructors, so that the Java object is told before ~Director drops the
// reference. The notice is skipped when an exception is pending or the object has been collected.
void DestroyDirector(Swig::Director* director) {
  Swig::JniEnvironment jenv(director);
  if (jenv.usable()) director->Disconnect(jenv.env());
}

// `cls` must be a string literal, because adjacent literals are joined at compile time: "("
// VZD_PHOTO_DESCRIPTOR("Task") ")V" describes a method that takes a Task and returns void.
#define VZD_PHOTO_DESCRIPTOR(cls) "Lcom/zentrik/carmo/vzd/render/photo/api/" cls ";"

// What distinguishes the four service directors.
template <typename Req>
struct ServiceTraits;

// Req selects the traits because three services share the response Image, which could not tell
// them apart. Position 0 is request and 1 is cancel in each array, and so in the tables and
// override_ too. In the up-call signatures J carries a request's native address and [B a
// serialised message.
#define VZD_PHOTO_SERVICE_TRAITS(Req, Resp, JavaName, RequestClass, MessageClass)                 \
  template <>                                                                                    \
  struct ServiceTraits<Req> {                                                                    \
    static constexpr const char* kBaseClass = "com/zentrik/carmo/vzd/render/photo/api/" JavaName; \
    static constexpr Swig::OverridableMethod kMethods[2] = {                                      \
        {"request", "(" VZD_PHOTO_DESCRIPTOR(RequestClass) ")V"},                                 \
        {"cancel", "(" VZD_PHOTO_DESCRIPTOR(MessageClass) ")V"}};                                 \
    static constexpr Swig::OverridableMethod kUpcalls[2] = {                                      \
        {"SwigDirector_" JavaName "_request", "(" VZD_PHOTO_DESCRIPTOR(JavaName) "J)V"},          \
        {"SwigDirector_" JavaName "_cancel", "(" VZD_PHOTO_DESCRIPTOR(JavaName) "[B)V"}};         \
    static constexpr const char* kPure[2] = {                                                    \
        "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::" #Req \
        ",vzd_photo::api::" #Resp " >::Request.",                                                \
        "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::" #Req \
        ",vzd_photo::api::" #Resp " >::Cancel."};                                                \
    static Swig::UpcallTable<2> upcalls;                                                          \
    static Swig::BaseClassTable<2> base;                                                          \
  };                                                                                              \
  Swig::UpcallTable<2> ServiceTraits<Req>::upcalls;                                               \
  Swig::BaseClassTable<2> ServiceTraits<Req>::base;

// The last two arguments are the Java parameter classes of request and cancel, in that order: here
// request takes a ConnectivityRequest and cancel an AreaConnectivityRequest. A swapped pair would
// still compile and fail at GetMethodID.
VZD_PHOTO_SERVICE_TRAITS(AreaConnectivityRequest, AreaConnectivityResponse, "ConnectivityService",
                         "ConnectivityRequest", "AreaConnectivityRequest")
VZD_PHOTO_SERVICE_TRAITS(IconSource, Image, "IconService", "IconRequest", "IconSource")
VZD_PHOTO_SERVICE_TRAITS(Text, Image, "TextService", "TextRequest", "Text")
VZD_PHOTO_SERVICE_TRAITS(Tile, Image, "TileService", "TileRequest", "Tile")

constexpr Swig::OverridableMethod kPlatformContextMethods[5] = {
    {"getSchedulingService", "()" VZD_PHOTO_DESCRIPTOR("SchedulingService")},
    {"getTextService", "()" VZD_PHOTO_DESCRIPTOR("TextService")},
    {"getTileService", "()" VZD_PHOTO_DESCRIPTOR("TileService")},
    {"getIconService", "()" VZD_PHOTO_DESCRIPTOR("IconService")},
    {"getConnectivityService", "()" VZD_PHOTO_DESCRIPTOR("ConnectivityService")}};
// Same order as kPlatformContextMethods and as the numbers 0 to 4 that the getters pass to Get.
// The J returned is the native address of a service.
constexpr Swig::OverridableMethod kPlatformContextUpcalls[5] = {
    {"SwigDirector_PlatformContext_getSchedulingService", "(" VZD_PHOTO_DESCRIPTOR("PlatformContext") ")J"},
    {"SwigDirector_PlatformContext_getTextService", "(" VZD_PHOTO_DESCRIPTOR("PlatformContext") ")J"},
    {"SwigDirector_PlatformContext_getTileService", "(" VZD_PHOTO_DESCRIPTOR("PlatformContext") ")J"},
    {"SwigDirector_PlatformContext_getIconService", "(" VZD_PHOTO_DESCRIPTOR("PlatformContext") ")J"},
    {"SwigDirector_PlatformContext_getConnectivityService",
     "(" VZD_PHOTO_DESCRIPTOR("PlatformContext") ")J"}};
Swig::UpcallTable<5> g_platform_context_upcalls;
Swig::BaseClassTable<5> g_platform_context_base;

constexpr Swig::OverridableMethod kSchedulingMethods[1] = {
    {"scheduleTask", "(" VZD_PHOTO_DESCRIPTOR("Task") ")V"}};
constexpr Swig::OverridableMethod kSchedulingUpcalls[1] = {
    {"SwigDirector_SchedulingService_scheduleTask", "(" VZD_PHOTO_DESCRIPTOR("SchedulingService") "J)V"}};
Swig::UpcallTable<1> g_scheduling_upcalls;
Swig::BaseClassTable<1> g_scheduling_base;

constexpr Swig::OverridableMethod kCallbackMethods[1] = {
    {"onComplete", "(I" VZD_PHOTO_DESCRIPTOR("PhotoHandle") ")V"}};
// The overridable method takes a PhotoHandle object, the static up-call its address: "IJ" is the
// status followed by the address of a copy.
constexpr Swig::OverridableMethod kCallbackUpcalls[1] = {
    {"SwigDirector_Callback_onComplete", "(" VZD_PHOTO_DESCRIPTOR("Callback") "IJ)V"}};
Swig::UpcallTable<1> g_callback_upcalls;
Swig::BaseClassTable<1> g_callback_base;

// Callers pass c_str() of the temporary result; it lives until ConnectDirector returns, and
// ConnectDirector does not store the pointer.
std::string BaseClassName(const char* name) { return std::string(kPackage) + name; }

}  // namespace

template <typename Req, typename Resp>
SwigDirector_Service<Req, Resp>::~SwigDirector_Service() {
  DestroyDirector(this);
}

template <typename Req, typename Resp>
void SwigDirector_Service<Req, Resp>::Connect(JNIEnv* env, jobject self, bool java_owns,
                                              bool weak) {
  using Traits = ServiceTraits<Req>;
  ConnectDirector(this, env, self, java_owns, weak, Traits::kBaseClass, Traits::kMethods,
                  &Traits::base, override_);
}

template <typename Req, typename Resp>
void SwigDirector_Service<Req, Resp>::Request(api::Request<Req, Resp>* request) {
  using Traits = ServiceTraits<Req>;
  Swig::JniEnvironment jenv(this);
  // With an exception pending from an earlier up-call this call is dropped, so the Java caller
  // sees the first exception.
  if (!jenv.usable()) return;
  JNIEnv* env = jenv.env();
  if (!override_[0]) {
    ThrowJavaException(env, kJavaDirectorPureVirtual, Traits::kPure[0]);
    return;
  }
  jobject self = UpcallTarget(env, this, Traits::upcalls, 0);
  if (self == nullptr) return;
  // The request travels as its raw address, without a copy. Variadic arguments are not converted
  // to the descriptor's types, so the J needs a real jlong even where pointers have 32 bits.
  env->CallStaticVoidMethod(Traits::upcalls.module.load(), Traits::upcalls.ids[0].load(), self,
                            static_cast<jlong>(reinterpret_cast<intptr_t>(request)));
  if (env->ExceptionCheck()) return;  // stays pending for the Java caller
  env->DeleteLocalRef(self);
}

template <typename Req, typename Resp>
void SwigDirector_Service<Req, Resp>::Cancel(const Req& request) {
  using Traits = ServiceTraits<Req>;
  Swig::JniEnvironment jenv(this);
  if (!jenv.usable()) return;
  JNIEnv* env = jenv.env();
  if (!override_[1]) {
    ThrowJavaException(env, kJavaDirectorPureVirtual, Traits::kPure[1]);
    return;
  }
  jobject self = UpcallTarget(env, this, Traits::upcalls, 1);
  if (self == nullptr) return;
  // Unlike Request, the message goes over as bytes, so Java gets no pointer to `request`, which
  // belongs to the caller.
  jbyteArray bytes = MessageToJavaBytes(env, request);
  if (bytes == nullptr) return;  // OutOfMemoryError pending: nothing is sent
  env->CallStaticVoidMethod(Traits::upcalls.module.load(), Traits::upcalls.ids[1].load(), self,
                            bytes);
  if (env->ExceptionCheck()) return;
  env->DeleteLocalRef(bytes);
  env->DeleteLocalRef(self);
}

// The member definitions are in this file, so other files can link against these four
// combinations. A new service needs a line here as well as its ServiceTraits.
template class SwigDirector_Service<Text, Image>;
template class SwigDirector_Service<Tile, Image>;
template class SwigDirector_Service<IconSource, Image>;
template class SwigDirector_Service<AreaConnectivityRequest, AreaConnectivityResponse>;

SwigDirector_PlatformContext::~SwigDirector_PlatformContext() { DestroyDirector(this); }

void SwigDirector_PlatformContext::Connect(JNIEnv* env, jobject self, bool java_owns, bool weak) {
  ConnectDirector(this, env, self, java_owns, weak, BaseClassName("PlatformContext").c_str(),
                  kPlatformContextMethods, &g_platform_context_base, override_);
}

// `i` indexes the flags and the IDs alike: getTileService passes 2, which tests override_[2] and
// calls ids[2], SwigDirector_PlatformContext_getTileService. A getter that Java does not override
// gives 0 with no exception, before any thread is attached.
jlong SwigDirector_PlatformContext::Get(int i) {
  if (!override_[i]) return 0;
  Swig::JniEnvironment jenv(this);
  if (!jenv.usable()) return 0;
  JNIEnv* env = jenv.env();
  jobject self = UpcallTarget(env, this, g_platform_context_upcalls, i);
  if (self == nullptr) return 0;
  const jlong address = env->CallStaticLongMethod(g_platform_context_upcalls.module.load(),
                                                  g_platform_context_upcalls.ids[i].load(), self);
  // The returned value is undefined while an exception is pending, so it is replaced by 0.
  if (env->ExceptionCheck()) return 0;
  env->DeleteLocalRef(self);
  return address;
}

// The number must be the address of the interface base and not of the whole director, since
// reinterpret_cast makes no adjustment between two bases. 0 becomes a null pointer. The same holds
// for the getters below.
SchedulingService* SwigDirector_PlatformContext::getSchedulingService() {
  return reinterpret_cast<SchedulingService*>(static_cast<intptr_t>(Get(0)));
}
TextService* SwigDirector_PlatformContext::getTextService() {
  return reinterpret_cast<TextService*>(static_cast<intptr_t>(Get(1)));
}
TileService* SwigDirector_PlatformContext::getTileService() {
  return reinterpret_cast<TileService*>(static_cast<intptr_t>(Get(2)));
}
IconService* SwigDirector_PlatformContext::getIconService() {
  return reinterpret_cast<IconService*>(static_cast<intptr_t>(Get(3)));
}
ConnectivityService* SwigDirector_PlatformContext::getConnectivityService() {
  return reinterpret_cast<ConnectivityService*>(static_cast<intptr_t>(Get(4)));
}

SwigDirector_SchedulingService::~SwigDirector_SchedulingService() { DestroyDirector(this); }

void SwigDirector_SchedulingService::Connect(JNIEnv* env, jobject self, bool java_owns,
                                             bool weak) {
  ConnectDirector(this, env, self, java_owns, weak, BaseClassName("SchedulingService").c_str(),
                  kSchedulingMethods, &g_scheduling_base, override_);
}

void SwigDirector_SchedulingService::ScheduleTask(Task* task) {
  Swig::JniEnvironment jenv(this);
  if (!jenv.usable()) return;
  JNIEnv* env = jenv.env();
  // A missing override raises here, where a context getter returns 0. The test follows the opening
  // of the environment because raising needs an env.
  if (!override_[0]) {
    ThrowJavaException(env, kJavaDirectorPureVirtual,
                       "Attempted to invoke pure virtual method "
                       "vzd_photo::api::SchedulingService::ScheduleTask.");
    return;
  }
  jobject self = UpcallTarget(env, this, g_scheduling_upcalls, 0);
  if (self == nullptr) return;
  env->CallStaticVoidMethod(g_scheduling_upcalls.module.load(), g_scheduling_upcalls.ids[0].load(),
                            self, static_cast<jlong>(reinterpret_cast<intptr_t>(task)));
  if (env->ExceptionCheck()) return;
  env->DeleteLocalRef(self);
}

SwigDirector_Callback::~SwigDirector_Callback() { DestroyDirector(this); }

void SwigDirector_Callback::Connect(JNIEnv* env, jobject self, bool java_owns, bool weak) {
  ConnectDirector(this, env, self, java_owns, weak, BaseClassName("Callback").c_str(),
                  kCallbackMethods, &g_callback_base, override_);
}

void SwigDirector_Callback::onComplete(int status, const PhotoHandle& handle) {
  // Without an override the completion is ignored, before any JNI work.
  if (!override_[0]) return;
  Swig::JniEnvironment jenv(this);
  if (!jenv.usable()) return;
  JNIEnv* env = jenv.env();
  // The target is resolved before the copy is allocated, so a collected object or an uninitialised
  // module ends the call with nothing to free.
  jobject self = UpcallTarget(env, this, g_callback_upcalls, 0);
  if (self == nullptr) return;
  // Java owns the copy and frees it with delete_PhotoHandle.
  auto* copy = new PhotoHandle(handle);
  env->CallStaticVoidMethod(g_callback_upcalls.module.load(), g_callback_upcalls.ids[0].load(),
                            self, static_cast<jint>(status),
                            static_cast<jlong>(reinterpret_cast<intptr_t>(copy)));
  if (env->ExceptionCheck()) return;
  env->DeleteLocalRef(self);
}

// The tables are local to this file, so the JNI entry points fill them through these functions,
// one per module class.
void InitConnectivityServiceModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &ServiceTraits<AreaConnectivityRequest>::upcalls,
             ServiceTraits<AreaConnectivityRequest>::kUpcalls);
}
void InitIconServiceModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &ServiceTraits<IconSource>::upcalls, ServiceTraits<IconSource>::kUpcalls);
}
void InitTextServiceModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &ServiceTraits<Text>::upcalls, ServiceTraits<Text>::kUpcalls);
}
void InitTileServiceModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &ServiceTraits<Tile>::upcalls, ServiceTraits<Tile>::kUpcalls);
}
void InitPlatformContextModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &g_platform_context_upcalls, kPlatformContextUpcalls);
}
void InitSchedulingServiceModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &g_scheduling_upcalls, kSchedulingUpcalls);
}
// The callback's up-call is a static method of the renderer's module class, hence the callback
// table.
void InitRendererModule(JNIEnv* env, jclass module) {
  InitModule(env, module, &g_callback_upcalls, kCallbackUpcalls);
}

}  // namespace api
}  // namespace vzd_photo
