package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.fail;

import java.nio.ByteBuffer;
import org.junit.Test;

public class GeometryUtilJniTest extends TwoBuildersJniBase {
  private static final int COMPACT_12 = 0x61;
  private static final int FLOAT_20 = 0x11;
  private static final int FLOAT_28 = 0x311;
  private static final int SAMPLED_16 = 0x21;
  private static final int POLYGON_8 = 0x62;

  private static void expectOutOfRange(Runnable r) {
    try {
      r.run();
      fail("no ArrayIndexOutOfBoundsException");
    } catch (ArrayIndexOutOfBoundsException expected) {
    }
  }

  @Test
  public void polygonsIntoBothBuilders() {
    NativeVertexDataBuilder.nativeSetup(b, POLYGON_8, 0);
    NativeVertexDataBuilder.nativeSetup(second, POLYGON_8, 0);
    int[] coords = {0, 0, 10, 0, 0, 10, 1, 1, 2, 2, 3, 3, 9};
    GeometryUtil.nativeAddPolygon(coords, null, 0, 0, true, (byte) 7, b, second);
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(b));
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(second));
    ByteBuffer f = bytesOf(b);
    ByteBuffer s = bytesOf(second);
    assertEquals(0, f.getShort(0)); // reversed: C = (0, 10) first
    assertEquals(10, f.getShort(2));
    assertEquals(7, f.get(4));
    assertEquals(0, f.get(5));
    assertEquals(0, s.getShort(2));
    assertEquals(2, s.get(5));
  }

  @Test
  public void badIndicesAndCountsWriteNothing() {
    NativeVertexDataBuilder.nativeSetup(b, POLYGON_8, 0);
    int[] coords = {0, 0, 10, 0, 0, 10};
    expectOutOfRange(
        () -> GeometryUtil.nativeAddPolygon(coords, new int[] {0, 1, 3}, 0, 0, false, (byte) 0, b, 0));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddIndexedPolygon(coords, new int[] {0, -1, 2}, 0, 0, false, 0, 0, b, 0));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddPolyEdges(new int[][] {coords}, new int[] {4}, 0, 0, (byte) 0, b));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddPolygonEdges(new int[][] {coords}, new int[] {3, 2}, 0, 0, 0, b));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddAreaPolygon(coords, new float[] {0, 0, 1, 1}, null, null, 0, 0, false, (byte) 0, b, 0, 0));
    expectOutOfRange(() -> GeometryUtil.nativeAddExtrudedPolyline(coords, 4, 1f, 0, 0, 1f, 0f, true, b));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddExtrudedRoads(0, 0, coords, new int[] {4}, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddExtrudedRoadsWithWidths(0, 0, coords, null, 0, 0, 0f, 0, 0, 0, 0, new float[3], false, b));
    expectOutOfRange(
        () -> GeometryUtil.nativeAddExtrudedMultiSegmentRoads(0, 0, coords, new int[] {1, 3}, 0, 0, new float[1], 0, 0, new int[2], false, null, 0f, 1f, 0, b));
    expectOutOfRange(() -> GeometryUtil.nativeCopyExtrudedRoads(0, 0, false, 0, 1, 0, b));
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(b));
    // Absent arrays and builders add nothing.
    GeometryUtil.nativeAddPolygon(null, null, 0, 0, false, (byte) 0, b, 0);
    assertEquals(0, GeometryUtil.nativeAddExtrudedRoads(0, 0, null, null, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b));
    assertEquals(0, GeometryUtil.nativeAddMultiSegmentRoads(0, new float[4], null, 0, 0, null, 0, 0, null, 0, false, 0));
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(b));
  }

  @Test
  public void outlinesAndAreas() {
    NativeVertexDataBuilder.nativeSetup(b, POLYGON_8, 0);
    int[][] lines = {{0, 0, 5, 5, 9, 0}, {1, 1, 2, 2}};
    GeometryUtil.nativeAddPolyEdges(lines, new int[] {3, 2}, 0, 0, (byte) 3, b);
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(b));
    ByteBuffer v = bytesOf(b);
    assertEquals(5, v.getShort(8));
    assertEquals(5, v.getShort(16));
    assertEquals(1, v.get(5));

    NativeVertexDataBuilder.nativeSetup(second, 0x61, 0);
    float[] fcoords = {0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 2.5f};
    GeometryUtil.nativeAddAreaPolygonFloat(fcoords, new float[0], null, null, 100, 100, false, (byte) 4, second, 0, 0);
    ByteBuffer a = bytesOf(second);
    assertEquals(0.5f, a.getFloat(0), 0f); // the origin is ignored
    assertEquals(4, a.get(8));
  }

  @Test
  public void roadsBreaksCopiesAndWidths() {
    NativeVertexDataBuilder.nativeSetup(b, COMPACT_12, 0);
    int[] road = {0, 0, 10, 0, 20, 0, 30, 0, 40, 0};
    assertEquals(2, GeometryUtil.nativeAddExtrudedRoads(0, 0, road, new int[] {3}, 0, 0, 0f, 0, 0, 5, false, 1f, 0f, 1f, 9, b));
    // Piece 0-2: 3 + 2 (the straight interior point's miter) + 3; piece 3-4: 3 + 3.
    assertEquals(14, NativeVertexDataBuilder.nativeGetVertexCount(b));
    GeometryUtil.nativeCopyExtrudedRoads(0, 0, false, 0, 1, 0x44, b);
    assertEquals(22, NativeVertexDataBuilder.nativeGetVertexCount(b));
    ByteBuffer v = bytesOf(b);
    for (int i = 0; i < 8; ++i) {
      assertEquals(9, v.get(12 * i + 6));
      assertEquals(0x44, v.get(12 * (14 + i) + 6));
      assertEquals(v.getShort(12 * i), v.getShort(12 * (14 + i)));
    }
    assertEquals(5, v.getShort(4));

    NativeVertexDataBuilder.nativeSetup(second, FLOAT_28, 0);
    assertEquals(1, GeometryUtil.nativeAddExtrudedRoadsWithWidths(1, 1, new int[] {0, 0, 10, 0}, null, 0, 0, 0f, 1, 1, 0, 2, new float[] {255, 0, 0, 0}, false, second));
    assertEquals(10, NativeVertexDataBuilder.nativeGetVertexCount(second));
    GeometryUtil.nativeCopyExtrudedRoadsWithWidths(0, 1, false, 0, 1, 3, new float[] {0, 255, 0, 0}, second);
    ByteBuffer w = bytesOf(second);
    assertEquals(0x000000ff, w.getInt(20));
    assertEquals(0x0000ff00, w.getInt(28 * 10 + 20));
    assertEquals(3, w.get(28 * 10 + 14));
    assertEquals(11, w.get(28 * 5 + 15));
  }

  @Test
  public void multiSegmentAndSampledRoads() {
    NativeVertexDataBuilder.nativeSetup(b, FLOAT_20, 0);
    assertEquals(1, GeometryUtil.nativeAddMultiSegmentRoads(0, new float[] {0.5f, 0f, 10.5f, 0f}, null, 0, 0, null, 0, 0, null, 1, false, b));
    ByteBuffer v = bytesOf(b);
    assertEquals(0.5f, v.getFloat(0), 0f);
    assertEquals(10f, v.getFloat(20 * 5 + 8), 0f);

    NativeVertexDataBuilder.nativeSetup(second, SAMPLED_16, 0);
    assertEquals(2, GeometryUtil.nativeAddExtrudedRoads(0, 0, new int[] {0, 0, 10, 0, 10, 10}, new int[] {1}, 0, 0, 0f, 0, 0, 6, true, 2f, 0f, 2f, 1, second));
    // Two pieces, each sampling the whole road every 4 units: 0, 4, ..., 20.
    assertEquals(12, NativeVertexDataBuilder.nativeGetVertexCount(second));
    assertEquals(1, GeometryUtil.nativeAddExtrudedMultiSegmentRoads(0, 0, new int[] {0, 0, 10, 0}, new int[] {2}, 0, 0, new float[] {0f}, 0, 0, new int[] {3}, true, new float[] {5f}, 0f, 1f, 1, second));
    // Every 5 units: 0, 5, 10.
    assertEquals(15, NativeVertexDataBuilder.nativeGetVertexCount(second));
    ByteBuffer s = bytesOf(second);
    assertEquals(5f, s.getFloat(16 * 13), 0f);
    assertEquals(3, s.getShort(16 * 13 + 12));
    assertArrayEquals(new float[] {8f, 0f}, new float[] {s.getFloat(16 * 2), s.getFloat(16 * 2 + 4)}, 0f);
  }
}
