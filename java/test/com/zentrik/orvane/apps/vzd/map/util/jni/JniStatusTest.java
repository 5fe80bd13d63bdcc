package com.zentrik.orvane.apps.vzd.map.util.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.nio.charset.StandardCharsets;
import org.junit.BeforeClass;
import org.junit.Test;

/** Failed statuses reaching Java as the registered exception or as message texts. */
public class JniStatusTest {
  private static native boolean throwIfError(int code, int loggedCode);

  private static native boolean throwIfErrorWithPending(
      Throwable pending, int code, int loggedCode);

  private static native int throwStatusException(byte[] message, int code, int loggedCode);

  private static native String statusMessage(int code, int loggedCode);

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd_jni_probe");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
  }

  @Test
  public void okStatusThrowsNothing() {
    assertFalse(throwIfError(0, 0));
  }

  @Test
  public void failedStatusIsThrownWithEmptyMessageCodeAndLoggedCode() {
    int[][] cases = {{5, 55}, {2, 0}, {8, 1234}, {3, 212}};
    for (int[] c : cases) {
      try {
        throwIfError(c[0], c[1]);
        fail("nothing thrown for code " + c[0]);
      } catch (TestNativeException e) {
        assertEquals("", e.getMessage());
        assertEquals(c[0], e.code);
        assertEquals(c[1], e.loggedCode);
      }
    }
  }

  @Test
  public void messageTextReachesTheExceptionByteForByte() {
    try {
      throwStatusException(new byte[] {'o', 'k', 0, (byte) 0xe9}, 2, 7);
      fail("nothing thrown");
    } catch (TestNativeException e) {
      assertEquals("ok\u0000\u00e9", e.getMessage());
    }
    try {
      throwStatusException("plain".getBytes(StandardCharsets.US_ASCII), 13, 8);
      fail("nothing thrown");
    } catch (TestNativeException e) {
      assertEquals("plain", e.getMessage());
      assertEquals(13, e.code);
    }
  }

  @Test
  public void pendingExceptionStands() {
    IllegalArgumentException pending = new IllegalArgumentException("first");
    try {
      throwIfErrorWithPending(pending, 5, 55);
      fail("nothing thrown");
    } catch (IllegalArgumentException e) {
      assertSame(pending, e);
    }
  }

  @Test
  public void withoutAUsableExceptionClassTheErrorIsStillThrown() {
    try {
      NativeHelper.nativeRegisterExceptionClass(IllegalStateException.class);
      fail("class without (String, int, int) constructor accepted");
    } catch (NoSuchMethodError expected) {
    }
    try {
      throwIfError(5, 55);
      fail("nothing thrown");
    } catch (IllegalStateException e) {
      assertTrue(e.getMessage(), e.getMessage().contains("code 5, logged code 55"));
    } finally {
      NativeHelper.nativeRegisterExceptionClass(TestNativeException.class);
    }
    try {
      throwIfError(5, 55);
      fail("nothing thrown");
    } catch (TestNativeException e) {
      assertEquals(55, e.loggedCode);
    }
  }

  @Test
  public void statusMessageIsTheTextAndTheLoggedCodeInBraces() {
    assertEquals(" {212}", statusMessage(2, 212));
    assertEquals(" {0}", statusMessage(2, 0));
    assertEquals(" {-7}", statusMessage(3, -7));
    assertNull(statusMessage(0, 0));
  }
}
