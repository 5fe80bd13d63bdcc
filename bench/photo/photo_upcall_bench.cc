// A platform context's getter up-call, as the renderer makes it every frame,
// against the bare static call inside it. The director runs in libvzd-jni,
// loaded into a VM of this process; the Java side is the test jar's
// BenchPlatformContext.
#include <jni.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchmark/benchmark.h"
#include "render/photo/api/services.h"

namespace {

struct Vm {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jobject context = nullptr;      // a BenchPlatformContext
  jclass module = nullptr;        // PlatformContextSwigJNI
  jmethodID upcall = nullptr;     // its getTileService up-call
  vzd_photo::api::PlatformContext* native = nullptr;
};

void Die(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

Vm& TheVm() {
  static Vm* vm = [] {
    auto* v = new Vm;
    std::string class_path = std::string("-Djava.class.path=") + ORV_BENCH_CLASSPATH;
    std::string library_path = std::string("-Djava.library.path=") + ORV_BENCH_LIBRARY_PATH;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(class_path.c_str());
    options[1].optionString = const_cast<char*>(library_path.c_str());
    JavaVMInitArgs args{JNI_VERSION_1_8, 2, options, JNI_FALSE};
    if (JNI_CreateJavaVM(&v->vm, reinterpret_cast<void**>(&v->env), &args) != JNI_OK) Die("no VM");
    JNIEnv* env = v->env;
    jclass bench = env->FindClass("com/zentrik/carmo/vzd/render/photo/api/BenchPlatformContext");
    if (bench == nullptr) Die("no BenchPlatformContext");
    // Loaded from a class of the jar, so that the jar's classes bind to it.
    env->CallStaticVoidMethod(bench, env->GetStaticMethodID(bench, "loadLibrary", "()V"));
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      Die("cannot load vzd-jni");
    }
    v->context = env->NewGlobalRef(env->NewObject(bench, env->GetMethodID(bench, "<init>", "()V")));
    jclass base = env->FindClass("com/zentrik/carmo/vzd/render/photo/api/PlatformContext");
    const jlong address = env->CallStaticLongMethod(
        base, env->GetStaticMethodID(base, "getCPtr", "(Lcom/zentrik/carmo/vzd/render/photo/api/PlatformContext;)J"),
        v->context);
    v->native = reinterpret_cast<vzd_photo::api::PlatformContext*>(static_cast<intptr_t>(address));
    v->module = static_cast<jclass>(
        env->NewGlobalRef(env->FindClass("com/zentrik/carmo/vzd/render/photo/api/PlatformContextSwigJNI")));
    v->upcall = env->GetStaticMethodID(v->module, "SwigDirector_PlatformContext_getTileService",
                                       "(Lcom/zentrik/carmo/vzd/render/photo/api/PlatformContext;)J");
    if (v->native == nullptr || v->upcall == nullptr || env->ExceptionCheck()) Die("no director");
    return v;
  }();
  return *vm;
}

void BM_DirectorGetterUpcall(benchmark::State& state) {
  Vm& vm = TheVm();
  for (auto _ : state) benchmark::DoNotOptimize(vm.native->getTileService());
  if (vm.native->getTileService() == nullptr) state.SkipWithError("no tile service");
}
BENCHMARK(BM_DirectorGetterUpcall);

void BM_BareCallStaticLongMethod(benchmark::State& state) {
  Vm& vm = TheVm();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vm.env->CallStaticLongMethod(vm.module, vm.upcall, vm.context));
  }
}
BENCHMARK(BM_BareCallStaticLongMethod);

}  // namespace
