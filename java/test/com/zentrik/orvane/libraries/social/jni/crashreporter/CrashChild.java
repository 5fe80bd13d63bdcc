package com.zentrik.orvane.libraries.social.jni.crashreporter;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The process that crashes for NativeCrashHandlerTest: installs the handler, prints every report as
 * one line "REPORT signal code address thread" and then crashes or signals itself as its argument
 * says.
 */
public final class CrashChild {
  private static final int SIGSTKFLT = 16;
  private static final CountDownLatch reported = new CountDownLatch(1);

  private CrashChild() {}

  public static void main(String[] args) throws Exception {
    System.loadLibrary("vzd-jni");
    NativeCrashHandler.setReporter(
        (signal, code, address) -> {
          System.out.println(
              "REPORT " + signal + " " + code + " " + address + " "
                  + Thread.currentThread().getName());
          System.out.flush();
          reported.countDown();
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
      case "signal":
        // Sent to the process: the kernel picks a thread, often one the VM never attached.
        Process kill =
            new ProcessBuilder("kill", "-" + SIGSTKFLT, Long.toString(ProcessHandle.current().pid()))
                .inheritIO()
                .start();
        kill.waitFor();
        if (!reported.await(120, TimeUnit.SECONDS)) {
          System.out.println("NO REPORT");
        }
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
