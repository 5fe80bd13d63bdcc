package com.zentrik.carmo.vzd.render.photo.api;

/** Natives of Image. */
public final class ImageSwigJNI {
  private ImageSwigJNI() {}

  public static final native long Image_newImage(java.nio.ByteBuffer pixels, int length, int width, int height, int format, int extra);
}
