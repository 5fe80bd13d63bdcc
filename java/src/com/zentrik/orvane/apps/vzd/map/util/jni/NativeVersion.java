package com.zentrik.orvane.apps.vzd.map.util.jni;

/** The version of the native library. */
public final class NativeVersion {
  private NativeVersion() {}

  public static native boolean nativeInitClass();

  public static native String nativeGetVersion();
}
