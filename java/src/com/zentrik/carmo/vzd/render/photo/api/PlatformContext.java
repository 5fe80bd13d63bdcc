package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of PlatformContext. */
public class PlatformContext extends DirectorBase {
  protected PlatformContext(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public PlatformContext() {
    this(PlatformContextSwigJNI.new_PlatformContext(), true);
    PlatformContextSwigJNI.PlatformContext_director_connect(this, address(), true, true);
  }

  public static long getCPtr(PlatformContext obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    PlatformContextSwigJNI.delete_PlatformContext(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    PlatformContextSwigJNI.PlatformContext_change_ownership(this, address, javaTakes);
  }

  public SchedulingService getSchedulingService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getSchedulingService(address(), this)
        : PlatformContextSwigJNI.PlatformContext_getSchedulingServiceSwigExplicitPlatformContext(address(), this);
    return address == 0 ? null : new SchedulingService(address, false);
  }

  public TextService getTextService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getTextService(address(), this)
        : PlatformContextSwigJNI.PlatformContext_getTextServiceSwigExplicitPlatformContext(address(), this);
    return address == 0 ? null : new TextService(address, false);
  }

  public TileService getTileService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getTileService(address(), this)
        : PlatformContextSwigJNI.PlatformContext_getTileServiceSwigExplicitPlatformContext(address(), this);
    return address == 0 ? null : new TileService(address, false);
  }

  public IconService getIconService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getIconService(address(), this)
        : PlatformContextSwigJNI.PlatformContext_getIconServiceSwigExplicitPlatformContext(address(), this);
    return address == 0 ? null : new IconService(address, false);
  }

  public ConnectivityService getConnectivityService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getConnectivityService(address(), this)
        : PlatformContextSwigJNI.PlatformContext_getConnectivityServiceSwigExplicitPlatformContext(address(), this);
    return address == 0 ? null : new ConnectivityService(address, false);
  }

}
