// Natives of the Java class OfflineSearchNativeImpl: the offline search
// controller behind a long handle (its address). Every native given a zero
// handle reports it through NativeHelper.onNotInitialized and returns a
// neutral value. Requests answer with a two-element byte[][] (the response
// behind its length, the error text or null) and never throw; data
// operations throw their failure as the registered exception. The handle is
// also what the routing natives take as their waypoint resolver: the
// controller's first base is the search interface, which is that resolver.
#include "offline/search/jni/offline_search_jni.h"

#include <memory>
#include <string>
#include <utility>

#include "base/logging.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/search/service/offline_search_controller.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/jni_proto.h"
#include "util/jni/jni_status.h"
#include "util/jni/native_helper.h"

namespace carmo {
namespace vzd {
namespace orvane {
namespace offline {

namespace common = carmo_vzd_offline::common;
using carmo_vzd_offline::OfflineBackingObject;
using carmo_vzd_offline::search::OfflineSearchController;
using carmo_vzd_offline::search::OfflineSearchParameters;

namespace {

constexpr char kJniPath[] = "offline/backends/OfflineSearchNativeImpl_jni";
constexpr char kSecureRootFailure[] =
    "Unable to create the secure root directory. Processor will not be able function nor save "
    "any state.";
constexpr char kBulkRootFailure[] =
    "Unable to create the bulk root directory. Processor will not be able function nor save any "
    "state.";

// Passed by address to RegisterClassNatives. As a weak global reference it does not keep the Java
// class loaded, so a use of it has to reckon with the class being gone.
jweak g_class = nullptr;

using jni::HandleOrReport;
using jni::Native;

bool CreateRoot(const std::string& root) {
  return common::PosixFileManager(root).CreateDirectories("").ok();
}

// Builds a controller even when the roots or Init fail: failures are collected as messages in the
// reply, beside a handle that is set in every reply. Java therefore owns a controller, and has to
// pass its handle to nativeDestroyController, even when the reply lists errors.
jbyteArray NativeInitController(JNIEnv* env, jobject, jstring secure_root, jstring bulk_root) {
  std::string secure = jni::JavaStringToString(env, secure_root);
  std::string bulk = jni::JavaStringToString(env, bulk_root);
  OfflineBackingObject reply;
  // With either path empty no directory is made and no error is added, and both paths go to Create
  // as they came: "/a" and "" arrive there as "/a" and "".
  if (!secure.empty() && !bulk.empty()) {
    // Both roots are tried before either result is tested, so that one reply can name both
    // failures.
    const bool secure_made = CreateRoot(secure);
    if (!secure_made) reply.add_error_messages(kSecureRootFailure);
    const bool bulk_made = CreateRoot(bulk);
    if (!bulk_made) reply.add_error_messages(kBulkRootFailure);
    // Half a store is no store: neither root is used.
    if (!secure_made || !bulk_made) {
      secure.clear();
      bulk.clear();
    }
  }
  std::unique_ptr<OfflineSearchController> controller =
      OfflineSearchController::Create(secure, bulk);
  common::Status init = controller->Init();
  if (!init.ok()) reply.add_error_messages(init.error());
  // The address is taken as an OfflineSearchController pointer, and the other natives name that
  // same type to HandleOrReport; a pointer to one of its bases here could hold another address.
  reply.set_native_handle(reinterpret_cast<jlong>(controller.get()));
  jbyteArray bytes = jni::SerializeProtoToJavaBytes(env, reply);
  // Without its reply Java never learns the handle.
  if (bytes != nullptr) controller.release();
  // When bytes is null the unique_ptr still owns the controller and deletes it on this return.
  return bytes;
}

// A zero handle is reported and becomes null, which delete ignores. Any other handle is dead
// afterwards: nothing here marks it as such, so Java must not pass it to a native again.
void NativeDestroyController(JNIEnv* env, jobject self, jlong handle) {
  delete HandleOrReport<OfflineSearchController>(env, self, handle);
}

// The four requests: (context, request) in, the response array out; null for
// a context or request that does not parse.
template <typename Request, typename Response, typename Call>
jobjectArray AnswerRequest(JNIEnv* env, jobject self, jlong handle, jbyteArray context_bytes,
                           jbyteArray request_bytes, const Call& call) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return nullptr;
  common::RequestContext context;
  // An empty array is a valid message with no field set, while a null array fails as garbage does;
  // a failure ends the call before the controller is asked.
  if (!jni::ParseProtoFromJavaBytes(env, context_bytes, &context)) return nullptr;
  Request request;
  if (!jni::ParseProtoFromJavaBytes(env, request_bytes, &request)) return nullptr;
  Response response;
  // The status is not tested here: on failure the response, with whatever the controller had
  // filled in by then, goes to Java beside the error text.
  const common::Status status = call(controller, context, request, &response);
  return jni::MakeResponseArray(env, response, status);
}

jobjectArray NativeSearch(JNIEnv* env, jobject self, jlong handle, jbyteArray context,
                          jbyteArray request) {
  return AnswerRequest<::vzd::TarvexSearchRequestProto, ::vzd::TarvexSearchResponseProto>(
      env, self, handle, context, request,
      [](OfflineSearchController* c, const common::RequestContext& x,
         const ::vzd::TarvexSearchRequestProto& r, ::vzd::TarvexSearchResponseProto* out) {
        // No debug data is asked for, since the reply array has room for the response and the
        // error text alone.
        return c->Search(x, r, out, nullptr);
      });
}

jobjectArray NativeSuggest(JNIEnv* env, jobject self, jlong handle, jbyteArray context,
                           jbyteArray request) {
  return AnswerRequest<::vzd::TarvexSuggestRequestProto, ::vzd::TarvexSuggestResponseProto>(
      env, self, handle, context, request,
      [](OfflineSearchController* c, const common::RequestContext& x,
         const ::vzd::TarvexSuggestRequestProto& r, ::vzd::TarvexSuggestResponseProto* out) {
        return c->Suggest(x, r, out, nullptr);
      });
}

jobjectArray NativePlaceDetails(JNIEnv* env, jobject self, jlong handle, jbyteArray context,
                                jbyteArray request) {
  return AnswerRequest<::vzd::TarvexPlaceDetailsRequestProto,
                       ::vzd::TarvexPlaceDetailsResponseProto>(
      env, self, handle, context, request,
      [](OfflineSearchController* c, const common::RequestContext& x,
         const ::vzd::TarvexPlaceDetailsRequestProto& r,
         ::vzd::TarvexPlaceDetailsResponseProto* out) { return c->PlaceDetails(x, r, out); });
}

jobjectArray NativeLocationDetails(JNIEnv* env, jobject self, jlong handle, jbyteArray context,
                                   jbyteArray request) {
  return AnswerRequest<::vzd::TarvexLocationDetailsRequestProto,
                       ::vzd::TarvexLocationDetailsResponseProto>(
      env, self, handle, context, request,
      [](OfflineSearchController* c, const common::RequestContext& x,
         const ::vzd::TarvexLocationDetailsRequestProto& r,
         ::vzd::TarvexLocationDetailsResponseProto* out) { return c->LocationDetails(x, r, out); });
}

// Parses only the parameters here; id, path, key and verification are copied into C++ strings and
// passed on as they are, so judging them is the controller's part and its verdict comes back as
// the thrown status.
void NativeProcessResourceFile(JNIEnv* env, jobject self, jlong handle, jbyteArray resource_id,
                               jstring path, jbyteArray key, jbyteArray verification,
                               jbyteArray parameter_bytes) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  OfflineSearchParameters parameters;
  if (!jni::ParseProtoFromJavaBytes(env, parameter_bytes, &parameters)) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    // A JNI throw only leaves the exception pending and does not leave the C++ function, so
    // without this return the controller would run with unparsed parameters.
    return;
  }
  ThrowIfError(env, controller->ProcessResourceFile(jni::JavaByteArrayToString(env, resource_id),
                                                    jni::JavaStringToString(env, path),
                                                    jni::JavaByteArrayToString(env, key),
                                                    jni::JavaByteArrayToString(env, verification),
                                                    parameters));
}

void NativeProcessCachedPlacesData(JNIEnv* env, jobject self, jlong handle, jbyteArray places) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  ThrowIfError(env, controller->ProcessCachedPlacesData(jni::JavaByteArrayToString(env, places)));
}

void NativeDeleteCachedPlacesData(JNIEnv* env, jobject self, jlong handle) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  ThrowIfError(env, controller->DeleteCachedPlacesData());
}

