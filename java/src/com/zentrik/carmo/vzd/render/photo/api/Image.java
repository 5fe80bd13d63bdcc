package com.zentrik.carmo.vzd.render.photo.api;

/** An image for the renderer; native code owns it once handed over with a completion. */
public class Image {
  private long swigCPtr;

  public Image(java.nio.ByteBuffer pixels, int length, int width, int height, int format, int extra) {
    swigCPtr = ImageSwigJNI.Image_newImage(pixels, length, width, height, format, extra);
  }

  /** Gives up the native image: the address, then 0. */
  long release() {
    long address = swigCPtr;
    swigCPtr = 0;
    return address;
  }
}
