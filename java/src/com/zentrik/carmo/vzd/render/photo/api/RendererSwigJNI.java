package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of the renderer's module: the photo callback and photo handles. */
public final class RendererSwigJNI {
  private RendererSwigJNI() {}

  public static final native long new_Callback();

  public static final native void Callback_director_connect(Callback self, long address, boolean javaOwns, boolean weak);

  public static final native void Callback_change_ownership(Callback self, long address, boolean javaTakes);

  public static final native void delete_Callback(long address);

  public static final native void Callback_onComplete(long callback, Callback callbackRef, int status, long handle, PhotoHandle handleRef);

  public static final native void Callback_onCompleteSwigExplicitCallback(long callback, Callback callbackRef, int status, long handle, PhotoHandle handleRef);

  public static final native long PhotoHandle_getNullHandle();

  public static final native byte[] PhotoHandle_getPhotoId(long handle, PhotoHandle handleRef);

  public static final native void delete_PhotoHandle(long handle);

  public static void SwigDirector_Callback_onComplete(Callback self, int status, long handle) {
    self.onComplete(status, new PhotoHandle(handle, true));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
