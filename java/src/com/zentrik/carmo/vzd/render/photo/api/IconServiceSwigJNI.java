package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of IconService. */
public final class IconServiceSwigJNI {
  private IconServiceSwigJNI() {}

  public static final native long new_Service();

  public static final native void IconService_director_connect(IconService self, long address, boolean javaOwns, boolean weak);

  public static final native void IconService_change_ownership(IconService self, long address, boolean javaTakes);

  public static final native void delete_IconService(long address);

  public static final native void IconService_request(long service, IconService serviceRef, long request, IconRequest requestRef);

  public static final native void IconService_cancel(long service, IconService serviceRef, byte[] request);

  public static final native long new_RequestContainer(long request, IconRequest requestRef);

  public static final native void delete_IconRequestContainer(long container);

  public static final native byte[] IconRequestContainer_rawRequest(long container, IconRequest containerRef);

  public static final native void IconRequestContainer_onCompleteImage(long container, IconRequest containerRef, long image, Image imageRef);

  public static void SwigDirector_IconService_request(IconService self, long request) {
    self.request(new IconRequest(request));
  }

  public static void SwigDirector_IconService_cancel(IconService self, byte[] request) {
    self.cancel(new IconSource(request));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