// Gives the controller's number for the region, or -1 for a zero handle, ids that cannot be
// converted, or a failed status. The last two also leave an exception pending, so Java does not
// get to see their -1.
jlong NativeOnRegionProcessed(JNIEnv* env, jobject self, jlong handle, jbyteArray region_id,
                              jobjectArray resource_ids) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return -1;
  std::vector<std::string> resources;
  // All ids are converted before the controller is called, within a total budget; if that fails,
  // whatever the vector holds is dropped and the region is not processed.
  if (!jni::ByteStringsWithinBudget(env, resource_ids, &resources)) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    return -1;
  }
  common::StatusOr<int64_t> bytes =
      controller->OnRegionProcessed(jni::JavaByteArrayToString(env, region_id), resources);
  // ThrowIfError is true when it threw. The value may be read only after this test, as a failed
  // StatusOr holds none.
  if (ThrowIfError(env, bytes.status())) return -1;
  return *bytes;
}

void NativeDeleteRegion(JNIEnv* env, jobject self, jlong handle, jbyteArray region_id) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  ThrowIfError(env, controller->DeleteRegion(jni::JavaByteArrayToString(env, region_id)));
}

void NativeDeleteResources(JNIEnv* env, jobject self, jlong handle, jobjectArray resource_ids) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  std::vector<std::string> resources;
  // Refused ids delete nothing: the list goes to the controller whole or not at all.
  if (!jni::ByteStringsWithinBudget(env, resource_ids, &resources)) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    return;
  }
  ThrowIfError(env, controller->DeleteResources(resources));
}

