package com.zentrik.carmo.vzd.render.photo.api;

/** Natives of the test library vzd_photo_api_probe: fake requests and tasks with their records. */
final class PhotoApiProbe {
  static final int ACCEPTED = 0;
  static final int COMPLETIONS = 1;
  static final int IMAGE_WIDTH = 2;
  static final int IMAGE_PIXELS = 3;
  static final int RUNS = 4;
  static final int DESTROYED = 5;
  static final int VERTICES = 6;
  static final int NULL_COMPLETIONS = 7;

  private PhotoApiProbe() {}

  static void load() {
    System.loadLibrary("vzd-jni");
    System.loadLibrary("vzd_photo_api_probe");
  }

  static native long newRecord();

  static native void deleteRecord(long record);

  static native int recordValue(long record, int field);

  static native long newTileRequest(long record);

  static native void deleteTileRequest(long request);

  static native long newConnectivityRequest(long record);

  static native void deleteConnectivityRequest(long request);

  static native long newTask(long record, boolean retained);

  static native void deleteTask(long task);

  static native boolean requestFromNativeThread(long service, long request);

  static native void cancelTwice(long service);

  static native long getTileService(long context);

  static native long newPhotoHandle(int type, String id);

  static native void completeCallback(long callback, int status, long handle);

  static native void throwCode(int code, String message);

  /** Makes a surfaceless EGL pbuffer context current on this thread. */
  static native boolean makeEglContextCurrent(int width, int height);

  /** Clears to (red, 0, 0, 1) and reads the red byte of the first pixel back. */
  static native int clearAndReadPixel(float red);

  /** The red byte of the centre pixel, read back without clearing. */
  static native int readCentreRed();

  static native void releaseEglContext();

  /** Native memory of `count` doubles (or floats), each NaN; freed with freeCells. */
  static native long newDoubleCells(int count);

  static native long newFloatCells(int count);

  static native double readDouble(long address, int index);

  static native float readFloat(long address, int index);

  static native void freeCells(long address);

  /** The 64-bit value at a native address (an icon handle cell). */
  static native long readLong(long address);
}
