package com.zentrik.carmo.vzd.render.photo.api;

/**
 * Natives of swipe navigation. The swipe belongs to its renderer (Renderer_getSwipe); receivers are
 * native addresses and the proxy reference after each is not read.
 */
public final class SwipeSwigJNI {
  private SwipeSwigJNI() {}

  public static final native void Swipe_dragStarted(long self, Object selfRef, boolean continuing, byte[] options, byte[] camera, double x, double y);

  public static final native byte[] Swipe_dragMoved(long self, Object selfRef, byte[] camera, double x, double y);

  public static final native byte[] Swipe_dragEnded(long self, Object selfRef, byte[] options, byte[] camera);

  public static final native byte[] Swipe_dragThrow(long self, Object selfRef, byte[] camera, double u);
}
