package com.zentrik.orvane.testing;

import org.junit.Test;

public class LibraryLoadTest {
  @Test
  public void bothLibrariesLoadInOneVm() {
    System.loadLibrary("vzd-jni");
    System.loadLibrary("quillora_native");
    // A library that fails to load or link throws UnsatisfiedLinkError here.
    // Loading again is a no-op for the VM and must stay harmless.
    System.loadLibrary("vzd-jni");
  }
}
