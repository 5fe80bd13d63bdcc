package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of TileService. */
public final class TileServiceSwigJNI {
  private TileServiceSwigJNI() {}

  public static final native long new_Service();

  public static final native void TileService_director_connect(TileService self, long address, boolean javaOwns, boolean weak);

  public static final native void TileService_change_ownership(TileService self, long address, boolean javaTakes);

  public static final native void delete_TileService(long address);

  public static final native void TileService_request(long service, TileService serviceRef, long request, TileRequest requestRef);

  public static final native void TileService_cancel(long service, TileService serviceRef, byte[] request);

  public static final native long new_RequestContainer(long request, TileRequest requestRef);

  public static final native void delete_TileRequestContainer(long container);

  public static final native byte[] TileRequestContainer_rawRequest(long container, TileRequest containerRef);

  public static final native void TileRequestContainer_onCompleteImage(long container, TileRequest containerRef, long image, Image imageRef);

  public static void SwigDirector_TileService_request(TileService self, long request) {
    self.request(new TileRequest(request));
  }

  public static void SwigDirector_TileService_cancel(TileService self, byte[] request) {
    self.cancel(new Tile(request));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
