package com.zentrik.orvane.apps.vzd.map.api.model;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

public class NativeTessellatorJniTest {
  private long t;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(NativeTessellator.nativeInitClass());
  }

  @Before
  public void create() {
    t = NativeTessellator.nativeInit();
    assertNotEquals(0, t);
  }

  @After
  public void destroy() {
    NativeTessellator.nativeDestroyTessellator(t);
    NativeTessellator.nativeDestroyTessellator(0);
  }

  private int[] indices() {
    int[] out = new int[NativeTessellator.nativeNumIndices(t) + 1];
    out[0] = -7;
    NativeTessellator.nativeAppendIndices(out, 1, t);
    assertEquals(-7, out[0]);
    return out;
  }

  @Test
  public void squareAndBowTieInIntegers() {
    int[] coords = {5, 5, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 0, 0, 3};
    NativeTessellator.nativePrepareForLoops(coords, 40, t);
    NativeTessellator.nativeAddLoop(1, 6, t); // closed: the last point repeats the first
    int[] square = indices();
    assertEquals(7, square.length);
    for (int i = 1; i < 7; ++i) assertTrue(square[i] >= 1 && square[i] <= 4);
    NativeTessellator.nativeAddLoop(6, 8, t); // two points: nothing
    assertEquals(6, NativeTessellator.nativeNumIndices(t));
    NativeTessellator.nativeAddLoop(5, 9, t); // (0,0) (3,3) (3,0) (0,3): a bow-tie
    assertEquals(12, NativeTessellator.nativeNumIndices(t));
    assertEquals(1, NativeTessellator.nativeNumSyntheticVertices(t));
    int[] synthetic = new int[2];
    NativeTessellator.nativeAppendSyntheticVertices(synthetic, 0, t);
    assertArrayEquals(new int[] {1, 1}, synthetic);
    int base = 0;
    for (int i : indices()) if (i == 40) ++base;
    assertEquals(2, base);
    NativeTessellator.nativeFinishLoops(coords, t);
    NativeTessellator.nativeClear(t);
    assertEquals(0, NativeTessellator.nativeNumIndices(t));
    assertEquals(0, NativeTessellator.nativeNumSyntheticVertices(t));
  }

  @Test
  public void floatBowTieAndRenumbering() {
    float[] coords = {0, 0, 3, 3, 3, 0, 0, 3};
    NativeTessellator.nativePrepareForLoopsFloat(coords, 9, t);
    NativeTessellator.nativeAddLoop(0, 4, t);
    NativeTessellator.nativeFinishLoopsFloat(coords, t);
    assertEquals(0, NativeTessellator.nativeNumSyntheticVertices(t));
    float[] synthetic = new float[3];
    NativeTessellator.nativeAppendSyntheticVerticesFloat(synthetic, 1, t);
    assertArrayEquals(new float[] {0f, 1.5f, 1.5f}, synthetic, 0f);
    NativeTessellator.nativeClear(t);
    NativeTessellator.nativePrepareForLoopsFloat(coords, 30, t);
    NativeTessellator.nativeAddLoop(0, 4, t);
    int count = 0;
    for (int i : indices()) if (i == 30) ++count;
    assertEquals(2, count);
    // Cleared without finishing: the pinned array is released all the same.
    NativeTessellator.nativeClear(t);
  }

  @Test
  public void rangesAndDestinationsAreChecked() {
    int[] coords = {0, 0, 10, 0, 10, 10};
    NativeTessellator.nativePrepareForLoops(coords, 0, t);
    try {
      NativeTessellator.nativeAddLoop(0, 4, t);
      fail("loop beyond the points");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
    try {
      NativeTessellator.nativeAddLoop(-1, 3, t);
      fail("loop before the points");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
    assertEquals(0, NativeTessellator.nativeNumIndices(t));
    NativeTessellator.nativeAddLoop(0, 3, t);
    int[] small = new int[4];
    try {
      NativeTessellator.nativeAppendIndices(small, 2, t);
      fail("destination too small");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
    try {
      NativeTessellator.nativeAppendIndices(new int[3], -1, t);
      fail("negative offset");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
    assertArrayEquals(new int[4], small);
    NativeTessellator.nativeFinishLoops(coords, t);
  }

  @Test
  public void coordinatesThatAreNotFiniteAreRefusedWithoutACrash() {
    float[][] loops = {
      {0, 0, Float.NaN, 0, 10, 10, 0, 10},
      {0, 0, Float.POSITIVE_INFINITY, 0, 10, 10, 0, 10},
      {0, 0, 10, 0, 10, Float.NEGATIVE_INFINITY, 0, 10},
    };
    for (float[] coords : loops) {
      NativeTessellator.nativePrepareForLoopsFloat(coords, 100, t);
      NativeTessellator.nativeAddLoop(0, 4, t);
      NativeTessellator.nativeFinishLoopsFloat(coords, t);
      assertEquals(0, NativeTessellator.nativeNumIndices(t));
    }
    // The largest floats tessellate as any square does, and so does the next
    // ordinary square.
    float[][] squares = {
      {-Float.MAX_VALUE, -Float.MAX_VALUE, Float.MAX_VALUE, -Float.MAX_VALUE,
        Float.MAX_VALUE, Float.MAX_VALUE, -Float.MAX_VALUE, Float.MAX_VALUE},
      {0, 0, 10, 0, 10, 10, 0, 10},
    };
    for (float[] coords : squares) {
      NativeTessellator.nativeClear(t);
      NativeTessellator.nativePrepareForLoopsFloat(coords, 100, t);
      NativeTessellator.nativeAddLoop(0, 4, t);
      NativeTessellator.nativeFinishLoopsFloat(coords, t);
      int[] square = indices();
      assertEquals(7, square.length);
      for (int i = 1; i < 7; ++i) assertTrue(square[i] >= 0 && square[i] <= 3);
    }
  }

  @Test
  public void aLoopBeyondThePointBudgetAddsNothing() {
    int n = (1 << 18) + 1;
    int[] coords = new int[2 * n];
    for (int i = 0; i < n; ++i) {
      coords[2 * i] = (int) Math.round(1e9 * Math.cos(2 * Math.PI * i / n));
      coords[2 * i + 1] = (int) Math.round(1e9 * Math.sin(2 * Math.PI * i / n));
    }
    NativeTessellator.nativePrepareForLoops(coords, n, t);
    NativeTessellator.nativeAddLoop(0, n, t);
    assertEquals(0, NativeTessellator.nativeNumIndices(t));
    NativeTessellator.nativeAddLoop(0, 3, t);
    assertEquals(3, NativeTessellator.nativeNumIndices(t));
    NativeTessellator.nativeFinishLoops(coords, t);
  }

  /** The Koch snowflake of `level`: 3 * 4^level points, 2 * 10^6 units across. */
  private static int[] snowflake(int level) {
    double[] p = {0, 0, 1, 0, 0.5, Math.sqrt(3) / 2};
    for (int l = 0; l < level; ++l) {
      int n = p.length / 2;
      double[] q = new double[8 * n];
      for (int i = 0; i < n; ++i) {
        double ax = p[2 * i], ay = p[2 * i + 1];
        double bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
        double dx = (bx - ax) / 3, dy = (by - ay) / 3;
        double c = 0.5, s = -Math.sqrt(3) / 2;
        double[] four = {ax, ay, ax + dx, ay + dy, ax + dx + dx * c - dy * s,
          ay + dy + dx * s + dy * c, ax + 2 * dx, ay + 2 * dy};
        System.arraycopy(four, 0, q, 8 * i, 8);
      }
      p = q;
    }
    int[] out = new int[p.length];
    for (int i = 0; i < p.length; ++i) out[i] = (int) Math.round(2e6 * p[i]);
    return out;
  }

  @Test
  public void aLargeSnowflakeIsCutIntoTrianglesThatCoverIt() {
    int[] coords = snowflake(8);
    int n = coords.length / 2;
    int base = n + 100;
    NativeTessellator.nativePrepareForLoops(coords, base, t);
    NativeTessellator.nativeAddLoop(0, n, t);
    NativeTessellator.nativeFinishLoops(coords, t);
    int[] indices = indices();
    int made = NativeTessellator.nativeNumSyntheticVertices(t);
    assertTrue(made > 0);
    int[] synthetic = new int[2 * made];
    NativeTessellator.nativeAppendSyntheticVertices(synthetic, 0, t);
    double loopArea = 0;
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      loopArea += (double) coords[2 * i] * coords[2 * j + 1] - (double) coords[2 * j] * coords[2 * i + 1];
    }
    double triangleArea = 0;
    double[][] corner = new double[3][];
    for (int k = 1; k + 2 < indices.length; k += 3) {
      for (int c = 0; c < 3; ++c) {
        int i = indices[k + c];
        assertTrue(i >= 0 && i < n || i >= base && i < base + made);
        corner[c] = i < n ? new double[] {coords[2 * i], coords[2 * i + 1]}
            : new double[] {synthetic[2 * (i - base)], synthetic[2 * (i - base) + 1]};
      }
      triangleArea += Math.abs((corner[1][0] - corner[0][0]) * (corner[2][1] - corner[0][1])
          - (corner[2][0] - corner[0][0]) * (corner[1][1] - corner[0][1]));
    }
    assertEquals(Math.abs(loopArea), triangleArea, 1e-6 * Math.abs(loopArea));
  }

  @Test
  public void aClosedLoopOfThePointBudgetIsTessellated() {
    // 2^18 distinct points and the first again at the end.
    int n = 1 << 18;
    int[] coords = new int[2 * (n + 1)];
    for (int i = 0; i <= n; ++i) {
      coords[2 * i] = (int) Math.round(1e9 * Math.cos(2 * Math.PI * i / n));
      coords[2 * i + 1] = (int) Math.round(1e9 * Math.sin(2 * Math.PI * i / n));
    }
    NativeTessellator.nativePrepareForLoops(coords, n + 1, t);
    NativeTessellator.nativeAddLoop(0, n + 1, t);
    NativeTessellator.nativeFinishLoops(coords, t);
    assertTrue(NativeTessellator.nativeNumIndices(t) >= 3 * (n - 2));
  }

  @Test
  public void aZeroHandleChangesNothing() {
    int[] coords = {0, 0, 10, 0, 10, 10};
    NativeTessellator.nativePrepareForLoops(coords, 0, 0);
    NativeTessellator.nativePrepareForLoopsFloat(new float[6], 0, 0);
    NativeTessellator.nativeAddLoop(0, 3, 0);
    assertEquals(0, NativeTessellator.nativeNumIndices(0));
    assertEquals(0, NativeTessellator.nativeNumSyntheticVertices(0));
    int[] dest = {5};
    NativeTessellator.nativeAppendIndices(dest, 0, 0);
    NativeTessellator.nativeAppendSyntheticVertices(dest, 0, 0);
    NativeTessellator.nativeAppendSyntheticVerticesFloat(new float[1], 0, 0);
    assertArrayEquals(new int[] {5}, dest);
    NativeTessellator.nativeFinishLoops(coords, 0);
    NativeTessellator.nativeFinishLoopsFloat(new float[6], 0);
    NativeTessellator.nativeClear(0);
  }
}
