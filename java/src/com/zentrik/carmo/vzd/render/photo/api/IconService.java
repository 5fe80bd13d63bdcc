package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of IconService. */
public class IconService {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected IconService(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public IconService() {
    this(IconServiceSwigJNI.new_Service(), true);
    IconServiceSwigJNI.IconService_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(IconService obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        IconServiceSwigJNI.delete_IconService(swigCPtr);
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
    IconServiceSwigJNI.IconService_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    IconServiceSwigJNI.IconService_change_ownership(this, swigCPtr, true);
  }

  public void request(IconRequest request) {
    IconServiceSwigJNI.IconService_request(swigCPtr, this, IconRequest.getCPtr(request), request);
  }

  public void cancel(IconSource request) {
    IconServiceSwigJNI.IconService_cancel(swigCPtr, this, request.toByteArray());
  }
}
