package com.zentrik.carmo.vzd.render.photo.api;

/**
 * Natives of the icon renderer's module. Receivers are native addresses; the proxy reference after
 * each is not read. Icon handles are native cells freed with delete_IconHandle.
 */
public final class IconRendererSwigJNI {
  private IconRendererSwigJNI() {}

  public static final native long IconRenderer_createRenderer(long platformContext, PlatformContext platformContextRef);

  public static final native void IconRenderer_onSurfaceCreated(long self, Object selfRef);

  public static final native void IconRenderer_render(long self, Object selfRef, byte[] camera);

  public static final native long IconRenderer_addIcon__SWIG_0(long self, Object selfRef, String source, double latitude, double longitude, double altitude);

  public static final native long IconRenderer_addIcon__SWIG_1(long self, Object selfRef, long sourceId, double latitude, double longitude, double altitude);

  public static final native void IconRenderer_updateIcon(long self, Object selfRef, long handle, Object handleRef, byte[] options);

  public static final native void IconRenderer_deleteIcon(long self, Object selfRef, long handle, Object handleRef);

  public static final native void IconRenderer_clearIcons(long self, Object selfRef);

  public static final native void IconRenderer_clearCache(long self, Object selfRef);

  public static final native long IconRenderer_pick(long self, Object selfRef, byte[] camera, float x, float y);

  public static final native void delete_IconRenderer(long self);

  public static final native void delete_IconHandle(long handle);
}
