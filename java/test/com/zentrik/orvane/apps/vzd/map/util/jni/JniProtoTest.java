package com.zentrik.orvane.apps.vzd.map.util.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import java.util.Arrays;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Messages across JNI, over a test message with field 1 optional bytes "payload" and field 2
 * required uint32 "id".
 */
public class JniProtoTest {
  /** Field 1 left out when payload is null, field 2 when id is negative. */
  private static native byte[] serialize(byte[] payload, int id, boolean withLength);

  /** Code 0 stands for an OK status. */
  private static native byte[][] responseArray(byte[] payload, int id, int code, int loggedCode);

  /** "parsed|payload|id" after parsing into a message whose payload was "kept". */
  private static native String parse(byte[] bytes);

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd_jni_probe");
    NativeHelper.initialize(TestNativeException.class);
  }

  private static byte[] bytes(int... values) {
    byte[] out = new byte[values.length];
    for (int i = 0; i < values.length; i++) {
      out[i] = (byte) values[i];
    }
    return out;
  }

  private static byte[] concat(byte[] a, byte[] b) {
    byte[] out = Arrays.copyOf(a, a.length + b.length);
    System.arraycopy(b, 0, out, a.length, b.length);
    return out;
  }

  @Test
  public void plainFormIsTheEncodedMessage() {
    assertArrayEquals(bytes(0x0a, 2, 'h', 'i', 0x10, 7), serialize(bytes('h', 'i'), 7, false));
    assertArrayEquals(new byte[0], serialize(null, -1, false));
  }

  @Test
  public void lengthPrefixIsTheBigEndianEncodedSize() {
    assertArrayEquals(bytes(0, 0, 0, 0), serialize(null, -1, true));
    // 1 tag byte + 2 length bytes + 297 payload bytes = 300 = 0x12c.
    byte[] withLength = serialize(new byte[297], -1, true);
    assertEquals(304, withLength.length);
    assertArrayEquals(bytes(0, 0, 1, 44), Arrays.copyOf(withLength, 4));
    assertArrayEquals(serialize(new byte[297], -1, false), Arrays.copyOfRange(withLength, 4, 304));
    // 70000 = 0x00011170 payload bytes behind a 3-byte length: 70004 = 0x00011174.
    assertArrayEquals(bytes(0, 1, 0x11, 0x74), Arrays.copyOf(serialize(new byte[70000], -1, true), 4));
  }

  @Test
  public void responseArrayHoldsTheMessageAndTheErrorOfAFailedStatus() {
    byte[] expected = concat(bytes(0, 0, 0, 2), bytes(0x10, 9));
    byte[][] ok = responseArray(null, 9, 0, 0);
    assertEquals(2, ok.length);
    assertArrayEquals(expected, ok[0]);
    assertNull(ok[1]);
    // Error texts are empty: element 1 is an empty array, element 0 still the response.
    byte[][] failed = responseArray(null, 9, 2, 212);
    assertArrayEquals(expected, failed[0]);
    assertArrayEquals(new byte[0], failed[1]);
    assertEquals(byte[][].class, failed.getClass());
  }

  @Test
  public void parsesRequestsFromJavaBytes() {
    assertEquals("true|hi|7", parse(bytes(0x0a, 2, 'h', 'i', 0x10, 7)));
    // Parsing starts from a cleared message.
    assertEquals("true||7", parse(bytes(0x10, 7)));
  }

  @Test
  public void unparsableRequestsGiveFalse() {
    // Missing required id; truncated payload; unknown wire data.
    assertEquals("false|hi|-", parse(bytes(0x0a, 2, 'h', 'i')));
    assertEquals("false", parse(bytes(0x0a, 5, 'h')).split("\\|")[0]);
    assertEquals("false", parse(bytes(0xff, 0xff, 0xff)).split("\\|")[0]);
  }

  @Test
  public void nullBytesAreUnparsableAndLeaveTheMessageUntouched() {
    assertEquals("false|kept|-", parse(null));
  }
}
