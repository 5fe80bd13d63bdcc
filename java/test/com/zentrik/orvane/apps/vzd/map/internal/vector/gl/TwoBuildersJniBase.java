package com.zentrik.orvane.apps.vzd.map.internal.vector.gl;

import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;

/** The shipped library with both classes registered, and two builders per test. */
abstract class TwoBuildersJniBase {
  protected long b;
  protected long second;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(NativeVertexDataBuilder.nativeInitClass());
    assertTrue(GeometryUtil.nativeInitClass());
  }

  @Before
  public void create() {
    b = NativeVertexDataBuilder.nativeInit();
    second = NativeVertexDataBuilder.nativeInit();
  }

  @After
  public void free() {
    NativeVertexDataBuilder.nativeFinalize(b);
    NativeVertexDataBuilder.nativeFinalize(second);
    NativeVertexDataBuilder.nativeFinalize(0);
  }

  /** All vertex bytes of `builder`, little-endian. */
  protected static ByteBuffer bytesOf(long builder) {
    int size =
        NativeVertexDataBuilder.nativeGetVertexCount(builder)
            * NativeVertexDataBuilder.nativeGetVertexSize(builder);
    ByteBuffer out = ByteBuffer.allocateDirect(size).order(ByteOrder.LITTLE_ENDIAN);
    NativeVertexDataBuilder.nativeBuild(builder, out, null);
    return out;
  }
}
