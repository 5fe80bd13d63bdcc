package com.zentrik.quorvix.kaleth;

/** Tracing entry points. The native library has tracing compiled out: every call does nothing. */
public final class KalethJni {
  private KalethJni() {}

  public static native void start();

  public static native void stop();

  public static native long scopeBegin(String name);

  public static native void scopeEnd(long scope);

  public static native long taskBegin(String name);

  public static native void taskEnd(long task);

  public static native long jobBegin(String name);

  public static native void jobEnd(long job);

  public static native long newMarker(String name);

  public static native void event(String name);

  public static native void error(String message);
}
