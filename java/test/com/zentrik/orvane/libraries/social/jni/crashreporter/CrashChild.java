package com.zentrik.orvane.libraries.social.jni.crashreporter;

/**
 * The process that crashes for NativeCrashHandlerTest: installs the handler, prints every report as
 * one line "REPORT signal code address thread" and then crashes or signals itself as its argument
 * says. The handler reports before raise returns; "SURVIVED" follows when the process goes on.
 */
public final class CrashChild {
  private static final int SIGSTKFLT = 16;

  private CrashChild() {}

  /** Sends the signal to the calling thread. */
  private static native int raiseSignal(int signal);

  /** Recurses until the thread's stack is exhausted. */
  private static native int exhaustStack();

  public static void main(String[] args) throws Exception {
    System.loadLibrary("vzd-jni");
    NativeCrashHandler.setReporter(
        (signal, code, address) -> {
          System.out.println(
              "REPORT " + signal + " " + code + " " + address + " "
                  + Thread.currentThread().getName());
          System.out.flush();
        });
    String mode = args[0];
    System.out.println("SETUP " + NativeCrashHandler.setup());
    if (mode.equals("twice")) {
      System.out.println("SETUP " + NativeCrashHandler.setup());
    }
    System.out.flush();
    switch (mode) {
      case "same-thread":
      case "twice":
        NativeCrashHandler.simulateCrash(false);
        break;
      case "new-thread":
        NativeCrashHandler.simulateCrash(true);
        break;
      case "stack-overflow":
        System.loadLibrary("vzd_crash_probe");
        exhaustStack();
        break;
      case "signal":
        System.loadLibrary("vzd_crash_probe");
        raiseSignal(SIGSTKFLT);
        break;
      default:
        throw new IllegalArgumentException(mode);
    }
    System.out.println("SURVIVED");
    System.out.flush();
    // A thread attached inside the handler never detaches; do not wait for it.
    Runtime.getRuntime().halt(0);
  }
}
