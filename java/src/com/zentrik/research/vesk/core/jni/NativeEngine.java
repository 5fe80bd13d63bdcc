package com.zentrik.research.vesk.core.jni;

import orvane.graphics.Bitmap;

/**
 * One drawing engine per handle. Messages go in as serialized bytes; every native runs on the GL
 * thread that made the engine. nativeInitClass registers the natives below.
 */
public final class NativeEngine {
  private NativeEngine() {}

  public static native boolean nativeInitClass();

  public static native long nativeInitEngine(
      HostControllerImpl host, byte[] viewport, String platformId, long seed, int renderingStrategy);

  public static native void nativeFreeEngine(long engine);

  public static native void nativeEngineDraw(long engine);

  public static native void nativeEngineGetEngineState(long engine, EngineState state);

  public static native void nativeEngineAddImageData(long engine, byte[] imageInfo, Bitmap bitmap);

  public static native void nativeEngineDispatchInput(
      long engine,
      int type,
      int id,
      int flags,
      double time,
      float x,
      float y,
      float pressure,
      float tilt,
      float orientation);

  public static native void nativeEngineHandleCommand(long engine, byte[] command);

  public static native void nativeEngineRemoveElement(long engine, String uuid);

  public static native void nativeEngineClear(long engine);

  public static native void nativeEngineSetDocument(long engine, long document);

  public static native void nativeEngineAddPlenkElement(
      long engine, String uuid, String encodedElement, String encodedTransform, String belowUuid);

  public static native void nativeEngineSetPlenkElementTransforms(
      long engine, String[] uuids, String[] encodedTransforms);
}
