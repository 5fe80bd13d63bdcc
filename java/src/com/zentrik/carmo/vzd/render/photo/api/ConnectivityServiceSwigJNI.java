package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of ConnectivityService. */
public final class ConnectivityServiceSwigJNI {
  private ConnectivityServiceSwigJNI() {}

  public static final native long new_Service();

  public static final native void ConnectivityService_director_connect(ConnectivityService self, long address, boolean javaOwns, boolean weak);

  public static final native void ConnectivityService_change_ownership(ConnectivityService self, long address, boolean javaTakes);

  public static final native void delete_ConnectivityService(long address);

  public static final native void ConnectivityService_request(long service, ConnectivityService serviceRef, long request, ConnectivityRequest requestRef);

  public static final native void ConnectivityService_cancel(long service, ConnectivityService serviceRef, byte[] request);

  public static final native long new_RequestContainer(long request, ConnectivityRequest requestRef);

  public static final native void delete_ConnectivityRequestContainer(long container);

  public static final native byte[] ConnectivityRequestContainer_rawRequest(long container, ConnectivityRequest containerRef);

  public static final native void ConnectivityRequestContainer_onCompleteOriginal(long container, ConnectivityRequest containerRef, byte[] response);

  public static void SwigDirector_ConnectivityService_request(ConnectivityService self, long request) {
    self.request(new ConnectivityRequest(request));
  }

  public static void SwigDirector_ConnectivityService_cancel(ConnectivityService self, byte[] request) {
    self.cancel(new AreaConnectivityRequest(request));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
