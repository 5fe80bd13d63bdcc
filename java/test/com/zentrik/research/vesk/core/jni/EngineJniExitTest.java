package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import org.junit.Test;

/** The JNI layer's fatal paths, each in a child VM: status -1 (255) or 1 after its report. */
public class EngineJniExitTest {
  private static void assertEnded(ChildVm child, int status, String... texts) {
    assertEquals(child.output, status, child.exitValue);
    assertTrue(child.output, !child.output.contains("SURVIVED"));
    for (String text : texts) {
      assertTrue(text + " missing from:\n" + child.output, child.output.contains(text));
    }
  }

  @Test
  public void aPendingExceptionAtCheckOrDieEndsTheProcess() throws Exception {
    assertEnded(
        ChildVm.run(null, "check-or-die"),
        255,
        "CheckJNIException reporting:",
        "java.lang.IllegalStateException: fatal for the check",
        "Unrecoverable error. Exiting.");
  }

  @Test
  public void aHostExceptionAfterACallbackEndsTheProcess() throws Exception {
    assertEnded(
        ChildVm.run(null, "callback-throws"),
        255,
        "host refuses sequence point 4",
        "Unrecoverable error. Exiting.");
  }

  @Test
  public void aThrowingCreateBitmapEndsTheProcessBeforeTheCopy() throws Exception {
    ChildVm child = ChildVm.run(null, "create-bitmap-throws");
    assertEnded(child, 255, "no bitmap for 1x1", "Unrecoverable error. Exiting.");
    assertTrue(child.output, !child.output.contains("EXPORT CALLED"));
  }

  @Test
  public void aMessageThatCannotReachTheHostEndsTheProcess() throws Exception {
    assertEnded(ChildVm.run(null, "serialize-without-env"), 255, "Failed to serialize proto");
  }

  @Test
  public void failingPlatformBitmapCallsAreReportedAndEndWithStatusOne() throws Exception {
    String constructor =
        " in quillora::orvane::OrvaneClientBitmap::OrvaneClientBitmap(JNIEnv*, jobject) at"
            + " orvane_client_bitmap.cc:";
    assertEnded(
        ChildVm.run(null, "bitmap-fail-info", "-2"),
        1,
        "Failed to get info for image, error code -2" + constructor);
    assertEnded(
        ChildVm.run(null, "bitmap-fail-lock", "-3"),
        1,
        "Failed to lock pixels and get image data pointer, code -3" + constructor);
    assertEnded(
        ChildVm.run(null, "bitmap-fail-unlock", "-1"),
        1,
        "Failed to release lock on pixels, code -1 in virtual"
            + " quillora::orvane::OrvaneClientBitmap::~OrvaneClientBitmap() at"
            + " orvane_client_bitmap.cc:");
  }

  @Test
  public void aRegistrationErrorStopsTheProcessThroughTheFatalLog() throws Exception {
    ChildVm child = ChildVm.run(null, "registration-error");
    assertTrue(child.output, child.output.contains("HandleRegistrationError"));
    assertTrue(child.output, !child.output.contains("SURVIVED"));
    assertTrue(child.output, child.exitValue != 0);
  }

  @Test
  public void beforeNativeStaticHelpersIsKnownTheExceptionIsRaisedDirectly() throws Exception {
    ChildVm child = ChildVm.run(null, "raise-before-install");
    assertEquals(child.output, 0, child.exitValue);
    assertTrue(child.output, child.output.contains("THROWN java.lang.RuntimeException: early"));
  }
}
