package com.zentrik.research.vesk.core.jni;

/**
 * Test natives for the engine natives' tests: a pbuffer current on the calling thread, stroke
 * bundles in wire form and a capture of the engine library's log echo on stderr.
 */
final class EngineGlProbe {
  private EngineGlProbe() {}

  /** Loads the engine library and the probe and initialises every JNI class, helpers first. */
  static void load() {
    System.loadLibrary("quillora_native");
    System.loadLibrary("qn_engine_gl_probe");
    if (!NativeStaticHelpers.nativeInitClass()
        || !HostControllerImpl.nativeInitClass()
        || !NativeEngine.nativeInitClass()
        || !EngineState.nativeInitClass()
        || !NativeDocumentImpl.nativeInitClass()) {
      throw new AssertionError("a nativeInitClass failed");
    }
  }

  static native long makeCurrent(int width, int height);

  static native byte[] readPixels(long context);

  static native void release(long context);

  static native byte[] strokeBundle(
      String uuid, float x0, float y0, float x1, float y1, float r, float g, float b, float a);

  static native void captureStderr();

  static native String takeStderr();

  static native int callOnLoad();

  static native void leaveGlError();
}
