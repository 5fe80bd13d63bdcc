package com.zentrik.orvane.apps.vzd.map.util.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import org.junit.BeforeClass;
import org.junit.Test;

/** NativeHelper and NativeVersion as the app starts them from the shipped library. */
public class NativeHelperTest {
  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
  }

  @Test
  public void initialisesAndRegistersTheExceptionClass() {
    assertTrue(NativeHelper.nativeInitClass());
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    // A later registration replaces the earlier one.
    NativeHelper.nativeRegisterExceptionClass(TestNativeException.class);
  }

  @Test
  public void anExceptionClassWithoutTheConstructorIsRefused() {
    assertTrue(NativeHelper.nativeInitClass());
    try {
      NativeHelper.nativeRegisterExceptionClass(IllegalStateException.class);
      fail("registered a class without (String, int, int) constructor");
    } catch (NoSuchMethodError expected) {
    }
    try {
      NativeHelper.nativeRegisterExceptionClass(null);
      fail("registered null");
    } catch (NullPointerException expected) {
    }
  }

  @Test
  public void versionIsTheLibraryVersion() {
    assertTrue(NativeVersion.nativeInitClass());
    assertEquals("9.47.3", NativeVersion.nativeGetVersion());
    // Initialising again registers again.
    assertTrue(NativeVersion.nativeInitClass());
    assertEquals("9.47.3", NativeVersion.nativeGetVersion());
  }
}
