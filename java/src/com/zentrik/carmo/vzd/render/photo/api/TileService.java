package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of TileService. */
public class TileService extends DirectorBase {
  protected TileService(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public TileService() {
    this(TileServiceSwigJNI.new_Service(), true);
    TileServiceSwigJNI.TileService_director_connect(this, address(), true, true);
  }

  public static long getCPtr(TileService obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    TileServiceSwigJNI.delete_TileService(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    TileServiceSwigJNI.TileService_change_ownership(this, address, javaTakes);
  }

  public void request(TileRequest request) {
    TileServiceSwigJNI.TileService_request(address(), this, TileRequest.getCPtr(request), request);
  }

  public void cancel(Tile request) {
    TileServiceSwigJNI.TileService_cancel(address(), this, request.toByteArray());
  }
}