void NativeOnProcessingFinished(JNIEnv* env, jobject self, jlong handle) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  ThrowIfError(env, controller->OnProcessingFinished());
}

void NativeDeleteAllData(JNIEnv* env, jobject self, jlong handle) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return;
  ThrowIfError(env, controller->DeleteAllData());
}

// A false answer has two meanings: no active region, or a zero handle, which is reported besides.
jboolean NativeHasActiveRegions(JNIEnv* env, jobject self, jlong handle) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return JNI_FALSE;
  return controller->HasActiveRegions() ? JNI_TRUE : JNI_FALSE;
}

// The text is returned as bytes rather than a jstring, which JNI would build from modified UTF-8
// and which would need valid input.
jbyteArray NativeLogOfflineState(JNIEnv* env, jobject self, jlong handle, jboolean verbose) {
  auto* controller = HandleOrReport<OfflineSearchController>(env, self, handle);
  if (controller == nullptr) return nullptr;
  return jni::StringToJavaBytes(env, controller->LogOfflineState(verbose != JNI_FALSE));
}

// A long and two byte arrays in, an array of byte arrays out. The four request natives share this
// descriptor because AnswerRequest gives them the same parameters.
constexpr char kRequest[] = "(J[B[B)[[B";

}  // namespace

// The VM finds each Java method by name and descriptor, so both have to match the Java declaration
// exactly, and the descriptor has to match the C++ parameters after env and the object. A new
// native needs kOfflineSearchNativeCount raised: one entry too many does not compile, while one
// too few leaves a zeroed entry that does.
const JNINativeMethod kOfflineSearchNatives[kOfflineSearchNativeCount] = {
    Native("nativeInitController", "(Ljava/lang/String;Ljava/lang/String;)[B",
           &NativeInitController),
    Native("nativeDestroyController", "(J)V", &NativeDestroyController),
    Native("nativeSearch", kRequest, &NativeSearch),
    Native("nativeSuggest", kRequest, &NativeSuggest),
    Native("nativePlaceDetails", kRequest, &NativePlaceDetails),
    Native("nativeLocationDetails", kRequest, &NativeLocationDetails),
    Native("nativeProcessResourceFile", "(J[BLjava/lang/String;[B[B[B)V",
           &NativeProcessResourceFile),
    Native("nativeProcessCachedPlacesData", "(J[B)V", &NativeProcessCachedPlacesData),
    Native("nativeDeleteCachedPlacesData", "(J)V", &NativeDeleteCachedPlacesData),
    Native("nativeOnRegionProcessed", "(J[B[[B)J", &NativeOnRegionProcessed),
    Native("nativeDeleteRegion", "(J[B)V", &NativeDeleteRegion),
    Native("nativeDeleteResources", "(J[[B)V", &NativeDeleteResources),
    Native("nativeOnProcessingFinished", "(J)V", &NativeOnProcessingFinished),
    Native("nativeDeleteAllData", "(J)V", &NativeDeleteAllData),
    Native("nativeHasActiveRegions", "(J)Z", &NativeHasActiveRegions),
    Native("nativeLogOfflineState", "(JZ)[B", &NativeLogOfflineState),
};

}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo

// The VM binds this function by its exported name, so the Java package, class and method name are
// spelled out in it. It has to run before the other natives are called from Java, since those
// exist for the VM only once the table is registered.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineSearchNativeImpl_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  namespace offline = carmo::vzd::orvane::offline;
  if (!carmo::vzd::orvane::jni::RegisterClassNatives(env, clazz, &offline::g_class,
                                                     offline::kOfflineSearchNatives)) {
    LOG(ERROR) << offline::kJniPath << ": cannot register natives";
    return JNI_FALSE;
  }
  return JNI_TRUE;
}
