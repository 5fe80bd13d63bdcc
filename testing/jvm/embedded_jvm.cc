/*
 * Starts the process's one Java VM on first use and gives the calling thread its JNIEnv;
 * TestJniEnv goes through TestJavaVm, so either may be called first.
 */
#include "jvm/embedded_jvm.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace orv_testing {

JavaVM* TestJavaVm() {
  // Initialization of a local static runs once, and concurrent first callers wait for it.
  static JavaVM* vm = [] {
    const char* cp = std::getenv("ORV_TEST_CLASSPATH");
    std::string class_path = std::string("-Djava.class.path=") + (cp ? cp : "");
    JavaVMOption options[2];
    // The option only points into class_path, which therefore has to outlive JNI_CreateJavaVM.
    options[0].optionString = const_cast<char*>(class_path.c_str());
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
      std::fprintf(stderr, "JNI_CreateJavaVM failed\n");
      std::abort();
    }
    return created;
  }();
  return vm;
}

JNIEnv* TestJniEnv() {
  JavaVM* vm = TestJavaVm();
  JNIEnv* env = nullptr;
  // The thread that created the VM is already attached.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_EDETACHED) {
    vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  }
  return env;
}

}  // namespace orv_testing
