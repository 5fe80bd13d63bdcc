package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of ConnectivityService. */
public class ConnectivityService extends DirectorBase {
  protected ConnectivityService(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public ConnectivityService() {
    this(ConnectivityServiceSwigJNI.new_Service(), true);
    ConnectivityServiceSwigJNI.ConnectivityService_director_connect(this, address(), true, true);
  }

  public static long getCPtr(ConnectivityService obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    ConnectivityServiceSwigJNI.delete_ConnectivityService(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    ConnectivityServiceSwigJNI.ConnectivityService_change_ownership(this, address, javaTakes);
  }

  public void request(ConnectivityRequest request) {
    ConnectivityServiceSwigJNI.ConnectivityService_request(address(), this, ConnectivityRequest.getCPtr(request), request);
  }

  public void cancel(AreaConnectivityRequest request) {
    ConnectivityServiceSwigJNI.ConnectivityService_cancel(address(), this, request.toByteArray());
  }
}
