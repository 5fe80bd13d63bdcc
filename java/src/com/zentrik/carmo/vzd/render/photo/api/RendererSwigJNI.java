package com.zentrik.carmo.vzd.render.photo.api;

/**
 * Natives and director up-calls of the renderer's module: the renderer, the photo callback and photo
 * handles. Receivers are native addresses; the proxy reference after each is not read.
 */
public final class RendererSwigJNI {
  private RendererSwigJNI() {}

  public static final native long new_Callback();

  public static final native void Callback_director_connect(Callback self, long address, boolean javaOwns, boolean weak);

  public static final native void Callback_change_ownership(Callback self, long address, boolean javaTakes);

  public static final native void delete_Callback(long address);

  public static final native void Callback_onComplete(long callback, Callback callbackRef, int status, long handle, PhotoHandle handleRef);

  public static final native void Callback_onCompleteSwigExplicitCallback(long callback, Callback callbackRef, int status, long handle, PhotoHandle handleRef);

  public static final native long Renderer_createRenderer(long platformContext, PlatformContext platformContextRef, boolean withSwipe, int cacheSize);

  public static final native void Renderer_onSurfaceCreated(long self, Object selfRef);

  public static final native void Renderer_render(long self, Object selfRef, byte[] camera, byte[] options);

  public static final native void Renderer_setPhotos__SWIG_0(long self, Object selfRef, long first, PhotoHandle firstRef);

  public static final native void Renderer_setPhotos__SWIG_1(long self, Object selfRef, long first, PhotoHandle firstRef, long second, PhotoHandle secondRef);

  public static final native boolean Renderer_setRouteArrow(long self, Object selfRef, double a, double b);

  public static final native void Renderer_clearRouteArrow(long self, Object selfRef);

  public static final native void Renderer_clearCache(long self, Object selfRef);

  public static final native void Renderer_abandonPendingCallbacks(long self, Object selfRef);

  public static final native long Renderer_getSwipe(long self, Object selfRef);

  public static final native byte[] Renderer_findClickTarget__SWIG_0(long self, Object selfRef, byte[] camera, int targetMask, byte[] options, float x, float y);

  public static final native byte[] Renderer_findClickTarget__SWIG_1(long self, Object selfRef, byte[] camera, long outX, long outY, int targetMask, byte[] options, float x, float y);

  public static final native void Renderer_createPhoto(long self, Object selfRef, byte[] photo, long callback, Callback callbackRef);

  public static final native boolean Renderer_locateRail(long self, Object selfRef, byte[] camera, byte[] options, long outFour);

  public static final native byte[] Renderer_computeRelativeOrientation(long self, Object selfRef, byte[] camera, byte[] location);

  public static final native void delete_Renderer(long self);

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
