package com.zentrik.orvane.apps.vzd.map.internal.store.resource.api;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import org.junit.BeforeClass;
import org.junit.Test;

public class NinepatchWrapperJniTest {
  private static final int BLACK = 0xff000000;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(NinepatchWrapper.nativeInitClass());
  }

  /** 5 × 5 with guides at column 2 and row 2; inner pixels numbered 1 .. 9. */
  private static int[] guides() {
    int[] p = new int[25];
    p[2] = BLACK;
    p[10] = BLACK;
    for (int y = 0; y < 3; ++y) for (int x = 0; x < 3; ++x) p[(y + 1) * 5 + x + 1] = 1 + 3 * y + x;
    return p;
  }

  @Test
  public void guidesStretchTheMiddle() {
    long n = NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, new byte[0], 0);
    assertNotEquals(0, n);
    assertArrayEquals(new int[] {3, 3}, NinepatchWrapper.nativeCalculateStretchedDimensions(n, 2, 2));
    assertArrayEquals(new int[] {1, 2, 3, 4, 5, 6, 7, 8, 9}, NinepatchWrapper.nativeRenderNinepatch(n, 3, 3));
    assertArrayEquals(new int[] {5, 4}, NinepatchWrapper.nativeCalculateStretchedDimensions(n, 5, 4));
    assertArrayEquals(
        new int[] {1, 2, 2, 2, 3, 4, 5, 5, 5, 6, 4, 5, 5, 5, 6, 7, 8, 8, 8, 9},
        NinepatchWrapper.nativeRenderNinepatch(n, 5, 4));
    assertArrayEquals(new int[] {0, 0, 5, 4}, NinepatchWrapper.nativeCalculateContentRegion(n, 5, 4));
    NinepatchWrapper.nativeDestroyNinepatch(n);
    NinepatchWrapper.nativeDestroyNinepatch(0);
  }

  @Test
  public void refusedAndZeroHandles() {
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(new int[0], 5, 5, new byte[0], 0));
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 6, new byte[0], 0));
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(guides(), 2, 5, new byte[0], 0));
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, null, 0));
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, new byte[31], 0));
    assertArrayEquals(new int[0], NinepatchWrapper.nativeCalculateStretchedDimensions(0, 1, 1));
    assertArrayEquals(new int[0], NinepatchWrapper.nativeCalculateContentRegion(0, 1, 1));
    assertNull(NinepatchWrapper.nativeRenderNinepatch(0, 1, 1));
  }

  @Test
  public void chunkInEitherByteOrder() {
    int[] pixels = new int[16];
    for (int i = 0; i < 16; ++i) pixels[i] = i;
    byte[] little = new byte[48];
    byte[] big = new byte[48];
    little[0] = 1;
    little[1] = 2;
    little[2] = 2;
    big[1] = 2;
    big[2] = 2;
    int[] divs = {1, 3, 2, 3};
    for (int k = 0; k < 4; ++k) {
      int at = 32 + 4 * k;
      little[at] = (byte) divs[k];
      big[at + 3] = (byte) divs[k];
    }
    long a = NinepatchWrapper.nativeCreateNinepatch(pixels, 4, 4, little, 2);
    long b = NinepatchWrapper.nativeCreateNinepatch(pixels, 4, 4, big, 2);
    assertNotEquals(0, a);
    assertNotEquals(0, b);
    int[] ra = NinepatchWrapper.nativeRenderNinepatch(a, 9, 9);
    assertArrayEquals(ra, NinepatchWrapper.nativeRenderNinepatch(b, 9, 9));
    assertArrayEquals(
        NinepatchWrapper.nativeCalculateStretchedDimensions(a, 9, 9),
        NinepatchWrapper.nativeCalculateStretchedDimensions(b, 9, 9));
    int[] dims = NinepatchWrapper.nativeCalculateStretchedDimensions(a, 9, 9);
    assertEquals(dims[0] * dims[1], ra.length);
    assertTrue(dims[0] >= 9);
    NinepatchWrapper.nativeDestroyNinepatch(a);
    NinepatchWrapper.nativeDestroyNinepatch(b);
  }
}
