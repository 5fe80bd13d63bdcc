package com.zentrik.research.vesk.core.jni;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import orvane.graphics.Bitmap;

/**
 * Natives of the test library qn_jni_probe, which a test VM loads instead of the engine library.
 * Those that stand for the engine's natives open the native error scope, as the engine's do.
 */
final class EngineJniProbe {
  private EngineJniProbe() {}

  /** Loads the test library and fills the slots that the engine library's start-up fills. */
  static void load() {
    System.loadLibrary("qn_jni_probe");
    install();
    HostControllerImpl.nativeInitClass();
  }

  /** The log lines since the last call that contain `part`. */
  static List<String> logsContaining(String part) {
    List<String> out = new ArrayList<>();
    for (String line : takeLogs()) {
      if (line.contains(part)) {
        out.add(line);
      }
    }
    return out;
  }

  static List<String> logs() {
    return new ArrayList<>(Arrays.asList(takeLogs()));
  }

  static native void install();

  static native String[] takeLogs();

  static native void failChecks(int count);

  static native boolean parseCommandThenFailCheck(byte[] bytes);

  static native void failCheckThenSetTargetFps(long controller, int fps);

  static native void undoRedoTwiceThenFailCheck(long controller);

  static native void failCheckOnWorkerThread();

  static native void raiseInNestedScopes(String inner, String outer);

  static native void raiseWithoutScope(String text);

  static native int[] scopedEnvStates(int mode);

  static native boolean[] checkJniException(boolean throwFirst);

  static native void throwThenCheckOrDie();

  static native byte[] serializeToolEvent(String uuid, boolean withoutEnv);

  static native byte[] stringBytes(String string);

  static native long sumAndScribble(byte[] bytes);

  static native int[] wrapBitmap(Bitmap bitmap, byte fill);

  static native boolean hostMethodIdsMatch(Class<?> hostClass, String[] names, String[] signatures);

  static native long newController(HostControllerImpl host, String platformId);

  static native void freeController(long controller);

  static native void elementAdded(long controller, byte[] bundle, String below, byte[] source);

  static native void elementsMutated(long controller, byte[] mutation, byte[] source);

  static native void elementsRemoved(long controller, byte[] ids, byte[] source);

  static native void imageExportComplete(
      long controller, int width, int height, byte[] rgba, long fingerprint);

  static native void toolEvent(long controller, byte[] event);

  static native void sequencePointReached(long controller, int id, boolean onNewThread);

  static native void undoRedoStateChanged(long controller, boolean canUndo, boolean canRedo);

  static native void flagChanged(long controller, int flag, boolean value);

  static native void setTargetFps(long controller, int fps);

  static native int getTargetFps(long controller);

  static native void requestImage(long controller, String uri);

  static native String platformId(long controller);

  static native void nullHostController(int[] fps);

  static native void failRegistration();
}
