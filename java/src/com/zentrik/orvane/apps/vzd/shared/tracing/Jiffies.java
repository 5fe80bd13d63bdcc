package com.zentrik.orvane.apps.vzd.shared.tracing;

/** The kernel's clock-tick rate, for converting the tick counts of /proc. */
public final class Jiffies {
  private Jiffies() {}

  public static native boolean nativeInitClass();

  public static native long nativeJiffiesPerSecond();
}
