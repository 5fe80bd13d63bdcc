package com.zentrik.orvane.apps.vzd.ugc.vision;

import orvane.graphics.Bitmap;

/**
 * The on-device image classifier: one per process, initialised with a model file and a label
 * file, then asked for the ranked, calibrated class scores of bitmaps.
 */
public final class NelvoClassifier {
  private NelvoClassifier() {}

  /** Registers the natives below; false (after NativeHelper.onRegistrationError) on failure. */
  public static native boolean nativeInitClass();

  /**
   * True when the classifier is ready; a second call only changes topK. False, with one log line,
   * when the model cannot be set up for {@code size}: below 1, beyond what its network takes, or
   * with tensors beyond the library's budget of 1 GiB.
   */
  public static native boolean nativeInitializeNelvo(
      String modelPath, String labelPath, int size, int mean, int std, int topK);

  public static native void nativeFinalizeNelvo();

  /** One line per ranked class, "index score raw label"; empty when nothing can be classified. */
  public static native String nativeClassifyImageBmp(Bitmap bitmap);
}
