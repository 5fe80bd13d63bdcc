// A Java VM for benchmarks that call through JNI. Unlike the tests' VM it runs
// without -Xcheck:jni, so JNI calls cost what they cost in the app.
#ifndef ORV_BENCH_COMMON_BENCH_JVM_H_
#define ORV_BENCH_COMMON_BENCH_JVM_H_

#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv_bench {

// Aborts the benchmark with `what` when a set-up step failed.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "benchmark: %s\n", what);
  std::abort();
}

// Starts the process's VM with `class_path` and sets *env to the calling
// thread's environment; aborts when the VM cannot start.
inline JavaVM* StartBenchJvm(const char* class_path, JNIEnv** env) {
  std::string class_path_option = std::string("-Djava.class.path=") + class_path;
  JavaVMOption option;
  option.optionString = &class_path_option[0];
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_8;
  args.nOptions = 1;
  args.options = &option;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  Require(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(env), &args) == JNI_OK, "no Java VM");
  return vm;
}

}  // namespace orv_bench

#endif  // ORV_BENCH_COMMON_BENCH_JVM_H_
