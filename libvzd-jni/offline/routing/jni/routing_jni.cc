// Natives of the Java classes OfflineRoutingControllerImpl and
// OfflineReroutingController. Each controller lives behind a long handle;
// a zero handle is reported through NativeHelper.onNotInitialized and gives
// a neutral value. Messages cross as serialized byte arrays: one that is
// null or does not parse is thrown as code 2 before the controller is
// called; so is a list of resource keys beyond the budget of the byte[][]
// conversion. Data-processing natives return their failure as text; every
// other failure is thrown as the registered exception.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "base/logging.h"
#include "offline/common/io/file_manager.h"
#include "offline/routing/controller/routing_controllers.h"
#include "offline/routing/controller/directions_flows.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/jni_proto.h"
#include "util/jni/jni_status.h"
#include "util/jni/native_helper.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace offline {

namespace common = carmo_vzd_offline::common;
namespace routing = carmo_vzd_offline::routing;
using common::kUnknown;
using common::Status;
using routing::GetRerouteInterface;
using routing::OfflineReroutingController;
using routing::OfflineRoutingController;
using routing::SnaptileProviderInterface;
using ::vzd::directions::TarvexDirectionsRequestProto;
using ::vzd::directions::TarvexDirectionsResponseProto;

namespace {

using jni::HandleOrReport;
using jni::Native;

// Weak global references, one for each Java class, whose addresses go to RegisterClassNatives in
// the matching nativeInitClass. Being weak, they do not keep a class from being unloaded. Each
// class has its own slot because either can be registered without the other.
jweak g_routing_class = nullptr;
jweak g_rerouting_class = nullptr;

// The status for input that this layer refuses by itself. Natives that throw pass it to
// ThrowIfError, and those that answer in text pass it to StatusMessageToJavaString, so the same
// refusal reaches Java in the form the native uses.
Status BadArgument() { return Status(kUnknown, 0); }

// Parses `bytes` into `message`; a null or unparsable array is thrown.
bool ParseOrThrow(JNIEnv* env, jbyteArray bytes, zentrik::serix::MessageLite* message) {
  // On false an exception is pending in `env`, so the caller must return at once, without parsing
  // another array or calling the controller, and must not use the content of `message`.
  if (jni::ParseProtoFromJavaBytes(env, bytes, message)) return true;
  ThrowIfError(env, BadArgument());
  return false;
}

// A null Java string is thrown, never read.
bool StringOrThrow(JNIEnv* env, jstring string, std::string* out) {
  // Only null is refused; an empty string is converted and passed on. `out` is written on success
  // alone, and on false the caller has to return because an exception is pending.
  if (string == nullptr) {
    ThrowIfError(env, BadArgument());
    return false;
  }
  *out = jni::JavaStringToString(env, string);
  return true;
}

// The response every directions and reroute request starts from: a
// directions result whose status says failure until the flow changes it.
void PresetResponse(TarvexDirectionsResponseProto* response) {
  // The mutable calls create both nested messages, so even a response that the flow never touches
  // carries an explicit status. A flow that returns an ok Status without writing a result
  // therefore reads as NO_ROUTE in Java.
  response->mutable_directions_response()->mutable_directions()->set_status(
      carmo_tarvex::directions::DIRECTIONS_STATUS_NO_ROUTE);
}

jbyteArray ResponseOrThrow(JNIEnv* env, const Status& status,
                           const TarvexDirectionsResponseProto& response) {
  // The Status alone decides between bytes and exception. An error drops the response with
  // anything the flow wrote into it, while NO_ROUTE inside an ok Status is returned as ordinary
  // bytes and is not thrown.
  if (ThrowIfError(env, status)) return nullptr;
  return jni::SerializeProtoToJavaBytes(env, response);
}

// Both roots as file managers; false (thrown) for a null string.
bool RootsOrThrow(JNIEnv* env, jstring first, jstring second,
                  std::unique_ptr<common::FileManager>* first_out,
                  std::unique_ptr<common::FileManager>* second_out) {
  std::string a, b;
  // The `||` stops at the first null string, so the second is not looked at while an exception is
  // pending. Both strings are checked before either manager is made, so on false neither output
  // has been changed.
  if (!StringOrThrow(env, first, &a) || !StringOrThrow(env, second, &b)) return false;
  *first_out = std::make_unique<common::PosixFileManager>(a, common::DefaultSyscalls());
  *second_out = std::make_unique<common::PosixFileManager>(b, common::DefaultSyscalls());
  return true;
}

}  // namespace

