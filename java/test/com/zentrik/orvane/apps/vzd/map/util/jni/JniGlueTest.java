package com.zentrik.orvane.apps.vzd.map.util.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The shared registration protocol, up-calls and conversions, driven by test classes whose natives
 * use them the way the library's JNI layers do. The glue comes from a test library that holds it
 * whole, NativeHelper's natives included.
 */
public class JniGlueTest {
  /** Records what native code reports. */
  static final class Recorder implements NativeHelper.Callbacks {
    final List<Object> notInitialized = new ArrayList<>();
    final List<Class<?>> registrationErrors = new ArrayList<>();

    @Override
    public void onNotInitialized(Object caller) {
      notInitialized.add(caller);
    }

    @Override
    public void onRegistrationError(Class<?> clazz) {
      registrationErrors.add(clazz);
    }
  }

  private static native String bytesToJavaString(byte[] bytes);

  private static native byte[] javaStringToBytes(String string);

  private static native byte[][] copyByteArrays(byte[][] arrays, boolean[] complete);

  private static native int[] copyInts(int[] values);

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd_jni_probe");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
  }

  @After
  public void restoreCallbacks() {
    NativeHelper.setCallbacks(null);
  }

  @Test
  public void zeroHandleIsReportedWithTheCallingObject() {
    Recorder recorder = new Recorder();
    NativeHelper.setCallbacks(recorder);
    assertTrue(GluedController.nativeInitClass());
    GluedController unset = new GluedController(0);
    assertEquals(-1, unset.query());
    assertEquals(1, recorder.notInitialized.size());
    assertSame(unset, recorder.notInitialized.get(0));
    assertEquals(42, new GluedController(21).query());
    assertEquals(1, recorder.notInitialized.size());
  }

  @Test
  public void defaultCallbackThrowsForAZeroHandle() {
    assertTrue(GluedController.nativeInitClass());
    try {
      new GluedController(0).query();
      fail("zero handle not reported");
    } catch (IllegalStateException expected) {
      assertTrue(expected.getMessage().contains("GluedController"));
    }
  }

  @Test
  public void failedRegistrationIsReportedAndReturnsFalse() {
    Recorder recorder = new Recorder();
    NativeHelper.setCallbacks(recorder);
    try {
      assertFalse(UnregistrableClass.nativeInitClass());
      fail("the registration's own error should be pending again");
    } catch (NoSuchMethodError expected) {
      assertTrue(expected.getMessage().contains("nativeMissing"));
    }
    assertEquals(1, recorder.registrationErrors.size());
    assertSame(UnregistrableClass.class, recorder.registrationErrors.get(0));
  }

  @Test
  public void defaultCallbackThrowsForAFailedRegistration() {
    try {
      UnregistrableClass.nativeInitClass();
      fail("failed registration not reported");
    } catch (UnsatisfiedLinkError expected) {
      assertTrue(expected.getMessage().contains("UnregistrableClass"));
    }
  }

  @Test
  public void bytesBecomeOneCharacterEach() {
    // Not decoded as UTF-8: 0xC3 0xA9 stays two characters.
    assertEquals("\u00c3\u00a9", bytesToJavaString(new byte[] {(byte) 0xc3, (byte) 0xa9}));
    assertEquals("plain ascii ~", bytesToJavaString("plain ascii ~".getBytes(StandardCharsets.US_ASCII)));
    assertEquals("a\u0000b", bytesToJavaString(new byte[] {'a', 0, 'b'}));
    assertEquals("\u00ff\u0080\u0001", bytesToJavaString(new byte[] {(byte) 0xff, (byte) 0x80, 1}));
    assertEquals("", bytesToJavaString(new byte[0]));
  }

  @Test
  public void javaStringsGiveTheirModifiedUtf8() {
    assertArrayEquals("abc".getBytes(StandardCharsets.US_ASCII), javaStringToBytes("abc"));
    assertArrayEquals(new byte[] {(byte) 0xc3, (byte) 0xa9}, javaStringToBytes("\u00e9"));
    // Modified UTF-8: U+0000 is two bytes, a supplementary character two surrogates of 3 bytes.
    assertArrayEquals(new byte[] {(byte) 0xc0, (byte) 0x80}, javaStringToBytes("\u0000"));
    assertEquals(6, javaStringToBytes("\ud83d\ude00").length);
  }

  @Test
  public void nullArraysAndStringsConvertAsEmpty() {
    assertEquals("", bytesToJavaString(null));
    assertArrayEquals(new byte[0], javaStringToBytes(null));
    boolean[] complete = {true};
    assertArrayEquals(new byte[0][], copyByteArrays(null, complete));
    assertFalse(complete[0]);
  }

  @Test
  public void byteArraysAreCopiedInOrder() {
    boolean[] complete = {false};
    byte[][] in = {{1, 2, 3}, {}, {(byte) 0xff}};
    assertArrayEquals(in, copyByteArrays(in, complete));
    assertTrue(complete[0]);
    // A null element keeps its place as an empty string and makes the copy incomplete.
    byte[][] withNull = {{7}, null, {8, 9}};
    assertArrayEquals(new byte[][] {{7}, {}, {8, 9}}, copyByteArrays(withNull, complete));
    assertFalse(complete[0]);
  }

  @Test
  public void intVectorsBecomeIntArrays() {
    int[] values = {0, -1, Integer.MAX_VALUE, Integer.MIN_VALUE, 42};
    assertArrayEquals(values, copyInts(values));
    assertArrayEquals(new int[0], copyInts(new int[0]));
  }
}
