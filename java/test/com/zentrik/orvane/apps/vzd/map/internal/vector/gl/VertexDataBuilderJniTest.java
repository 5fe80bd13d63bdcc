package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import static org.junit.Assert.assertEquals;

import java.nio.ByteBuffer;
import org.junit.Test;

public class VertexDataBuilderJniTest extends TwoBuildersJniBase {
  @Test
  public void freshAndConfigured() {
    assertEquals(4, NativeVertexDataBuilder.nativeGetVertexSize(b));
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(b));
    assertEquals(0, NativeVertexDataBuilder.nativeGetIndexCount(b));
    int[][] formats = {{0x21, 16}, {0x61, 12}, {0x7f3, 40}};
    for (int[] f : formats) {
      NativeVertexDataBuilder.nativeSetup(b, f[0], 0);
      assertEquals(f[1], NativeVertexDataBuilder.nativeGetVertexSize(b));
    }
  }

  @Test
  public void buildIsBoundedByEachBuffer() {
    NativeVertexDataBuilder.nativeSetup(b, 0x62, 0); // 8-byte coloured vertices
    int[] coords = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    GeometryUtil.nativeAddIndexedPolygon(coords, null, 0, 0, false, 0x80FF0000, 0, b, 0);
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(b));
    ByteBuffer small = ByteBuffer.allocateDirect(10);
    NativeVertexDataBuilder.nativeBuild(b, small, null);
    byte[] expected = {1, 0, 2, 0, (byte) 0xFF, 0, 0, (byte) 0x80, 3, 0};
    for (int i = 0; i < 10; ++i) assertEquals("byte " + i, expected[i], small.get(i));
    assertEquals(0, small.position());
    assertEquals(10, small.limit());

    NativeVertexDataBuilder.nativeSetup(second, 0x61, 0);
    GeometryUtil.nativeAddExtrudedPolyline(coords, 3, 1f, 0, 0, 1f, 0f, true, second);
    assertEquals(15, NativeVertexDataBuilder.nativeGetIndexCount(second));
    ByteBuffer vertices = ByteBuffer.allocateDirect(1000);
    ByteBuffer indices = ByteBuffer.allocateDirect(5);
    indices.put(4, (byte) 0x55);
    NativeVertexDataBuilder.nativeBuild(second, vertices, indices);
    byte[] first = {0, 0, 1, 0, 2, 0};
    for (int i = 0; i < 4; ++i) assertEquals(first[i], indices.get(i));
    assertEquals(first[4], indices.get(4));
  }

  @Test
  public void clearKeepsTheStrideAndShiftSetsScales() {
    NativeVertexDataBuilder.nativeSetup(b, 0x62, 3);
    int[] coords = {8, 16, 24, 32, 40, 48};
    GeometryUtil.nativeAddPolygon(coords, null, 0, 0, false, (byte) 1, b, 0);
    ByteBuffer out = ByteBuffer.allocateDirect(8);
    NativeVertexDataBuilder.nativeBuild(b, out, null);
    assertEquals(1, out.get(0));
    assertEquals(2, out.get(2));
    NativeVertexDataBuilder.nativeClear(b);
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(b));
    assertEquals(8, NativeVertexDataBuilder.nativeGetVertexSize(b));
  }

  @Test
  public void unusableFormatsAndScalesAreRefusedAndChangeNothing() {
    NativeVertexDataBuilder.nativeSetup(b, 0x61, 1);
    GeometryUtil.nativeAddExtrudedRoads(
        0, 0, new int[] {0, 0, 100, 0}, null, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b);
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(b));
    for (int format : new int[] {0x4, 0x800, 0, 0x40, -1, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
      NativeVertexDataBuilder.nativeSetup(b, format, 0);
      assertEquals(12, NativeVertexDataBuilder.nativeGetVertexSize(b));
      assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(b));
    }
    for (float scale : new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY}) {
      NativeVertexDataBuilder.nativeSetCoordScale(b, scale);
      NativeVertexDataBuilder.nativeSetTextureCoordScale(b, scale);
    }
    // Still the scale of shift 1: the end at x = 100 is written as 50.
    GeometryUtil.nativeAddExtrudedRoads(
        0, 0, new int[] {0, 0, 100, 0}, null, 0, 0, 0f, 0, 0, 0, false, 1f, 0f, 1f, 0, b);
    ByteBuffer v = bytesOf(b);
    assertEquals(50, v.getShort(12 * 11));
    assertEquals(v.getShort(12 * 5 + 8), v.getShort(12 * 11 + 8));
  }

  @Test
  public void buffersThatAreNotDirectAndZeroHandlesCopyNothing() {
    NativeVertexDataBuilder.nativeSetup(b, 0x62, 0);
    GeometryUtil.nativeAddPolygon(new int[] {1, 2, 3, 4, 5, 6}, null, 0, 0, false, (byte) 1, b, 0);
    ByteBuffer heap = ByteBuffer.allocate(64);
    NativeVertexDataBuilder.nativeBuild(b, heap, null);
    NativeVertexDataBuilder.nativeBuild(b, null, null);
    ByteBuffer direct = ByteBuffer.allocateDirect(64);
    NativeVertexDataBuilder.nativeBuild(b, direct, heap);
    assertEquals(0, heap.get(0));
    assertEquals(0, direct.get(0));
    NativeVertexDataBuilder.nativeBuild(b, direct, null);
    assertEquals(1, direct.get(0));

    NativeVertexDataBuilder.nativeSetup(0, 0x61, 0);
    NativeVertexDataBuilder.nativeClear(0);
    NativeVertexDataBuilder.nativeBuild(0, direct, null);
    NativeVertexDataBuilder.nativeSetCoordScale(0, 2f);
    NativeVertexDataBuilder.nativeSetTextureCoordScale(0, 2f);
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexSize(0));
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(0));
    assertEquals(0, NativeVertexDataBuilder.nativeGetIndexCount(0));
  }
}
