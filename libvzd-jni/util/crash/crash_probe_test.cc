// Natives of the Java test process CrashChild beyond what the crash handler
// itself offers.
#include <jni.h>
#include <signal.h>

namespace {

volatile bool g_stop_recursing = false;

// Each frame keeps a kilobyte alive, so the recursion runs the thread's
// stack out quickly.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (g_stop_recursing) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_libraries_social_jni_crashreporter_CrashChild_exhaustStack(JNIEnv*,
                                                                                   jclass) {
  return Recurse(0);
}

// Sends `signal_number` to the calling thread alone (a signal sent to the
// process may land on a thread the VM is still creating, which cannot be
// attached then).
extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_libraries_social_jni_crashreporter_CrashChild_raiseSignal(
    JNIEnv*, jclass, jint signal_number) {
  return raise(signal_number);
}
