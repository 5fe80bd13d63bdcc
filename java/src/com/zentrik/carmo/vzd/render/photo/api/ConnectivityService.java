package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of ConnectivityService. */
public class ConnectivityService {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected ConnectivityService(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public ConnectivityService() {
    this(ConnectivityServiceSwigJNI.new_Service(), true);
    ConnectivityServiceSwigJNI.ConnectivityService_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(ConnectivityService obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        ConnectivityServiceSwigJNI.delete_ConnectivityService(swigCPtr);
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
    ConnectivityServiceSwigJNI.ConnectivityService_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    ConnectivityServiceSwigJNI.ConnectivityService_change_ownership(this, swigCPtr, true);
  }

  public void request(ConnectivityRequest request) {
    ConnectivityServiceSwigJNI.ConnectivityService_request(swigCPtr, this, ConnectivityRequest.getCPtr(request), request);
  }

  public void cancel(AreaConnectivityRequest request) {
    ConnectivityServiceSwigJNI.ConnectivityService_cancel(swigCPtr, this, request.toByteArray());
  }
}
