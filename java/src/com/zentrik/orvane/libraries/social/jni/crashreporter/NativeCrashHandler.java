package com.zentrik.orvane.libraries.social.jni.crashreporter;

/**
 * Reports native crashes. After {@link #setup} a crash signal (SIGILL, SIGABRT, SIGFPE, SIGBUS,
 * SIGSEGV, SIGSYS, SIGSTKFLT, SIGXCPU, SIGXFSZ) is reported through {@link #reportCrash} on the
 * crashing thread, then passed on to the action installed before.
 */
public final class NativeCrashHandler {
  /** Receives crash reports; runs inside signal delivery, so it must be brief. */
  public interface Reporter {
    void onCrash(int signal, int code, long address);
  }

  private static volatile Reporter reporter;

  private NativeCrashHandler() {}

  public static void setReporter(Reporter r) {
    reporter = r;
  }

  /** Installs the handler; 0 on success, -1 when a signal's action could not be installed. */
  public static native int setup();

  /** Crashes the process, on the calling thread or on a new one. */
  public static native void simulateCrash(boolean onNewThread);

  // Up-call from the signal handler.
  private static void reportCrash(int signal, int code, long address) {
    Reporter r = reporter;
    if (r != null) {
      r.onCrash(signal, code, address);
    } else {
      System.err.println(
          "native crash: signal " + signal + " code " + code + " address 0x"
              + Long.toHexString(address));
    }
  }
}
