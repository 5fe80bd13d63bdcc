package com.zentrik.orvane.apps.vzd.ugc.vision;

/**
 * Test-only natives (library "vzd_nelvo_test_natives"): the classifier's test networks written as
 * model files. Each returns false when the file cannot be written.
 */
final class NelvoTestModels {
  private NelvoTestModels() {}

  static {
    System.loadLibrary("vzd_nelvo_test_natives");
  }

  /** A network that gives exactly {@code values} for images of size x size only. */
  static native boolean writeFixedOutputModel(String path, float[] values, int size);

  /** A network that gives exactly {@code values} for images of any size up to 65536. */
  static native boolean writeAnySizeOutputModel(String path, float[] values);
}
