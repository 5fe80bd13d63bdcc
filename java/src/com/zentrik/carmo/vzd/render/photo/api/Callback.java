package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of Callback. */
public class Callback {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected Callback(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public Callback() {
    this(RendererSwigJNI.new_Callback(), true);
    RendererSwigJNI.Callback_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(Callback obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        RendererSwigJNI.delete_Callback(swigCPtr);
      }
      swigCPtr = 0;
    }
  }

  protected void swigDirectorDisconnect() {
    swigCMemOwn = false;
    delete();
  }

  public void swigReleaseOwnership() {
    swigCMemOwn = false;
    RendererSwigJNI.Callback_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    RendererSwigJNI.Callback_change_ownership(this, swigCPtr, true);
  }

  public void onComplete(int status, PhotoHandle handle) {
    if (getClass() == Callback.class) {
      RendererSwigJNI.Callback_onComplete(swigCPtr, this, status, PhotoHandle.getCPtr(handle), handle);
    } else {
      RendererSwigJNI.Callback_onCompleteSwigExplicitCallback(swigCPtr, this, status, PhotoHandle.getCPtr(handle), handle);
    }
  }
}
