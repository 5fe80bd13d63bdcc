package com.zentrik.orvane.testing;

import java.nio.ByteBuffer;

/**
 * A bitmap as the native bitmap stand-in sees it: a description, a direct pixel
 * buffer, a count of outstanding locks and forced failure results (0 = succeed).
 */
public class StandinBitmap {
  public static final int FORMAT_NONE = 0;
  public static final int FORMAT_RGBA_8888 = 1;
  public static final int FORMAT_RGB_565 = 4;
  public static final int FORMAT_RGBA_4444 = 7;
  public static final int FORMAT_A_8 = 8;

  public int width;
  public int height;
  public int stride;
  public int format;
  public ByteBuffer pixels;
  public int lockCount;
  public int failGetInfo;
  public int failLock;
  public int failUnlock;

  public StandinBitmap(int width, int height, int stride, int format) {
    this.width = width;
    this.height = height;
    this.stride = stride;
    this.format = format;
    this.pixels = ByteBuffer.allocateDirect(Math.max(0, stride * height));
  }

  /** A tightly packed RGBA 8888 bitmap. */
  public static StandinBitmap rgba8888(int width, int height) {
    return new StandinBitmap(width, height, width * 4, FORMAT_RGBA_8888);
  }
}
