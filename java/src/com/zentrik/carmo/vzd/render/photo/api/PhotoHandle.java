package com.zentrik.carmo.vzd.render.photo.api;

/** A photo identity held by native code. */
public class PhotoHandle {
  private long swigCPtr;
  private boolean swigCMemOwn;

  public PhotoHandle(long cPtr, boolean cMemoryOwn) {
    swigCPtr = cPtr;
    swigCMemOwn = cMemoryOwn;
  }

  public static PhotoHandle getNullHandle() {
    return new PhotoHandle(RendererSwigJNI.PhotoHandle_getNullHandle(), true);
  }

  public static long getCPtr(PhotoHandle h) {
    return h == null ? 0 : h.swigCPtr;
  }

  /** The serialized PhotoId. */
  public byte[] getPhotoId() {
    return RendererSwigJNI.PhotoHandle_getPhotoId(swigCPtr, this);
  }

  public synchronized void delete() {
    if (swigCPtr != 0 && swigCMemOwn) {
      RendererSwigJNI.delete_PhotoHandle(swigCPtr);
    }
    swigCPtr = 0;
  }
}
