// One directions request through OfflineRoutingControllerImpl's native
// (arrays parsed, the controller called, the response serialized into a
// Java array) against the same controller's C++ call, over the chain graph
// with a waypoint resolver that answers with the queries' own positions.
#include <jni.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_jvm.h"
#include "util/jni/jni_conversions.h"
#include "offline/routing/controller/routing_controllers.h"
#include "offline/routing/controller/testing/controller_test_support.h"

extern "C" {
// Declared here by hand so that the setup can call them directly; with C linkage, the names must
// match the natives' definitions letter for letter.
jboolean Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv*, jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineRoutingControllerImpl_nativeInitClass(
    JNIEnv*, jclass);
}

namespace carmo_vzd_offline {
namespace routing {

namespace {

using orv_bench::Require;

// The object fields hold global references. env belongs to one thread and works only there. native
// is the controller behind the Java object, not a second one, so both benchmarks exercise the same
// instance.
struct Setup {
  JNIEnv* env = nullptr;
  jobject controller = nullptr;
  jmethodID get_directions = nullptr;
  jbyteArray context = nullptr;
  jbyteArray request = nullptr;
  OfflineRoutingController* native = nullptr;
  std::string request_bytes;
};

// A local reference lapses when its frame ends; the global one keeps the array alive across calls
// and is never released.
jbyteArray Bytes(JNIEnv* env, const std::string& s) {
  return static_cast<jbyteArray>(env->NewGlobalRef(carmo::vzd::orvane::jni::StringToJavaBytes(env, s)));
}

// Runs once, in an order the steps depend on: the graph is on disk before a controller opens it,
// the native classes are initialized before the Java object is made, and start-up finishes before
// handle is read.
Setup& TheSetup() {
  static Setup setup = [] {
    Setup s;
    // Never deleted: the controller gets the resolver as a bare address and the roots as paths, so
    // both must outlive it.
    static testing_support::TestRoots* roots = new testing_support::TestRoots;
    static auto* resolver = new testing_support::PositionResolver;
    Require(testing_support::WriteChainGraph(roots->first(), roots->second(), 7, 10).ok(),
            "cannot write the graph");
    orv_bench::StartBenchJvm(ORV_BENCH_CLASS_PATH, &s.env);
    JNIEnv* env = s.env;
    jclass helper = env->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/NativeHelper");
    Require(helper != nullptr &&
                Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(env, helper),
            "no NativeHelper");
    jclass impl =
        env->FindClass("com/zentrik/orvane/apps/vzd/offline/backends/OfflineRoutingControllerImpl");
    Require(impl != nullptr &&
                Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineRoutingControllerImpl_nativeInitClass(
                    env, impl),
            "no OfflineRoutingControllerImpl");
    jmethodID make = env->GetMethodID(impl, "<init>", "(Ljava/lang/String;Ljava/lang/String;J)V");
    s.controller = env->NewGlobalRef(env->NewObject(
        impl, make, env->NewStringUTF(roots->first().c_str()),
        env->NewStringUTF(roots->second().c_str()), reinterpret_cast<jlong>(resolver)));
    Require(s.controller != nullptr && !env->ExceptionCheck(), "no controller");
    env->CallBooleanMethod(s.controller, env->GetMethodID(impl, "performExpensiveInitialization", "()Z"));
    Require(!env->ExceptionCheck(), "start-up failed");
    s.native = reinterpret_cast<OfflineRoutingController*>(
        env->CallLongMethod(s.controller, env->GetMethodID(impl, "handle", "()J")));
    s.get_directions = env->GetMethodID(impl, "getDirections", "([B[B)[B");
    s.request_bytes = testing_support::ChainRequest().SerializeAsString();
    // A default context, the same as the one the C++ benchmark passes.
    s.context = Bytes(env, common::RequestContext().SerializeAsString());
    s.request = Bytes(env, s.request_bytes);
    return s;
  }();
  return setup;
}

void BM_NativeGetDirections(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    jobject response = s.env->CallObjectMethod(s.controller, s.get_directions, s.context, s.request);
    // With an exception pending, few JNI calls are allowed, so it is cleared before the benchmark
    // gives up.
    if (response == nullptr || s.env->ExceptionCheck()) {
      s.env->ExceptionClear();
      state.SkipWithError("directions failed");
      break;
    }
    // The loop does not return to Java between calls, which would free local references, so
    // without this they would pile up, one array per round.
    s.env->DeleteLocalRef(response);
  }
}

void BM_ControllerGetDirections(benchmark::State& state) {
  Setup& s = TheSetup();
  const common::RequestContext context;
  vzd::directions::TarvexDirectionsRequestProto request;
  // Parsed once from the same bytes the Java call sends, so the gap between the two benchmarks
  // includes the parsing done there.
  request.ParseFromString(s.request_bytes);
  for (auto _ : state) {
    vzd::directions::TarvexDirectionsResponseProto response;
    if (!s.native->GetDirections(context, request, &response, nullptr).ok()) {
      state.SkipWithError("directions failed");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
}

BENCHMARK(BM_NativeGetDirections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerGetDirections)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
