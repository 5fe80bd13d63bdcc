package com.zentrik.research.vesk.core.jni;

/** What the engine reports of its state: the visible world rect, the page and the selection. */
public final class EngineState {
  public final float[] cameraPosition = new float[4];
  public final float[] pageBounds = new float[4];
  public boolean selectionIsLive;

  /** Caches the three setters' ids. */
  public static native boolean nativeInitClass();

  void setCameraPosition(float xlow, float xhigh, float ylow, float yhigh) {
    set(cameraPosition, xlow, xhigh, ylow, yhigh);
  }

  void setPageBounds(float xlow, float xhigh, float ylow, float yhigh) {
    set(pageBounds, xlow, xhigh, ylow, yhigh);
  }

  void setSelectionIsLive(boolean live) {
    selectionIsLive = live;
  }

  private static void set(float[] to, float xlow, float xhigh, float ylow, float yhigh) {
    to[0] = xlow;
    to[1] = xhigh;
    to[2] = ylow;
    to[3] = yhigh;
  }
}
