// Natives of the Java test class RoutingTestNatives: a fake waypoint
// resolver for the routing controller, a writer of small road graphs into
// a controller's roots, and serialized road-graph tiles.
#include <jni.h>

#include <atomic>
#include <memory>
#include <string>

#include "offline/routing/directions/directions_flow.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "util/jni/jni_conversions.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {
namespace {

// Every waypoint query resolves to its own position, with one access point
// there.
class FakeWaypointResolver : public WaypointResolverInterface {
 public:
  common::Status ResolveWaypoints(const common::RequestContext&,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  vzd::directions::TarvexDirectionsResponseProto* response,
                                  InternalDirectionsRequestData* internal) override {
    auto* directions = response->mutable_directions_response()->mutable_directions();
    for (const auto& query : request.directions_request().waypoint_queries()) {
      auto* result = directions->add_waypoint_results();
      result->set_resolution_status(carmo_tarvex::directions::WaypointResult::ResolutionStatus(0));
      *result->mutable_waypoint_location()->mutable_waypoint_query() = query;
      auto* location = internal->add_waypoints()->add_access_points()->mutable_location();
      location->set_lat_degrees(query.lat_lng().lat_degrees());
      location->set_lng_degrees(query.lat_lng().lng_degrees());
      ++resolved;
    }
    return common::Status();
  }
  std::atomic<int> resolved{0};
};

}  // namespace
}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline

namespace routing = carmo_vzd_offline::routing;
namespace support = carmo_vzd_offline::routing::testing_support;
namespace jni = carmo::vzd::orvane::jni;

extern "C" JNIEXPORT jlong JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_newFakeWaypointResolver(
    JNIEnv*, jclass) {
  return reinterpret_cast<jlong>(new support::FakeWaypointResolver);
}

extern "C" JNIEXPORT void JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_deleteFakeWaypointResolver(
    JNIEnv*, jclass, jlong resolver) {
  delete reinterpret_cast<support::FakeWaypointResolver*>(resolver);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_resolvedWaypointCount(
    JNIEnv*, jclass, jlong resolver) {
  return reinterpret_cast<support::FakeWaypointResolver*>(resolver)->resolved.load();
}

extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_writeTestGraph(
    JNIEnv* env, jclass, jstring first_root, jstring second_root, jint version, jint segments) {
  const carmo_vzd_offline::common::Status status =
      support::WriteChainGraph(jni::JavaStringToString(env, first_root),
                               jni::JavaStringToString(env, second_root), version, segments);
  if (status.ok()) return nullptr;
  return jni::StringToJavaString(
      env, status.error() + " {" + std::to_string(status.logged_code()) + "}");
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_routilesTile(
    JNIEnv* env, jclass, jint version, jint x, jint y, jint blocks) {
  const wendric::RoutilesForCell cell = support::RoutilesCell(x, y, blocks);
  const wendric::RoutileDatasetMetadata metadata = support::RoutileMetadata(version);
  return jni::StringToJavaBytes(env, support::RoutilesTile(&cell, &metadata));
}
