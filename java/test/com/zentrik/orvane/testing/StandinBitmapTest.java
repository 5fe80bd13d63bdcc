package com.zentrik.orvane.testing;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import org.junit.BeforeClass;
import org.junit.Test;

public class StandinBitmapTest {
  private static final int SUCCESS = 0;
  private static final int BAD_PARAMETER = -1;

  private static native int[] nativeGetInfo(Object bitmap);

  private static native int nativeLockAndFill(Object bitmap, int value);

  private static native int nativeUnlock(Object bitmap);

  @BeforeClass
  public static void load() {
    System.loadLibrary("orv_bitmap_standin_jni");
  }

  @Test
  public void describesTheBitmap() {
    StandinBitmap b = new StandinBitmap(3, 2, 16, StandinBitmap.FORMAT_RGBA_8888);
    assertArrayEquals(new int[] {SUCCESS, 3, 2, 16, 1}, nativeGetInfo(b));
  }

  @Test
  public void lockHandsOutTheDirectBufferAndCountsLocks() {
    StandinBitmap b = StandinBitmap.rgba8888(4, 3);
    assertEquals(SUCCESS, nativeLockAndFill(b, 0x5a));
    assertEquals(1, b.lockCount);
    for (int i = 0; i < 4 * 3 * 4; i++) {
      assertEquals(0x5a, b.pixels.get(i));
    }
    assertEquals(SUCCESS, nativeUnlock(b));
    assertEquals(0, b.lockCount);
    // Unlocking what is not locked is refused.
    assertEquals(BAD_PARAMETER, nativeUnlock(b));
    assertEquals(0, b.lockCount);
  }

  @Test
  public void forcedFailuresAreReturnedAsGiven() {
    StandinBitmap b = StandinBitmap.rgba8888(2, 2);
    b.failGetInfo = -3;
    assertEquals(-3, nativeGetInfo(b)[0]);
    b.failGetInfo = 0;
    b.failLock = -2;
    assertEquals(-2, nativeLockAndFill(b, 1));
    assertEquals(0, b.lockCount);
  }

  @Test
  public void anObjectThatIsNoBitmapIsABadParameter() {
    assertEquals(BAD_PARAMETER, nativeGetInfo("not a bitmap")[0]);
    assertEquals(BAD_PARAMETER, nativeGetInfo(null)[0]);
    assertEquals(BAD_PARAMETER, nativeLockAndFill("not a bitmap", 0));
  }

  @Test
  public void aPixelBufferSmallerThanTheRowsIsRefused() {
    StandinBitmap b = StandinBitmap.rgba8888(4, 4);
    b.stride = 64;
    assertEquals(BAD_PARAMETER, nativeLockAndFill(b, 0));
    assertEquals(0, b.lockCount);
  }
}
