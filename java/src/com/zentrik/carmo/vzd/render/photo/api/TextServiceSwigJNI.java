package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of TextService. */
public final class TextServiceSwigJNI {
  private TextServiceSwigJNI() {}

  public static final native long new_Service();

  public static final native void TextService_director_connect(TextService self, long address, boolean javaOwns, boolean weak);

  public static final native void TextService_change_ownership(TextService self, long address, boolean javaTakes);

  public static final native void delete_TextService(long address);

  public static final native void TextService_request(long service, TextService serviceRef, long request, TextRequest requestRef);

  public static final native void TextService_cancel(long service, TextService serviceRef, byte[] request);

  public static final native long new_RequestContainer(long request, TextRequest requestRef);

  public static final native void delete_TextRequestContainer(long container);

  public static final native byte[] TextRequestContainer_rawRequest(long container, TextRequest containerRef);

  public static final native void TextRequestContainer_onCompleteImage(long container, TextRequest containerRef, long image, Image imageRef);

  public static void SwigDirector_TextService_request(TextService self, long request) {
    self.request(new TextRequest(request));
  }

  public static void SwigDirector_TextService_cancel(TextService self, byte[] request) {
    self.cancel(new Text(request));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
