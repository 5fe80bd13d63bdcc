package com.zentrik.orvane.apps.vzd.map.util.jni;

/** Its native table names a native that this class does not declare. */
final class UnregistrableClass {
  private UnregistrableClass() {}

  static native boolean nativeInitClass();
}
