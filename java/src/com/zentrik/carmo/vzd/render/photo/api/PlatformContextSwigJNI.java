package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of PlatformContext. */
public final class PlatformContextSwigJNI {
  private PlatformContextSwigJNI() {}

  public static final native long new_PlatformContext();

  public static final native void PlatformContext_director_connect(PlatformContext self, long address, boolean javaOwns, boolean weak);

  public static final native void PlatformContext_change_ownership(PlatformContext self, long address, boolean javaTakes);

  public static final native void delete_PlatformContext(long address);

  public static final native long PlatformContext_getSchedulingService(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getSchedulingServiceSwigExplicitPlatformContext(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getTextService(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getTextServiceSwigExplicitPlatformContext(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getTileService(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getTileServiceSwigExplicitPlatformContext(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getIconService(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getIconServiceSwigExplicitPlatformContext(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getConnectivityService(long context, PlatformContext contextRef);

  public static final native long PlatformContext_getConnectivityServiceSwigExplicitPlatformContext(long context, PlatformContext contextRef);

  public static long SwigDirector_PlatformContext_getSchedulingService(PlatformContext self) {
    return SchedulingService.getCPtr(self.getSchedulingService());
  }

  public static long SwigDirector_PlatformContext_getTextService(PlatformContext self) {
    return TextService.getCPtr(self.getTextService());
  }

  public static long SwigDirector_PlatformContext_getTileService(PlatformContext self) {
    return TileService.getCPtr(self.getTileService());
  }

  public static long SwigDirector_PlatformContext_getIconService(PlatformContext self) {
    return IconService.getCPtr(self.getIconService());
  }

  public static long SwigDirector_PlatformContext_getConnectivityService(PlatformContext self) {
    return ConnectivityService.getCPtr(self.getConnectivityService());
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
