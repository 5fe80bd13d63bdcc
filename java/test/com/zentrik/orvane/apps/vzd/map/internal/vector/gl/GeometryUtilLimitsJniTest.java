package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;

import java.nio.ByteBuffer;
import org.junit.Test;

/** Calls beyond what the writers take are refused whole and leave the builder usable. */
public class GeometryUtilLimitsJniTest extends TwoBuildersJniBase {
  private static final int COMPACT_12 = 0x61;
  private static final int FLOAT_20 = 0x11;
  private static final int SAMPLED_16 = 0x21;
  private static final int AREA_12 = 0x61;
  // The builder's budget of objects.
  private static final int MAX_OBJECTS = 1 << 24;

  private static int vertices(long builder) {
    return NativeVertexDataBuilder.nativeGetVertexCount(builder);
  }

  /** An ordinary sampled road: every 4 units along 10, so 3 vertices. */
  private static void assertOrdinarySampledRoad(long builder) {
    int before = vertices(builder);
    assertEquals(
        1,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, new int[] {0, 0, 10, 0}, null, 0, 0, 0f, 0, 0, 1, true, 1f, 0f, 4f, 0,
            builder));
    assertEquals(before + 3, vertices(builder));
    assertEquals(8f, bytesOf(builder).getFloat(16 * (before + 2)), 0f);
  }

  @Test
  public void theWidestSampledRoadAtSpacingOneIsRefused() {
    NativeVertexDataBuilder.nativeSetup(b, SAMPLED_16, 0);
    int[] road = {Integer.MIN_VALUE, 0, Integer.MAX_VALUE, 0};
    int[] breaks = new int[8];
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, breaks, 0, 0, 0f, 0, 0, 0, true, 1f, 0f, 1f, 0, b));
    assertEquals(0, vertices(b));
    assertOrdinarySampledRoad(b);
    // The longest road sampled at spacing 1 within the budget: 2^20 vertices.
    NativeVertexDataBuilder.nativeSetup(second, SAMPLED_16, 0);
    int longest = (1 << 20) - 1;
    assertEquals(
        1,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, new int[] {0, 0, longest, 0}, null, 0, 0, 0f, 0, 0, 0, true, 1f, 0f, 1f, 0,
            second));
    assertEquals(1 << 20, vertices(second));
    ByteBuffer v = bytesOf(second);
    assertEquals((float) longest, v.getFloat(16 * longest), 0f);
    assertEquals((float) longest, v.getFloat(16 * longest + 8), 0f);
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, new int[] {0, 0, longest + 1, 0}, null, 0, 0, 0f, 0, 0, 0, true, 1f, 0f, 1f, 0,
            second));
    assertEquals(1 << 20, vertices(second));
  }

  @Test
  public void aHundredMillionBreaksAreRefusedAtOnce() {
    NativeVertexDataBuilder.nativeSetup(b, COMPACT_12, 0);
    int[] road = {0, 0, 10, 0};
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, new int[100_000_000], 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
    assertEquals(0, vertices(b));
    // One copy of object 0 would be the first object: there is none.
    try {
      GeometryUtil.nativeCopyExtrudedRoads(0, 0, false, 0, 1, 0, b);
      throw new AssertionError("no road object was kept");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
  }

  @Test
  public void breaksUpToTheBuildersObjects() {
    NativeVertexDataBuilder.nativeSetup(b, COMPACT_12, 0);
    int[] road = {0, 0, 10, 0};
    // 2^24 - 1 breaks at point 0: that many empty pieces, then the road.
    assertEquals(
        MAX_OBJECTS,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, new int[MAX_OBJECTS - 1], 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
    assertEquals(6, vertices(b));
    GeometryUtil.nativeCopyExtrudedRoads(0, 0, false, MAX_OBJECTS - 1, 1, 0, b);
    assertEquals(6, vertices(b));
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, null, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
    assertEquals(6, vertices(b));
    NativeVertexDataBuilder.nativeClear(b);
    assertEquals(
        1,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, null, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
  }

  @Test
  public void runOffsetsThatAreNotFiniteAreRefused() {
    int[] road = {0, 0, 100, 0, 100, 100, 0, 100, 0, 200};
    float[][] offsets = {
      {0f, Float.NaN}, {0f, Float.POSITIVE_INFINITY}, {Float.NEGATIVE_INFINITY, 0f}
    };
    for (int mode : new int[] {0, 1}) {
      NativeVertexDataBuilder.nativeSetup(b, mode == 1 ? FLOAT_20 : COMPACT_12, 0);
      for (float[] o : offsets) {
        assertEquals(
            0,
            GeometryUtil.nativeAddExtrudedMultiSegmentRoads(
                0, mode, road, new int[] {2, 5}, 0, 0, o, 1, 1, new int[] {1, 2}, false, null, 0f,
                1f, 0, b));
        assertEquals(0, vertices(b));
      }
      assertEquals(
          1,
          GeometryUtil.nativeAddExtrudedMultiSegmentRoads(
              0, mode, road, new int[] {2, 5}, 0, 0, new float[] {0f, 2f}, 1, 1,
              new int[] {1, 2}, false, null, 0f, 1f, 0, b));
      ByteBuffer v = bytesOf(b);
      for (int i = 0; i < vertices(b) && mode == 1; ++i) {
        assertFalse(Float.isNaN(v.getFloat(20 * i)) || Float.isNaN(v.getFloat(20 * i + 4)));
      }
    }
    NativeVertexDataBuilder.nativeSetup(b, FLOAT_20, 0);
    for (float[] o : offsets) {
      assertEquals(
          0,
          GeometryUtil.nativeAddMultiSegmentRoads(
              0, new float[] {0, 0, 100, 0, 100, 100}, new int[] {1, 3}, 0, 0, o, 0, 0,
              new int[] {1, 2}, 0, false, b));
    }
    assertEquals(
        0,
        GeometryUtil.nativeAddMultiSegmentRoads(
            0, new float[] {0, 0, Float.NaN, 0}, null, 0, 0, null, 0, 0, null, 0, false, b));
    assertEquals(0, vertices(b));
    NativeVertexDataBuilder.nativeSetup(b, SAMPLED_16, 0);
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedMultiSegmentRoads(
            0, 0, road, new int[] {5}, 0, 0, new float[] {0f}, 0, 0, new int[] {1}, true,
            new float[] {Float.NaN}, 0f, 1f, 0, b));
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoads(
            0, 0, road, null, 0, 0, 0f, 0, 0, 0, true, 1f, 0f, Float.POSITIVE_INFINITY, 0, b));
    assertEquals(0, vertices(b));
    assertOrdinarySampledRoad(b);
  }

  @Test
  public void widthsAndPolygonValuesThatAreNotFiniteWriteNothing() {
    NativeVertexDataBuilder.nativeSetup(b, FLOAT_20, 0); // the compact layout with colour words
    int[] road = {0, 0, 10, 0};
    assertEquals(
        0,
        GeometryUtil.nativeAddExtrudedRoadsWithWidths(
            0, 0, road, null, 0, 0, 0f, 0, 0, 0, 0, new float[] {1, Float.NaN, 3, 4}, false, b));
    assertEquals(
        1,
        GeometryUtil.nativeAddExtrudedRoadsWithWidths(
            0, 0, road, null, 0, 0, 0f, 0, 0, 0, 0, new float[] {1, 2, 3, 4}, false, b));
    GeometryUtil.nativeCopyExtrudedRoadsWithWidths(
        0, 0, false, 0, 1, 0, new float[] {Float.POSITIVE_INFINITY, 0, 0, 0}, b);
    assertEquals(6, vertices(b));

    NativeVertexDataBuilder.nativeSetup(second, AREA_12, 0);
    float[] area = {0, 0, 10, 0, Float.NaN, 10};
    GeometryUtil.nativeAddAreaPolygonFloat(area, null, null, null, 0, 0, false, (byte) 1, second, 0, 0);
    GeometryUtil.nativeAddAreaPolygon(
        new int[] {0, 0, 10, 0, 0, 10}, new float[] {0, 0, 1, 0, Float.NaN, 1}, null, null, 0, 0,
        false, (byte) 1, second, 0, 0);
    GeometryUtil.nativeAddExtrudedPolyline(
        new int[] {0, 0, 10, 0}, 2, Float.NaN, 0, 0, 1f, 0f, true, second);
    assertEquals(0, vertices(second));
    assertEquals(0, NativeVertexDataBuilder.nativeGetIndexCount(second));
    GeometryUtil.nativeAddAreaPolygonFloat(
        new float[] {0, 0, 10, 0, 0, 10}, null, null, null, 0, 0, false, (byte) 1, second, 0, 0);
    assertEquals(3, vertices(second));
  }
}