// ---- Shared by both classes --------------------------------------------------

namespace shared {

// Takes the provider interface and not a controller, so that one body serves both classes; the
// templates below pass their T* and the compiler converts it to the base. With no return value, a
// failure shows only as the pending exception.
void BeginRoadGraphTileWork(JNIEnv* env, SnaptileProviderInterface* provider) {
  ThrowIfError(env, provider->BeginRoadGraphTileWork());
}

void EndRoadGraphTileWork(JNIEnv* env, SnaptileProviderInterface* provider) {
  ThrowIfError(env, provider->EndRoadGraphTileWork());
}

jintArray GetAvailableVersionsForSnaptile(JNIEnv* env, SnaptileProviderInterface* provider,
                                          jint x, jint y) {
  std::vector<int32_t> versions;
  // Null is returned here only together with a pending exception. An empty list is no error: it
  // goes on to the array conversion like a filled one.
  if (ThrowIfError(env, provider->GetAvailableVersionsForSnaptile(x, y, &versions))) {
    return nullptr;
  }
  return jni::IntVectorToJavaIntArray(env, versions);
}

jbyteArray GetLocalizedSnaptile(JNIEnv* env, SnaptileProviderInterface* provider,
                                jstring language, jstring region, jint x, jint y, jint version) {
  std::string tag, region_code;
  // The order matters as in RootsOrThrow: once the language has been refused, the region is not
  // read. Empty strings are not refused here and reach the provider as they are.
  if (!StringOrThrow(env, language, &tag) || !StringOrThrow(env, region, &region_code)) {
    return nullptr;
  }
  common::StatusOr<std::unique_ptr<wendric::Snaptile>> snaptile =
      provider->GetLocalizedSnaptile(tag, region_code, x, y, version);
  // The status must be tested first, because the value may be read only when it is ok. An ok
  // status with a null tile gives a null array without an exception, so Java has to tell that
  // result apart from a failure by the missing exception.
  if (ThrowIfError(env, snaptile.status()) || *snaptile == nullptr) return nullptr;
  return jni::SerializeProtoToJavaBytes(env, **snaptile);
}

jbyteArray GetSnaptileMetadata(JNIEnv* env, SnaptileProviderInterface* provider, jint version) {
  common::StatusOr<std::unique_ptr<wendric::SnaptileDatasetMetadata>> metadata =
      provider->GetSnaptileMetadata(version);
  if (ThrowIfError(env, metadata.status())) return nullptr;
  return jni::SerializeProtoToJavaBytes(env, **metadata);
}

jbyteArray GetReroute(JNIEnv* env, GetRerouteInterface* controller, jbyteArray context_bytes,
                      jbyteArray parameters_bytes, jbyteArray request_bytes,
                      jbyteArray previous_bytes, jint trip_index) {
  TarvexDirectionsResponseProto response;
  // The preset comes before anything can fail, as in NativeGetDirections, so the flow is sure to
  // start from NO_ROUTE whatever it does later.
  PresetResponse(&response);
  common::RequestContext context;
  ::vzd::OfflineReroutingParametersProto parameters;
  TarvexDirectionsRequestProto request;
  TarvexDirectionsResponseProto previous;
  // The four arrays are parsed in parameter order and the chain ends at the first bad one. If
  // `parameters` does not parse, for example, `request` and `previous` are left alone, one
  // exception is pending and the controller is not called.
  if (!ParseOrThrow(env, context_bytes, &context) ||
      !ParseOrThrow(env, parameters_bytes, &parameters) ||
      !ParseOrThrow(env, request_bytes, &request) ||
      !ParseOrThrow(env, previous_bytes, &previous)) {
    return nullptr;
  }
  Status status = controller->GetReroute(context, parameters, request, previous,
                                         static_cast<int32_t>(trip_index), &response, nullptr);
  return ResponseOrThrow(env, status, response);
}

}  // namespace shared

