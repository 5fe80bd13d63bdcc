// One classification of an 8 x 8 bitmap from Java (NelvoClassifier's native
// over the colour model: bitmap lock, preprocessing, one evaluation, ranking
// and the result string) against a call of an empty native of the same
// signature, both from a thread the VM knows.
#include <jni.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_jvm.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/test_models.h"

extern "C" {
// TheVm calls these two directly with env and the class. Their names and parameters must match the
// definitions linked into the binary, since C linkage does not encode parameter types.
jboolean Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv*, jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(JNIEnv*,
                                                                                    jclass);
}

namespace {

using orv_bench::Require;

// Also creates a string, so both benchmarks get back a local reference that Run has to delete.
jstring EmptyClassify(JNIEnv* env, jclass, jobject) { return env->NewStringUTF(""); }

// Everything the timed calls need, looked up once. The classes and the bitmap are global
// references, which stay valid across calls and keep the method ids usable; env may be used only
// on the thread it belongs to.
struct Vm {
  JNIEnv* env = nullptr;
  jclass classifier = nullptr;
  jmethodID classify = nullptr;
  jclass empty = nullptr;
  jmethodID empty_classify = nullptr;
  jobject bitmap = nullptr;
};

Vm& TheVm() {
  // The static initialiser runs once, on the first call. Both benchmarks call TheVm before
  // entering Run's loop, so the setup is not timed.
  static Vm vm = [] {
    Vm v;
    orv_bench::StartBenchJvm(ORV_BENCH_CLASS_PATH, &v.env);
    JNIEnv* env = v.env;
    jclass helper = env->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/NativeHelper");
    Require(helper != nullptr &&
                Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(env, helper),
            "no NativeHelper");
    v.classifier = static_cast<jclass>(
        env->NewGlobalRef(env->FindClass("com/zentrik/orvane/apps/vzd/ugc/vision/NelvoClassifier")));
    Require(v.classifier != nullptr &&
                Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(env, v.classifier),
            "no NelvoClassifier");
    // Held through a static pointer that is not deleted, so the directory object outlives this
    // lambda and its destructor does not run.
    static const sorvik::nelvo::testing::ScratchDirectory* dir =
        new sorvik::nelvo::testing::ScratchDirectory();
    const std::string model =
        dir->Write("colour3.pb", sorvik::nelvo::testing::Colour3Graph().SerializeAsString());
    const std::string labels = dir->Write("labels.txt", "red,1,0,1,0\ngreen,1,0,1,0\nblue,1,0,1,0\n");
    jmethodID init = env->GetStaticMethodID(v.classifier, "nativeInitializeNelvo",
                                            "(Ljava/lang/String;Ljava/lang/String;IIII)Z");
    // The classifier must be initialised before the first classification; a false result stops the
    // setup here.
    Require(env->CallStaticBooleanMethod(v.classifier, init, env->NewStringUTF(model.c_str()),
                                         env->NewStringUTF(labels.c_str()), 8, 0, 255, 3),
            "classifier initialisation failed");
    v.classify = env->GetStaticMethodID(v.classifier, "nativeClassifyImageBmp",
                                        "(Lorvane/graphics/Bitmap;)Ljava/lang/String;");
    v.empty = static_cast<jclass>(env->NewGlobalRef(env->FindClass("EmptyClassifier")));
    Require(v.empty != nullptr, "no EmptyClassifier");
    // Binds EmptyClassify to the Java method at run time. The name and descriptor must match the
    // native declaration in EmptyClassifier, and the same descriptor is used for the lookup below.
    // It equals that of nativeClassifyImageBmp, so both benchmarks make the same kind of call.
    const JNINativeMethod empty_native = {
        const_cast<char*>("classify"), const_cast<char*>("(Lorvane/graphics/Bitmap;)Ljava/lang/String;"),
        reinterpret_cast<void*>(&EmptyClassify)};
    Require(env->RegisterNatives(v.empty, &empty_native, 1) == 0, "no empty native");
    v.empty_classify = env->GetStaticMethodID(v.empty, "classify", "(Lorvane/graphics/Bitmap;)Ljava/lang/String;");
    jclass bitmap_class = env->FindClass("orvane/graphics/Bitmap");
    jmethodID make = env->GetStaticMethodID(bitmap_class, "createRgba8888", "(II)Lorvane/graphics/Bitmap;");
    // One bitmap serves both benchmarks, so their argument is identical.
    v.bitmap = env->NewGlobalRef(env->CallStaticObjectMethod(bitmap_class, make, 8, 8));
    Require(v.bitmap != nullptr, "no bitmap");
    return v;
  }();
  return vm;
}

void Run(benchmark::State& state, jclass cls, jmethodID method) {
  Vm& vm = TheVm();
  for (auto _ : state) {
    jobject text = vm.env->CallStaticObjectMethod(cls, method, vm.bitmap);
    benchmark::DoNotOptimize(text);
    // Local references are normally released when a native method returns to Java, which does not
    // happen inside this loop. Without the delete, each iteration would leave one more behind.
    vm.env->DeleteLocalRef(text);
  }
}

void BM_ClassifyFromJava(benchmark::State& state) { Run(state, TheVm().classifier, TheVm().classify); }
BENCHMARK(BM_ClassifyFromJava);

void BM_EmptyNativeFromJava(benchmark::State& state) { Run(state, TheVm().empty, TheVm().empty_classify); }
BENCHMARK(BM_EmptyNativeFromJava);

}  // namespace
