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

  /** A little-endian chunk with two x and two y division values. */
  private static byte[] chunk(int[] paddings, int[] divs) {
    byte[] c = new byte[48];
    c[0] = 1;
    c[1] = 2;
    c[2] = 2;
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 4; ++i) {
        c[12 + 4 * k + i] = (byte) (paddings[k] >>> (8 * i));
        c[32 + 4 * k + i] = (byte) (divs[k] >>> (8 * i));
      }
    }
    return c;
  }

  @Test
  public void edgeValuesAreRefusedOrClamped() {
    final int min = Integer.MIN_VALUE;
    final int max = Integer.MAX_VALUE;
    // Sizes that the pixels do not hold, also when their product wraps in 32 bits.
    int[][] sizes = {{min, 5}, {5, min}, {-1, -1}, {0, 0}, {max, max}, {5, max}, {max, 5}};
    byte[] none = new byte[0];
    for (int[] size : sizes) {
      assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(guides(), size[0], size[1], none, 0));
    }
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(new int[65536], 65536, 65537, none, 0));
    // Chunk fields at the ends of their range leave no valid nine-patch.
    int[] ordinaryDivs = {1, 3, 1, 3};
    int[] pixels = new int[16];
    byte[][] chunks = {
      chunk(new int[] {min, min, min, min}, ordinaryDivs),
      chunk(new int[] {max, max, max, max}, ordinaryDivs),
      chunk(new int[4], new int[] {min, min, min, min}),
      chunk(new int[4], new int[] {max, max, max, max}),
      chunk(new int[4], new int[] {min, max, min, max}),
    };
    for (byte[] c : chunks) {
      assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(pixels, 4, 4, c, 0));
    }
    long ordinary =
        NinepatchWrapper.nativeCreateNinepatch(pixels, 4, 4, chunk(new int[4], ordinaryDivs), 0);
    assertNotEquals(0, ordinary);
    NinepatchWrapper.nativeDestroyNinepatch(ordinary);
    // 100 million pixels without a guide: refused after one pass over them.
    int[] many = new int[100_000_000];
    assertEquals(0, NinepatchWrapper.nativeCreateNinepatch(many, 10000, 10000, none, 0));

    int[] image = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    long plain = NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, none, 0);
    long huge = NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, none, max);
    long negative = NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, none, min);
    assertNotEquals(0, plain);
    assertNotEquals(0, huge);
    assertNotEquals(0, negative);
    // {handle, requested size, stretched size (also the content's right and bottom)}; a size
    // of 3 renders the image itself, 2^31 - 1 is clamped and 65536 beyond the render budget.
    long[][] cases = {
      {plain, min, 3}, {plain, -1, 3}, {plain, 3, 3}, {plain, max, max}, {plain, 65536, 65536},
      {huge, 3, 3}, {huge, 5, max}, {huge, max, max}, {negative, min, 3}, {negative, 5, 5},
    };
    for (long[] c : cases) {
      long n = c[0];
      int request = (int) c[1];
      int stretched = (int) c[2];
      String at = "step of " + (n == plain ? 0 : n == huge ? max : min) + ", request " + request;
      assertArrayEquals(at, new int[] {stretched, stretched},
          NinepatchWrapper.nativeCalculateStretchedDimensions(n, request, request));
      assertArrayEquals(at, new int[] {0, 0, stretched, stretched},
          NinepatchWrapper.nativeCalculateContentRegion(n, request, request));
      int[] rendered = NinepatchWrapper.nativeRenderNinepatch(n, request, request);
      if (stretched == 3) {
        assertArrayEquals(at, image, rendered);
      } else if (stretched == max || stretched == 65536) {
        assertNull(at, rendered);  // beyond the render budget
      } else {
        assertArrayEquals(at, NinepatchWrapper.nativeRenderNinepatch(plain, 5, 5), rendered);
      }
    }
    for (long n : new long[] {plain, huge, negative}) {
      NinepatchWrapper.nativeDestroyNinepatch(n);
    }
    // An ordinary nine-patch afterwards.
    long n = NinepatchWrapper.nativeCreateNinepatch(guides(), 5, 5, none, 0);
    assertArrayEquals(
        new int[] {1, 2, 2, 2, 3, 4, 5, 5, 5, 6, 4, 5, 5, 5, 6, 7, 8, 8, 8, 9},
        NinepatchWrapper.nativeRenderNinepatch(n, 5, 4));
    NinepatchWrapper.nativeDestroyNinepatch(n);
  }
}
