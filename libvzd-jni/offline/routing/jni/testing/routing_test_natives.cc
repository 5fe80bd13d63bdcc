// Natives of the Java test class RoutingTestNatives: a fake waypoint
// resolver for the routing controller, a writer of small road graphs into
// a controller's roots, and serialized road-graph tiles.
#include <jni.h>

#include <memory>
#include <string>

#include "offline/routing/controller/testing/controller_test_support.h"
#include "serix/io/coded_stream.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/jni_status.h"

namespace support = carmo_vzd_offline::routing::testing_support;
namespace jni = carmo::vzd::orvane::jni;

namespace {

// Appends the fields of `bytes` to a message of the library that made it:
// its own code parses them, so that every object in it stays that library's.
void MergeInto(const std::string& bytes, zentrik::serix::MessageLite* message) {
  // The stream reads from the memory of `bytes`, which therefore has to live until the merge is
  // done. Merging, unlike parsing, does not clear first, so fields already set in `message` stay
  // unless `bytes` brings its own value.
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
  message->MergeFromCodedStream(&input);
}

// A PositionResolver behind the controller of another library (libvzd-jni):
// the request and the results cross as serialized messages, never as this
// library's objects.
class FakeWaypointResolver : public carmo_vzd_offline::routing::WaypointResolverInterface {
 public:
  carmo_vzd_offline::common::Status ResolveWaypoints(
      const carmo_vzd_offline::common::RequestContext& context,
      const vzd::directions::TarvexDirectionsRequestProto& request,
      vzd::directions::TarvexDirectionsResponseProto* response,
      carmo_vzd_offline::routing::InternalDirectionsRequestData* internal) override {
    // Copies the request by way of its bytes, so that the resolver works on objects made and freed
    // by this library alone.
    vzd::directions::TarvexDirectionsRequestProto own_request;
    own_request.ParseFromString(request.SerializeAsString());
    vzd::directions::TarvexDirectionsResponseProto own_response;
    carmo_vzd_offline::routing::InternalDirectionsRequestData own_internal;
    carmo_vzd_offline::common::Status status =
        resolver.ResolveWaypoints(context, own_request, &own_response, &own_internal);
    // Both results are merged before anyone looks at the status, so what the resolver wrote also
    // reaches the caller when it fails. The status itself is returned unchanged.
    MergeInto(own_response.SerializeAsString(), response);
    MergeInto(own_internal.SerializeAsString(), internal);
    return status;
  }
  // Public so that resolvedWaypointCount can read its counter through the handle.
  support::PositionResolver resolver;
};

}  // namespace

extern "C" JNIEXPORT jlong JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_newFakeWaypointResolver(
    JNIEnv*, jclass) {
  // The number goes to nativeInitRouting as `search`, where it is read as a
  // WaypointResolverInterface pointer. That interface must therefore stay the first base of
  // FakeWaypointResolver, so that both pointers have the same address.
  return reinterpret_cast<jlong>(new FakeWaypointResolver);
}

extern "C" JNIEXPORT void JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_deleteFakeWaypointResolver(
    JNIEnv*, jclass, jlong resolver) {
  // A controller made with this resolver got only a raw pointer to it, so destroy the controller
  // first. A zero handle is harmless here, since deleting null does nothing.
  delete reinterpret_cast<FakeWaypointResolver*>(resolver);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_resolvedWaypointCount(
    JNIEnv*, jclass, jlong resolver) {
  // The handle must be live and not zero, because it is dereferenced at once. The load() reads the
  // counter as a single value.
  return reinterpret_cast<FakeWaypointResolver*>(resolver)->resolver.resolved.load();
}

extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_writeTestGraph(
    JNIEnv* env, jclass, jstring first_root, jstring second_root, jint version, jint segments) {
  // The roots must be the same two, in the same order, as those given to the controller that is to
  // read the graph.
  const carmo_vzd_offline::common::Status status =
      support::WriteChainGraph(jni::JavaStringToString(env, first_root),
                               jni::JavaStringToString(env, second_root), version, segments);
  return jni::StatusMessageToJavaString(env, status);
}

extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_writeGuidanceTestGraph(
    JNIEnv* env, jclass, jstring first_root, jstring second_root, jint version) {
  const carmo_vzd_offline::common::Status status =
      support::WriteGuidanceGraph(jni::JavaStringToString(env, first_root),
                                  jni::JavaStringToString(env, second_root), version);
  // Like the data-processing natives, this gives the failure as text, so a test can assert on the
  // returned string.
  return jni::StatusMessageToJavaString(env, status);
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_chainRequest(
    JNIEnv* env, jclass, jdouble from_lng, jdouble to_lng) {
  // The request leaves as plain bytes, ready to be passed to nativeGetDirections, which parses
  // them with its own library's code.
  return jni::StringToJavaBytes(env, support::ChainRequest(from_lng, to_lng).SerializeAsString());
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_routilesTile(
    JNIEnv* env, jclass, jint version, jint x, jint y, jint blocks) {
  const wendric::RoutilesForCell cell = support::RoutilesCell(x, y, blocks);
  const wendric::RoutileDatasetMetadata metadata = support::RoutileMetadata(version);
  // Cell and metadata are passed by address and stay alive as locals until the tile has been built
  // and copied into the Java array.
  return jni::StringToJavaBytes(env, support::RoutilesTile(&cell, &metadata));
}