namespace {

// ---- Natives of both classes, by handle ----------------------------------------

template <typename T>
void NativeBeginRoadGraphTileWork(JNIEnv* env, jobject self, jlong handle) {
  // T must be the exact class that the init native stored in the handle. The pointer is converted
  // to the interface only after it has been read back as T, since a base class may sit at another
  // address inside the object.
  if (T* c = HandleOrReport<T>(env, self, handle)) shared::BeginRoadGraphTileWork(env, c);
}

template <typename T>
void NativeEndRoadGraphTileWork(JNIEnv* env, jobject self, jlong handle) {
  if (T* c = HandleOrReport<T>(env, self, handle)) shared::EndRoadGraphTileWork(env, c);
}

template <typename T>
jboolean NativePerformExpensiveInitialization(JNIEnv* env, jobject self, jlong handle) {
  T* c = HandleOrReport<T>(env, self, handle);
  if (c == nullptr) return JNI_FALSE;
  // Starts as false so that the result is defined even if the controller does not set it. JNI_TRUE
  // needs both an ok status and a flag set by the call; a zero handle and a failure both give
  // JNI_FALSE, the failure with an exception pending.
  bool empty = false;
  if (ThrowIfError(env, c->PerformExpensiveInitialization(&empty))) return JNI_FALSE;
  return empty ? JNI_TRUE : JNI_FALSE;
}

template <typename T>
jintArray NativeGetAvailableVersionsForSnaptile(JNIEnv* env, jobject self, jlong handle, jint x,
                                                jint y) {
  T* c = HandleOrReport<T>(env, self, handle);
  // A zero handle has already been reported by HandleOrReport, so null is simply passed on. The
  // same pattern holds in the other natives that return an array.
  return c == nullptr ? nullptr : shared::GetAvailableVersionsForSnaptile(env, c, x, y);
}

template <typename T>
jbyteArray NativeGetLocalizedSnaptile(JNIEnv* env, jobject self, jlong handle, jstring language,
                                      jstring region, jint x, jint y, jint version) {
  T* c = HandleOrReport<T>(env, self, handle);
  return c == nullptr ? nullptr
                      : shared::GetLocalizedSnaptile(env, c, language, region, x, y, version);
}

template <typename T>
jbyteArray NativeGetSnaptileMetadata(JNIEnv* env, jobject self, jlong handle, jint version) {
  T* c = HandleOrReport<T>(env, self, handle);
  return c == nullptr ? nullptr : shared::GetSnaptileMetadata(env, c, version);
}

template <typename T>
jbyteArray NativeGetReroute(JNIEnv* env, jobject self, jlong handle, jbyteArray context,
                            jbyteArray parameters, jbyteArray request, jbyteArray previous,
                            jint trip_index) {
  T* c = HandleOrReport<T>(env, self, handle);
  if (c == nullptr) return nullptr;
  // Selects the GetRerouteInterface part of the controller. A class that does not derive from that
  // interface cannot be used as T here, because the cast would not compile.
  return shared::GetReroute(env, static_cast<GetRerouteInterface*>(c), context, parameters,
                            request, previous, trip_index);
}

// ---- OfflineReroutingController --------------------------------------------------

jlong NativeInitRerouting(JNIEnv* env, jobject, jstring first, jstring second) {
  std::unique_ptr<common::FileManager> a, b;
  if (!RootsOrThrow(env, first, second, &a, &b)) return 0;
  std::unique_ptr<OfflineReroutingController> controller;
  // The file managers are moved into Create, which then owns them, so `a` and `b` must not be used
  // afterwards. On failure the exception is pending and the returned 0 is the value that later
  // natives treat as not initialized.
  if (ThrowIfError(env, OfflineReroutingController::Create(std::move(a), std::move(b),
                                                           routing::DescribedDirectionsFlows(),
                                                           &controller))) {
    return 0;
  }
  // release() hands ownership to the Java object that keeps the handle. From here on nothing in
  // C++ frees the controller until nativeDestroyRerouting is called with this same value.
  return reinterpret_cast<jlong>(controller.release());
}

void NativeDestroyRerouting(JNIEnv* env, jobject self, jlong handle) {
  // For a zero handle HandleOrReport reports and returns null, and deleting null does nothing. The
  // native cannot clear the Java field, so Java must drop the handle after this call; a second
  // call with the old value would free the object twice.
  delete HandleOrReport<OfflineReroutingController>(env, self, handle);
}

void NativeAddRoadGraphTile(JNIEnv* env, jobject self, jlong handle, jbyteArray tile,
                            jint version, jlong time) {
  auto* c = HandleOrReport<OfflineReroutingController>(env, self, handle);
  if (c == nullptr) return;
  // The tile bytes are handed over as a string without being parsed in this layer, unlike the
  // messages that go through ParseOrThrow. Any error the controller finds in them comes back in
  // its status and is thrown.
  ThrowIfError(env, c->AddRoadGraphTile(jni::JavaByteArrayToString(env, tile),
                                        static_cast<int32_t>(version),
                                        static_cast<int64_t>(time)));
}

void NativeExpireAllRoadGraphTilesOlderThan(JNIEnv* env, jobject self, jlong handle,
                                            jlong time) {
  auto* c = HandleOrReport<OfflineReroutingController>(env, self, handle);
  if (c == nullptr) return;
  ThrowIfError(env, c->ExpireAllRoadGraphTilesOlderThan(time));
}

void NativeTrimToSize(JNIEnv* env, jobject self, jlong handle, jlong limit, jlong time) {
  auto* c = HandleOrReport<OfflineReroutingController>(env, self, handle);
  if (c == nullptr) return;
  // `limit` and `time` are both jlong, and the descriptor (JJJ)V does not tell them apart either.
  // Swapping them here or in Java would still compile and register, so the order has to be kept by
  // hand.
  ThrowIfError(env, c->TrimToSize(limit, time));
}

// ---- OfflineRoutingControllerImpl ---------------------------------------------

jlong NativeInitRouting(JNIEnv* env, jobject, jstring first, jstring second, jlong search) {
  std::unique_ptr<common::FileManager> a, b;
  if (!RootsOrThrow(env, first, second, &a, &b)) return 0;
  std::unique_ptr<OfflineRoutingController> controller;
  // `search` carries the address of a WaypointResolverInterface made elsewhere. It is passed on as
  // a raw pointer, so no ownership moves with it: the native that made the resolver needs a
  // counterpart that deletes it.
  auto* resolver = reinterpret_cast<routing::WaypointResolverInterface*>(search);
  if (ThrowIfError(env, OfflineRoutingController::Create(std::move(a), std::move(b), resolver,
                                                         routing::DescribedDirectionsFlows(),
                                                         &controller))) {
    return 0;
  }
  // The handle is an OfflineRoutingController address and fits only the natives registered for
  // that class. Given to a rerouting native it would be read as the wrong type, with no check at
  // run time in this code.
  return reinterpret_cast<jlong>(controller.release());
}

void NativeDestroyRouting(JNIEnv* env, jobject self, jlong handle) {
  // Works as NativeDestroyRerouting does, but with the routing type, because delete needs the type
  // the object was created with.
  delete HandleOrReport<OfflineRoutingController>(env, self, handle);
}

jbyteArray NativeGetDirections(JNIEnv* env, jobject self, jlong handle, jbyteArray context_bytes,
                               jbyteArray request_bytes) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  if (c == nullptr) return nullptr;
  TarvexDirectionsResponseProto response;
  PresetResponse(&response);
  common::RequestContext context;
  TarvexDirectionsRequestProto request;
  // The context is parsed first, and a failure there skips the request. In both cases the preset
  // response is discarded and Java sees the exception, not a NO_ROUTE answer.
  if (!ParseOrThrow(env, context_bytes, &context) || !ParseOrThrow(env, request_bytes, &request)) {
    return nullptr;
  }
  Status status = c->GetDirections(context, request, &response, nullptr);
  // Here a failed search is thrown, although the data-processing natives of the same class return
  // theirs as text.
  return ResponseOrThrow(env, status, response);
}

