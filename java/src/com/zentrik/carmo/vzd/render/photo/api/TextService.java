package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of TextService. */
public class TextService {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected TextService(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public TextService() {
    this(TextServiceSwigJNI.new_Service(), true);
    TextServiceSwigJNI.TextService_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(TextService obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        TextServiceSwigJNI.delete_TextService(swigCPtr);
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
    TextServiceSwigJNI.TextService_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    TextServiceSwigJNI.TextService_change_ownership(this, swigCPtr, true);
  }

  public void request(TextRequest request) {
    TextServiceSwigJNI.TextService_request(swigCPtr, this, TextRequest.getCPtr(request), request);
  }

  public void cancel(Text request) {
    TextServiceSwigJNI.TextService_cancel(swigCPtr, this, request.toByteArray());
  }
}
