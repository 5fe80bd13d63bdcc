// One host callback of the engine (SequencePointReached through the host
// controller, down to an empty Java callback) against one plain JNI call of
// an empty Java method, both from a thread the VM knows.
#include <jni.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench_jvm.h"
#include "jni/jni_slots.h"
#include "jni/orvane_host_controller.h"

namespace {

struct Vm {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jobject empty_host = nullptr;  // EmptyHost
  jobject host_controller = nullptr;  // HostControllerImpl over it
};

using orv_bench::Require;

Vm& TheVm() {
  static Vm vm = [] {
    Vm v;
    v.vm = orv_bench::StartBenchJvm(ORV_BENCH_CLASS_PATH, &v.env);
    JNIEnv* env = v.env;
    jclass empty_class = env->FindClass("EmptyHost");
    Require(empty_class != nullptr, "no EmptyHost class");
    v.empty_host = env->NewGlobalRef(
        env->NewObject(empty_class, env->GetMethodID(empty_class, "<init>", "()V")));
    jclass host_class = env->FindClass("com/zentrik/research/vesk/core/jni/HostControllerImpl");
    Require(host_class != nullptr &&
                quillora::orvane::InitHostControllerClass(env, host_class),
            "no HostControllerImpl class");
    jmethodID make = env->GetMethodID(
        host_class, "<init>", "(Lcom/zentrik/research/vesk/core/jni/HostControllerImpl$Callbacks;)V");
    v.host_controller = env->NewGlobalRef(env->NewObject(host_class, make, v.empty_host));
    quillora::jni::SetJavaVm(v.vm);
    return v;
  }();
  return vm;
}

void BM_HostCallback(benchmark::State& state) {
  Vm& vm = TheVm();
  quillora::orvane::OrvaneHostController controller(vm.env, vm.host_controller, "bench");
  int32_t id = 0;
  for (auto _ : state) controller.SequencePointReached(++id);
}
BENCHMARK(BM_HostCallback);

void BM_EmptyJavaMethod(benchmark::State& state) {
  Vm& vm = TheVm();
  jclass cls = vm.env->GetObjectClass(vm.empty_host);
  jmethodID empty = vm.env->GetMethodID(cls, "empty", "(I)V");
  jint id = 0;
  for (auto _ : state) {
    vm.env->CallVoidMethod(vm.empty_host, empty, ++id);
    benchmark::DoNotOptimize(vm.env->ExceptionCheck());
  }
}
BENCHMARK(BM_EmptyJavaMethod);

}  // namespace
