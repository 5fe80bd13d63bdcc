package com.zentrik.research.vesk.core.jni;

import orvane.graphics.Bitmap;

/**
 * Static host methods that the drawing engine calls back, and natives that work on serialized
 * snapshots without a document or engine. nativeInitClass must run before any other native.
 */
public final class NativeStaticHelpers {
  /** Makes the bitmaps that exported images are copied into. */
  public interface BitmapFactory {
    Bitmap create(int width, int height);
  }

  private static final BitmapFactory DEFAULT_FACTORY = Bitmap::createRgba8888;
  private static volatile BitmapFactory bitmapFactory = DEFAULT_FACTORY;

  private NativeStaticHelpers() {}

  public static native boolean nativeInitClass();

  public static native byte[] nativeToVectorElements(byte[] snapshot);

  public static native byte[] nativeExtractMutationPacket(byte[] snapshot);

  public static native boolean nativeSnapshotHasPendingMutations(byte[] snapshot);

  public static native byte[] nativeClearPendingMutations(byte[] snapshot);

  public static native long nativeCalculateFingerprint(byte[] snapshot);

  /** Replaces the bitmap factory; null restores the default RGBA 8888 one. */
  public static void setBitmapFactory(BitmapFactory factory) {
    bitmapFactory = factory != null ? factory : DEFAULT_FACTORY;
  }

  /** Raises the native code's error in the host. */
  static void throwRuntimeException(String message) {
    throw new RuntimeException(message);
  }

  /** A new width x height RGBA 8888 bitmap with rows of width x 4 bytes, or null. */
  static Bitmap createBitmap(int width, int height) {
    return bitmapFactory.create(width, height);
  }
}
