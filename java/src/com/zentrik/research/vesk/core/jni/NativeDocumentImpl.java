package com.zentrik.research.vesk.core.jni;

/** Documents apart from any engine, by handle; an engine attached to one shares it. */
public final class NativeDocumentImpl {
  private NativeDocumentImpl() {}

  public static native boolean nativeInitClass();

  public static native long nativeCreateDocument(byte[] createDocument);

  public static native long nativeCreateInMemoryDocument(byte[] snapshot);

  public static native void nativeFree(long document);

  public static native boolean nativeCanUndo(long document);

  public static native boolean nativeCanRedo(long document);

  public static native void nativeSetUndoEnabled(long document, boolean enabled);

  public static native int nativeGetElementCount(long document);

  public static native byte[] nativeGetSnapshot(long document);
}
