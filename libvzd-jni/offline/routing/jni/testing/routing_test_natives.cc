// Natives of the Java test class RoutingTestNatives: a fake waypoint
// resolver for the routing controller, a writer of small road graphs into
// a controller's roots, and serialized road-graph tiles.
#include <jni.h>

#include <memory>
#include <string>

#include "offline/routing/controller/testing/controller_test_support.h"
#include "util/jni/jni_conversions.h"

namespace support = carmo_vzd_offline::routing::testing_support;
namespace jni = carmo::vzd::orvane::jni;

extern "C" JNIEXPORT jlong JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_newFakeWaypointResolver(
    JNIEnv*, jclass) {
  return reinterpret_cast<jlong>(new support::PositionResolver);
}

extern "C" JNIEXPORT void JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_deleteFakeWaypointResolver(
    JNIEnv*, jclass, jlong resolver) {
  delete reinterpret_cast<support::PositionResolver*>(resolver);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_RoutingTestNatives_resolvedWaypointCount(
    JNIEnv*, jclass, jlong resolver) {
  return reinterpret_cast<support::PositionResolver*>(resolver)->resolved.load();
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