// The data-processing natives answer with null or the failure's text.
jstring NativeTransactionBegin(JNIEnv* env, jobject self, jlong handle) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  // Nothing is thrown for a failed status, so Java has to look at the returned string. A zero
  // handle also gives null, but is announced through HandleOrReport before this line.
  return c == nullptr ? nullptr : jni::StatusMessageToJavaString(env, c->TransactionBegin());
}

jstring NativeTransactionCommit(JNIEnv* env, jobject self, jlong handle) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  return c == nullptr ? nullptr : jni::StatusMessageToJavaString(env, c->TransactionCommit());
}

jstring NativeProcessResourceFile(JNIEnv* env, jobject self, jlong handle, jbyteArray resource,
                                  jstring path, jbyteArray key, jbyteArray verification) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  if (c == nullptr) return nullptr;
  // A null path is refused before the conversion below could read it, and it is answered as text
  // and not thrown, to keep to the one way in which this native reports failures.
  if (path == nullptr) return jni::StatusMessageToJavaString(env, BadArgument());
  return jni::StatusMessageToJavaString(
      env, c->ProcessResourceFile(jni::JavaByteArrayToString(env, resource),
                                  jni::JavaStringToString(env, path),
                                  jni::JavaByteArrayToString(env, key),
                                  jni::JavaByteArrayToString(env, verification)));
}

