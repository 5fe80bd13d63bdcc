package com.zentrik.orvane.apps.vzd.map.api.model;

/** Triangulates polygon loops natively; the handle is the last argument. */
public final class NativeTessellator {
  private NativeTessellator() {}

  public static native boolean nativeInitClass();

  public static native long nativeInit();

  public static native void nativeFinishLoops(int[] coords, long handle);

  public static native void nativeFinishLoopsFloat(float[] coords, long handle);

  public static native void nativePrepareForLoops(int[] coords, int syntheticBase, long handle);

  public static native void nativePrepareForLoopsFloat(
      float[] coords, int syntheticBase, long handle);

  public static native int nativeNumSyntheticVertices(long handle);

  public static native void nativeAppendSyntheticVertices(int[] dest, int offset, long handle);

  public static native void nativeAppendSyntheticVerticesFloat(
      float[] dest, int offset, long handle);

  public static native int nativeNumIndices(long handle);

  public static native void nativeAppendIndices(int[] dest, int offset, long handle);

  public static native void nativeAddLoop(int startPoint, int endPoint, long handle);

  public static native void nativeClear(long handle);

  public static native void nativeDestroyTessellator(long handle);
}
