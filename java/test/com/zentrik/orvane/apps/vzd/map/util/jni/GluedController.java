package com.zentrik.orvane.apps.vzd.map.util.jni;

/** Shaped like an offline controller: a native handle and natives registered by the protocol. */
final class GluedController {
  long nativeHandle;

  GluedController(long handle) {
    nativeHandle = handle;
  }

  static native boolean nativeInitClass();

  native int nativeQuery(long handle);

  int query() {
    return nativeQuery(nativeHandle);
  }
}
