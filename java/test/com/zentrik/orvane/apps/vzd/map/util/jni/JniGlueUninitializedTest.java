package com.zentrik.orvane.apps.vzd.map.util.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Natives called before NativeHelper was initialised (a VM of its own, so nothing is registered):
 * the up-calls have no target and are skipped, and a failed status is still thrown clearly.
 */
public class JniGlueUninitializedTest {
  private static native boolean throwIfErrorBeforeRegistration(int code, int loggedCode);

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd_jni_probe");
  }

  @Test
  public void zeroHandleBeforeInitialisationIsAnsweredWithoutUpCall() {
    assertTrue(GluedController.nativeInitClass());
    assertEquals(-1, new GluedController(0).query());
  }

  @Test
  public void failedRegistrationBeforeInitialisationRaisesItsOwnError() {
    try {
      UnregistrableClass.nativeInitClass();
      fail("registration error not raised");
    } catch (NoSuchMethodError expected) {
    }
  }

  @Test
  public void failedStatusBeforeRegistrationIsThrownAsIllegalState() {
    try {
      throwIfErrorBeforeRegistration(5, 55);
      fail("nothing thrown");
    } catch (IllegalStateException e) {
      assertTrue(e.getMessage(), e.getMessage().contains("code 5, logged code 55"));
    }
  }
}
