package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of TileService. */
public class TileService {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected TileService(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public TileService() {
    this(TileServiceSwigJNI.new_Service(), true);
    TileServiceSwigJNI.TileService_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(TileService obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        TileServiceSwigJNI.delete_TileService(swigCPtr);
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
    TileServiceSwigJNI.TileService_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    TileServiceSwigJNI.TileService_change_ownership(this, swigCPtr, true);
  }

  public void request(TileRequest request) {
    TileServiceSwigJNI.TileService_request(swigCPtr, this, TileRequest.getCPtr(request), request);
  }

  public void cancel(Tile request) {
    TileServiceSwigJNI.TileService_cancel(swigCPtr, this, request.toByteArray());
  }
}