jlong NativeOnRegionProcessed(JNIEnv* env, jobject self, jlong handle, jbyteArray region,
                              jobjectArray resources) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  // This native returns a number, so it has no room for a failure text and throws like the
  // directions natives. The -1 stands for a zero handle, refused keys and a failed status alike;
  // in the last two cases an exception is pending.
  if (c == nullptr) return -1;
  std::vector<std::string> keys;
  // The keys are converted before the controller is called, so a list over the budget leaves the
  // stored data as it was.
  if (!jni::ByteStringsWithinBudget(env, resources, &keys)) {
    ThrowIfError(env, BadArgument());
    return -1;
  }
  common::StatusOr<int64_t> value =
      c->OnRegionProcessed(jni::JavaByteArrayToString(env, region), keys);
  if (ThrowIfError(env, value.status())) return -1;
  return *value;
}

jstring NativeDeleteRegion(JNIEnv* env, jobject self, jlong handle, jbyteArray region) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  return c == nullptr ? nullptr
                      : jni::StatusMessageToJavaString(
                            env, c->DeleteRegion(jni::JavaByteArrayToString(env, region)));
}

jstring NativeDeleteResources(JNIEnv* env, jobject self, jlong handle, jobjectArray resources) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  if (c == nullptr) return nullptr;
  std::vector<std::string> keys;
  // Same refusal as in NativeOnRegionProcessed, but returned as text. No key has been deleted at
  // this point, because DeleteResources runs only with the complete list.
  if (!jni::ByteStringsWithinBudget(env, resources, &keys)) {
    return jni::StatusMessageToJavaString(env, BadArgument());
  }
  return jni::StatusMessageToJavaString(env, c->DeleteResources(keys));
}

jstring NativeDeleteAllData(JNIEnv* env, jobject self, jlong handle) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  return c == nullptr ? nullptr : jni::StatusMessageToJavaString(env, c->DeleteAllData());
}

jstring NativeOnProcessingFinished(JNIEnv* env, jobject self, jlong handle) {
  auto* c = HandleOrReport<OfflineRoutingController>(env, self, handle);
  return c == nullptr ? nullptr : jni::StatusMessageToJavaString(env, c->OnProcessingFinished());
}

// Descriptors shared by both tables for the template natives. A change to the parameters of such a
// native needs the same change here and in both Java classes.
constexpr char kTileWork[] = "(J)V";
constexpr char kInitialization[] = "(J)Z";
constexpr char kVersions[] = "(JII)[I";
constexpr char kLocalizedSnaptile[] = "(JLjava/lang/String;Ljava/lang/String;III)[B";
constexpr char kMetadata[] = "(JI)[B";
constexpr char kReroute[] = "(J[B[B[B[BI)[B";

}  // namespace
}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

using namespace carmo::vzd::orvane::offline;  // NOLINT: the two export tables below

