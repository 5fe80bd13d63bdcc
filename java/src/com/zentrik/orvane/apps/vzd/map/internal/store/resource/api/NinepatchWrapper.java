package com.zentrik.orvane.apps.vzd.map.internal.store.resource.api;

/** Native nine-patch images from ARGB pixels and a chunk or guide border. */
public final class NinepatchWrapper {
  private NinepatchWrapper() {}

  public static native boolean nativeInitClass();

  public static native long nativeCreateNinepatch(
      int[] pixels, int width, int height, byte[] chunk, int step);

  public static native int[] nativeCalculateStretchedDimensions(
      long handle, int width, int height);

  public static native int[] nativeCalculateContentRegion(long handle, int width, int height);

  public static native int[] nativeRenderNinepatch(long handle, int width, int height);

  public static native void nativeDestroyNinepatch(long handle);
}
