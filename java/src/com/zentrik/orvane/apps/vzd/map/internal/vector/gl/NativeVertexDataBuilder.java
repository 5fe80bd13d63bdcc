package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import java.nio.ByteBuffer;

/** Native accumulation buffer of vertex, index and object data; handles are longs. */
public final class NativeVertexDataBuilder {
  private NativeVertexDataBuilder() {}

  public static native boolean nativeInitClass();

  public static native long nativeInit();

  public static native void nativeFinalize(long handle);

  public static native void nativeSetup(long handle, int format, int shift);

  public static native void nativeClear(long handle);

  public static native void nativeBuild(long handle, ByteBuffer vertices, ByteBuffer indices);

  public static native void nativeSetCoordScale(long handle, float scale);

  public static native void nativeSetTextureCoordScale(long handle, float scale);

  public static native int nativeGetVertexSize(long handle);

  public static native int nativeGetVertexCount(long handle);

  public static native int nativeGetIndexCount(long handle);
}
