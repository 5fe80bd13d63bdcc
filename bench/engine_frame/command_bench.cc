// One small host command (an out-of-bounds colour) through the engine's
// registered nativeEngineHandleCommand, against an empty registered native
// called the same way, both from the thread that made the engine.
#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_jvm.h"
#include "engine/util/dbg/errors.h"
#include "gl/egl_test_context.h"
#include "jni/native_document.h"
#include "jni/native_engine.h"
#include "jni/orvane_host_controller.h"
#include "orvane/log_capture.h"
#include "proto/qengine.sx.h"

namespace {

using orv_bench::Require;

// Calls two static Java methods with the same signature and arguments, so the gap between their
// times is what the engine's handler adds to the JNI round trip. TheWorld does the whole setup on
// first use, from GL context and VM to the engine and one serialized command, and both benchmarks
// share the result. A JNIEnv belongs to one thread, so setup and both loops must stay on the same
// thread.
void JNICALL EmptyNative(JNIEnv*, jclass, jlong, jbyteArray) {}

// What the timed loops reuse. The classes and the command are global references, so they outlast
// the setup; engine is the handle nativeInitEngine returned, with 0 meaning none.
struct World {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  orv_testing::EglTestContext gl;
  jclass engine_class = nullptr;
  jclass bench_class = nullptr;
  jmethodID handle_command = nullptr;
  jmethodID empty_native = nullptr;
  jlong engine = 0;
  jbyteArray command = nullptr;
};

World& TheWorld() {
  // Initialised once and never deleted, so no engine, VM or GL teardown runs at process exit. The
  // first benchmark to ask pays for the setup before its loop begins.
  static World* world = [] {
    orvane_platform::SetLogEcho(false);
    auto* w = new World();
    Require(w->gl.Create(64, 64), "no EGL context");
    w->vm = orv_bench::StartBenchJvm(ORV_BENCH_CLASS_PATH, &w->env);
    JNIEnv* env = w->env;
    // A VM calls JNI_OnLoad only for libraries it loads itself. This code is linked into the
    // binary, so the call is made by hand, ahead of the class initialisers.
    JNI_OnLoad(w->vm, nullptr);
    jclass helpers = env->FindClass("com/zentrik/research/vesk/core/jni/NativeStaticHelpers");
    jclass host_class = env->FindClass("com/zentrik/research/vesk/core/jni/HostControllerImpl");
    // FindClass gives a local reference; the two classes kept in World are promoted to global
    // ones, while helpers and host_class are used only during setup.
    w->engine_class = static_cast<jclass>(
        env->NewGlobalRef(env->FindClass("com/zentrik/research/vesk/core/jni/NativeEngine")));
    w->bench_class = static_cast<jclass>(env->NewGlobalRef(env->FindClass("NativeBench")));
    Require(helpers && host_class && w->engine_class && w->bench_class, "missing classes");
    Require(quillora::orvane::InitNativeStaticHelpersClass(env, helpers) &&
                quillora::orvane::InitHostControllerClass(env, host_class) &&
                quillora::orvane::InitNativeEngineClass(env, w->engine_class),
            "class initialisation failed");
    // The signature "(J[B)V" means a long and a byte array in, nothing out, matching EmptyNative's
    // parameters after JNIEnv and jclass. The casts are there because JNINativeMethod may declare
    // its strings as plain char pointers.
    const JNINativeMethod empty = {const_cast<char*>("emptyNative"), const_cast<char*>("(J[B)V"),
                                   reinterpret_cast<void*>(&EmptyNative)};
    Require(env->RegisterNatives(w->bench_class, &empty, 1) == 0, "no empty native");

    jclass empty_host = env->FindClass("EmptyHost");
    jobject callbacks = env->NewObject(empty_host, env->GetMethodID(empty_host, "<init>", "()V"));
    jobject host = env->NewObject(
        host_class,
        env->GetMethodID(host_class, "<init>",
                         "(Lcom/zentrik/research/vesk/core/jni/HostControllerImpl$Callbacks;)V"),
        callbacks);
    quillora::proto::Viewport viewport;
    viewport.set_width_px(64);
    viewport.set_height_px(64);
    viewport.set_ppi(160);
    const std::string viewport_bytes = viewport.SerializeAsString();
    jbyteArray j_viewport = env->NewByteArray(static_cast<jsize>(viewport_bytes.size()));
    env->SetByteArrayRegion(j_viewport, 0, static_cast<jsize>(viewport_bytes.size()),
                            reinterpret_cast<const jbyte*>(viewport_bytes.data()));
    jmethodID init = env->GetStaticMethodID(
        w->engine_class, "nativeInitEngine",
        "(Lcom/zentrik/research/vesk/core/jni/HostControllerImpl;[BLjava/lang/String;JI)J");
    // The call is variadic, so each argument must already have the exact type its signature names:
    // jlong{1} for J, jint{2} for I. A bare 1 would be passed as an int and read back as a long.
    w->engine = env->CallStaticLongMethod(w->engine_class, init, host, j_viewport,
                                          env->NewStringUTF("bench"), jlong{1}, jint{2});
    Require(w->engine != 0 && !env->ExceptionCheck(), "no engine");

    quillora::proto::Command command;
    command.mutable_out_of_bounds_color()->set_rgba(0xff0000ffu);
    const std::string bytes = command.SerializeAsString();
    // Filled once and passed to every call, so neither serializing nor copying into the Java array
    // is timed.
    w->command = static_cast<jbyteArray>(
        env->NewGlobalRef(env->NewByteArray(static_cast<jsize>(bytes.size()))));
    env->SetByteArrayRegion(w->command, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    // Method lookups are done here by name and signature, which keeps them out of the loops.
    w->handle_command =
        env->GetStaticMethodID(w->engine_class, "nativeEngineHandleCommand", "(J[B)V");
    w->empty_native = env->GetStaticMethodID(w->bench_class, "emptyNative", "(J[B)V");
    return w;
  }();
  return *world;
}

void BM_HandleCommandNative(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    w.env->CallStaticVoidMethod(w.engine_class, w.handle_command, w.engine, w.command);
    // Both loops make this check, so its cost cancels out of the comparison.
    benchmark::DoNotOptimize(w.env->ExceptionCheck());
  }
}
BENCHMARK(BM_HandleCommandNative);

void BM_EmptyNative(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    // EmptyNative ignores the handle and the array, but passing them keeps the argument handling
    // equal to the engine call.
    w.env->CallStaticVoidMethod(w.bench_class, w.empty_native, w.engine, w.command);
    benchmark::DoNotOptimize(w.env->ExceptionCheck());
  }
}
BENCHMARK(BM_EmptyNative);

}  // namespace
