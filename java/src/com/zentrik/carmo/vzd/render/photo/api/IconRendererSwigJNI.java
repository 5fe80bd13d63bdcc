package com.zentrik.carmo.vzd.render.photo.api;

/** Natives of the icon renderer's module that this layer provides. */
public final class IconRendererSwigJNI {
  private IconRendererSwigJNI() {}

  public static final native void delete_IconHandle(long handle);
}
