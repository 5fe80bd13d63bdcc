// One Java VM per test process, for C++ tests of code that calls JNI. The VM
// runs with -Xcheck:jni and the project's Java classes on its class path.
#ifndef ORV_TESTING_JVM_EMBEDDED_JVM_H_
#define ORV_TESTING_JVM_EMBEDDED_JVM_H_

#include <jni.h>

namespace orv_testing {

// The VM, created on first call; aborts the test process if it cannot start.
JavaVM* TestJavaVm();

// The calling thread's environment, attaching the thread if needed.
JNIEnv* TestJniEnv();

}  // namespace orv_testing

#endif  // ORV_TESTING_JVM_EMBEDDED_JVM_H_
