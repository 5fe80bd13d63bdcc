package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import java.nio.ByteBuffer;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

public class VertexDataBuilderJniTest {
  private long builder;
  private long polygons;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(NativeVertexDataBuilder.nativeInitClass());
    assertTrue(GeometryUtil.nativeInitClass());
  }

  @Before
  public void create() {
    builder = NativeVertexDataBuilder.nativeInit();
    polygons = NativeVertexDataBuilder.nativeInit();
  }

  @After
  public void free() {
    NativeVertexDataBuilder.nativeFinalize(builder);
    NativeVertexDataBuilder.nativeFinalize(polygons);
    NativeVertexDataBuilder.nativeFinalize(0);
  }

  @Test
  public void freshAndConfigured() {
    assertEquals(4, NativeVertexDataBuilder.nativeGetVertexSize(builder));
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(builder));
    assertEquals(0, NativeVertexDataBuilder.nativeGetIndexCount(builder));
    int[][] formats = {{0x21, 16}, {0x61, 12}, {0x7f3, 40}};
    for (int[] f : formats) {
      NativeVertexDataBuilder.nativeSetup(builder, f[0], 0);
      assertEquals(f[1], NativeVertexDataBuilder.nativeGetVertexSize(builder));
    }
  }

  @Test
  public void buildIsBoundedByEachBuffer() {
    NativeVertexDataBuilder.nativeSetup(builder, 0x62, 0); // 8-byte coloured vertices
    int[] coords = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    GeometryUtil.nativeAddIndexedPolygon(coords, null, 0, 0, false, 0x80FF0000, 0, builder, 0);
    assertEquals(6, NativeVertexDataBuilder.nativeGetVertexCount(builder));
    ByteBuffer small = ByteBuffer.allocateDirect(10);
    NativeVertexDataBuilder.nativeBuild(builder, small, null);
    byte[] expected = {1, 0, 2, 0, (byte) 0xFF, 0, 0, (byte) 0x80, 3, 0};
    for (int i = 0; i < 10; ++i) assertEquals("byte " + i, expected[i], small.get(i));
    assertEquals(0, small.position());
    assertEquals(10, small.limit());

    NativeVertexDataBuilder.nativeSetup(polygons, 0x61, 0);
    GeometryUtil.nativeAddExtrudedPolyline(coords, 3, 1f, 0, 0, 1f, 0f, true, polygons);
    assertEquals(15, NativeVertexDataBuilder.nativeGetIndexCount(polygons));
    ByteBuffer vertices = ByteBuffer.allocateDirect(1000);
    ByteBuffer indices = ByteBuffer.allocateDirect(5);
    indices.put(4, (byte) 0x55);
    NativeVertexDataBuilder.nativeBuild(polygons, vertices, indices);
    byte[] first = {0, 0, 1, 0, 2, 0};
    for (int i = 0; i < 4; ++i) assertEquals(first[i], indices.get(i));
    assertEquals(first[4], indices.get(4));
  }

  @Test
  public void clearKeepsTheStrideAndShiftSetsScales() {
    NativeVertexDataBuilder.nativeSetup(builder, 0x62, 3);
    int[] coords = {8, 16, 24, 32, 40, 48};
    GeometryUtil.nativeAddPolygon(coords, null, 0, 0, false, (byte) 1, builder, 0);
    ByteBuffer out = ByteBuffer.allocateDirect(8);
    NativeVertexDataBuilder.nativeBuild(builder, out, null);
    assertEquals(1, out.get(0));
    assertEquals(2, out.get(2));
    NativeVertexDataBuilder.nativeClear(builder);
    assertEquals(0, NativeVertexDataBuilder.nativeGetVertexCount(builder));
    assertEquals(8, NativeVertexDataBuilder.nativeGetVertexSize(builder));
  }
}