// The JVM finds this function by its exported name and the other natives through the table, so
// Java must call nativeInitClass before any of them. Renaming the Java class or its package means
// renaming this symbol.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineReroutingController_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  using C = carmo_vzd_offline::routing::OfflineReroutingController;
  // The <C> has to be written out, because T does not occur in the parameters of the templates.
  // With the wrong class it would still compile, and the handle would then be read as another
  // type.
  const JNINativeMethod methods[] = {
      Native("nativeInitRerouting", "(Ljava/lang/String;Ljava/lang/String;)J",
             &NativeInitRerouting),
      Native("nativeDestroyRerouting", "(J)V", &NativeDestroyRerouting),
      Native("nativeBeginRoadGraphTileWork", kTileWork, &NativeBeginRoadGraphTileWork<C>),
      Native("nativeEndRoadGraphTileWork", kTileWork, &NativeEndRoadGraphTileWork<C>),
      Native("nativePerformExpensiveInitialization", kInitialization,
             &NativePerformExpensiveInitialization<C>),
      Native("nativeGetAvailableVersionsForSnaptile", kVersions,
             &NativeGetAvailableVersionsForSnaptile<C>),
      Native("nativeGetLocalizedSnaptile", kLocalizedSnaptile, &NativeGetLocalizedSnaptile<C>),
      Native("nativeGetSnaptileMetadata", kMetadata, &NativeGetSnaptileMetadata<C>),
      Native("nativeGetReroute", kReroute, &NativeGetReroute<C>),
      Native("nativeAddRoadGraphTile", "(J[BIJ)V", &NativeAddRoadGraphTile),
      Native("nativeExpireAllRoadGraphTilesOlderThan", "(JJ)V",
             &NativeExpireAllRoadGraphTilesOlderThan),
      Native("nativeTrimToSize", "(JJJ)V", &NativeTrimToSize),
  };
  // Each table entry must match a native method of the Java class in both name and descriptor, or
  // registration fails. The failure is returned as JNI_FALSE, so the Java caller has to check the
  // result.
  if (!carmo::vzd::orvane::jni::RegisterClassNatives(env, clazz, &g_rerouting_class, methods)) {
    LOG(ERROR) << "OfflineReroutingController: cannot register natives";
    return JNI_FALSE;
  }
  return JNI_TRUE;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineRoutingControllerImpl_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  using C = carmo_vzd_offline::routing::OfflineRoutingController;
  // The template natives appear here again with the routing controller as C, which makes separate
  // functions from those in the rerouting table. A new shared native has to be added to both
  // tables.
  const JNINativeMethod methods[] = {
      Native("nativeGetDirections", "(J[B[B)[B", &NativeGetDirections),
      Native("nativeInitRouting", "(Ljava/lang/String;Ljava/lang/String;J)J", &NativeInitRouting),
      Native("nativeDestroyRouting", "(J)V", &NativeDestroyRouting),
      Native("nativeTransactionBegin", "(J)Ljava/lang/String;", &NativeTransactionBegin),
      Native("nativeTransactionCommit", "(J)Ljava/lang/String;", &NativeTransactionCommit),
      Native("nativeProcessResourceFile", "(J[BLjava/lang/String;[B[B)Ljava/lang/String;",
             &NativeProcessResourceFile),
      Native("nativeOnRegionProcessed", "(J[B[[B)J", &NativeOnRegionProcessed),
      Native("nativeDeleteRegion", "(J[B)Ljava/lang/String;", &NativeDeleteRegion),
      Native("nativeDeleteResources", "(J[[B)Ljava/lang/String;", &NativeDeleteResources),
      Native("nativeDeleteAllData", "(J)Ljava/lang/String;", &NativeDeleteAllData),
      Native("nativeOnProcessingFinished", "(J)Ljava/lang/String;", &NativeOnProcessingFinished),
      Native("nativeBeginRoadGraphTileWork", kTileWork, &NativeBeginRoadGraphTileWork<C>),
      Native("nativeEndRoadGraphTileWork", kTileWork, &NativeEndRoadGraphTileWork<C>),
      Native("nativePerformExpensiveInitialization", kInitialization,
             &NativePerformExpensiveInitialization<C>),
      Native("nativeGetAvailableVersionsForSnaptile", kVersions,
             &NativeGetAvailableVersionsForSnaptile<C>),
      Native("nativeGetLocalizedSnaptile", kLocalizedSnaptile, &NativeGetLocalizedSnaptile<C>),
      Native("nativeGetSnaptileMetadata", kMetadata, &NativeGetSnaptileMetadata<C>),
      Native("nativeGetReroute", kReroute, &NativeGetReroute<C>),
  };
  if (!carmo::vzd::orvane::jni::RegisterClassNatives(env, clazz, &g_routing_class, methods)) {
    LOG(ERROR) << "OfflineRoutingControllerImpl: cannot register natives";
    return JNI_FALSE;
  }
  return JNI_TRUE;
}
